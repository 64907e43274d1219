#include "ui/core/ModuleLoader.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace plat {
namespace {

class DlModule : public Module {
public:
    explicit DlModule(void *handle) : handle_(handle) {}
    ~DlModule() override { dlclose(handle_); }
    void *symbol(const char *name) const override { return dlsym(handle_, name); }

private:
    void *handle_;
};

}  // namespace

std::string ProgramFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string LoadedFileFolder(const void *address) {
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname) return ProgramFolder();
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

DlModuleLoader::DlModuleLoader() : folder_(ProgramFolder()) {}

std::unique_ptr<Module> DlModuleLoader::load(const std::string &fileName) {
    // Only a name inside the program folder: a path would let a setting or a
    // file choose which code runs.
    if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos)
        return nullptr;
    const std::string path = folder_ + "/" + fileName;
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    return std::make_unique<DlModule>(handle);
}

}  // namespace plat
