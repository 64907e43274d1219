#include "content/font/SubstituteCache.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "base/ReplacedFile.h"
#include "content/ResourceFiles.h"
#include "content/font/FontFolderConfig.h"
#include "core/HexDigit.h"

namespace {

// The file's first line; a new layout of the file changes the number.
constexpr char kHeader[] = "tavro-font-substitutes 2 ";
// The second line: the font folders of the stamp, hex of their names
// joined by newlines.
constexpr char kFoldersTag[] = "folders\t";
// A file is a few kilobytes; a line holds hex of a path (at most 4096
// bytes), a family and a key; answers beyond the bound are not kept.
constexpr size_t kMaxLineBytes = 64 * 1024;
constexpr size_t kMaxAnswers = 4096;
constexpr int kMaxFaceIndex = 0xFFFF;

std::string Hex(const std::string &s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char c : s) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

bool Unhex(const std::string &s, std::string *out) {
    if (s.size() % 2) return false;
    out->clear();
    for (size_t i = 0; i < s.size(); i += 2) {
        const int hi = tavro::HexDigitValue(static_cast<unsigned char>(s[i]));
        const int lo = tavro::HexDigitValue(static_cast<unsigned char>(s[i + 1]));
        if (hi < 0 || lo < 0) return false;
        out->push_back(char(hi << 4 | lo));
    }
    return true;
}

std::vector<std::string> Split(const std::string &line, char sep) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t next; (next = line.find(sep, at)) != std::string::npos; at = next + 1)
        parts.push_back(line.substr(at, next - at));
    parts.push_back(line.substr(at));
    return parts;
}

