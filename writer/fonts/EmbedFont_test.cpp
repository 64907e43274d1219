// Font objects and the parts of composite fonts: widths arrays, CIDSet
// bytes and tags, ToUnicode CMaps, widths read from documents, and reuse of
// fonts of the form's default resources.
#include "writer/fonts/EmbedFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/font/BuiltinFontTables.h"
#include "core/DynString.h"
#include "core/XRefTable.h"
#include "support/engine/EngineMessages.h"
#include "support/writer/FontSession.h"
#include "writer/XPDObj.h"
#include "writer/fonts/FontManager.h"

using namespace tavro::test;

struct EmbedFontAccess {
    static std::map<int32_t, int32_t> &used(CEmbedFont &f) { return f.used; }
};

namespace {

// The PDF text of a value, as the writer would put it (references as
// "R").
std::string Text(const PDFValue &v) {
    switch (v.getType()) {
        case pdfInt: return std::to_string(v.getInt());
        case pdfName: return std::string("/") + v.getName();
        case pdfArray: {
            std::string s = "[";
            for (int i = 0; i < v.arrayGetLength(); ++i) {
                tavro::ScopedValue e;
                v.arrayGetRaw(i, &e);
                s += (i ? " " : "") + Text(e.get());
            }
            return s + "]";
        }
        default: return "?";
    }
}

CEmbedFont IdentityFont(const char *name = "Test") {
    return CEmbedFont(nullptr, name, nullptr, "Identity-H", "/no/file.ttf", nullptr);
}

}  // namespace

TEST(CIDFontParts, WidthsArraysGroupConsecutiveCidsAndLeaveOutDefaults) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> list;
        const char *expected;
    } cases[] = {
        {{{3, 500}, {4, 1000}, {5, 600}, {7, 600}}, "[3 [500] 5 [600] 7 [600]]"},
        {{{12, 300}, {10, 250}, {11, 260}}, "[10 [250 260 300]]"},
        {{{1, 0}, {2, 0xFFFF}, {3, 1000}}, "[]"},
        {{{5, 400}, {5, 300}}, "[5 [300] 5 [400]]"},
    };
    for (const Case &c : cases) {
        PDFValue w = BuildCIDWidths(nullptr, c.list);
        EXPECT_EQ(Text(w), c.expected);
        w.clear();
    }
}

TEST(CIDFontParts, CidSetHasOneBitPerUsedGlyphAndItsTagFollowsTheSet) {
    struct Case {
        std::vector<int32_t> glyphs;
        std::string bytes;
    } cases[] = {
        {{0}, std::string("\x80", 1)},
        {{1, 8}, std::string("\x40\x80", 2)},
        {{7, 9, 17}, std::string("\x01\x40\x40", 3)},
    };
    for (const Case &c : cases) {
        CEmbedFont font = IdentityFont();
        for (size_t i = 0; i < c.glyphs.size(); ++i) EmbedFontAccess::used(font)[int32_t(0x41 + i)] = c.glyphs[i];
        char tag[8] = {};
        EXPECT_EQ(font.BuildCIDSetBytes(tag), c.bytes);
        EXPECT_EQ(tag[6], '+');
        for (int k = 0; k < 6; ++k) EXPECT_TRUE(tag[k] >= 'A' && tag[k] <= 'Z');
        // Another font with the same glyphs (for other characters) gets the
        // same tag; one more glyph gives another.
        CEmbedFont same = IdentityFont("Other");
        for (size_t i = 0; i < c.glyphs.size(); ++i) EmbedFontAccess::used(same)[int32_t(0x100 + i)] = c.glyphs[i];
        char sameTag[8] = {}, moreTag[8] = {};
        same.BuildCIDSetBytes(sameTag);
        EXPECT_STREQ(sameTag, tag);
        EmbedFontAccess::used(same)[0x200] = 300;
        same.BuildCIDSetBytes(moreTag);
        EXPECT_STRNE(moreTag, tag);
    }
}

