#include "core/DynString.h"

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "core/Memory.h"

using tavro::FmtArg;

// Powers of two from 8 up to 1 MiB, then multiples of 1 MiB; always strictly
// above n so that the terminating NUL fits.
int64_t DynString::bufferSize(int n) {
    if (n < 0x100000) return std::max<int64_t>(8, std::bit_ceil(static_cast<uint32_t>(n) + 1));
    return (static_cast<int64_t>(n) + 0x100000) & ~static_cast<int64_t>(0xfffff);
}

DynString::DynString() : length(0), chars(static_cast<char *>(AllocMem(bufferSize(0)))) { chars[0] = '\0'; }

DynString::DynString(const void *bytes, int n) : length(n > 0 ? n : 0) {
    chars = static_cast<char *>(AllocMem(bufferSize(length)));
    if (length) memcpy(chars, bytes, static_cast<size_t>(length));
    chars[length] = '\0';
}

DynString::~DynString() { free(chars); }

void DeleteDynString(DynString *s) { delete s; }

// The factories hand a new string to the caller, who gives it back with
// DeleteDynString (or hands it to a value that does).

DynString *DynString::fromCStr(const char *s) {
    if (!s) return new DynString();
    size_t n = strlen(s);
    if (n > static_cast<size_t>(INT_MAX)) FatalMemError("Bogus memory allocation size");
    return new DynString(s, static_cast<int>(n));
}

DynString *DynString::fromBytes(const void *bytes, int n) { return new DynString(bytes, bytes ? n : 0); }

DynString *DynString::fromSubstring(const DynString *other, int start, int n) {
    // Keep the range inside other even when a caller overshoots.
    if (start < 0) start = 0;
    if (start > other->length) start = other->length;
    if (n > other->length - start) n = other->length - start;
    return new DynString(other->chars + start, n);
}

DynString *DynString::fromCopy(const DynString *other) { return new DynString(other->chars, other->length); }

DynString *DynString::fromWide(const char16_t *wide) {
    DynString *s = new DynString();
    if (!wide || !*wide) return s;
    size_t units = 0;
    while (wide[units]) ++units;
    if (units > static_cast<size_t>((INT_MAX - 2) / 2)) FatalMemError("Bogus memory allocation size");
    int n = static_cast<int>(2 + 2 * units);
    s->resize(n);
    char *p = s->chars;
    *p++ = static_cast<char>(0xfe);
    *p++ = static_cast<char>(0xff);
    for (size_t i = 0; i < units; ++i) {
        *p++ = static_cast<char>(wide[i] >> 8);
        *p++ = static_cast<char>(wide[i] & 0xff);
    }
    *p = '\0';
    s->length = n;
    return s;
}

DynString *DynString::formatV(const char *format, const FmtArg *args, int count) {
    DynString *s = new DynString();
    s->appendFormatV(format, args, count);
    return s;
}

// Every change goes through here; the caller sets the length afterwards.
void DynString::resize(int n) {
    int64_t newSize = bufferSize(n);
    if (!chars) {
        chars = static_cast<char *>(AllocMem(newSize));
        chars[0] = '\0';
        return;
    }
    if (newSize == bufferSize(length)) return;
    char *p = static_cast<char *>(AllocMem(newSize));
    if (n < length) {
        memcpy(p, chars, static_cast<size_t>(n));
        p[n] = '\0';
    } else {
        memcpy(p, chars, static_cast<size_t>(length) + 1);
    }
    free(chars);
    chars = p;
}

int DynString::grownLength(int n) const {
    if (n > INT_MAX - length) FatalMemError("Bogus memory allocation size");
    return length + n;
}

// clear and Delete lower the length without resizing, so they keep the
// buffer they have.
DynString *DynString::clear() {
    length = 0;
    chars[0] = '\0';
    return this;
}

DynString *DynString::appendChar(char c) {
    int n = grownLength(1);
    resize(n);
    chars[length] = c;
    chars[n] = '\0';
    length = n;
    return this;
}

DynString *DynString::append(const DynString *other) { return appendBytes(other->chars, other->length); }

