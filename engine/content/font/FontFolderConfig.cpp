#include "content/font/FontFolderConfig.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "base/StartupTiming.h"
#include "content/ResourceFiles.h"

namespace {

// Configuration files are a few kilobytes; a larger one is not read.
constexpr long kMaxConfigFileBytes = 1 << 20;
// Includes nest a few levels (the main file, conf.d, the user's file).
constexpr int kMaxIncludeDepth = 8;
// Files read in all, for a configuration that includes itself in a loop.
constexpr int kMaxConfigFiles = 1024;

struct Collector {
    std::string text;
    int files = 0;
};

bool ReadSmallFile(const std::string &path, std::string *out) {
    FILE *f = tavro::OpenRegularFileForReading(path.c_str(), "rb");
    if (!f) return false;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0 && out->size() + n <= size_t(kMaxConfigFileBytes))
        out->append(buf, n);
    const bool complete = feof(f) != 0;
    fclose(f);
    return complete;
}

std::string WithoutComments(const std::string &s) {
    std::string out;
    size_t at = 0;
    while (at < s.size()) {
        const size_t open = s.find("<!--", at);
        if (open == std::string::npos) break;
        out.append(s, at, open - at);
        const size_t close = s.find("-->", open + 4);
        if (close == std::string::npos) return out;
        at = close + 3;
    }
    if (at < s.size()) out.append(s, at, std::string::npos);
    return out;
}

// Whether the element at s[at] ('<') is named name (of n characters).
bool IsElement(const std::string &s, size_t at, const char *name, size_t n) {
    if (at + 1 + n > s.size() || s.compare(at + 1, n, name, n) != 0) return false;
    const char next = at + 1 + n < s.size() ? s[at + 1 + n] : '\0';
    return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\n' || next == '\r';
}

template <size_t N>
bool IsElement(const std::string &s, size_t at, const char (&name)[N]) {
    return IsElement(s, at, name, N - 1);
}

std::string Attribute(const std::string &tag, const char *name) {
    const std::string key = std::string(name) + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos) return std::string();
    const size_t end = tag.find('"', at + key.size());
    return end == std::string::npos ? std::string() : tag.substr(at + key.size(), end - at - key.size());
}

std::string HomeFolder() {
    const char *home = getenv("HOME");
    return home ? home : "";
}

// Where an <include> points: "~" is the home folder, prefix "xdg" the
// user's configuration folder, and other relative names the folder of the
// including file.
std::string IncludePath(const std::string &name, const std::string &prefix, const std::string &fromFile) {
    if (prefix == "xdg") {
        const char *xdg = getenv("XDG_CONFIG_HOME");
        const std::string base = xdg && *xdg ? std::string(xdg) : HomeFolder() + "/.config";
        return base + "/" + name;
    }
    if (name.rfind("~/", 0) == 0) return HomeFolder() + name.substr(1);
    if (!name.empty() && name[0] == '/') return name;
    return fromFile.substr(0, fromFile.rfind('/') + 1) + name;
}

void CollectFile(const std::string &path, int depth, Collector *c);

