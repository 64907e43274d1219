#pragma once
// A face's glyph names read once, for the 256 lookups of a simple font:
// FreeType finds a name by comparing it with every glyph's in turn, which
// for a full Type 1 or CFF font is hundreds of comparisons per code.
#include <cstdint>
#include <string>
#include <vector>

struct FT_FaceRec_;

class FaceGlyphNames {
public:
    explicit FaceGlyphNames(FT_FaceRec_ *face);
    // The glyph FT_Get_Name_Index gives for the name: the first with that
    // name, 0 when none (or the face has no glyph names).
    unsigned int find(const char *name) const;

private:
    struct Slot {
        uint32_t offset = 0;  // of the name in `names`, +1; 0 for an empty slot
        uint32_t glyph = 0;
    };
    const Slot *slotOf(const char *name, size_t length, uint64_t hash) const;

    FT_FaceRec_ *face;
    std::string names;        // each name followed by a zero byte
    std::vector<Slot> slots;  // open addressing, a power of two long
    // Names the table does not hold are asked of FreeType: all of them when
    // no table was made, else those a name as long as the read buffer may
    // have been (such a name is not in the table).
    bool askFreeType = false;
};