TEST(CIDFontParts, ToUnicodeRangesKeepTheHighByteAndBlocksHoldAHundred) {
    auto body = [](const std::vector<std::pair<int32_t, int32_t>> &pairs) {
        CEmbedFont font = IdentityFont();
        for (auto [u, g] : pairs) EmbedFontAccess::used(font)[u] = g;
        const std::string t = font.BuildToUnicodeText();
        const size_t from = t.find("endcodespacerange\n") + 18, to = t.find("endcmap\n");
        return t.substr(from, to - from);
    };
    EXPECT_EQ(body({{0x41, 36}, {0x42, 37}, {0x43, 38}}), "1 beginbfrange\n<0024><0026><0041>\nendbfrange\n");
    // The last byte of the Unicode value wraps: two single mappings.
    EXPECT_EQ(body({{0xFF, 100}, {0x100, 101}}), "2 beginbfchar\n<0064><00FF>\n<0065><0100>\nendbfchar\n");
    EXPECT_EQ(body({{0x41, 5}, {0x61, 6}, {0x62, 7}}),
              "1 beginbfchar\n<0005><0041>\nendbfchar\n1 beginbfrange\n<0006><0007><0061>\nendbfrange\n");
    std::vector<std::pair<int32_t, int32_t>> many;
    for (int i = 0; i < 150; ++i) many.push_back({0x4E00 + 2 * i, 10 + i});
    const std::string t = body(many);
    EXPECT_EQ(t.find("100 beginbfchar\n"), 0u);
    EXPECT_NE(t.find("endbfchar\n50 beginbfchar\n"), std::string::npos);
    EXPECT_EQ(t.substr(t.size() - 10), "endbfchar\n");
    const std::string whole = IdentityFont().BuildToUnicodeText();
    EXPECT_EQ(whole.find("/CIDInit /Procset findresource begin\n12 dict begin\nbegincmap\n/CMapType 2 def\n"), 0u);
    EXPECT_NE(whole.find("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n"), std::string::npos);
}

TEST(CIDFontParts, WidthsOfADocumentKeepWhatIsGoodAndBoundHugeRanges) {
    TestEngineConfig configs;
    configs.load("");
    struct Case {
        const char *w;
        int messages;
        std::map<int32_t, int32_t> widths;
    } cases[] = {
        {"[1 [500 600.7] 10 12 300]", 0, {{1, 500}, {2, 600}, {10, 300}, {11, 300}, {12, 300}}},
        {"[/X 1 [400]]", 1, {{1, 400}}},
        {"[1 /X 2 [400]]", 2, {{2, 400}}},
        {"[1 [400 /A 500]]", 1, {{1, 400}, {3, 500}}},
        {"[1 2 /Y 5 [100]]", 1, {{5, 100}}},
        {"[4 [100] 7 8]", 2, {{4, 100}}},
        {"[-5 -1 200 65534 2147483647 300]", 0, {{65534, 300}, {65535, 300}}},
        {"[0 2147483647 250]", 0, {}},
    };
    for (const Case &c : cases) {
        EngineMessages messages;
        TempDir dir;
        auto doc = OpenForEdit(dir.writeFile("w.pdf", OnePagePdf("", std::string("<< /W ") + c.w + " >>")));
        ASSERT_TRUE(doc);
        tavro::ScopedValue holder, w;
        doc->xref()->fetch(4, 0, &holder);
        holder->dictGetResolved("W", &w);
        std::map<int32_t, int32_t> widths;
        ReadCIDWidths(w.get(), doc->xref(), &widths);
        EXPECT_EQ(messages.count("Bad widths array in Type 0 font"), c.messages) << c.w;
        if (c.widths.empty()) {
            EXPECT_EQ(widths.size(), 65536u) << c.w;
        } else {
            EXPECT_EQ(widths, c.widths) << c.w;
        }
    }
}

TEST(StandardFonts, MetricsNamesAndStyles) {
    TestEngineConfig configs;
    configs.load("");
    struct Case {
        const char *name;
        const char *resource;
        const char *style;
        bool bold, italic;
        int ascent, descent;
    } cases[] = {
        {"Helvetica-BoldOblique", "HeBO", "BoldOblique", true, true, 962, -207},
        {"Courier", "Cour", "Normal", false, false, 805, -200},
        {"Times-Italic", "TiIt", "Italic", false, true, 883, -217},
        {"ZapfDingbats", "ZaDb", "Normal", false, false, 820, -143},
    };
    for (const Case &c : cases) {
        const int i = tavro::StandardFontIndex(c.name);
        ASSERT_GE(i, 0);
        CEmbedFont font(nullptr, c.name, nullptr, nullptr, nullptr, &tavro::kStandardFonts[i]);
        EXPECT_EQ(tavro::StandardResourceName(c.name), c.resource);
        EXPECT_EQ(font.GetStyleName(), c.style) << c.name;
        EXPECT_EQ(font.IsBold(), c.bold) << c.name;
        EXPECT_EQ(font.IsItalic(), c.italic) << c.name;
        // The bounding box bounds the ascent and descent: at most 1300 and
        // down to -200.
        EXPECT_EQ(font.GetAscent(), c.ascent) << c.name;
        EXPECT_EQ(font.GetDescent(), c.descent) << c.name;
    }
    EXPECT_EQ(tavro::StandardResourceName("Arial"), "Aria");
    CEmbedFont helvetica(nullptr, "Helvetica", nullptr, "PDFDocEncoding", nullptr, &tavro::kStandardFonts[4]);
    EXPECT_EQ(helvetica.GetCharWidth('A'), 667);
    EXPECT_EQ(helvetica.GetCharWidth(0xAC00), 0);
    EXPECT_TRUE(helvetica.HasChar('A'));
    EXPECT_FALSE(helvetica.HasChar(0xAC00));
    EXPECT_EQ(helvetica.MapCharToGlyph(0x2022), 0x80);  // bullet
    // PDFDocEncoding's accents below 32 take the names the metrics know.
    EXPECT_STREQ(tavro::PDFDocGlyphName(0x1F), "tilde");
    EXPECT_EQ(helvetica.GetCharWidth(0x02DC), 333);
    EXPECT_EQ(helvetica.GetCharWidth(0x02D8), 333);  // breve
}

