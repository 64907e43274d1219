#pragma once
// Reader of TrueType and OpenType font programs, one face of a collection:
// the table directory, the character maps, glyph names from "post" and the
// place of the "CFF " table of CFF-flavoured faces. A program that fails the
// checks gives no reader; queries answer 0 or false for what cannot be read.
#include <cstdint>
#include <memory>

#include "content/font/FontProgBase.h"

class StrHash;

struct TrueTypeTable {
    uint32_t tag;  // four letters, big-endian
    uint32_t checksum;
    uint32_t offset;
    uint32_t length;
};

struct TrueTypeCmap {
    int platform;
    int encoding;
    int64_t offset;  // from the start of the data
    int length;
    int format;
};

class FontProgTrueType : public FontProgBase {
public:
    ~FontProgTrueType() override;

    // The bytes stay the caller's and must outlive the reader.
    static std::unique_ptr<FontProgTrueType> makeFromBuffer(const uint8_t *bytes, int length, int faceIndex);
    static std::unique_ptr<FontProgTrueType> makeFromFile(const char *path, int faceIndex);

    // Only the factories above can make the key of the constructor.
    class MakeKey {
        friend class FontProgTrueType;
        MakeKey() = default;
    };
    FontProgTrueType(MakeKey, const uint8_t *bytes, int length, bool owns, int faceIndex);

    // Index of the first table with that tag ("glyf"), or -1.
    int findTable(const char *tag) const;
    const TrueTypeTable *getTable(int i) const { return i >= 0 && i < tableCount ? &tables[i] : nullptr; }
    int getTableCount() const { return tableCount; }

    int mapCodeToGid(int cmapIndex, int code) const;
    int mapCodeToGID(int cmapIndex, int code) const { return mapCodeToGid(cmapIndex, code); }

    // Builds the glyph-name map once. Above 1000 glyphs, when wantedNames is
    // given, only those of the extra names are entered (empty entries skipped).
    void parsePostTable(const char *const *wantedNames, int wantedCount);
    void readPostTable(const char *const *wantedNames, int wantedCount) { parsePostTable(wantedNames, wantedCount); }
    int glyphIndexOfName(const char *name) const;
    // Glyph name to glyph id (values are ids cast to pointers), or null.
    const StrHash *getNameToGid() const { return nameToGid.get(); }

    bool getCffBlock(const uint8_t **start, int *len) const;

    int getCmapCount() const { return cmapCount; }
    int getCmapPlatform(int i) const { return i >= 0 && i < cmapCount ? cmaps[i].platform : -1; }
    int getCmapEncoding(int i) const { return i >= 0 && i < cmapCount ? cmaps[i].encoding : -1; }
    const TrueTypeCmap *getCmap(int i) const { return i >= 0 && i < cmapCount ? &cmaps[i] : nullptr; }
    bool isOpenTypeCff() const { return openTypeCff; }
    int getGlyphCount() const { return glyphCount; }
    // xMin, yMin, xMax, yMax from "head".
    const int *getBBox() const { return bbox; }
    int getLocaFormat() const { return locaFormat; }
    bool isOk() const { return parsedOk; }

private:
    void parse(int faceIndex);
    bool parsePostNames(int64_t post, uint32_t version, const char *const *wantedNames, int wantedCount);

    TrueTypeTable *tables = nullptr;
    int tableCount = 0;
    TrueTypeCmap *cmaps = nullptr;
    int cmapCount = 0;
    int glyphCount = 0;
    int bbox[4] = {0, 0, 0, 0};
    int locaFormat = 0;
    std::unique_ptr<StrHash> nameToGid;
    bool openTypeCff = false;
    bool parsedOk = false;
};
