#pragma once
// The engine's counted 8-bit string: bytes may include NUL, and the buffer
// always holds a NUL after the last byte.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/FormatArgs.h"

class DynString {
public:
    DynString();
    ~DynString();
    DynString(const DynString &) = delete;
    DynString &operator=(const DynString &) = delete;

    static DynString *fromCStr(const char *chars);
    static DynString *fromBytes(const void *bytes, int n);
    static DynString *fromSubstring(const DynString *other, int start, int n);
    static DynString *fromCopy(const DynString *other);
    static DynString *copy(const DynString *other) { return fromCopy(other); }
    // FE FF followed by each unit high byte first; empty for null/empty.
    static DynString *fromWide(const char16_t *wide);

    static DynString *formatV(const char *format, const tavro::FmtArg *args, int count);
    template <class... A>
    static DynString *format(const char *fmt, const A &...args) {
        const tavro::FmtArg list[sizeof...(A) + 1] = {tavro::FmtArg(args)...};
        return formatV(fmt, list, static_cast<int>(sizeof...(A)));
    }

    int getLength() const { return length; }
    const char *getCString() const { return chars; }
    char *getMutableChars() { return chars; }
    char getChar(int i) const { return chars[i]; }
    std::string_view view() const { return std::string_view(chars, static_cast<size_t>(length)); }
    std::string toStdString() const { return std::string(chars, static_cast<size_t>(length)); }

    DynString *clear();
    DynString *appendChar(char c);
    DynString *append(const DynString *other);
    DynString *appendCStr(const char *s);
    DynString *appendBytes(const void *bytes, int n);
    DynString *appendFormatV(const char *format, const tavro::FmtArg *args, int count);
    template <class... A>
    DynString *appendFormat(const char *fmt, const A &...args) {
        const tavro::FmtArg list[sizeof...(A) + 1] = {tavro::FmtArg(args)...};
        return appendFormatV(fmt, list, static_cast<int>(sizeof...(A)));
    }
    DynString *insert(int position, const DynString *other);
    DynString *insertChar(int position, char c);
    DynString *insertCStr(int position, const char *s);
    DynString *insertBytes(int position, const void *bytes, int n);
    DynString *Delete(int position, int n);
    DynString *toUpper();
    DynString *toLower();
    void setChar(int i, char c) { chars[i] = c; }

    int compare(const DynString *other) const;
    int compareCStr(const char *s) const;
    int compareCStrN(const char *s, int n) const;
    bool hasUtf16BEMark() const;
    bool hasUtf16LEMark() const;

    // Buffer size for a given length (exposed for tests of the growth rule).
    // 64-bit: lengths near the 32-bit limit need a buffer above it.
    static int64_t bufferSize(int n);

private:
    DynString(const void *bytes, int n);
    void resize(int n);
    // Checked new length for growing by n bytes (fatal when it overflows).
    int grownLength(int n) const;
    void appendFill(char c, int n);

    int32_t length;
    char *chars;
};

void DeleteDynString(DynString *s);