DynString *DynString::appendCStr(const char *s) {
    if (!s) return this;
    size_t n = strlen(s);
    if (n > static_cast<size_t>(INT_MAX)) FatalMemError("Bogus memory allocation size");
    return appendBytes(s, static_cast<int>(n));
}

DynString *DynString::appendBytes(const void *bytes, int n) { return insertBytes(length, bytes, n); }

void DynString::appendFill(char c, int n) {
    if (n <= 0) return;
    int newLength = grownLength(n);
    resize(newLength);
    memset(chars + length, c, static_cast<size_t>(n));
    chars[newLength] = '\0';
    length = newLength;
}

DynString *DynString::insert(int position, const DynString *other) {
    return insertBytes(position, other->chars, other->length);
}

DynString *DynString::insertChar(int position, char c) { return insertBytes(position, &c, 1); }

DynString *DynString::insertCStr(int position, const char *s) {
    if (!s) return this;
    size_t n = strlen(s);
    if (n > static_cast<size_t>(INT_MAX)) FatalMemError("Bogus memory allocation size");
    return insertBytes(position, s, static_cast<int>(n));
}

DynString *DynString::insertBytes(int position, const void *bytes, int n) {
    if (n <= 0 || !bytes) return this;
    if (position < 0) position = 0;
    if (position > length) position = length;
    // The bytes may come from this string's own buffer, which resize moves.
    const char *src = static_cast<const char *>(bytes);
    std::less_equal<const char *> le;
    bool own = le(chars, src) && le(src, chars + length);
    ptrdiff_t srcOffset = own ? src - chars : 0;
    int newLength = grownLength(n);
    resize(newLength);
    if (own) src = chars + srcOffset;
    memmove(chars + position + n, chars + position, static_cast<size_t>(length - position) + 1);
    if (own && src >= chars + position) src += n;  // the source moved up with the tail
    if (own && src < chars + position && src + n > chars + position) {
        // The source straddles the insertion point: its two halves are split.
        size_t before = static_cast<size_t>(chars + position - src);
        memmove(chars + position, src, before);
        memmove(chars + position + before, chars + position + n, static_cast<size_t>(n) - before);
    } else {
        memmove(chars + position, src, static_cast<size_t>(n));
    }
    length = newLength;
    return this;
}

DynString *DynString::Delete(int position, int n) {
    if (position < 0 || n <= 0 || position > INT_MAX - n || position >= length) return this;
    if (n > length - position) n = length - position;
    memmove(chars + position, chars + position + n, static_cast<size_t>(length - position - n) + 1);
    length -= n;
    return this;
}

DynString *DynString::toUpper() {
    for (int i = 0; i < length; ++i)
        if (chars[i] >= 'a' && chars[i] <= 'z') chars[i] = static_cast<char>(chars[i] - 'a' + 'A');
    return this;
}

DynString *DynString::toLower() {
    for (int i = 0; i < length; ++i)
        if (chars[i] >= 'A' && chars[i] <= 'Z') chars[i] = static_cast<char>(chars[i] - 'A' + 'a');
    return this;
}

int DynString::compare(const DynString *other) const {
    int n = length < other->length ? length : other->length;
    for (int i = 0; i < n; ++i) {
        int a = static_cast<signed char>(chars[i]), b = static_cast<signed char>(other->chars[i]);
        if (a != b) return a - b;
    }
    return length - other->length;
}

int DynString::compareCStr(const char *s) const { return compareCStrN(s, INT_MAX); }

int DynString::compareCStrN(const char *s, int n) const {
    if (!s) s = "";
    int i = 0;
    for (; i < n && i < length && s[i]; ++i) {
        int a = static_cast<signed char>(chars[i]), b = static_cast<signed char>(s[i]);
        if (a != b) return a - b;
    }
    if (i >= n) return 0;
    if (i < length) return 1;
    return s[i] ? -1 : 0;
}

bool DynString::hasUtf16BEMark() const {
    return length >= 2 && static_cast<unsigned char>(chars[0]) == 0xfe && static_cast<unsigned char>(chars[1]) == 0xff;
}

bool DynString::hasUtf16LEMark() const {
    return length >= 2 && static_cast<unsigned char>(chars[0]) == 0xff && static_cast<unsigned char>(chars[1]) == 0xfe;
}

