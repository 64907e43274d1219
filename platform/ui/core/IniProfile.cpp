#include "ui/core/IniProfile.h"

#include "base/ReplacedFile.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// A profile is a few kilobytes; a file above this is not one of ours.
constexpr off_t kMaxProfileBytes = 16 * 1024 * 1024;
constexpr char kHeader[] = "; Tavro Reader settings. Values: dword:HEX, \"text\", hex:bytes.\n";
constexpr char kHexDigits[] = "0123456789abcdef";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendQuoted(std::string &out, std::string_view text) {
    out += '"';
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += kHexDigits[u >> 4];
            out += kHexDigits[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Reads a quoted text at the start of s; the rest stays in s.
bool ReadQuoted(std::string_view &s, std::string *out) {
    if (s.empty() || s[0] != '"') return false;
    out->clear();
    size_t i = 1;
    while (i < s.size() && s[i] != '"') {
        char c = s[i++];
        if (c == '\\') {
            if (i >= s.size()) return false;
            const char e = s[i++];
            if (e == 'n') {
                c = '\n';
            } else if (e == 'x') {
                if (i + 2 > s.size() || HexValue(s[i]) < 0 || HexValue(s[i + 1]) < 0) return false;
                c = static_cast<char>(HexValue(s[i]) * 16 + HexValue(s[i + 1]));
                i += 2;
            } else if (e == '"' || e == '\\') {
                c = e;
            } else {
                return false;
            }
        }
        *out += c;
    }
    if (i >= s.size()) return false;
    s.remove_prefix(i + 1);
    return true;
}

bool ReadValue(std::string_view s, ProfileValue *value) {
    if (s.starts_with("dword:")) {
        s.remove_prefix(6);
        if (s.empty() || s.size() > 8) return false;
        uint32_t v = 0;
        for (char c : s) {
            if (HexValue(c) < 0) return false;
            v = v * 16 + static_cast<uint32_t>(HexValue(c));
        }
        *value = ProfileValue::Dword(v);
        return true;
    }
    if (s.starts_with("hex:")) {
        s.remove_prefix(4);
        std::vector<uint8_t> bytes;
        while (!s.empty()) {
            if (s.size() < 2 || HexValue(s[0]) < 0 || HexValue(s[1]) < 0) return false;
            bytes.push_back(static_cast<uint8_t>(HexValue(s[0]) * 16 + HexValue(s[1])));
            s.remove_prefix(2);
            if (!s.empty()) {
                if (s[0] != ',' || s.size() == 1) return false;
                s.remove_prefix(1);
            }
        }
        *value = ProfileValue::Binary(std::move(bytes));
        return true;
    }
    std::string text;
    if (!ReadQuoted(s, &text) || !s.empty()) return false;
    *value = ProfileValue::String(std::move(text));
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool ValidKeyPath(std::string_view key) {
    for (char c : key)
        if (static_cast<unsigned char>(c) < 0x20 || c == '[' || c == ']') return false;
    return !ProfileData::NormalisePath(key).empty();
}

}  // namespace

std::string FormatProfile(const ProfileData &data) {
    std::string out = kHeader;
    for (const auto &[folded, key] : data.keys()) {
        out += "\n[" + key.path + "]\n";
        for (const ProfileData::Value &v : key.values) {
            AppendQuoted(out, v.name);
            out += '=';
            switch (v.value.type) {
                case ValueType::Dword: {
                    char buffer[16];
                    std::snprintf(buffer, sizeof buffer, "dword:%08x", v.value.dword);
                    out += buffer;
                    break;
                }
                case ValueType::String: AppendQuoted(out, v.value.text); break;
                case ValueType::Binary:
                    out += "hex:";
                    for (size_t i = 0; i < v.value.bytes.size(); ++i) {
                        if (i) out += ',';
                        out += kHexDigits[v.value.bytes[i] >> 4];
                        out += kHexDigits[v.value.bytes[i] & 15];
                    }
                    break;
            }
            out += '\n';
        }
    }
    return out;
}

bool ParseProfile(std::string_view text, ProfileData *data) {
    bool clean = true;
    std::string key;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']' || !ValidKeyPath(line.substr(1, line.size() - 2))) {
                clean = false;
                key.clear();
                continue;
            }
            key = std::string(line.substr(1, line.size() - 2));
            data->createKey(key);
            continue;
        }
        std::string name;
        ProfileValue value;
        if (key.empty() || !ReadQuoted(line, &name) || line.empty() || line[0] != '=' ||
            !ReadValue(line.substr(1), &value)) {
            clean = false;
            continue;
        }
        data->set(key, name, std::move(value));
    }
    return clean;
}

