#pragma once
// Reads the naming table of an installed TrueType font without the font
// engine: the whole 'name' table of a file (or one face of a collection),
// one record's string, and the PostScript name.
#include <cstdint>

#include "writer/RandomAccessFileOrArray.h"

class DynString;

// Null when the file does not open or has no 'name' table.
TableBuffer *ReadTrueTypeNameTable(const char *path, int faceIndex);
void FreeTableBuffer(TableBuffer *table);
// The string of the first record with these four values (UTF-16 ones
// with the FE FF mark in front), or null.
DynString *GetTrueTypeNameRecord(const TableBuffer *table, int platformId, int encodingId, int languageId, int nameId);
// The PostScript name (name 6): the Windows English record's ASCII
// characters, else the Macintosh Roman record's bytes; null without both.
DynString *GetTrueTypeFontName(const TableBuffer *table);
