#pragma once
// The "name" table of a TrueType or OpenType face, read straight from the
// font file (only the table directory and the table itself are read).
#include <cstdint>
#include <vector>

class DynString;

struct TrueTypeNameTable {
    std::vector<uint8_t> bytes;
};

// The name table of a face (faceIndex counts in a "ttcf" collection), or
// null when the file cannot be read or has none.
TrueTypeNameTable *ReadTrueTypeNameTable(const char *path, int faceIndex);
// The bytes of the first record matching all four numbers; records of
// platform 3 encoding 1 and of platform 0 come with the FE FF mark in front
// (UTF-16 big-endian). Null when there is none.
DynString *GetTrueTypeNameRecord(const TrueTypeNameTable *table, int platform, int encoding, int language, int nameId);
// The PostScript name: the (3, 1, 1033) record narrowed to bytes, else the
// (1, 0, 0) record; null without either.
DynString *GetTrueTypeFontName(const TrueTypeNameTable *table);
void FreeTableBuffer(TrueTypeNameTable *table);

// A name of the face as UTF-8: with a language, that language's (3, 1)
// record; otherwise or without it the (1, 0, 0) record, then (3, 1, 1033).
DynString *GetFontNameRecordUtf8(const TrueTypeNameTable *table, int language, int nameId);

// The face name an indexed entry would get for this face (localized names
// preferred for a non-zero language), with its style flags; null without a
// name table or family name.
DynString *ReadTrueTypeFontNames(const char *path, int faceIndex, int language, bool *boldOut, bool *italicOut);