// ---- The positional formatter ----

namespace {

enum FieldKind { kSigned32, kUnsigned32, kSigned64, kUnsigned64, kFixed, kTrimmed, kChar, kCStr, kDStr, kWidth };

struct TypeName {
    const char *name;
    int len;
    FieldKind kind;
    int radix;
};

// Matched in this order.
const TypeName kTypeNames[] = {
    {"d", 1, kSigned32, 10},      {"x", 1, kSigned32, 16},     {"o", 1, kSigned32, 8},
    {"b", 1, kSigned32, 2},       {"ud", 2, kUnsigned32, 10},  {"ux", 2, kUnsigned32, 16},
    {"uo", 2, kUnsigned32, 8},    {"ub", 2, kUnsigned32, 2},   {"ld", 2, kSigned32, 10},
    {"lx", 2, kSigned32, 16},     {"lo", 2, kSigned32, 8},     {"lb", 2, kSigned32, 2},
    {"uld", 3, kUnsigned32, 10},  {"ulx", 3, kUnsigned32, 16}, {"ulo", 3, kUnsigned32, 8},
    {"ulb", 3, kUnsigned32, 2},   {"lld", 3, kSigned64, 10},   {"llx", 3, kSigned64, 16},
    {"llo", 3, kSigned64, 8},     {"llb", 3, kSigned64, 2},    {"ulld", 4, kUnsigned64, 10},
    {"ullx", 4, kUnsigned64, 16}, {"ullo", 4, kUnsigned64, 8}, {"ullb", 4, kUnsigned64, 2},
    {"f", 1, kFixed, 10},         {"g", 1, kTrimmed, 10},      {"c", 1, kChar, 0},
    {"s", 1, kCStr, 0},           {"t", 1, kDStr, 0},          {"w", 1, kWidth, 0},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits at p, saturating well below INT_MAX.
int parseNumber(const char *&p) {
    int v = 0;
    for (; isDigit(*p); ++p)
        if (v < 100000000) v = v * 10 + (*p - '0');
    return v;
}

int clampDigit(double v) {
    if (!(v >= 0)) return 0;  // also NaN
    if (v > 9) return 9;
    return static_cast<int>(v);
}

// Digits of a magnitude into the right end of a 65-byte buffer; returns the
// start of the text.
char *integerDigits(char *buf, uint64_t mag, bool negative, int radix, bool zeroPad, int width) {
    static const char kDigits[] = "0123456789abcdef";
    char *end = buf + 65;
    char *p = end;
    do {
        *--p = kDigits[mag % static_cast<unsigned>(radix)];
        mag /= static_cast<unsigned>(radix);
    } while (mag);
    if (zeroPad) {
        int room = width - (negative ? 1 : 0);
        if (room > 64) room = 64;
        while (end - p < room) *--p = '0';
    }
    if (negative) *--p = '-';
    return p;
}

// Fixed-point text of x with prec fraction digits, built from the right.
std::string doubleText(double x, int prec, bool trim) {
    if (std::isnan(x)) x = 0;
    if (x >= -1.175e-38 && x <= 1.175e-38)
        x = 0;
    else if (x > 3.403e38)
        x = 3.403e38;
    else if (x < -3.403e38)
        x = -3.403e38;
    bool negative = x < 0;
    double scale = 1;
    for (int i = 0; i < prec && std::isfinite(scale); ++i) scale *= 10;
    double m = std::floor(scale * std::fabs(x) + 0.5);
    if (!(m <= DBL_MAX)) m = DBL_MAX;  // a precision too large for a double

    std::string rev;
    bool wrote = !trim;
    for (int i = 0; i < prec; ++i) {
        double q = std::floor((m + 0.5) * 0.1);
        int d = clampDigit(std::floor(m - 10 * q + 0.5));
        m = q;
        if (d) wrote = true;
        if (wrote) rev.push_back(static_cast<char>('0' + d));
    }
    if (!trim || wrote) rev.push_back('.');
    do {
        double q = std::floor((m + 0.5) * 0.1);
        rev.push_back(static_cast<char>('0' + clampDigit(std::floor(m - 10 * q + 0.5))));
        m = q;
    } while (m != 0);
    if (negative) rev.push_back('-');
    return std::string(rev.rbegin(), rev.rend());
}

}  // namespace

DynString *DynString::appendFormatV(const char *format, const FmtArg *args, int count) {
    if (!format) return this;
    int taken = 0;
    const char *p = format;
    while (*p) {
        if (*p == '}') {
            appendChar('}');
            p += p[1] == '}' ? 2 : 1;
            continue;
        }
        if (*p != '{') {
            const char *start = p;
            while (*p && *p != '{' && *p != '}') ++p;
            appendBytes(start, static_cast<int>(p - start));
            continue;
        }
        if (p[1] == '{') {
            appendChar('{');
            p += 2;
            continue;
        }

        // {index:[-][0][width][.precision]type}
        const char *q = p + 1;
        if (!isDigit(*q)) break;
        int index = parseNumber(q);
        if (*q != ':') break;
        ++q;
        bool dash = false;
        if (*q == '-') {
            dash = true;
            ++q;
        }
        bool zeroPad = *q == '0';
        int width = parseNumber(q);
        int prec = 0;
        if (*q == '.') {
            ++q;
            prec = parseNumber(q);
        }
        const TypeName *type = nullptr;
        for (const TypeName &t : kTypeNames) {
            if (strncmp(q, t.name, static_cast<size_t>(t.len)) == 0) {
                type = &t;
                break;
            }
        }
        if (!type) break;
        q += type->len;
        if (*q != '}') break;
        ++q;
        // Arguments are taken strictly in order; an earlier one may be reused.
        if (index > taken) break;
        if (index == taken) {
            if (taken >= count) break;  // no argument left to take
            ++taken;
        }
        const FmtArg &arg = args[index];
        p = q;

        const char *text = nullptr;
        int textLen = 0;
        char numBuf[65];
        char ch;
        std::string dbl;
        bool numeric = true;
        switch (type->kind) {
            case kSigned32:
            case kSigned64: {
                int64_t v = type->kind == kSigned32 ? static_cast<int32_t>(arg.asInt64()) : arg.asInt64();
                uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                text = integerDigits(numBuf, mag, v < 0, type->radix, zeroPad, width);
                textLen = static_cast<int>(numBuf + 65 - text);
                break;
            }
            case kUnsigned32:
            case kUnsigned64: {
                uint64_t v = type->kind == kUnsigned32 ? static_cast<uint32_t>(arg.asUInt64()) : arg.asUInt64();
                text = integerDigits(numBuf, v, false, type->radix, zeroPad, width);
                textLen = static_cast<int>(numBuf + 65 - text);
                break;
            }
            case kFixed:
            case kTrimmed:
                dbl = doubleText(arg.asDouble(), prec, type->kind == kTrimmed);
                text = dbl.data();
                textLen = static_cast<int>(dbl.size());
                break;
            case kChar:
                ch = static_cast<char>(arg.asInt64() & 0xff);
                text = &ch;
                textLen = 1;
                numeric = false;
                break;
            case kCStr:
            case kDStr:
                // A missing or null text prints as nothing.
                if (arg.kind == FmtArg::CStr && arg.s) {
                    text = arg.s;
                    textLen = static_cast<int>(strnlen(arg.s, INT_MAX));
                } else if (arg.kind == FmtArg::DStr && arg.t) {
                    text = arg.t->chars;
                    textLen = type->kind == kDStr ? arg.t->length : static_cast<int>(strlen(arg.t->chars));
                }
                numeric = false;
                break;
            case kWidth: {
                int64_t n = arg.asInt64();
                appendFill(' ', n < 0 ? 0 : n > INT_MAX ? INT_MAX : static_cast<int>(n));
                continue;
            }
        }
        // Numbers align right unless "-"; text aligns left unless "-".
        bool padLeft = numeric ? !dash : dash;
        int pad = width > textLen ? width - textLen : 0;
        if (padLeft) appendFill(' ', pad);
        appendBytes(text, textLen);
        if (!padLeft) appendFill(' ', pad);
    }
    return this;
}