void CollectInclude(const std::string &path, int depth, Collector *c) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
        CollectFile(path, depth, c);
        return;
    }
    std::vector<std::string> names;
    if (DIR *d = opendir(path.c_str())) {
        while (const dirent *e = readdir(d)) {
            const std::string n = e->d_name;
            if (!n.empty() && n[0] >= '0' && n[0] <= '9' && n.size() > 5 && n.compare(n.size() - 5, 5, ".conf") == 0)
                names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    for (const std::string &n : names) CollectFile(path + "/" + n, depth, c);
}

void CollectFile(const std::string &path, int depth, Collector *c) {
    if (depth > kMaxIncludeDepth || c->files >= kMaxConfigFiles) return;
    ++c->files;
    std::string raw;
    if (!ReadSmallFile(path, &raw)) return;
    const std::string s = WithoutComments(raw);
    for (size_t at = s.find('<'); at != std::string::npos; at = s.find('<', at + 1)) {
        // Most elements are rules; the four kept begin with these letters.
        const char first = at + 1 < s.size() ? s[at + 1] : '\0';
        if (first != 'd' && first != 'c' && first != 'r' && first != 'i') continue;
        const bool dir = IsElement(s, at, "dir"), cache = IsElement(s, at, "cachedir");
        if (dir || cache) {
            const char *close = dir ? "</dir>" : "</cachedir>";
            const size_t end = s.find(close, at);
            if (end == std::string::npos) break;
            c->text.append(s, at, end + strlen(close) - at);
            c->text += "\n";
            at = end;
        } else if (IsElement(s, at, "reset-dirs")) {
            c->text += "<reset-dirs/>\n";
        } else if (IsElement(s, at, "include")) {
            const size_t tagEnd = s.find('>', at);
            const size_t end = s.find("</include>", at);
            if (tagEnd == std::string::npos || end == std::string::npos || end < tagEnd) break;
            const std::string tag = s.substr(at, tagEnd - at);
            std::string name = s.substr(tagEnd + 1, end - tagEnd - 1);
            name.erase(0, name.find_first_not_of(" \t\r\n"));
            name.erase(name.find_last_not_of(" \t\r\n") + 1);
            if (!name.empty()) CollectInclude(IncludePath(name, Attribute(tag, "prefix"), path), depth + 1, c);
            at = end;
        }
    }
}

}  // namespace

namespace tavro {

std::string FontFolderConfigText(const std::string &path) {
    Collector c;
    CollectFile(path, 0, &c);
    return c.text;
}

namespace {

FcConfig *LoadFontFolderConfig() {
    FcConfig *config = FcConfigCreate();
    if (!config) return nullptr;
    // Asked of the new configuration: without one, fontconfig would load
    // its full default configuration to answer.
    FcChar8 *file = FcConfigGetFilename(config, nullptr);
    const std::string body = file ? FontFolderConfigText(reinterpret_cast<const char *>(file)) : std::string();
    if (file) FcStrFree(file);
    const std::string text = "<?xml version=\"1.0\"?>\n<fontconfig>\n" + body + "</fontconfig>\n";
    if (body.find("<dir") == std::string::npos ||
        !FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(text.c_str()), FcFalse) ||
        !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

bool HasCacheFolder(FcConfig *config) {
    FcStrList *dirs = FcConfigGetCacheDirs(config);
    if (!dirs) return false;
    const bool any = FcStrListNext(dirs) != nullptr;
    FcStrListDone(dirs);
    return any;
}

// A configuration made once per process and destroyed at exit: one per
// Load type, so each caller passes a lambda of its own.
template <class Load>
FcConfig *KeptConfig(Load load) {
    struct Holder {
        FcConfig *config = nullptr;
        ~Holder() {
            if (config) FcConfigDestroy(config);
        }
    };
    static Holder holder;
    static std::once_flag once;
    std::call_once(once, [&] { holder.config = load(); });
    return holder.config;
}

}  // namespace

FcConfig *LoadFullFontConfig() {
    FcConfig *config = FcConfigCreate();
    if (config && FcConfigParseAndLoad(config, nullptr, FcTrue) && HasCacheFolder(config) && FcConfigBuildFonts(config))
        return config;
    if (config) FcConfigDestroy(config);
    return FcInitLoadConfigAndFonts();
}

FcConfig *FontFolderConfig() {
    return KeptConfig([] {
        plat::StartupStep step("fontconfig font folders");
        FcConfig *config = LoadFontFolderConfig();
        return config ? config : LoadFullFontConfig();
    });
}

FcConfig *FullFontConfig() {
    return KeptConfig([] {
        plat::StartupStep step("fontconfig full config");
        return LoadFullFontConfig();
    });
}

}  // namespace tavro
