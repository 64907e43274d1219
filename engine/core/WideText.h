#pragma once
// Wide (UTF-16) strings and the engine's UTF-8 conversions for file names
// and configuration text. These convert unit by unit: a surrogate unit is
// written as its own 3-byte sequence, and bytes that do not form a 2- or
// 3-byte sequence decode to units of their own value.
#include <cstdint>

class DynString;

// Longest wide path in units, without the NUL.
constexpr int kWidePathMax = 260;

DynString *WideToUtf8(const char16_t *wide);

// Decodes at most `count` units into out (no limit when count <= 0; out may
// be null to count only); a NUL follows when there is room.
int Utf8ToUtf16(const char *utf8, char16_t *out, int count);
// New NUL-terminated wide string, freed with free().
char16_t *Utf8ToWideAlloc(const char *utf8);
// Decodes into a buffer of kWidePathMax + 1 units, always NUL-terminated.
int Utf8ToWidePath(const char *utf8, char16_t *buffer);

// The bytes unchanged when they are UTF-8 as above, else read as Latin-1.
DynString *LocalTextToUtf8(const char *bytes);

int CompareUtf8(const char *a, const char *b);

int WideStrLen(const char16_t *s);
char16_t *WideStrCopyN(char16_t *dest, int destSize, const char16_t *src, int n);
const char16_t *WideStrFind(const char16_t *s, const char16_t *sub);
int WideStrCompare(const char16_t *a, const char16_t *b);
int WideStrCompareN(const char16_t *a, const char16_t *b, int n);
int ParseWideDecimal(const char16_t *s);
const char16_t *ParseWideHexInt(const char16_t *s, int *value);
