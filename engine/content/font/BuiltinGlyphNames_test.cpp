#include "content/font/BuiltinGlyphNames.h"

#include <gtest/gtest.h>

#include <cstring>

#include "content/font/BuiltinGlyphTables.h"

namespace {

using namespace tavro::glyphtables;

// The lookup searches the glyph list by halves: it must stay in name order
// with each name once; every name of both lists is found with its value.
TEST(BuiltinGlyphNames, EveryListedNameIsFound) {
    for (int i = 1; i < kGlyphListNameCount; ++i)
        ASSERT_LT(std::strcmp(kGlyphListNames[i - 1].name, kGlyphListNames[i].name), 0) << kGlyphListNames[i].name;
    for (int i = 0; i < kGlyphListNameCount; ++i) {
        const GlyphUnicodeEntry &e = kGlyphListNames[i];
        // A one-character name stands for its own character.
        const uint32_t expected = e.name[1] ? e.unicode : static_cast<unsigned char>(e.name[0]);
        EXPECT_EQ(tavro::BuiltinGlyphNameUnicode(e.name), expected) << e.name;
    }
    for (int i = 0; i < kZapfDingbatsNameCount; ++i)
        EXPECT_EQ(tavro::BuiltinGlyphNameUnicode(kZapfDingbatsNames[i].name), kZapfDingbatsNames[i].unicode)
            << kZapfDingbatsNames[i].name;
    EXPECT_EQ(tavro::BuiltinGlyphNameUnicode(nullptr), 0u);
}

}  // namespace
