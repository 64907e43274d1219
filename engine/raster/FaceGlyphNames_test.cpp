#include "raster/FaceGlyphNames.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// The table answers every lookup as FreeType's own search does, for each
// kind of face with glyph names (Type 1, CFF, TrueType "post" names): each
// glyph's own name, names the face lacks, an empty and an overlong name.
TEST(FaceGlyphNames, FindsWhatFreeTypeFinds) {
    const char *const fonts[] = {
        "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
        "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    int tested = 0;
    for (const char *path : fonts) {
        FT_Face face = nullptr;
        if (access(path, R_OK) != 0 || FT_New_Face(library, path, 0, &face) != 0) continue;
        ++tested;
        const FaceGlyphNames names(face);
        std::vector<std::string> asked = {"", "no-such-glyph", std::string(300, 'a'), ".notdef"};
        char name[256];
        for (FT_Long g = 0; g < face->num_glyphs; ++g)
            if (FT_Get_Glyph_Name(face, FT_UInt(g), name, sizeof name) == 0) asked.push_back(name);
        EXPECT_GT(asked.size(), 100u) << path;
        for (const std::string &n : asked)
            EXPECT_EQ(names.find(n.c_str()), FT_Get_Name_Index(face, n.c_str())) << path << ": " << n;
        EXPECT_EQ(names.find(nullptr), 0u);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    if (!tested) GTEST_SKIP() << "no font with glyph names installed";
}

}  // namespace
