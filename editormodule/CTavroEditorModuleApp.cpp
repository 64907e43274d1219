#include "editormodule/CTavroEditorModuleApp.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "book/EngineStartup.h"
#include "shell/ShellFolders.h"
#include "shell/ShellLanguage.h"
#include "ui/core/Profile.h"
#include "ui/core/Services.h"

namespace tavro {

bool ReadEditorLanguageSetting(std::string *language) {
    plat::Profile *profile = plat::services().profile;
    std::string value;
    if (!profile || !plat::ReadString(*profile, kEditorSettingsKey, "Lang", &value)) return false;
    *language = value.substr(0, kMaxLanguageLength);
    return true;
}

CTavroEditorModuleApp::CTavroEditorModuleApp(std::string moduleFolder) : moduleFolder_(std::move(moduleFolder)) {}

CTavroEditorModuleApp::~CTavroEditorModuleApp() {
    if (started_) ExitInstance();
}

bool CTavroEditorModuleApp::InitInstance() {
    started_ = true;
    // The module's copy of the engine has globals of its own; the build
    // filled the program's Resource folder, so nothing is unpacked.
    engineGlobals_ = InitEngineGlobals(moduleFolder_.c_str(), nullptr) == 1;
    std::string setting;
    // In the reader the module's own key holds no language: it speaks the
    // language the reader's Preferences chose, as the window around it does.
    if (!ReadEditorLanguageSetting(&setting))
        if (plat::Profile *profile = plat::services().profile)
            if (plat::ReadString(*profile, plat::SettingsKeyPath(kProfileName), "Lang", &setting))
                setting = setting.substr(0, kMaxLanguageLength);
    language_ = ChooseLanguage(setting, SystemLanguageIsKorean());
    // A missing Korean table leaves the English strings.
    if (language_ == "kor") strings_.LoadTable(moduleFolder_ + "/" + kModuleKoreanTable);
    return true;
}

int CTavroEditorModuleApp::ExitInstance() {
    if (!started_) return 0;
    started_ = false;
    sessions_.clear();
    // Only this process's module folder, and no link in it is followed.
    const std::string folder = tempFolder();
    if (!folder.empty()) DeleteFolderContents(folder.c_str());
    if (engineGlobals_) {
        ShutdownEngineGlobals();
        engineGlobals_ = false;
    }
    return 0;
}

uint16_t CTavroEditorModuleApp::NewDialogSession(void *startGdiplus) {
    // A wrapped counter skips the handles still open.
    while (sessions_.count(nextSession_)) ++nextSession_;
    const uint16_t handle = nextSession_++;
    CDialogSession &s = sessions_[handle];
    s.startGdiplus = startGdiplus;
    s.styleFolder = moduleFolder_ + "/Styles/";
    return handle;
}

int CTavroEditorModuleApp::FreeDialogSession(uint16_t handle) { return sessions_.erase(handle) ? 1 : 0; }

const CDialogSession *CTavroEditorModuleApp::session(uint16_t handle) const {
    auto it = sessions_.find(handle);
    return it == sessions_.end() ? nullptr : &it->second;
}

std::string CTavroEditorModuleApp::tempFolder() const {
    const std::string instance = GetAppTempFolder();
    if (instance.empty()) return {};
    const std::string folder = instance + "/" + kModuleTempName;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st;
    // A planted link in the instance folder is no folder of ours.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return folder;
}

std::string CTavroEditorModuleApp::NewOutputFile() const {
    const std::string folder = tempFolder();
    if (folder.empty()) return {};
    std::string name = folder + "/pageXXXXXX.pdf";
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0) return {};
    close(fd);
    return name;
}

}  // namespace tavro
