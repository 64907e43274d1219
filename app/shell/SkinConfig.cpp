#include "shell/SkinConfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "base/OwnedTemp.h"
#include "crypto/CryptoUtil.h"
#include "shell/ShellFolders.h"
#include "ui/core/HttpClient.h"
#include "ui/core/Services.h"

namespace {

constexpr char kDefaultSkinFile[] = "TavroReader.skn";
constexpr unsigned kSkinFolderMode = 0700;
// The system's limit on the paths it checks.
constexpr size_t kMaxCheckedPathBytes = 255;
constexpr size_t kDigestBytes = 16;
constexpr size_t kDigestChars = 32;
// Pop-up button sections run from 01 to this.
constexpr int kMaxPopupButtons = 99;

std::string &CurrentSkinFile() {
    static std::string file = kDefaultSkinFile;
    return file;
}

std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool StartsWithNoCase(const std::string &text, const char *prefix) {
    return Lower(text.substr(0, std::strlen(prefix))) == prefix;
}

std::string DigestHex(const uint8_t *data, size_t size) {
    uint8_t key[kDigestBytes];
    EncDeriveKey(data, static_cast<int32_t>(size), key);
    std::unique_ptr<char, decltype(&std::free)> hex(EncBytesToHex(key, kDigestBytes), &std::free);
    return hex ? std::string(hex.get()) : std::string();
}

// The whole content of a regular file of at most limit bytes.
bool ReadSmallFile(const std::string &path, size_t limit, std::vector<uint8_t> *out) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= limit;
    if (ok) {
        out->resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < out->size()) {
            const ssize_t n = read(fd, out->data() + done, out->size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        out->resize(done);
    }
    close(fd);
    return ok;
}

std::string BaseNameWithoutExtension(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) slash = path.rfind('\\');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

// Whether the content of file is the key the name claims.
bool ContentMatchesName(const std::string &file, const std::string &name) {
    if (name.size() > kMaxCheckedPathBytes) return false;
    char digest[kDigestChars + 1];
    if (ComputeSkinFileDigest(file, digest) != 0) return false;
    return BaseNameWithoutExtension(name) == digest;
}

bool IsRegularFile(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes the body to a new part file beside target (named so that the next
// download removes it should this process be killed); its path, or empty.
std::string WriteTemporary(const std::string &target, const std::vector<uint8_t> &body) {
    std::string path = plat::ShortOwnedTempPrefix(target, plat::kPartTempKind) + "XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return {};
    size_t done = 0;
    while (done < body.size()) {
        const ssize_t n = write(fd, body.data() + done, body.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool ok = done == body.size() && fsync(fd) == 0;
    if (close(fd) != 0 || !ok) {
        unlink(path.c_str());
        return {};
    }
    return path;
}

// The answer of one GET, in a temporary file beside target; empty on failure.
std::string DownloadToTemporary(const std::string &address, const std::string &target) {
    if (!tavro::IsSkinAddress(address)) return {};
    plat::HttpClient *http = plat::services().http;
    if (!http) return {};
    plat::SweepOrphanedTemps(target, plat::kPartTempKind);
    plat::HttpRequest request;
    request.url = address;
    request.maxBodyBytes = tavro::kMaxSkinDownloadBytes;
    const plat::HttpResponse response = http->fetch(request);
    if (!response.ok() || response.body.size() > tavro::kMaxSkinDownloadBytes) return {};
    return WriteTemporary(target, response.body);
}

// One download run: the skin files met so far, so that skins naming each
// other end.
struct SkinDownload {
    std::set<std::string> seen;
};

bool Download(SkinDownload &run, const std::string &address, bool makeCurrent, int depth);

bool FetchKeys(const CIniFile &ini, const std::string &base, const std::string &section,
               std::initializer_list<const char *> keys) {
    for (const char *key : keys)
        if (!FetchSkinResource(base, ini.GetString(section, key, ""))) return false;
    return true;
}

void FetchSubSkins(SkinDownload &run, const CIniFile &ini, const std::string &base, int depth) {
    for (const std::string &file : tavro::SubSkinFiles(ini)) Download(run, base + file, false, depth + 1);
}

bool Download(SkinDownload &run, const std::string &address, bool makeCurrent, int depth) {
    if (depth > tavro::kMaxSkinNesting) return false;
    const size_t slash = address.rfind('/');
    if (slash == std::string::npos || slash < 2) return false;
    const std::string base = address.substr(0, slash + 1);
    const std::string name = address.substr(slash + 1);
    const std::string local = SkinFilePath(name);
    if (local.empty()) return false;
    // A skin met before in this run is being fetched further up.
    if (!run.seen.insert(name).second) return false;
    if (!IsRegularFile(local)) {
        if (!DownloadToFile(address, local) || !IsRegularFile(local)) return false;
    }
    CIniFile ini(local);
    if (!FetchKeys(ini, base, "Logo", {"Normal", "FullScreen", "Newspaper"})) return false;
    FetchSubSkins(run, ini, base, depth);
    if (!FetchKeys(ini, base, "Images", {"Plain", "Over", "Pushed", "Cleared"})) return false;
    const int buttons = ini.GetInt("Buttons", "NumOfButtons", 0);
    for (int k = 1; k <= buttons; ++k) {
        char section[32];
        std::snprintf(section, sizeof section, "Button-%02d", k);
        if (Lower(ini.GetString(section, "Type", "")) != "bitmap") continue;
        if (!FetchKeys(ini, base, section, {"Plain", "Over", "Pushed", "Cleared"})) return false;
    }
    for (int i = 1; i <= kMaxPopupButtons; ++i) {
        char section[32];
        std::snprintf(section, sizeof section, "PopupButton-%02d", i);
        const std::string image = ini.GetString(section, "Img", "");
        if (image.empty() || !FetchSkinResource(base, image)) break;
    }
    if (!FetchKeys(ini, base, "PageTurnHandle", {"Next", "Prev", "NextV", "PrevV"})) return false;
    if (makeCurrent) CurrentSkinFile() = name;
    return true;
}

// Cuts text at the first comma or blank; the separators around the cut go.
std::string CutField(std::string *text) {
    const size_t cut = text->find_first_of(", \t");
    std::string field = text->substr(0, cut);
    if (cut == std::string::npos) {
        text->clear();
    } else {
        const size_t next = text->find_first_not_of(", \t", cut);
        *text = next == std::string::npos ? std::string() : text->substr(next);
    }
    return field;
}

bool ParseNumber(const std::string &field, int *value) {
    if (field.empty()) return false;
    *value = static_cast<int>(std::strtol(field.c_str(), nullptr, 10));
    return true;
}

}  // namespace

namespace tavro {

bool IsPlainSkinName(const std::string &name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::vector<std::string> SubSkinFiles(const CIniFile &ini) {
    std::string list = ini.GetString("Skin", "ExtraSubSkinList", "");
    if (!list.empty()) list += ",";
    list += "Normal,FullScreen,Newspaper,Scrap,Print";
    std::vector<std::string> files;
    size_t pos = 0;
    while (pos <= list.size()) {
        const size_t comma = std::min(list.find(',', pos), list.size());
        const std::string key = list.substr(pos, comma - pos);
        pos = comma + 1;
        // A name that is no plain file name ("a/b.skn", "../z.skn") would
        // be asked of the server and land in the skin folder under
        // another name: it is never fetched.
        const std::string file = ini.GetString("Skin", key, "");
        if (IsPlainSkinName(file)) files.push_back(file);
    }
    return files;
}

bool IsSkinAddress(const std::string &value) {
    return StartsWithNoCase(value, "http://") || StartsWithNoCase(value, "https://");
}

void ResetSkinFile() { CurrentSkinFile() = kDefaultSkinFile; }

}  // namespace tavro

std::string GetSkinFile() { return CurrentSkinFile(); }

void SetSkinFile(const std::string &value) {
    if (tavro::IsSkinAddress(value))
        DownloadSkin(value, true);
    else
        CurrentSkinFile() = value;
}

std::string GetSkinFolder() {
    const std::string data = tavro::AppDataFolder();
    if (data.empty()) return {};
    const std::string folder = data + "/Skin";
    return tavro::MakeFolders(folder, kSkinFolderMode) ? folder : std::string();
}

std::string SkinFilePath(const std::string &name) {
    if (!tavro::IsPlainSkinName(name)) return {};
    const std::string folder = GetSkinFolder();
    return folder.empty() ? std::string() : folder + "/" + name;
}

std::unique_ptr<CIniFile> OpenSkinConfig(const std::string &name) {
    const std::string path = SkinFilePath(name);
    if (path.empty() || !IsRegularFile(path)) return nullptr;
    return std::make_unique<CIniFile>(path);
}

int ComputeSkinFileDigest(const std::string &path, char out[33]) {
    std::vector<uint8_t> bytes;
    if (!ReadSmallFile(path, tavro::kMaxSkinDownloadBytes, &bytes)) return -1;
    if (bytes.empty()) return -2;
    const std::string hex = DigestHex(bytes.data(), bytes.size());
    if (hex.size() != kDigestChars) return -1;
    std::memcpy(out, hex.c_str(), kDigestChars + 1);
    return 0;
}

bool IsDigestNamedFile(const std::string &path) { return ContentMatchesName(path, path); }

std::string GetSkinHomePage() {
    std::unique_ptr<CIniFile> ini = OpenSkinConfig(GetSkinFile());
    if (!ini) return {};
    const std::string url = ini->GetString("HomePage", "URL", "");
    const std::string urlx = ini->GetString("HomePage", "URLX", "");
    if (urlx.empty()) return {};
    const std::string key = DigestHex(reinterpret_cast<const uint8_t *>(url.data()), url.size());
    return Lower(urlx) == Lower(key) ? url : std::string();
}

bool ParseSkinButtonSpec(const std::string &text, std::string *command, tavro::SkinRect *rect) {
    std::string rest = text;
    const size_t start = rest.find_first_not_of(", \t");
    rest = start == std::string::npos ? std::string() : rest.substr(start);
    *command = CutField(&rest);
    int v[4] = {};
    bool ok = !command->empty();
    for (int &value : v) ok = ParseNumber(CutField(&rest), &value) && ok;
    if (!ok) return false;
    *rect = {v[0], v[1], v[0] + v[2], v[1] + v[3]};
    return true;
}

bool DownloadToFile(const std::string &address, const std::string &path) {
    const std::string temporary = DownloadToTemporary(address, path);
    if (temporary.empty()) return false;
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool FetchSkinResource(const std::string &base, const std::string &name) {
    if (name.empty()) return true;
    const std::string local = SkinFilePath(name);
    if (local.empty()) return false;
    if (IsRegularFile(local) && ContentMatchesName(local, name)) return true;
    // A picture is used only once its bytes are the ones its name promises:
    // the answer waits beside it until checked.
    const std::string temporary = DownloadToTemporary(base + name, local);
    if (!temporary.empty() && ContentMatchesName(temporary, name) && rename(temporary.c_str(), local.c_str()) == 0)
        return true;
    if (!temporary.empty()) unlink(temporary.c_str());
    if (IsRegularFile(local)) unlink(local.c_str());
    return false;
}

bool DownloadSkin(const std::string &address, bool makeCurrent) {
    SkinDownload run;
    return Download(run, address, makeCurrent, 0);
}
