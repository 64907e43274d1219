#include "book/EngineStartup.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/PrivateTempFolder.h"
#include "base/StartupTiming.h"
#include "book/AppUtils.h"
#include "book/ViewerSettings.h"
#include "content/EngineConfig.h"
#include "core/EngineError.h"
#include "core/EngineFiles.h"
#include "platform/base/Utf16.h"
#include "tavro/ResourceStrings.h"

namespace {

std::mutex gStartLock;
int gStartCount = 0;
std::atomic<bool> gQuiet{false};
tavro::ScriptLibrarySource gLibrarySource = nullptr;  // null: LoadScriptLibraryText
// Installed by the program: tools that never run a script do not load the
// script engine.
tavro::ScriptEngineStart gScriptStart;
// Whether this start-up started the script engine: ending it also ends the
// script library, after which no engine starts again in this process.
bool gScriptsStarted = false;

// Longest login name taken, as the system's user-name call would.
constexpr size_t kMaxLoginNameChars = 259;
// Room for the user database entry's strings.
constexpr size_t kPasswdBufferBytes = 4096;

// Folders nested deeper than this are left alone when cleaning.
constexpr int kMaxCleanDepth = 64;

void ReplaceBackslashes(std::string &s) {
    for (char &c : s)
        if (c == '\\') c = '/';
}

// Made exclusively in a folder readable only by the user, so no other
// local user can swap it before the configuration reads it.
int CreateConfigFile(const std::string &path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Written into the user's private folder, so that a start-up that needs no
// other temporary file makes no instance folder; into the instance folder
// when a file of that name is there (a process of the same id elsewhere).
std::string WriteConfigFile(const std::string &text) {
    char name[32];
    snprintf(name, sizeof name, "/tavro-%04x.cfg", static_cast<unsigned>(getpid()));
    std::string path;
    int fd = -1;
    if (const std::string &user = plat::ProcessUserTempFolder(); !user.empty()) {
        path = user + name;
        fd = CreateConfigFile(path);
    }
    if (fd < 0) {
        const std::string folder = GetAppTempFolder();
        if (folder.empty()) return {};
        path = folder + name;
        fd = CreateConfigFile(path);
    }
    if (fd < 0) {
        EmitEngineError(errConfig, -1, "Couldn't create the engine configuration file '{0:s}'", path.c_str());
        return {};
    }
    FILE *f = fdopen(fd, "w");
    if (!f) {
        close(fd);
        unlink(path.c_str());
        return {};
    }
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = fclose(f) == 0 && ok;
    if (!ok) {
        unlink(path.c_str());
        return {};
    }
    return path;
}

bool CleanFolder(const std::string &folder, int depth) {
    DIR *dir = opendir(folder.c_str());
    if (!dir) return false;
    while (struct dirent *e = readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        std::string path = folder + "/" + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth < kMaxCleanDepth && CleanFolder(path, depth + 1)) rmdir(path.c_str());
        } else {
            unlink(path.c_str());  // files that cannot be removed are skipped
        }
    }
    closedir(dir);
    return true;
}

// The login name of the user the process runs as; empty when unknown.
std::u16string LoginName() {
    struct passwd entry, *found = nullptr;
    char buffer[kPasswdBufferBytes];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_name) return {};
    std::u16string name = plat::Utf8ToUtf16(found->pw_name);
    return name.size() <= kMaxLoginNameChars ? name : std::u16string();
}

// The script engine over the library script, with the user's identity;
// nothing when there is no library or no engine installed.
void StartScripts(void *resourceModule) {
    if (!gScriptStart.start) return;
    const std::u16string library =
        gLibrarySource ? gLibrarySource(resourceModule) : LoadScriptLibraryText(resourceModule);
    if (library.empty()) return;
    plat::StartupStep step("script library");
    gScriptsStarted = gScriptStart.start(library, LoginName());
}

}  // namespace

namespace tavro {

void SetScriptLibrarySource(ScriptLibrarySource source) {
    std::lock_guard<std::mutex> hold(gStartLock);
    gLibrarySource = source;
}

void SetScriptEngineStart(const ScriptEngineStart &start) {
    std::lock_guard<std::mutex> hold(gStartLock);
    gScriptStart = start;
}

void SetEngineQuietOption(bool quiet) { gQuiet.store(quiet); }

int EngineStartCount() {
    std::lock_guard<std::mutex> hold(gStartLock);
    return gStartCount;
}

std::string MakeEngineConfigText(const std::string &resourceDir) {
    std::string r = resourceDir;
    ReplaceBackslashes(r);
    const std::string cmap = "\"" + r + "/CMap\"\n";
    std::string t = "toUnicodeDir\t" + cmap;
    for (const char *c : {"Adobe-Korea1", "Adobe-Japan1", "Vestral-HWP2002", "Adobe-CNS1", "Adobe-GB1"})
        t += std::string("cMapDir\t") + c + "\t" + cmap;
    for (const char *c : {"Adobe-Korea1", "Adobe-GB1", "Adobe-CNS1", "Adobe-Japan1"})
        t += std::string("cidToUnicode\t") + c + "\t\"" + r + "/ToUnicode/" + c + ".cidToUnicode\"\n";
    t += "minLineWidth\t0.5\n";
    return t;
}

}  // namespace tavro

std::string GetAppTempFolder() { return plat::ProcessTempFolder().instanceFolder(); }

bool DeleteFolderContents(const char *folder) {
    if (!folder || std::strlen(folder) <= 4) return false;
    CleanFolder(folder, 0);
    return true;
}

int InitEngineGlobals(const char *programFolder, void *resourceModule) {
    std::lock_guard<std::mutex> hold(gStartLock);
    // The engine's temporary folder is this instance's folder, made when a
    // temporary file first needs it.
    if (programFolder && *programFolder) tavro::SetEngineHomeDir(programFolder);

    if (gStartCount == 0 && !tavro::GetEngineConfig()) {
        SetEngineErrorCallback(EngineErrorCallback, nullptr);
        std::string resourceDir =
            programFolder && *programFolder ? std::string(programFolder) + "/Resource" : tavro::ProgramResourceDir();
        std::string path = WriteConfigFile(tavro::MakeEngineConfigText(resourceDir));
        // Without the file the configuration keeps its defaults.
        EngineConfig *config = new EngineConfig(path.empty() ? nullptr : path.c_str());
        if (!path.empty()) unlink(path.c_str());
        tavro::SetEngineConfig(config);
        if (gQuiet.load()) {
            std::lock_guard<std::recursive_mutex> lock(config->configLock);
            config->errQuiet = true;
        }
        // The program's font folders: the one it was started for, then the
        // executable's own when that is another.
        const std::string fonts = resourceDir + "/fonts";
        const std::string ownFonts = tavro::ProgramResourceDir() + "/fonts";
        config->addSystemFontDirs(fonts.c_str());
        if (ownFonts != fonts) config->addSystemFontDirs(ownFonts.c_str());
        ReadViewSettings();
    }
    if (gStartCount == 0) StartScripts(resourceModule);
    ++gStartCount;
    return 1;
}

int ShutdownEngineGlobals() {
    std::lock_guard<std::mutex> hold(gStartLock);
    if (gStartCount > 0 && --gStartCount == 0) {
        WriteViewSettings();
        EngineConfig *config = tavro::GetEngineConfig();
        tavro::SetEngineConfig(nullptr);
        delete config;
        if (gScriptsStarted && gScriptStart.shutdown) gScriptStart.shutdown();
        gScriptsStarted = false;
    }
    return 1;
}