TEST(FormFonts, FontsAreRegisteredInTheFormAndFoundAgain) {
    FontSession s("");
    ASSERT_TRUE(s.fonts);
    const int helv = s.fonts->SelectFont("Helvetica", nullptr, nullptr);
    ASSERT_GE(helv, 0);
    const int bold = s.fonts->SelectFont("Times-Bold", nullptr, nullptr);
    ASSERT_GE(bold, 0);
    CEmbedFont *font = s.fonts->GetFont(helv);
    EXPECT_EQ(font->resourceName(), "Helv");
    XPDObj *form = s.editor()->GetAcroFormObject();
    tavro::ScopedValue da, dr, fonts, enc, shared, f1, f2, e1, e2;
    form->value.dictGetResolved("DA", &da);
    ASSERT_TRUE(da->isString());
    EXPECT_EQ(da->getString()->toStdString(), "/Helv 0 Tf 0 g ");
    form->value.dictGetResolved("DR", &dr);
    dr->dictGetResolved("Font", &fonts);
    ASSERT_TRUE(fonts->isDict());
    EXPECT_TRUE(fonts->getDict()->hasKey("Helv"));
    EXPECT_TRUE(fonts->getDict()->hasKey("TiBo"));
    // One Differences encoding serves both fonts.
    dr->dictGetResolved("Encoding", &enc);
    ASSERT_TRUE(enc->isDict());
    enc->dictGetRaw("PDFDocEncoding", &shared);
    fonts->dictGetResolved("Helv", &f1);
    fonts->dictGetResolved("TiBo", &f2);
    f1->dictGetRaw("Encoding", &e1);
    f2->dictGetRaw("Encoding", &e2);
    ASSERT_TRUE(shared->isXPDObj());
    EXPECT_EQ(e1->getXPDObj(), shared->getXPDObj());
    EXPECT_EQ(e2->getXPDObj(), shared->getXPDObj());
    // A font of another encoding under the same name is not reused.
    tavro::ScopedValue again;
    again.get() = FindFormResourceFont(s.editor(), "Helv", "Helvetica", "Type1", "PDFDocEncoding");
    EXPECT_TRUE(again->isReference());
    again.get().clear();
    again.get() = FindFormResourceFont(s.editor(), "Helv", "Helvetica", "Type1", "WinAnsiEncoding");
    EXPECT_TRUE(again->isNone());
}

TEST(FormFonts, AStringDAStaysAndAMissingHelvIsAddedForTheDefault) {
    {
        FontSession s("", OnePagePdf("/AcroForm << /Fields [] /DA (/TiRo 9 Tf 0 g) >>"));
        ASSERT_GE(s.fonts->SelectFont("Courier", nullptr, nullptr), 0);
        tavro::ScopedValue da;
        s.editor()->GetAcroFormObject()->value.dictGetResolved("DA", &da);
        EXPECT_EQ(da->getString()->toStdString(), "/TiRo 9 Tf 0 g");
    }
    FontSession s("");
    ASSERT_GE(s.fonts->SelectFont("Courier", nullptr, nullptr), 0);
    tavro::ScopedValue da, dr, fonts, helv, base;
    s.editor()->GetAcroFormObject()->value.dictGetResolved("DA", &da);
    EXPECT_EQ(da->getString()->toStdString(), "/Helv 0 Tf 0 g ");
    s.editor()->GetAcroFormObject()->value.dictGetResolved("DR", &dr);
    dr->dictGetResolved("Font", &fonts);
    fonts->dictGetResolved("Helv", &helv);
    ASSERT_TRUE(helv->isDict());
    helv->dictGetResolved("BaseFont", &base);
    EXPECT_TRUE(base->isName("Helvetica"));
}

TEST(CIDFontParts, ToUnicodeRangesCoverOnlyUsedGlyphs) {
    CEmbedFont font = IdentityFont();
    // Glyphs 13 and 41 are as far apart as their characters, but the
    // glyphs between them are not used.
    EmbedFontAccess::used(font)[0x2C] = 13;
    EmbedFontAccess::used(font)[0x48] = 41;
    const std::string t = font.BuildToUnicodeText();
    EXPECT_NE(t.find("2 beginbfchar\n<000D><002C>\n<0029><0048>\nendbfchar\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("beginbfrange"), std::string::npos);
}
