#pragma once
// The editor module's application: what its start-up prepares in the host
// process (its language and strings, its own engine globals over the
// program's resource folder, its temporary folder) and what its shut-down
// releases, and the table of dialog sessions the hosts open and close.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "editormodule/ModuleStrings.h"

namespace tavro {

// One open dialog session.
struct CDialogSession {
    // The host's start-GDI+ argument; only told from null (drawing needs no
    // start here).
    void *startGdiplus = nullptr;
    // The module's folder followed by "/Styles/" (the dialogs take the
    // program's look; no skin file is read).
    std::string styleFolder;
};

class CTavroEditorModuleApp {
public:
    // The first session handle.
    static constexpr uint16_t kFirstSession = 100;

    // moduleFolder: the folder of the module file, where the program and
    // its Resource folder lie.
    explicit CTavroEditorModuleApp(std::string moduleFolder);
    ~CTavroEditorModuleApp();
    CTavroEditorModuleApp(const CTavroEditorModuleApp &) = delete;
    CTavroEditorModuleApp &operator=(const CTavroEditorModuleApp &) = delete;

    // The engine globals, the language and the strings; true.
    bool InitInstance();
    // The engine globals released and the module's temporary folder
    // emptied; 0.
    int ExitInstance();

    // TAVRO_Alloc and TAVRO_Free.
    uint16_t NewDialogSession(void *startGdiplus);
    int FreeDialogSession(uint16_t handle);
    const CDialogSession *session(uint16_t handle) const;

    const std::string &moduleFolder() const { return moduleFolder_; }
    // "kor" or "eng", or the setting as stored (ten characters at most).
    const std::string &language() const { return language_; }
    const ModuleStrings &strings() const { return strings_; }
    // The module's folder inside this process's private temporary folder,
    // made on first use; empty when it cannot be made.
    std::string tempFolder() const;
    // A new empty file "....pdf" of that folder, made exclusively; empty when
    // none could be made.
    std::string NewOutputFile() const;

private:
    std::string moduleFolder_;
    std::string language_ = "eng";
    ModuleStrings strings_;
    bool engineGlobals_ = false;
    bool started_ = false;
    uint16_t nextSession_ = kFirstSession;
    std::map<uint16_t, CDialogSession> sessions_;
};

// The "Lang" value under the editor's settings key (its first ten
// characters), or false when there is none.
bool ReadEditorLanguageSetting(std::string *language);
// The editor's settings key.
constexpr const char *kEditorSettingsKey = "SOFTWARE\\VESTRAL\\Tavro Editor3.0\\Settings";
// The module folder's name inside the process's temporary folder.
constexpr const char *kModuleTempName = "TavroEditorModule";

}  // namespace tavro
