#pragma once
// The engine's life in the application: the process-wide start-up and
// shut-down of the engine globals, the application temporary folder and
// its cleaning.
#include <string>

// Starts the engine globals (nested calls count); the first call writes the
// engine configuration file, creates the configuration from it and deletes
// the file, and starts the script engine when one is installed
// (SetScriptEngineStart), with the user's login name as identity. programFolder: the program's folder (UTF-8); resourceModule
// may be null. Returns 1.
int InitEngineGlobals(const char *programFolder, void *resourceModule);
// Ends one start; the last one destroys the configuration and shuts the
// script engine down, for good: it ends the script library, so it is
// called once, at exit. Returns 1.
int ShutdownEngineGlobals();

namespace tavro {

// The engine globals started for its lifetime: a program's main holds one,
// so every way out of it shuts them down (an exit with the script engine
// still started crashes in the script library's static destructors).
class EngineGlobalsScope {
public:
    explicit EngineGlobalsScope(const char *programFolder = nullptr, void *resourceModule = nullptr) {
        InitEngineGlobals(programFolder, resourceModule);
    }
    ~EngineGlobalsScope() { ShutdownEngineGlobals(); }
    EngineGlobalsScope(const EngineGlobalsScope &) = delete;
    EngineGlobalsScope &operator=(const EngineGlobalsScope &) = delete;
};

}  // namespace tavro

// This instance's private temporary folder (empty when it cannot be made).
std::string GetAppTempFolder();

// Removes everything inside the folder (links are removed, never
// followed); the folder stays. False for paths of 4 characters or fewer.
bool DeleteFolderContents(const char *folder);

namespace tavro {

// The application's quiet option; read by InitEngineGlobals.
void SetEngineQuietOption(bool quiet);

// The text of the configuration file written at start, for a resource
// folder (backslashes become slashes).
std::string MakeEngineConfigText(const std::string &resourceDir);

// Number of InitEngineGlobals calls not yet matched by a shut-down.
int EngineStartCount();

// Where the first start-up takes the script library's text from; null
// restores LoadScriptLibraryText (the compiled-in library).
using ScriptLibrarySource = std::u16string (*)(void *module);
void SetScriptLibrarySource(ScriptLibrarySource source);

// How the first start-up starts the script engine (over the library text,
// with the user's login name as identity) and the last shut-down ends it.
// The program installs it before the first start; without it no script
// runs and the script engine is not linked.
struct ScriptEngineStart {
    bool (*start)(const std::u16string &library, const std::u16string &loginName) = nullptr;
    void (*shutdown)() = nullptr;
};
void SetScriptEngineStart(const ScriptEngineStart &start);

}  // namespace tavro
