#pragma once
// Outside libraries of the program folder: the editor module and the
// updater. Both load through the module loader of the installed services,
// which looks in the program folder only.
#include <memory>
#include <string>

namespace plat {
class Module;
}

namespace tavro {

// File names of the outside libraries.
extern const char kEditorModuleFile[];

}  // namespace tavro

// The editor module, or null when it is absent (start-up goes on).
std::unique_ptr<plat::Module> LoadEditorModule();

// Hands the update-information address and the program's path to the
// updater's "ModuleUpdateEx" with mode 1; true only when it answers 1 (it
// takes over and the program should exit). False when the library or the
// export is missing.
bool RunManualUpdate(const std::string &updateAddress, const std::string &programPath);
