#include "shell/ShellModules.h"

#include "shell/ShellStrings.h"
#include "ui/core/ModuleLoader.h"
#include "ui/core/Services.h"

namespace tavro {

const char kEditorModuleFile[] = "libTavroEditorModule.so";

namespace {

// The updater's file name is a string of its own (891).
constexpr int kUpdaterFileString = 891;
constexpr int kManualUpdateMode = 1;

std::unique_ptr<plat::Module> LoadFromProgramFolder(const std::string &file) {
    plat::ModuleLoader *loader = plat::services().modules;
    return loader ? loader->load(file) : nullptr;
}

}  // namespace
}  // namespace tavro

std::unique_ptr<plat::Module> LoadEditorModule() { return tavro::LoadFromProgramFolder(tavro::kEditorModuleFile); }

bool RunManualUpdate(const std::string &updateAddress, const std::string &programPath) {
    std::unique_ptr<plat::Module> updater =
        tavro::LoadFromProgramFolder(tavro::ShellString(tavro::kUpdaterFileString, "libTavroUpdate.so"));
    if (!updater) return false;
    typedef int (*ModuleUpdateEx)(const char *address, const char *program, int mode);
    auto call = reinterpret_cast<ModuleUpdateEx>(updater->symbol("ModuleUpdateEx"));
    if (!call) return false;
    return call(updateAddress.c_str(), programPath.c_str(), tavro::kManualUpdateMode) == 1;
}
