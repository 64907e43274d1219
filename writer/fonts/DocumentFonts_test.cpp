// Fonts of the open document written with as they stand: a simple and a
// composite font with embedded DejaVu programs are chosen for their engine
// fonts, answer codes, widths and characters from their own dictionaries,
// write text that mutool draws and extracts, and go with the reset of
// temporary fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "content/font/GfxFont.h"
#include "core/DynString.h"
#include "core/MemStream.h"
#include "core/XRefTable.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/writer/ContentTokens.h"
#include "support/writer/FontSession.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/fonts/FontManager.h"

using namespace tavro::test;

namespace {

// The box single lines of text are laid out in.
constexpr double kLineBox[4] = {0, 0, 200, 40};

// DejaVu Sans: glyphs 3, 36, 37 for space, A, B; their advances in
// 1/1000 em are 317, 684 and 686.
constexpr int kSpaceWidth = 317, kAWidth = 684, kBWidth = 686;

// Page 1 shows "AB" in a simple TrueType font (object 4) and page 2 in a
// Type 0 Identity-H font (object 7); both embed DejaVu Sans. Object 6 is
// the program, object 8 the descendant and object 9 the ToUnicode map;
// object 13 is a Type 3 font.
std::string DocumentFontsPdf(const std::string &program) {
    std::string widths;
    for (int c = 32; c <= 66; ++c)
        widths += std::to_string(c == 32 ? kSpaceWidth : c == 65 ? kAWidth : c == 66 ? kBWidth : 500) + " ";
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R 10 0 R] /Count 2 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 4 0 R >> >> "
                "/Contents 11 0 R >>");
    b.addObject("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+DejaVuSans /FirstChar 32 /LastChar 66 "
                "/Widths [" +
                widths + "] /Encoding /WinAnsiEncoding /FontDescriptor 5 0 R >>");
    b.addObject("<< /Type /FontDescriptor /FontName /ABCDEF+DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
                "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 6 0 R >>");
    b.addStream("/Length1 " + std::to_string(program.size()), program);
    b.addObject("<< /Type /Font /Subtype /Type0 /BaseFont /GHIJKL+DejaVuSans /Encoding /Identity-H "
                "/DescendantFonts [8 0 R] /ToUnicode 9 0 R >>");
    b.addObject("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /GHIJKL+DejaVuSans /CIDToGIDMap /Identity "
                "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 "
                "/W [3 [317] 36 [684 686]] /FontDescriptor 5 0 R >>");
    b.addStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                    "1 begincodespacerange <0000> <FFFF> endcodespacerange "
                    "1 beginbfchar <0003> <0020> endbfchar 1 beginbfrange <0024> <0025> <0041> endbfrange "
                    "endcmap CMapName currentdict /CMap defineresource pop end end");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F2 7 0 R >> >> "
                "/Contents 12 0 R >>");
    b.addStream("", "BT /F1 12 Tf 20 150 Td (AB) Tj ET");
    b.addStream("", "BT /F2 12 Tf 20 150 Td <00240025> Tj ET");
    b.addObject("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                "/CharProcs << >> /Encoding << /Type /Encoding /Differences [65 /A] >> /FirstChar 65 /LastChar 65 "
                "/Widths [500] >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

GfxFont *LoadFont(XRefTable *xref, int num) {
    PDFValue dict;
    xref->fetch(num, 0, &dict);
    GfxFont *font = dict.isDict() ? GfxFont::Create(xref, "F", num, 0, dict.getDict()) : nullptr;
    dict.clear();
    return font;
}

// Appends content to the page, its fonts in the page's resources beside
// the page's own font (object fontObject under tag).
void AppendToPage(FontSession &s, int pageObject, const std::string &content, PDFValue *fonts, const char *tag,
                  int fontObject) {
    XTavroIncrementalWriter &w = *s.session->writer;
    XPDObj *page = w.EditObject(pageObject, 0);
    PDFValue dict, stream, ref, res, contents, old;
    dict.initDict(s.xref());
    dict.getDict()->set("Length", tavro::IntValue(int32_t(content.size())));
    char *bytes = static_cast<char *>(malloc(content.size() + 1));
    memcpy(bytes, content.data(), content.size());
    stream.initStream(new MemStream(bytes, 0, int(content.size()), dict, true));
    ref.initXPDObj(w.NewObjectFrom(&stream));
    page->value.dictGetRaw("Contents", &old);
    contents.initArray(s.xref());
    contents.getArray()->append(old);
    contents.getArray()->append(ref);
    page->value.getDict()->set("Contents", contents);
    PDFValue own;
    fonts->getDict()->set(tag, *own.initRef(fontObject, 0));
    res.initDict(s.xref());
    res.getDict()->set("Font", *fonts);
    page->value.getDict()->set("Resources", res);
}

}  // namespace

