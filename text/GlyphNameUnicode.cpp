#include "text/GlyphNameUnicode.h"

#include <cstring>
#include <string>

namespace {
constexpr size_t kUniDigits = 4;
constexpr size_t kMinUDigits = 4, kMaxUDigits = 6;
constexpr uint32_t kMaxUnicode = 0x10FFFF;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // the rules take upper-case digits only
}

bool Scalar(uint32_t v) { return v <= kMaxUnicode && !(v >= 0xD800 && v <= 0xDFFF); }

bool ReadHex(const std::string &s, size_t from, size_t count, uint32_t *v) {
    *v = 0;
    for (size_t i = from; i < from + count; ++i) {
        int d = HexValue(s[i]);
        if (d < 0) return false;
        *v = *v * 16 + uint32_t(d);
    }
    return true;
}

// One component's values appended to out.
int Component(const std::string &c, uint32_t (*lookup)(const char *), uint32_t *out, int room) {
    if (room <= 0 || c.empty()) return 0;
    if (uint32_t v = lookup(c.c_str())) {
        out[0] = v;
        return 1;
    }
    if (c.size() > 3 && c.compare(0, 3, "uni") == 0 && (c.size() - 3) % kUniDigits == 0) {
        int n = 0;
        uint32_t v;
        for (size_t i = 3; i < c.size(); i += kUniDigits) {
            if (!ReadHex(c, i, kUniDigits, &v) || !Scalar(v)) return 0;
        }
        for (size_t i = 3; i < c.size() && n < room; i += kUniDigits) {
            ReadHex(c, i, kUniDigits, &v);
            out[n++] = v;
        }
        return n;
    }
    if (c.size() >= 1 + kMinUDigits && c.size() <= 1 + kMaxUDigits && c[0] == 'u') {
        uint32_t v;
        if (ReadHex(c, 1, c.size() - 1, &v) && Scalar(v)) {
            out[0] = v;
            return 1;
        }
    }
    return 0;
}
}  // namespace

int UnicodeFromGlyphName(const char *name, uint32_t (*lookup)(const char *), uint32_t *out, int capacity) {
    if (!name || capacity <= 0) return 0;
    std::string base(name, std::strcspn(name, "."));
    int n = 0;
    size_t start = 0;
    while (start <= base.size()) {
        size_t end = base.find('_', start);
        if (end == std::string::npos) end = base.size();
        n += Component(base.substr(start, end - start), lookup, out + n, capacity - n);
        start = end + 1;
    }
    return n;
}
