#include "core/WideText.h"

#include <cstdlib>
#include <string_view>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/Memory.h"

namespace {

inline bool isContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// One unit from p; sets *used to the bytes consumed.
char16_t decodeUnit(const unsigned char *p, int *used) {
    unsigned char c = p[0];
    if ((c & 0xE0) == 0xC0 && isContinuation(p[1])) {
        *used = 2;
        return static_cast<char16_t>(((c & 0x1F) << 6) | (p[1] & 0x3F));
    }
    if ((c & 0xF0) == 0xE0 && isContinuation(p[1]) && isContinuation(p[2])) {
        *used = 3;
        return static_cast<char16_t>(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
    }
    *used = 1;
    return c;
}

void appendUnitUtf8(DynString *out, char16_t u) {
    char b[3];
    int n;
    if (u < 0x80) {
        b[0] = static_cast<char>(u);
        n = 1;
    } else if (u < 0x800) {
        b[0] = static_cast<char>(0xC0 | (u >> 6));
        b[1] = static_cast<char>(0x80 | (u & 0x3F));
        n = 2;
    } else {
        b[0] = static_cast<char>(0xE0 | (u >> 12));
        b[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        b[2] = static_cast<char>(0x80 | (u & 0x3F));
        n = 3;
    }
    out->appendBytes(b, n);
}

}  // namespace

DynString *WideToUtf8(const char16_t *wide) {
    DynString *out = new DynString();
    if (wide)
        for (; *wide; ++wide) appendUnitUtf8(out, *wide);
    return out;
}

int Utf8ToUtf16(const char *utf8, char16_t *out, int count) {
    int n = 0;
    if (utf8) {
        // The continuation tests stop at the NUL, so no sequence reads past it.
        const unsigned char *p = reinterpret_cast<const unsigned char *>(utf8);
        while (*p && (count <= 0 || n < count)) {
            int used;
            char16_t u = decodeUnit(p, &used);
            p += used;
            if (out) out[n] = u;
            ++n;
        }
    }
    if (out && (count <= 0 || n < count)) out[n] = 0;
    return n;
}

char16_t *Utf8ToWideAlloc(const char *utf8) {
    int n = Utf8ToUtf16(utf8, nullptr, 0);
    char16_t *w = static_cast<char16_t *>(AllocArray(static_cast<long long>(n) + 1, sizeof(char16_t)));
    Utf8ToUtf16(utf8, w, 0);
    return w;
}

int Utf8ToWidePath(const char *utf8, char16_t *buffer) {
    if (!buffer) return 0;
    int n = Utf8ToUtf16(utf8, buffer, kWidePathMax);
    buffer[n] = 0;
    return n;
}

DynString *LocalTextToUtf8(const char *bytes) {
    if (!bytes) return new DynString();
    char16_t *w = Utf8ToWideAlloc(bytes);
    if (w[0] != 0) {
        const tavro::DynStringPtr again(WideToUtf8(w));
        if (again->view() == std::string_view(bytes)) {
            free(w);
            return DynString::fromCStr(bytes);
        }
    }
    free(w);
    // Not UTF-8: the local code page here is Latin-1, whose bytes are the
    // first 256 Unicode values.
    DynString *out = new DynString();
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes); *p; ++p) appendUnitUtf8(out, *p);
    return out;
}

int CompareUtf8(const char *a, const char *b) {
    char16_t *wa = Utf8ToWideAlloc(a);
    char16_t *wb = Utf8ToWideAlloc(b);
    int r = WideStrCompare(wa, wb);
    free(wa);
    free(wb);
    return r;
}

int WideStrLen(const char16_t *s) {
    int n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

char16_t *WideStrCopyN(char16_t *dest, int destSize, const char16_t *src, int n) {
    int i = 0;
    if (src)
        for (; i < n && i < destSize && src[i]; ++i) dest[i] = src[i];
    if (i < destSize) dest[i] = 0;
    return dest;
}

const char16_t *WideStrFind(const char16_t *s, const char16_t *sub) {
    if (!s) return nullptr;
    if (!sub || !*sub) return s;
    for (; *s; ++s) {
        int i = 0;
        while (sub[i] && s[i] == sub[i]) ++i;
        if (!sub[i]) return s;
    }
    return nullptr;
}

int WideStrCompare(const char16_t *a, const char16_t *b) {
    static const char16_t empty[1] = {0};
    if (!a) a = empty;
    if (!b) b = empty;
    for (;; ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (!*a) return 0;
    }
}

int WideStrCompareN(const char16_t *a, const char16_t *b, int n) {
    static const char16_t empty[1] = {0};
    if (!a) a = empty;
    if (!b) b = empty;
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (!a[i]) return 0;
    }
    return 0;
}

int ParseWideDecimal(const char16_t *s) {
    if (!s) return 0;
    bool negative = *s == u'-';
    if (negative) ++s;
    // Unsigned arithmetic: an overlong number wraps instead of overflowing.
    uint32_t v = 0;
    for (; *s >= u'0' && *s <= u'9'; ++s) v = v * 10u + static_cast<uint32_t>(*s - u'0');
    if (negative) v = 0u - v;
    return static_cast<int>(v);
}

const char16_t *ParseWideHexInt(const char16_t *s, int *value) {
    uint32_t v = 0;
    if (s) {
        bool negative = *s == u'-';
        if (negative) ++s;
        for (;; ++s) {
            char16_t c = *s;
            uint32_t d;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (c >= u'a' && c <= u'f')
                d = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                d = c - u'A' + 10;
            else
                break;
            v = (v << 4) | d;
        }
        if (negative) v = 0u - v;
    }
    if (value) *value = static_cast<int>(v);
    return s;
}