TEST(DocumentFontsReference, EngineFontsWriteWithTheirOwnCodesAndWidths) {
    REQUIRE_TOOL("qpdf", "mutool");
    std::string program;
    ASSERT_TRUE(ReadFileBytes(kDejaVuSansPath, &program));
    const std::string config = std::string("fontFile NanumGothic ") + kNanumGothicPath + "\n";
    FontSession s(config, DocumentFontsPdf(program));
    ASSERT_TRUE(s.fonts);
    tavro::FontManager &f = *s.fonts;
    const int defaults = f.AddDefaultFonts();
    struct Case {
        int object, page;
        const char *tag, *resource;
        bool composite;
        const char *expected;
    };
    const Case cases[] = {
        {4, 3, "F1", "embfnt_4_0", false, "<41424241>Tj"},
        {7, 10, "F2", "embfnt_7_0", true, "<0024002500250024>Tj"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.resource);
        GfxFont *engine = LoadFont(s.xref(), c.object);
        ASSERT_TRUE(engine && engine->isValid);
        const int index = f.SelectFontForEngineFont(engine);
        ASSERT_GE(index, defaults);
        EXPECT_EQ(f.GetFontCount(), index + 1);
        EXPECT_EQ(f.SelectFontForEngineFont(engine), index) << "the same engine font, the same entry";
        CEmbedFont *font = f.GetFont(index);
        EXPECT_TRUE(font->isDocumentFont());
        EXPECT_EQ(font->isComposite(), c.composite);
        EXPECT_FALSE(font->isCMapFont());
        EXPECT_EQ(font->resourceName(), c.resource);
        EXPECT_EQ(font->GetBaseFontName(), c.composite ? "GHIJKL+DejaVuSans" : "ABCDEF+DejaVuSans");
        EXPECT_EQ(font->GetAscent(), 1232) << "the box top, below the cap";
        EXPECT_EQ(font->GetDescent(), -236);
        EXPECT_EQ(font->GetStyleName(), "Book");
        EXPECT_EQ(font->GetCharWidth(u'A'), kAWidth);
        EXPECT_EQ(font->GetCharWidth(u' '), kSpaceWidth);
        EXPECT_EQ(f.GetEngineCodeWidth(index, c.composite ? 37 : 'B'), kBWidth);
        EXPECT_EQ(f.GetEngineCodeWidth(-1, 'B'), 0);
        EXPECT_EQ(f.GetEngineCodeWidth(0, 'B'), 0) << "not a document font";
        EXPECT_TRUE(font->HasChar(u'A'));
        EXPECT_FALSE(font->HasChar(0x100)) << "no code for it";
        EXPECT_FALSE(font->HasChar(0xAC00));
        EXPECT_EQ(font->GetCIDForChar(u'B'), c.composite ? 37 : 0);
        EXPECT_EQ(font->GetFontObject(s.editor(), nullptr)->getRefNum(), c.object);

        // The font's own characters in it, a Korean one in an installed
        // font of the list.
        PDFValue used;
        used.initDict(s.xref());
        DynString out;
        const std::u16string text = u"ABBA";
        tavro::TextLayoutCall call = tavro::TextInBox(&used, text, CFontManager::TextSingleLine, kLineBox);
        f.WriteTextAppearance(call, &out);
        const std::string expected = "q 0 0 200 40 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /" + std::string(c.resource) +
                                     " 12 Tf 1 0 0 1 0 25.23 Tm " + c.expected + " ET Q";
        EXPECT_EQ(ContentTokens(out.toStdString()), ContentTokens(expected)) << out.toStdString();
        tavro::ScopedValue entry;
        used.dictGetRaw(c.resource, &entry);
        ASSERT_TRUE(entry->isRef());
        EXPECT_EQ(entry->getRefNum(), c.object);
        used.clear();

        const std::u16string mixed = u"AB\uAC00";
        DynString second;
        PDFValue usedMixed;
        usedMixed.initDict(s.xref());
        tavro::TextLayoutCall mixedCall = tavro::TextInBox(&usedMixed, mixed, CFontManager::TextSingleLine, kLineBox);
        f.WriteTextAppearance(mixedCall, &second);
        EXPECT_EQ(usedMixed.getDict()->getLength(), 2) << second.toStdString();
        AppendToPage(s, c.page, "q 1 0 0 1 20 80 cm " + second.toStdString() + " Q", &usedMixed, c.tag, c.object);

        // Substitutes: without installed fonts known by name, the flags
        // decide; with them, the installed face of the font's own name.
        bool exact = true;
        if (!c.composite) {
            EXPECT_EQ(f.GetSubstituteFontName(index, u"AB", 2, &exact), "Helvetica");
            EXPECT_FALSE(exact);
        }
        {
            SystemFontsConfig installed;
            EXPECT_EQ(f.GetSubstituteFontName(index, u"AB", 2, &exact), "DejaVu Sans Book");
            EXPECT_TRUE(exact);
        }
        s.configs.load(config);
        // The reset of temporary fonts takes it out of the list (the
        // installed font the substitute chose stays).
        const int before = f.GetFontCount();
        f.ResetTemporaryFonts();
        EXPECT_EQ(f.GetFontCount(), before - 1) << "only the document font went";
        for (int i = 0; i < f.GetFontCount(); ++i) EXPECT_FALSE(f.GetFont(i)->isDocumentFont()) << i;
        EXPECT_TRUE(f.GetPreferredFonts().empty());
        engine->Release();
    }
    f.FinishFonts();
    const std::string saved = s.dir.file("document-fonts.pdf");
    ASSERT_TRUE(s.editor()->Save(saved.c_str(), false));
    EXPECT_EQ(MutoolDrawMessages(saved), "");
    std::string text;
    RunTool("mutool draw -q -F txt -o - " + ShellQuote(saved) + " 2>/dev/null", &text);
    EXPECT_NE(text.find("AB\n"), std::string::npos) << text;
    EXPECT_NE(text.find("AB\xEA\xB0\x80"), std::string::npos) << text;
    // The pages' own text is drawn as it was.
    for (int page = 1; page <= 2; ++page) {
        RgbImage before, after;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(s.path, page, 72, &before, &error)) << error;
        ASSERT_TRUE(MutoolRenderRgb(saved, page, 72, &after, &error)) << error;
        ASSERT_EQ(before.width, after.width);
        constexpr int kOwnTextRows = 70;  // the own line's baseline is 50 points from the top
        const size_t bytes = size_t(before.width) * kOwnTextRows * 3;
        ASSERT_GE(after.pixels.size(), bytes);
        EXPECT_TRUE(
            std::equal(before.pixels.begin(), before.pixels.begin() + std::ptrdiff_t(bytes), after.pixels.begin()))
            << "page " << page;
    }
    std::string check;
    EXPECT_EQ(RunTool("qpdf --check " + ShellQuote(saved) + " 2>&1", &check), 0) << check;
}

TEST(DocumentFonts, TypeThreeFontsAndNoFontAddNothing) {
    std::string program;
    ASSERT_TRUE(ReadFileBytes(kDejaVuSansPath, &program));
    FontSession s("", DocumentFontsPdf(program));
    ASSERT_TRUE(s.fonts);
    const int defaults = s.fonts->AddDefaultFonts();
    GfxFont *engine = LoadFont(s.xref(), 13);
    ASSERT_TRUE(engine);
    EXPECT_EQ(s.fonts->SelectFontForEngineFont(engine), -1);
    EXPECT_EQ(s.fonts->GetFontCount(), defaults);
    engine->Release();
    EXPECT_EQ(s.fonts->SelectFontForEngineFont(nullptr), -1);
}
