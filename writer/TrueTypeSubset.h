#pragma once
// TrueType subsetting: from a font file (or one face of a collection) and
// the glyphs a document uses, a smaller font that keeps every glyph index
// but outlines only for the used glyphs and their components, with its
// naming table renamed for the subset.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "writer/RandomAccessFileOrArray.h"

// Integer keys to integer values; the newest value of a key wins.
class IntValueHash {
public:
    void add(int32_t key, int32_t value) { map[key] = value; }
    bool lookup(int32_t key, int32_t *value) const;
    int getLength() const { return int(map.size()); }

private:
    std::unordered_map<int32_t, int32_t> map;
};

// One entry of the table directory.
struct Int3 {
    uint32_t checksum = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    std::unique_ptr<RandomAccessFileOrArray> reader;  // made on first use
};

class TrueTypeTables {
public:
    // Reads the directory of face faceIndex (0 when out of range).
    TrueTypeTables(const char *path, int faceIndex);
    virtual ~TrueTypeTables() = default;

    // The table with its reader, or null when the font has none.
    virtual Int3 *getTable(const char *tag);
    virtual Int3 *findTable(const char *tag);
    RandomAccessFileOrArray &getFile() { return *file; }

private:
    std::unique_ptr<RandomAccessFileOrArray> file;
    std::map<std::string, Int3> tables;
};

// The embedding rights of the OS/2 table's fsType.
struct TrueTypeEmbedding {
    bool mayEmbed = true;     // not "restricted licence"
    bool maySubset = true;    // not "no subsetting"
    bool bitmapOnly = false;  // "bitmap embedding only"
};
TrueTypeEmbedding GetTrueTypeEmbedding(TrueTypeTables *tables);

class TrueTypeFontSubSet {
public:
    explicit TrueTypeFontSubSet(TrueTypeTables *tablesA) : tables(tablesA) {}
    virtual ~TrueTypeFontSubSet() = default;

    void AddGlyph(int glyph, int32_t value);
    void ReadHeadAndLoca();
    void CollectComposites();
    void BuildGlyf();
    // Nonzero when a new naming table was made for the name.
    int BuildName(const char *fontName);
    // The font file; empty when the font cannot be subset (no 'head',
    // 'loca' or 'glyf').
    std::string WriteFont();
    // Makes the table current with its reader at offset; its length, 0
    // when missing.
    uint32_t SeekTable(const char *tag, uint32_t offset);

    // The glyphs written, ascending (after BuildGlyf).
    const std::vector<uint16_t> &getGlyphs() const { return glyphList; }

private:
    TrueTypeTables *tables;
    RandomAccessFileOrArray *current = nullptr;
    Int3 *currentTable = nullptr;
    bool shortOffsets = false;
    std::vector<uint32_t> loca;  // source offsets in bytes
    bool haveLoca = false;
    std::string newLoca, newGlyf, newName;
    bool nameBuilt = false;
    IntValueHash glyphSet;
    std::vector<uint16_t> glyphList;
};
