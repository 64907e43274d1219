#include "shell/ShellHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "base/ReplacedFile.h"
#include "shell/ShellStrings.h"
#include "ui/core/Prompt.h"

namespace {

std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trim(const std::string &s, bool (*drop)(char)) {
    size_t b = 0, e = s.size();
    while (b < e && drop(s[b])) ++b;
    while (e > b && drop(s[e - 1])) --e;
    return s.substr(b, e - b);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A two-character field; a character that is no digit adds nothing.
int HexPair(char hi, char lo) {
    int value = 0;
    for (char c : {hi, lo}) {
        int d = HexDigit(c);
        if (d >= 0) value = value * 16 + d;
    }
    return value;
}

// machine-id is 32 hex digits and a line feed; anything longer is not one.
constexpr size_t kMachineIdMax = 255;

}  // namespace

int ParseFileFilter(const std::string &filter, std::vector<std::string> &entries) {
    int added = 0;
    size_t pos = 0;
    while (pos < filter.size()) {
        size_t bar1 = filter.find('|', pos);
        if (bar1 == std::string::npos) break;
        size_t bar2 = filter.find('|', bar1 + 1);
        if (bar2 == std::string::npos) break;
        if (bar1 == pos || bar2 == bar1 + 1) break;
        entries.push_back(filter.substr(pos, bar2 + 1 - pos));
        ++added;
        pos = bar2 + 1;
    }
    return added;
}

int FindFilterIndex(const std::vector<std::string> &entries, const std::string &ext) {
    const std::string bare = Lower(Trim(ext, [](char c) { return IsBlank(c) || c == '|' || c == '*' || c == '.'; }));
    const std::string needle = "|*." + bare + "|";
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string low = Lower(entries[i]);
        if (low.size() > 1 && low.find(needle, 1) != std::string::npos) return int(i) + 1;
    }
    return 1;
}

uint32_t ParseHtmlColor(const std::string &text) {
    if (text.size() != 7) return 0;
    uint32_t r = HexPair(text[1], text[2]), g = HexPair(text[3], text[4]), b = HexPair(text[5], text[6]);
    return r | g << 8 | b << 16;
}

int SplitString(const std::string &text, const std::string &delimiters, std::vector<std::string> &tokens) {
    int count = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of(delimiters, pos);
        if (end == std::string::npos) end = text.size();
        if (end > pos) {
            tokens.push_back(text.substr(pos, end - pos));
            ++count;
        }
        pos = end + 1;
    }
    return count;
}

namespace tavro {

std::vector<plat::FileFilter> FileFiltersFromText(const std::string &filter) {
    std::vector<std::string> entries;
    ParseFileFilter(filter, entries);
    std::vector<plat::FileFilter> filters;
    for (const std::string &e : entries) {
        std::vector<std::string> parts;
        SplitString(e, "|", parts);
        if (parts.size() != 2) continue;
        plat::FileFilter f;
        f.description = parts[0];
        SplitString(parts[1], ";", f.patterns);
        filters.push_back(std::move(f));
    }
    return filters;
}

std::string ReplaceFileNameChars(std::string text) {
    for (char &c : text)
        if (std::string_view("\\/\"<>|?*:").find(c) != std::string_view::npos) c = '_';
    return text;
}

std::string DefaultSaveName(const std::string &title, const std::string &displayName, const std::string &filePath,
                            const std::string &ext) {
    std::string name = title.empty() ? displayName : title;
    if (name.empty()) return filePath;
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && Lower(name.substr(dot)) == Lower(ext)) name.resize(dot);
    return ReplaceFileNameChars(name) + ext;
}

std::string SaveAsFilter() {
    return ShellString(103, "All Tavro Reader Files (*.pdf)|*.pdf|PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*||");
}

std::string SaveAsTitle() { return ShellString(113, "\xEB\xAC\xB8\xEC\x84\x9C \xEC\xA0\x80\xEC\x9E\xA5..."); }

std::string FormatPageOfCount(int current, int count, bool hasLabels) {
    char text[64];
    if (!hasLabels)
        std::snprintf(text, sizeof text, " / %d", count);
    else
        std::snprintf(text, sizeof text, current >= 100 ? "%d/%d" : " %d/%d", current, count);
    return text;
}

}  // namespace tavro

std::string SanitizeFileName(const std::string &text) {
    std::string s = text;
    size_t colon = s.rfind(':');
    if (colon != std::string::npos) s = s.substr(colon + 1);
    size_t slash = s.rfind('/');
    if (slash != std::string::npos) s = s.substr(slash + 1);
    size_t dot = s.find('.', 1);
    if (dot != std::string::npos) s.resize(dot);
    return tavro::ReplaceFileNameChars(Trim(s, IsBlank));
}

int64_t ReadFileToBuffer(std::vector<uint8_t> *buffer, int64_t *size, const std::string &path) {
    if (size) *size = 0;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return 0;
    struct stat st;
    int64_t n = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
    if (buffer) {
        try {
            buffer->assign(size_t(n) + 1, 0);
        } catch (const std::bad_alloc &) {
            buffer->clear();
            n = 0;
        }
        if (n > 0 && fread(buffer->data(), 1, size_t(n), f) != size_t(n)) {
            buffer->assign(1, 0);
            n = 0;
        }
    }
    fclose(f);
    if (size) *size = n;
    return n;
}

bool WriteBufferToFile(const void *bytes, size_t count, const std::string &path) {
    plat::ReplacedFile file;
    FILE *out = file.Open(path.c_str());
    if (!out) return false;
    if (count > 0 && fwrite(bytes, 1, count, out) != count) return false;
    return file.Commit();
}

std::string ReadMachineGuid() {
    FILE *f = fopen("/etc/machine-id", "rb");
    if (!f) return {};
    char buf[kMachineIdMax + 1];
    size_t n = fread(buf, 1, kMachineIdMax, f);
    fclose(f);
    std::string id(buf, n);
    while (!id.empty() && IsBlank(id.back())) id.pop_back();
    return id;
}

bool IsIEProtectedMode() { return false; }
int SaveFileInProtectedMode(void *, const std::string &) { return -1; }
int CancelProtectedModeSave(void *) { return -1; }
