#include "content/font/FontProgType1.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "content/font/FontNameTables.h"
#include "core/Memory.h"

namespace {

constexpr int kMaxHeadLines = 100;
constexpr int kMaxEncodingLines = 300;
constexpr int kLineBufSize = 256;  // 255 bytes and the NUL

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The next token separated by blanks or TABs, or false at the end of the line.
bool nextToken(const char *&p, const char **start, size_t *n) {
    while (isBlank(*p)) ++p;
    if (!*p) return false;
    *start = p;
    while (*p && !isBlank(*p)) ++p;
    *n = static_cast<size_t>(p - *start);
    return true;
}

bool tokenIs(const char *start, size_t n, const char *word) { return n == strlen(word) && memcmp(start, word, n) == 0; }

// A decimal code, or octal with the radix prefix "8#". Large values are only
// kept large enough to be refused.
bool parseCode(const char *s, size_t n, int *out) {
    int radix = 10;
    if (n > 2 && s[0] == '8' && s[1] == '#') {
        radix = 8;
        s += 2;
        n -= 2;
    }
    bool negative = false;
    if (n > 0 && s[0] == '-' && radix == 10) {
        negative = true;
        ++s;
        --n;
    }
    if (n == 0) return false;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
        int d = s[i] - '0';
        if (d < 0 || d >= radix) return false;
        if (v < 100000) v = v * radix + d;
    }
    *out = negative ? -v : v;
    return true;
}

char *copyChars(const char *s, size_t n) {
    char *p = static_cast<char *>(AllocMem(static_cast<long long>(n + 1)));
    memcpy(p, s, n);
    p[n] = '\0';
    return p;
}

}  // namespace

FontProgType1::FontProgType1(const uint8_t *bytes, int lengthA) : FontProgBase(bytes, lengthA, false) {
    unpackSegments();
}

FontProgType1::~FontProgType1() {
    free(name);
    if (encoding && !encodingShared) {
        for (int i = 0; i < 256; ++i) free(const_cast<char *>(encoding[i]));
        free(encoding);
    }
}

void FontProgType1::unpackSegments() {
    if (length <= 0 || data[0] != 0x80) return;
    uint8_t *out = static_cast<uint8_t *>(tavro::TryAllocArray(length, 1));
    if (!out) return;
    int64_t pos = 0;
    int outLength = 0;
    while (pos + 5 < length && data[pos] == 0x80 && (data[pos + 1] == 1 || data[pos + 1] == 2)) {
        const uint8_t *p = data + pos + 2;
        int64_t segLength = int64_t(p[0]) | (int64_t(p[1]) << 8) | (int64_t(p[2]) << 16) | (int64_t(p[3]) << 24);
        if (pos + 6 + segLength > length) break;
        memcpy(out + outLength, data + pos + 6, static_cast<size_t>(segLength));
        outLength += static_cast<int>(segLength);
        pos += 6 + segLength;
    }
    replaceData(out, outLength);
}

int64_t FontProgType1::nextLine(int64_t pos) const {
    while (pos < length && data[pos] != '\r' && data[pos] != '\n') ++pos;
    if (pos >= length) return -1;
    if (data[pos] == '\r' && pos + 1 < length && data[pos + 1] == '\n') ++pos;
    ++pos;
    return pos < length ? pos : -1;
}

int FontProgType1::copyLine(int64_t pos, char *buf) const {
    int n = 0;
    while (n < kLineBufSize - 1 && pos + n < length && data[pos + n] != '\r' && data[pos + n] != '\n') {
        buf[n] = static_cast<char>(data[pos + n]);
        ++n;
    }
    buf[n] = '\0';
    return n;
}

bool FontProgType1::lineStartsWith(int64_t pos, const char *text) const {
    size_t n = strlen(text);
    return pos >= 0 && pos + int64_t(n) <= length && memcmp(data + pos, text, n) == 0;
}

void FontProgType1::parse() {
    parsed = true;
    bool haveMatrix = false;
    char line[kLineBufSize];
    int64_t pos = length > 0 ? 0 : -1;
    for (int lines = 0; pos >= 0 && lines < kMaxHeadLines && !(name && encoding); ++lines) {
        if (!name && lineStartsWith(pos, "/FontName")) {
            copyLine(pos, line);
            const char *slash = strchr(line + 9, '/');
            if (slash) {
                const char *start = slash + 1, *end = start;
                while (*end && !isBlank(*end)) ++end;
                name = copyChars(start, static_cast<size_t>(end - start));
            }
        } else if (!encoding && lineStartsWith(pos, "/Encoding StandardEncoding def")) {
            encoding = const_cast<const char **>(tavro::fonttables::kStandardEncoding);
            encodingShared = true;
            ++lines;
        } else if (!encoding && lineStartsWith(pos, "/Encoding 256 array")) {
            pos = readEncodingArray(nextLine(pos));
            if (pos < 0) break;
        } else if (!haveMatrix && lineStartsWith(pos, "/FontMatrix")) {
            copyLine(pos + 11, line);
            readFontMatrix(line);
            haveMatrix = true;
            ++lines;
        }
        pos = nextLine(pos);
    }
}

int64_t FontProgType1::readEncodingArray(int64_t pos) {
    encoding = static_cast<const char **>(AllocArray(256, sizeof(char *)));
    for (int i = 0; i < 256; ++i) encoding[i] = nullptr;
    encodingShared = false;

    char line[kLineBufSize];
    int64_t last = pos;
    for (int i = 0; i < kMaxEncodingLines && pos >= 0; ++i) {
        last = pos;
        copyLine(pos, line);
        const char *p = line;
        const char *tok;
        size_t n;
        if (nextToken(p, &tok, &n) && tokenIs(tok, n, "dup")) {
            // dup <code> /<name> put, possibly several on one line.
            for (;;) {
                int code;
                if (!nextToken(p, &tok, &n) || !parseCode(tok, n, &code)) break;
                if (!nextToken(p, &tok, &n) || tok[0] != '/') break;
                if (code >= 0 && code <= 255) {
                    free(const_cast<char *>(encoding[code]));
                    encoding[code] = copyChars(tok + 1, n - 1);
                }
                if (!nextToken(p, &tok, &n) || !tokenIs(tok, n, "put")) break;
                if (!nextToken(p, &tok, &n) || !tokenIs(tok, n, "dup")) break;
            }
        } else {
            p = line;
            if (nextToken(p, &tok, &n) && nextToken(p, &tok, &n) && tokenIs(tok, n, "def")) return pos;
        }
        pos = nextLine(pos);
    }
    return last;
}

void FontProgType1::readFontMatrix(const char *line) {
    const char *open = strchr(line, '[');
    if (!open) return;
    const char *close = strchr(open + 1, ']');
    if (!close) return;
    const char *p = open + 1;
    for (int i = 0; i < 6; ++i) {
        while (p < close && (isBlank(*p) || *p == '\r' || *p == '\n')) ++p;
        if (p >= close) break;
        double v;
        std::from_chars_result r = std::from_chars(p, close, v);
        if (r.ec != std::errc()) break;
        fontMatrix[i] = v;
        p = r.ptr;
    }
}