uint64_t Fnv1a(const std::string &s, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

void AddStamp(std::string *stamp, const std::string &path) {
    struct stat st;
    char line[64];
    if (stat(path.c_str(), &st) == 0)
        snprintf(line, sizeof line, "\t%lld.%09ld\n", static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
    else
        snprintf(line, sizeof line, "\t-\n");
    *stamp += path;
    *stamp += line;
}

std::string Env(const char *name) {
    const char *v = getenv(name);
    return v ? v : "";
}

std::string UserFolder(const char *xdgName, const char *homeRelative) {
    const std::string xdg = Env(xdgName);
    if (!xdg.empty() && xdg[0] == '/') return xdg;
    const std::string home = Env("HOME");
    return home.empty() ? std::string() : home + homeRelative;
}

struct ProcessCache {
    std::mutex lock;
    std::string file;
    bool loaded = false;
    tavro::SubstituteCache cache;
};

ProcessCache &Process() {
    static ProcessCache process;
    return process;
}

// The font folders of a folders line, false when it is not one.
bool ParseFolders(const std::string &line, std::vector<std::string> *out) {
    out->clear();
    std::string joined;
    if (line.compare(0, sizeof kFoldersTag - 1, kFoldersTag) != 0 ||
        !Unhex(line.substr(sizeof kFoldersTag - 1), &joined))
        return false;
    if (!joined.empty()) *out = Split(joined, '\n');
    return true;
}

}  // namespace

namespace tavro {

void SubstituteCache::load(const std::string &file, const std::string &stamp) {
    file_ = file;
    stamp_ = stamp;
    folders_.clear();
    matched_ = false;
    answers_.clear();
    FILE *f = OpenRegularFileForReading(file.c_str(), "rb");
    if (!f) return;
    std::vector<char> buf(kMaxLineBytes + 2);
    int lineNumber = 0;
    bool damaged = false;
    std::map<std::string, CachedSubstitute> read;
    std::vector<std::string> folders;
    while (fgets(buf.data(), int(buf.size()), f)) {
        std::string line = buf.data();
        if (line.empty() || line.back() != '\n') {
            damaged = true;  // longer than any line written
            break;
        }
        line.pop_back();
        if (++lineNumber == 1) {
            if (line != kHeader + stamp) {
                damaged = true;
                break;
            }
            continue;
        }
        if (lineNumber == 2) {
            if (!ParseFolders(line, &folders)) {
                damaged = true;
                break;
            }
            continue;
        }
        // key, found, face index, path, family (hex but the numbers).
        const std::vector<std::string> p = Split(line, '\t');
        CachedSubstitute a;
        std::string key;
        char *end = nullptr;
        const long index = p.size() == 5 ? strtol(p[2].c_str(), &end, 10) : -1;
        if (p.size() != 5 || (p[1] != "0" && p[1] != "1") || !end || *end || index < 0 || index > kMaxFaceIndex ||
            !Unhex(p[0], &key) || !Unhex(p[3], &a.face.path) || !Unhex(p[4], &a.face.family) ||
            read.size() >= kMaxAnswers) {
            damaged = true;
            break;
        }
        a.found = p[1] == "1";
        a.face.faceIndex = int(index);
        if (a.found && (a.face.path.empty() || a.face.path[0] != '/')) {
            damaged = true;
            break;
        }
        read[key] = a;
    }
    fclose(f);
    if (damaged || lineNumber < 2) return;
    matched_ = true;
    folders_ = std::move(folders);
    answers_ = std::move(read);
}

void SubstituteCache::restamp(const std::string &stamp, std::vector<std::string> folders) {
    if (stamp != stamp_) answers_.clear();
    stamp_ = stamp;
    folders_ = std::move(folders);
    matched_ = true;
}

std::vector<std::string> SubstituteCache::StoredFolders(const std::string &file) {
    std::vector<std::string> folders;
    FILE *f = OpenRegularFileForReading(file.c_str(), "rb");
    if (!f) return folders;
    std::vector<char> buf(kMaxLineBytes + 2);
    std::string second;
    for (int i = 0; i < 2 && fgets(buf.data(), int(buf.size()), f); ++i) second = buf.data();
    fclose(f);
    if (!second.empty() && second.back() == '\n') {
        second.pop_back();
        ParseFolders(second, &folders);
    }
    return folders;
}

const CachedSubstitute *SubstituteCache::find(const std::string &key) const {
    const auto it = answers_.find(key);
    return it == answers_.end() ? nullptr : &it->second;
}

bool SubstituteCache::store(const std::string &key, const CachedSubstitute &answer) {
    return storeAll({{key, answer}});
}

bool SubstituteCache::storeAll(const std::map<std::string, CachedSubstitute> &answers) {
    bool kept = false;
    for (const auto &[key, answer] : answers) {
        if (answers_.size() >= kMaxAnswers && !answers_.count(key)) continue;
        answers_[key] = answer;
        kept = true;
    }
    if (!kept || file_.empty()) return false;
    plat::ReplacedFile out;
    FILE *f = out.Open(file_.c_str(), plat::ReplacedFile::kPrivateMode);
    if (!f) return false;
    std::string joined;
    for (const std::string &folder : folders_) joined += (joined.empty() ? "" : "\n") + folder;
    std::string text = kHeader + stamp_ + "\n" + kFoldersTag + Hex(joined) + "\n";
    for (const auto &[k, a] : answers_)
        text += Hex(k) + "\t" + (a.found ? "1" : "0") + "\t" + std::to_string(a.face.faceIndex) + "\t" +
                Hex(a.face.path) + "\t" + Hex(a.face.family) + "\n";
    if (fwrite(text.data(), 1, text.size(), f) != text.size()) return false;
    return out.Commit();
}

std::string SubstituteKey(const SubstituteRequest &r) {
    std::string key = r.pdfName + "\n" + std::to_string(r.fontWeight) + (r.forceBold ? "B" : "-") +
                      (r.italic ? "I" : "-") + (r.serif ? "S" : "-") + (r.fixedPitch ? "F" : "-");
    std::string sample;
    for (uint32_t u : r.sample) sample.append(reinterpret_cast<const char *>(&u), sizeof u);
    char digest[40];
    snprintf(digest, sizeof digest, "\n%zu:%016llx", r.sample.size(), static_cast<unsigned long long>(Fnv1a(sample)));
    return key + digest;
}

std::string SystemFontStamp(const std::vector<std::string> &fontFolders) {
    std::string stamp = "FONTCONFIG_FILE=" + Env("FONTCONFIG_FILE") + "\nFONTCONFIG_PATH=" + Env("FONTCONFIG_PATH") +
                        "\nFONTCONFIG_SYSROOT=" + Env("FONTCONFIG_SYSROOT") + "\n";
    // The main file and the folders of included files: a rule file added
    // or removed changes its folder's time.
    const std::string etc = Env("FONTCONFIG_PATH").empty() ? "/etc/fonts" : Env("FONTCONFIG_PATH");
    AddStamp(&stamp, Env("FONTCONFIG_FILE").empty() ? etc + "/fonts.conf" : Env("FONTCONFIG_FILE"));
    AddStamp(&stamp, etc + "/conf.d");
    const std::string user = UserFolder("XDG_CONFIG_HOME", "/.config");
    if (!user.empty()) {
        AddStamp(&stamp, user + "/fontconfig");
        AddStamp(&stamp, user + "/fontconfig/fonts.conf");
        AddStamp(&stamp, user + "/fontconfig/conf.d");
    }
    const std::string home = Env("HOME");
    if (!home.empty()) {
        AddStamp(&stamp, home + "/.fonts.conf");
        AddStamp(&stamp, home + "/.fonts.conf.d");
    }
    // Every font folder with the folders below it: a font or folder added
    // or removed changes its folder's time.
    for (const std::string &folder : fontFolders) AddStamp(&stamp, folder);
    char digest[24];
    snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(Fnv1a(stamp)));
    return digest;
}

std::string SystemFontStamp() { return SystemFontStamp(InstalledFontFolders()); }

std::vector<std::string> InstalledFontFolders() {
    std::vector<std::string> folders;
    if (FcConfig *config = FontFolderConfig())
        if (FcStrList *dirs = FcConfigGetFontDirs(config)) {
            while (const FcChar8 *dir = FcStrListNext(dirs)) folders.emplace_back(reinterpret_cast<const char *>(dir));
            FcStrListDone(dirs);
        }
    return folders;
}

std::string DefaultSubstituteCacheFile() {
    const std::string folder = UserFolder("XDG_CACHE_HOME", "/.cache");
    return folder.empty() ? std::string() : folder + "/tavro-reader/font-substitutes";
}

void UseSubstituteCache(const std::string &file) {
    ProcessCache &p = Process();
    std::lock_guard<std::mutex> hold(p.lock);
    p.file = file;
    p.loaded = false;
    p.cache = SubstituteCache();
}

namespace {

// The process's cache, read on first use and checked against the folders
// its file lists; null when none is in use.
SubstituteCache *LoadedCache(ProcessCache &p) {
    if (p.file.empty()) return nullptr;
    if (!p.loaded) {
        p.loaded = true;
        // The folders are made for the user alone.
        const size_t slash = p.file.rfind('/');
        if (slash != std::string::npos && slash > 0) {
            const std::string folder = p.file.substr(0, slash);
            mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
            mkdir(folder.c_str(), 0700);
        }
        const std::vector<std::string> folders = SubstituteCache::StoredFolders(p.file);
        p.cache.load(p.file, SystemFontStamp(folders));
    }
    return &p.cache;
}

// Before the first answer is written over a file of another stamp (or
// none), the stamp of the folders fontconfig reads now.
void StampForWriting(SubstituteCache *cache) {
    if (cache->matched()) return;
    std::vector<std::string> folders = InstalledFontFolders();
    const std::string stamp = SystemFontStamp(folders);
    cache->restamp(stamp, std::move(folders));
}

}  // namespace

bool FindCachedSubstitute(const std::string &key, CachedSubstitute *out) {
    ProcessCache &p = Process();
    std::lock_guard<std::mutex> hold(p.lock);
    SubstituteCache *cache = LoadedCache(p);
    const CachedSubstitute *found = cache ? cache->find(key) : nullptr;
    if (found) *out = *found;
    return found != nullptr;
}

void StoreCachedSubstitute(const std::string &key, const CachedSubstitute &answer) {
    StoreCachedSubstitutes({{key, answer}});
}

void StoreCachedSubstitutes(const std::map<std::string, CachedSubstitute> &answers) {
    if (answers.empty()) return;
    ProcessCache &p = Process();
    std::lock_guard<std::mutex> hold(p.lock);
    if (SubstituteCache *cache = LoadedCache(p)) {
        StampForWriting(cache);
        cache->storeAll(answers);
    }
}

}  // namespace tavro