std::string DefaultProfilePath() {
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char *home = std::getenv("HOME");
        base = std::string(home && home[0] ? home : ".") + "/.config";
    }
    return base + "/TavroReader/profile.ini";
}

IniProfile::IniProfile(std::string path, ProfileReporter reporter)
    : path_(std::move(path)), reporter_(std::move(reporter)) {}

void IniProfile::report(const std::string &message) {
    if (reporter_)
        reporter_(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

void IniProfile::refresh() {
    struct stat st;
    if (stat(path_.c_str(), &st) != 0) {
        if (!loaded_ || size_ >= 0) load();
        return;
    }
    const long long mtime = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    if (!loaded_ || st.st_ino != inode_ || st.st_size != size_ || mtime != mtimeNs_) load();
}

void IniProfile::load() {
    loaded_ = true;
    data_ = ProfileData();
    inode_ = 0;
    size_ = -1;
    mtimeNs_ = 0;
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;  // no file yet: every value takes its default
    struct stat st;
    std::string text;
    bool readable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxProfileBytes;
    if (readable) {
        text.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        text.resize(got);
        inode_ = st.st_ino;
        size_ = st.st_size;
        mtimeNs_ = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    }
    close(fd);
    if (readable && ParseProfile(text, &data_)) return;
    // Damaged: keep it for the user, tell them once, and write what was read.
    const std::string aside = path_ + ".damaged";
    const bool kept = rename(path_.c_str(), aside.c_str()) == 0;
    std::string error;
    const bool replaced = ReplaceFileAtomically(path_, FormatProfile(data_), &error);
    report("The settings file " + path_ + " was damaged and has been replaced" +
           (kept ? "; the damaged file was kept as " + aside : std::string()) + (replaced ? "." : " (" + error + ")."));
    if (replaced && stat(path_.c_str(), &st) == 0) {
        inode_ = st.st_ino;
        size_ = st.st_size;
        mtimeNs_ = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    }
}

bool IniProfile::change(const std::function<bool(ProfileData &)> &edit) {
    // The lock file serialises writers of every process; the file itself is
    // replaced by rename, so it cannot carry the lock.
    const std::string lockPath = path_ + ".lock";
    MakeFolders(path_.substr(0, path_.rfind('/') == std::string::npos ? 0 : path_.rfind('/')));
    const int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd >= 0) flock(lockFd, LOCK_EX);
    load();
    bool stored = false;
    if (edit(data_)) {
        std::string error;
        stored = ReplaceFileAtomically(path_, FormatProfile(data_), &error);
        if (!stored) report("The settings could not be saved: " + error);
    }
    // Either way the next read sees what is on disk.
    loaded_ = false;
    if (lockFd >= 0) {
        flock(lockFd, LOCK_UN);
        close(lockFd);
    }
    return stored;
}

std::optional<ProfileValue> IniProfile::read(std::string_view key, std::string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    refresh();
    const ProfileValue *v = data_.find(key, name);
    return v ? std::optional<ProfileValue>(*v) : std::nullopt;
}

bool IniProfile::write(std::string_view key, std::string_view name, const ProfileValue &value) {
    if (!ValidKeyPath(key)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return change([&](ProfileData &d) { return d.set(key, name, value); });
}

bool IniProfile::createKey(std::string_view key) {
    if (!ValidKeyPath(key)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    refresh();
    if (data_.hasKey(key)) return true;
    return change([&](ProfileData &d) { return d.createKey(key); });
}

bool IniProfile::keyExists(std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    refresh();
    return data_.hasKey(key);
}

std::vector<std::string> IniProfile::valueNames(std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    refresh();
    return data_.valueNames(key);
}

std::vector<std::string> IniProfile::subkeys(std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    refresh();
    return data_.subkeys(key);
}

bool IniProfile::deleteValue(std::string_view key, std::string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return change([&](ProfileData &d) { return d.removeValue(key, name); });
}

bool IniProfile::deleteKey(std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return change([&](ProfileData &d) { return d.removeKey(key); });
}

}  // namespace plat
