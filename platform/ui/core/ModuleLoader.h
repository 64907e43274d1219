#pragma once
// Outside libraries the program loads by file name from its own folder.
#include <memory>
#include <string>

namespace plat {

// One loaded library; unloaded when destroyed.
class Module {
public:
    virtual ~Module() = default;
    // Null when the library has no such symbol.
    virtual void *symbol(const char *name) const = 0;
};

class ModuleLoader {
public:
    virtual ~ModuleLoader() = default;
    // A bare file name ("libfoo.so") in the program folder; null when it is
    // absent, fails to load, or the name holds a folder.
    virtual std::unique_ptr<Module> load(const std::string &fileName) = 0;
};

// The real loader: dlopen in the folder of the running executable (or of
// the folder given).
class DlModuleLoader : public ModuleLoader {
public:
    DlModuleLoader();
    explicit DlModuleLoader(std::string folder) : folder_(std::move(folder)) {}
    std::unique_ptr<Module> load(const std::string &fileName) override;
    const std::string &folder() const { return folder_; }

private:
    std::string folder_;
};

// The folder of the running executable, without a trailing '/'.
std::string ProgramFolder();
// The folder of the loaded file (program or library) that holds address,
// without a trailing '/'; the program folder when it cannot be told.
std::string LoadedFileFolder(const void *address);

}  // namespace plat
