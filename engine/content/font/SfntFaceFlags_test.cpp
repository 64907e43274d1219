#include "content/font/SfntFaceFlags.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>

#include "content/font/FontFolderConfig.h"
#include "support/TempDir.h"

using tavro::test::TempDir;

namespace {

void Put16(std::string &s, size_t at, unsigned v) {
    s[at] = char(v >> 8);
    s[at + 1] = char(v);
}
void Put32(std::string &s, size_t at, uint32_t v) {
    Put16(s, at, v >> 16);
    Put16(s, at + 2, v & 0xFFFF);
}

// A face of three tables: glyf (empty), OS/2 of the given version and
// length, post; the fields the flags come from as given.
std::string Face(unsigned os2Version, uint32_t os2Length, unsigned selection, unsigned familyClass, int serifStyle,
                 bool fixedPitch) {
    const uint32_t dirEnd = 12 + 3 * 16, os2At = dirEnd, postAt = os2At + os2Length;
    std::string s(postAt + 32, '\0');
    Put32(s, 0, 0x00010000);
    Put16(s, 4, 3);
    const struct {
        const char *tag;
        uint32_t at, length;
    } tables[] = {{"OS/2", os2At, os2Length}, {"glyf", dirEnd, 0}, {"post", postAt, 32}};
    for (int i = 0; i < 3; ++i) {
        s.replace(12 + 16 * i, 4, tables[i].tag, 4);
        Put32(s, 12 + 16 * i + 8, tables[i].at);
        Put32(s, 12 + 16 * i + 12, tables[i].length);
    }
    Put16(s, os2At, os2Version);
    Put16(s, os2At + 30, familyClass << 8);
    s[os2At + 33] = char(serifStyle);
    Put16(s, os2At + 62, selection);
    Put32(s, postAt + 12, fixedPitch ? 1 : 0);
    return s;
}

}  // namespace

// The tables' reading of every installed TrueType and OpenType face agrees
// with FreeType's: the font list's class of a face is the same either way.
TEST(SfntFaceFlags, InstalledFacesAgreeWithFreeType) {
    FcConfig *config = tavro::FontFolderConfig();
    ASSERT_NE(config, nullptr);
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet *fonts = FcFontList(config, pattern, objects);
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    int compared = 0;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8 *file = nullptr;
        int index = 0;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
        const std::string path = reinterpret_cast<const char *>(file);
        const std::optional<int> fromTables = tavro::SfntTableFaceFlags(path, index);
        if (!fromTables) continue;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, path.c_str(), index, &face), 0) << path;
        EXPECT_EQ(*fromTables, tavro::FaceFlagsOf(face)) << path << " face " << index;
        FT_Done_Face(face);
        ++compared;
    }
    FT_Done_FreeType(library);
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (compared == 0) GTEST_SKIP() << "no installed TrueType or OpenType faces";
}

TEST(SfntFaceFlags, TablesAndWhatIsLeftToFreeType) {
    TempDir dir;
    ASSERT_TRUE(dir.valid());
    struct Case {
        const char *name;
        std::string bytes;
        int faceIndex;
        std::optional<int> flags;
    };
    const std::string serifItalicFixed = Face(4, 96, 1, 1, 2, true);
    std::string collection = "ttcf" + std::string(4, '\0');
    collection += std::string("\0\0\0\x01\0\0\0\x10", 8) + serifItalicFixed;
    // The face's table offsets are from the file's start: moved by the
    // collection's 16-byte header.
    std::string shifted = collection;
    for (int t = 0; t < 3; ++t) {
        const size_t at = 16 + 12 + 16 * t + 8;
        const uint32_t old = uint32_t(uint8_t(shifted[at])) << 24 | uint32_t(uint8_t(shifted[at + 1])) << 16 |
                             uint32_t(uint8_t(shifted[at + 2])) << 8 | uint8_t(shifted[at + 3]);
        Put32(shifted, at, old + 16);
    }
    std::string noOutlines = Face(0, 78, 0, 8, 11, false);
    noOutlines.replace(12 + 16, 4, "bdat", 4);
    const Case cases[] = {
        // Fixed pitch from post, italic from fsSelection, serif from PANOSE.
        {"serif italic fixed", serifItalicFixed, 0, 0x1 | 0x2 | 0x20 | 0x40},
        // Sans serif PANOSE clears the family class's serif; bold; script.
        {"bold script sans", Face(0, 78, 0x20, 10, 11, false), 0, 0x8 | 0x20 | 0x40000},
        {"oblique symbolic", Face(1, 86, 0x200, 12, 2, false), 0, 0x2 | 0x4 | 0x40},
        {"collection face", shifted, 0, 0x1 | 0x2 | 0x20 | 0x40},
        {"face past the collection", shifted, 1, std::nullopt},
        {"second face of a single font", serifItalicFixed, 1, std::nullopt},
        {"OS/2 shorter than its version", Face(2, 86, 0, 1, 2, false), 0, std::nullopt},
        {"no outlines", noOutlines, 0, std::nullopt},
        {"empty file", "", 0, std::nullopt},
        {"collection of absurd count", std::string("ttcf\0\0\0\0\x7f\xff\xff\xff", 12), 0, std::nullopt},
        {"directory past the end", serifItalicFixed.substr(0, 30), 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("face.ttf");
        dir.writeFile("face.ttf", c.bytes);
        EXPECT_EQ(tavro::SfntTableFaceFlags(path, c.faceIndex), c.flags);
    }
    EXPECT_EQ(tavro::SfntTableFaceFlags(dir.file("missing.ttf"), 0), std::nullopt);
}
