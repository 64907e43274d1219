#include "shell/ShellFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include "book/EngineStartup.h"
#include "ui/core/ModuleLoader.h"
#include <cerrno>
#include <cstdlib>

namespace {

struct Caches {
    std::string program;
    std::string work;
    std::string resource;
    std::string clipboard;
};

// Filled on first use on the user-interface thread.
Caches &caches() {
    static Caches c;
    return c;
}

constexpr unsigned kPrivateFolderMode = 0700;
const char kPageClipboardFile[] = "TAVRO_PASGES_FILE";

bool IsDirectory(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The running program's folder; empty when /proc/self/exe cannot be read.
std::string ExecutableFolder() {
    std::string folder = plat::ProgramFolder();
    return folder == "." ? std::string() : folder;
}

}  // namespace

namespace tavro {

const char kProfileName[] = "Tavro Reader3.0";

bool MakeFolders(const std::string &folder, unsigned mode) {
    if (folder.empty()) return false;
    if (IsDirectory(folder)) return true;
    for (size_t pos = folder.find('/', 1); pos != std::string::npos; pos = folder.find('/', pos + 1)) {
        std::string part = folder.substr(0, pos);
        if (!IsDirectory(part) && mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    if (mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) return false;
    return IsDirectory(folder);
}

std::string AppDataFolder() {
    std::string base;
    const char *xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char *home = getenv("HOME");
        if (!home || home[0] != '/') return {};
        base = std::string(home) + "/.local/share";
    }
    std::string folder = base + "/" + kProfileName;
    if (!MakeFolders(folder, kPrivateFolderMode)) return {};
    return folder;
}

bool PathLiesInside(const std::string &path, const std::string &folder) {
    if (folder.empty()) return false;
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    if (path == f) return true;
    if (f == "/") return !path.empty() && path[0] == '/';
    return path.size() > f.size() && path.compare(0, f.size(), f) == 0 && path[f.size()] == '/';
}

void ResetShellFolderCaches() { caches() = {}; }

}  // namespace tavro

std::string GetModuleFolder() {
    std::string folder = ExecutableFolder();
    return folder.empty() ? folder : folder + "/";
}

std::string GetProgramFolder() {
    Caches &c = caches();
    if (c.program.empty()) c.program = ExecutableFolder();
    return c.program;
}

std::string GetTempWorkFolder() {
    Caches &c = caches();
    if (c.work.empty()) c.work = GetAppTempFolder();
    return c.work;
}

std::string GetAppResourceFolder(const std::string &fallback) {
    Caches &c = caches();
    if (!c.resource.empty()) return c.resource;
    std::string data = tavro::AppDataFolder();
    std::string base = data.empty() ? fallback : data;
    c.resource = base + "/Resource";
    tavro::MakeFolders(c.resource, kPrivateFolderMode);
    return c.resource;
}

std::string GetAppClipboardFolder() {
    Caches &c = caches();
    if (!c.clipboard.empty()) return c.clipboard;
    std::string data = tavro::AppDataFolder();
    if (data.empty()) return {};
    std::string folder = data + "/Clipboard";
    if (!tavro::MakeFolders(folder, kPrivateFolderMode)) return {};
    c.clipboard = folder;
    return folder;
}

bool DeletePageClipboardFile() {
    std::string folder = GetAppClipboardFolder();
    if (folder.empty()) return false;
    return unlink((folder + "/" + kPageClipboardFile).c_str()) == 0;
}
