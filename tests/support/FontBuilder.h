#pragma once

// Small font programs for tests, written byte by byte: sfnt containers
// (TrueType, OpenType, collections) with the few tables the readers check,
// and CFF structures (INDEX, DICT operands).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavro::test {

std::string BE16(int v);
std::string BE32(uint32_t v);

using SfntTables = std::vector<std::pair<std::string, std::string>>;  // tag, bytes

// One sfnt face whose table offsets count from `base` (its place in a file).
std::string BuildSfnt(uint32_t version, const SfntTables &tables, uint32_t base = 0);
// A "ttcf" collection of faces, each given by version and tables.
std::string BuildTtc(const std::vector<std::pair<uint32_t, SfntTables>> &faces);

// Tables of a minimal face with glyphCount glyphs.
std::string HeadTable(int locaFormat, int xMin = 0, int yMin = 0, int xMax = 0, int yMax = 0);
std::string HheaTable(int metricCount);
std::string MaxpTable(int glyphCount);
std::string HmtxTable(int metricCount);
// glyphCount + 1 offsets of empty glyphs.
std::string LocaTable(int entries, int locaFormat);

// cmap with the given subtables: {platform, encoding, subtable bytes}.
struct CmapSubtable {
    int platform;
    int encoding;
    std::string bytes;
};
std::string CmapTable(const std::vector<CmapSubtable> &subtables);
std::string CmapFormat0(const std::vector<uint8_t> &glyphs);
struct Format4Segment {
    int start, end, delta, rangeOffset;
};
// glyphArray follows the idRangeOffset array.
std::string CmapFormat4(const std::vector<Format4Segment> &segments, const std::vector<int> &glyphArray = {});
std::string CmapFormat6(int first, const std::vector<int> &glyphs);
std::string CmapFormat12(const std::vector<std::vector<uint32_t>> &groups);  // {start, end, startGlyph}

// post version 2.0: one index per glyph, then the extra names.
std::string PostTable2(const std::vector<int> &indices, const std::vector<std::string> &extraNames);
std::string PostTableHeader(uint32_t version);  // the 32-byte header alone

// A name table (format 0) of the given records; text is stored as given
// (UTF-16BE for platforms 0 and 3: see Utf16BE).
struct NameRecord {
    int platform, encoding, language, nameId;
    std::string text;
};
std::string NameTable(const std::vector<NameRecord> &records);
std::string Utf16BE(const std::u16string &text);
// Windows (3, 1, 1033) records for family, style, full and PostScript names.
std::vector<NameRecord> EnglishNames(const std::string &family, const std::string &style, const std::string &ps);

// A TrueType face (loca and glyf included) with the given extra tables.
SfntTables TrueTypeFace(int glyphCount, const SfntTables &extra = {});

// CFF pieces.
std::string CffIndexBytes(const std::vector<std::string> &entries, int offSize = 0);  // 0: smallest that fits
std::string CffInt(int v);                                                            // the shortest DICT integer form
std::string CffInt32(int v);                   // the 5-byte form, for offsets patched later
std::string CffOp(int op);                     // a one-byte operator
std::string CffEsc(int op);                    // the escaped operator 12 op
std::string CffReal(const std::string &text);  // "1.25", "-2.5e-3"

// A whole CFF program. Offsets in the DICTs are written in the 5-byte form.
struct CffSpec {
    std::string header = std::string("\x01\x00\x04\x04", 4);
    std::string name = "TestFont";
    std::string topDictPrefix;  // first in the Top DICT (ROS of a CID-keyed font)
    std::string topDictExtra;   // after the prefix, before the offsets
    std::vector<std::string> strings;
    std::vector<std::string> globalSubrs;
    int glyphCount = 3;
    std::string charset;  // its bytes; empty for the predefined charset below
    int charsetOffset = 0;
    std::string encoding;  // its bytes; empty for the predefined encoding below
    int encodingOffset = 0;
    std::string privateDict;  // name-keyed fonts; empty for none
    // CID-keyed fonts: with fontDicts the FDArray is written, each entry
    // followed by a Private operator for its private DICT when that is given.
    std::vector<std::string> fontDicts;
    std::vector<std::string> fdPrivates;
    std::string fdSelect;  // its bytes; empty for none
};
std::string BuildCff(const CffSpec &spec);

// A Python interpreter that can import fontTools, or empty when there is none.
std::string FontToolsPython();

// A fontTools script (run as python -c SCRIPT IN.otf OUT.cff OUT.otf
// [nocmap]) that makes a name-keyed OpenType CFF font CID-keyed: glyph i
// gets CID 2i (.notdef 0), the glyphs are split over two font DICTs, the
// bare CFF and the OpenType font (without its character map for nocmap)
// are written, and the glyph count is printed.
extern const char kToCidKeyedScript[];
// The OpenType font kToCidKeyedScript makes of the font at path; empty when
// fontTools or the font is missing.
std::string CidKeyedOpenType(const std::string &path, bool withCmap = true);

}  // namespace tavro::test
