#pragma once
// Small readers of dictionary entries that the document model's parsers
// share. Entries are resolved unless the name says raw.
#include <cstdint>

#include "core/PDFValue.h"

class DynString;

namespace tavro {

// A copy of the entry when it is a string, else null.
DynString *CopyStringEntry(const PDFValue *dict, const char *key);
// The entry into *out when it is an integer (true), else *out unchanged.
bool ReadIntEntry(const PDFValue *dict, const char *key, int32_t *out);
// The entry as 1 or 0 into *out when it is a boolean (true).
bool ReadBoolEntry(const PDFValue *dict, const char *key, int32_t *out);
bool NameEntryIs(const PDFValue *dict, const char *key, const char *name);
// The raw entry's reference (a writer object gives its source pair), else 0, 0.
ObjRef RawRefEntry(const PDFValue *dict, const char *key);
// An array entry of exactly four elements as x1 y1 x2 y2 (elements that are
// not numbers count 0), normalised so x1 <= x2 and y1 <= y2; false for
// anything else.
bool ReadRectEntry(const PDFValue *dict, const char *key, double *rect);

}  // namespace tavro
