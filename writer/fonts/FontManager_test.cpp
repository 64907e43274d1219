// The font list: faces and their licences, the default fonts, selection
// by name and collection, finishing, reuse of fonts found in the form, and
// substitute names.
#include "writer/fonts/FontManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "content/font/GfxFont.h"
#include "core/DynString.h"
#include "core/XRefTable.h"
#include "support/Fixtures.h"
#include "support/writer/FontSession.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"

using namespace tavro::test;

namespace {

// A copy of DejaVu Sans whose OS/2 fsType is the value; empty when the
// font tools are missing.
std::string DejaVuWithFsType(const TempDir &dir, int fsType) {
    const std::string out = dir.file("fs" + std::to_string(fsType) + ".ttf");
    const std::string script = "from fontTools.ttLib import TTFont\nf = TTFont('" + std::string(kDejaVuSansPath) +
                               "')\nf['OS/2'].fsType = " + std::to_string(fsType) + "\nf.save('" + out + "')\n";
    const std::string scriptPath = dir.writeFile("fs" + std::to_string(fsType) + ".py", script);
    std::string log;
    if (RunTool("/usr/bin/python3 " + scriptPath + " 2>&1", &log) != 0) return "";
    return out;
}

class LangScope {
public:
    explicit LangScope(const char *lang) {
        for (const char *v : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char *old = getenv(v);
            saved.push_back({v, old ? old : "", old != nullptr});
        }
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", lang, 1);
    }
    ~LangScope() {
        for (auto &s : saved)
            if (s.present)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
    }

private:
    struct Saved {
        const char *name;
        std::string value;
        bool present;
    };
    std::vector<Saved> saved;
};

}  // namespace

TEST(FontManager, EmbeddingLicencesDecideWhichFacesServeIdentityH) {
    TempDir dir;
    struct Case {
        int fsType;
        bool embeds;
    } cases[] = {{0, true}, {2, false}, {4, true}, {8, true}, {0x100, false}, {0x200, false}};
    std::string config;
    for (const Case &c : cases) {
        const std::string path = DejaVuWithFsType(dir, c.fsType);
        if (path.empty()) GTEST_SKIP() << "fontTools is not installed";
        config += "fontFile DejaVuFs" + std::to_string(c.fsType) + " " + path + "\n";
    }
    FontSession s(config);
    ASSERT_TRUE(s.fonts);
    for (const Case &c : cases) {
        const std::string name = "DejaVuFs" + std::to_string(c.fsType);
        CEmbedFont *embedded = s.fonts->AddFont(name.c_str(), nullptr, "Identity-H", false);
        EXPECT_EQ(embedded != nullptr, c.embeds) << name;
        // Every one may still be referenced, through a face of its own.
        CEmbedFont *referenced = s.fonts->AddFont(name.c_str(), nullptr, "PDFDocEncoding", false);
        ASSERT_NE(referenced, nullptr) << name;
        EXPECT_NE(referenced->getFace(), nullptr);
        if (embedded) {
            EXPECT_NE(referenced->getFace(), embedded->getFace());
            EXPECT_EQ(s.fonts->AddFont(name.c_str(), nullptr, "Identity-H", false), embedded);
        }
        EXPECT_EQ(s.fonts->AddFont(name.c_str(), nullptr, "PDFDocEncoding", false), referenced);
    }
}

TEST(FontManager, DefaultFontsStartWithHelveticaAndAreAddedOnce) {
    FontSession s("");
    ASSERT_TRUE(s.fonts);
    const int count = s.fonts->AddDefaultFonts();
    ASSERT_GE(count, 1);
    CEmbedFont *first = s.fonts->GetFont(0);
    EXPECT_EQ(first->GetBaseFontName(), "Helvetica");
    EXPECT_NE(first->getStandardMetrics(), nullptr);
    EXPECT_EQ(s.fonts->AddDefaultFonts(), count);
    EXPECT_FALSE(s.fonts->defaultEmbeddingPresent);
    // A standard font keeps the encoding it was made with.
    EXPECT_EQ(s.fonts->AddStandardFont("Helvetica", "Identity-H"), first);
    EXPECT_EQ(first->encodingName(), "PDFDocEncoding");
    CEmbedFont *symbol = s.fonts->AddStandardFont("Symbol", nullptr);
    ASSERT_NE(symbol, nullptr);
    EXPECT_FALSE(symbol->hasEncoding());
    EXPECT_EQ(s.fonts->AddStandardFont("Arial", nullptr), nullptr);
    EXPECT_EQ(s.fonts->AddStandardFont("helvetica", nullptr), nullptr);
}

TEST(FontManager, SettingsAndIndexChecks) {
    FontSession s("");
    s.fonts->SetLineSpacing(99);
    EXPECT_EQ(s.fonts->lineSpacing, 120);
    s.fonts->SetLineSpacing(100);
    EXPECT_EQ(s.fonts->lineSpacing, 100);
    EXPECT_FALSE(s.fonts->HasGlyph(-1, 'A'));
    EXPECT_FALSE(s.fonts->HasGlyph(s.fonts->AddDefaultFonts(), 'A'));
    EXPECT_TRUE(s.fonts->HasGlyph(0, 'A'));
    bool exact = true;
    EXPECT_FALSE(s.fonts->GetSubstituteFontName(1 << 20, u"a", 1, &exact).empty());
}

TEST(FontSelection, StandardFontsByNameAndSymbolOnlyWithAnEncoding) {
    FontSession s("");
    const int before = s.fonts->AddDefaultFonts();
    EXPECT_EQ(s.fonts->SelectFont("Symbol", nullptr, nullptr), -1);
    EXPECT_EQ(s.fonts->GetFontCount(), before);
    const int symbol = s.fonts->SelectFont("Symbol", "PDFDocEncoding", nullptr);
    ASSERT_GE(symbol, 0);
    EXPECT_EQ(s.fonts->GetFont(symbol)->resourceName(), "Symb");
    EXPECT_EQ(s.fonts->GetFontResourceName("Times-Roman", nullptr), "TiRo");
    EXPECT_EQ(s.fonts->GetFontResourceName("NoSuchFont", nullptr), "");
}

TEST(FontSelection, NamesAreRecordedForTheNextTextEachTime) {
    FontSession s("");
    const int a = s.fonts->SelectFontByResourceName(nullptr, "Courier", true);
    ASSERT_GE(a, 0);
    EXPECT_EQ(s.fonts->SelectFontByResourceName(nullptr, "Courier", false), a);
    EXPECT_EQ(s.fonts->GetPreferredFonts(), (std::vector<int32_t>{a, a}));
    EXPECT_EQ(s.fonts->SelectFontByResourceName(nullptr, "", false), -1);
    EXPECT_TRUE(s.fonts->GetPreferredFonts().empty());
    // In mode 2 a standard font serves only with the fallback switch.
    s.fonts->SetFontMode(2);
    EXPECT_EQ(s.fonts->SelectFontByResourceName(nullptr, "Courier", true), -1);
    s.fonts->SetFontFallback(1);
    EXPECT_EQ(s.fonts->SelectFontByResourceName(nullptr, "Courier", true), a);
}

TEST(FontSelection, DefaultAppearanceFontsOfTheFormAreFollowed) {
    FontSession s("", OnePagePdf("", "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold >>"));
    PDFValue table;
    table.initDict(s.xref());
    PDFValue ref;
    table.getDict()->set("F1", *ref.initRef(4, 0));
    const int i = s.fonts->SelectFontByResourceName(table.getDict(), "F1", true);
    ASSERT_GE(i, 0);
    EXPECT_EQ(s.fonts->GetFont(i)->GetBaseFontName(), "Times-Bold");
    EXPECT_EQ(s.fonts->GetFont(i)->resourceName(), "F1");
    table.clear();
}

TEST(FontSelection, NameTablesAndSubsetTags) {
    EXPECT_STREQ(CollectionFromFontName("GulimChe"), "Adobe-Korea1");
    EXPECT_EQ(CollectionFromFontName("gulim"), nullptr);
    EXPECT_STREQ(CollectionFromFontName("MyKoreanFont"), "Adobe-Korea1");
    EXPECT_STREQ(CollectionFromFontName("MSMincho"), "Adobe-Japan1");
    EXPECT_STREQ(CollectionFromFontName("PMingLiU"), "Adobe-CNS1");
    EXPECT_STREQ(CollectionFromFontName("SimSun"), "Adobe-GB1");
    EXPECT_EQ(StripSubsetTag("ABCDEF+Arial"), "Arial");
    EXPECT_EQ(StripSubsetTag("ABCDEF+"), "ABCDEF+");
    EXPECT_STREQ(tavro::CollectionForLanguage(18), "Adobe-Korea1");
    EXPECT_STREQ(tavro::CollectionForLanguage(0x0404), "Adobe-CNS1");
    EXPECT_STREQ(tavro::CollectionForLanguage(0x0804), "Adobe-GB1");
    EXPECT_EQ(tavro::CollectionForLanguage(0x0409), nullptr);
}

TEST(FontSelection, SubstituteNamesFollowTheSystemLanguage) {
    FontSession s("");
    struct Case {
        const char *lang;
        const char16_t *text;
        const char *expected;
    } cases[] = {
        {"ko_KR.UTF-8", u"\uAC00", "Gulim"},
        {"ko_KR.UTF-8", u"abc", "Helvetica"},
        {"C", u"\uAC00", "Helvetica"},
        {"C", u"abc", "Helvetica"},
    };
    for (const Case &c : cases) {
        LangScope lang(c.lang);
        bool exact = true;
        EXPECT_EQ(s.fonts->MapToSubstituteFont(nullptr, c.text, int(std::u16string(c.text).size()), &exact), c.expected)
            << c.lang;
        EXPECT_FALSE(exact);
    }
    EXPECT_EQ(MakeStyledFontName("Times-Roman"), "Times-Roman");
    EXPECT_EQ(MakeStyledFontName("NoSuchFontAnywhere"), "");
}

TEST(FontManager, FinishingLeavesSimpleAndUnchangedFontsAlone) {
    FontSession s(std::string("fontFile NanumGothic ") + kNanumGothicPath + "\n");
    CEmbedFont *helv = s.fonts->AddStandardFont("Helvetica", nullptr);
    CEmbedFont *nanum = s.fonts->AddFont("NanumGothic", nullptr, "Identity-H", false);
    ASSERT_TRUE(helv && nanum);
    helv->GetFontObject(s.editor(), nullptr);
    nanum->GetFontObject(s.editor(), nullptr);
    nanum->MapCharToGlyph(0xAC00);
    const size_t objects = s.session->writer->getObjects().size();
    s.fonts->FinishFonts();
    EXPECT_EQ(s.session->writer->getObjects().size(), objects);
    auto baseFont = [&] {
        tavro::ScopedValue font, base;
        nanum->GetFontObject(s.editor(), nullptr)->resolve(s.xref(), &font);
        font->dictGetResolved("BaseFont", &base);
        return std::string(base->isName() ? base->getName() : "");
    };
    EXPECT_EQ(baseFont(), "NanumGothic");
    nanum->modified = true;
    helv->modified = true;
    s.fonts->FinishFonts();
    EXPECT_FALSE(nanum->modified);
    ASSERT_EQ(baseFont().size(), 18u);
    EXPECT_EQ(baseFont().substr(6), "+NanumGothic");
}

TEST(FontReuse, AnIdentityFontOfAnotherGlyphOrderGetsANewNameAndStaysAsItWas) {
    // Code 5 stands for "A" in this font; NanumGothic draws "A" with
    // another glyph, so its text cannot be extended with our face.
    const std::string toUnicode = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                                  "1 begincodespacerange <0000> <FFFF> endcodespacerange "
                                  "1 beginbfchar <0005> <0041> endbfchar endcmap end end";
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /DR << /Font << "
                "/NanumGothic-Identity-H 4 0 R >> >> /DA (/Helv 0 Tf 0 g) >> >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] >>");
    b.addObject("<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+NanumGothic /Encoding /Identity-H /Serial 3 "
                "/DescendantFonts [5 0 R] /ToUnicode 6 0 R >>");
    b.addObject("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+NanumGothic /CIDToGIDMap /Identity "
                "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>");
    b.addStream("", toUnicode);
    b.setTrailer("Root", "1 0 R");
    FontSession s(std::string("fontFile NanumGothic ") + kNanumGothicPath + "\n", b.build());
    CEmbedFont *font = s.fonts->AddFont("NanumGothic", nullptr, "Identity-H", false);
    ASSERT_NE(font, nullptr);
    const PDFValue *object = font->GetFontObject(s.editor(), nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isXPDObj());
    EXPECT_EQ(font->resourceName(), "NanumGothic-Identity-H_1");
    XPDObj *form = s.editor()->GetAcroFormObject();
    tavro::ScopedValue dr, fonts, old;
    form->value.dictGetResolved("DR", &dr);
    dr->dictGetResolved("Font", &fonts);
    fonts->dictGetRaw("NanumGothic-Identity-H", &old);
    ASSERT_TRUE(old->isRef());
    EXPECT_EQ(old->getRefNum(), 4);
    EXPECT_TRUE(fonts->getDict()->hasKey("NanumGothic-Identity-H_1"));
    // Text written with the new font and its finishing leave the found
    // font, its descendant and its ToUnicode map as the earlier text has
    // them.
    s.fonts->SetFontMode(2);
    s.fonts->SelectFontByResourceName(nullptr, "NanumGothic", true);
    PDFValue used;
    used.initDict(s.xref());
    DynString out;
    const std::u16string text = u"A\uAC00";
    const double box[4] = {0, 0, 200, 40};
    tavro::TextLayoutCall call = tavro::TextInBox(&used, text, CFontManager::TextSingleLine, box);
    s.fonts->WriteTextAppearance(call, &out);
    s.fonts->FinishFonts();
    EXPECT_NE(out.toStdString().find("/NanumGothic-Identity-H_1 "), std::string::npos) << out.toStdString();
    XTavroIncrementalWriter *writer = s.session->writer.get();
    for (int num : {4, 5, 6}) EXPECT_EQ(writer->FindObject(num, 0, writer->getDocument(), true), nullptr) << num;
    used.clear();
}

TEST(FontSelection, SubstitutesOfDocumentFontsByTheirFlagsAndNames) {
    // Fonts whose names the system font table does not know, with no font
    // configured for any collection; each CID font has three widths, so
    // its pitch comes from its flags alone.
    auto cidFont = [](const char *name, int flags) {
        return std::string("<< /Type /Font /Subtype /Type0 /BaseFont /") + name +
               " /Encoding /Identity-H /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
               " /CIDSystemInfo << /Registry (Adobe) /Ordering (Korea1) /Supplement 0 >> /W [1 [500 600 700]] "
               "/FontDescriptor << /Type /FontDescriptor /FontName /" +
               name + " /Flags " + std::to_string(flags) + " >> >>] >>";
    };
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] >>");
    b.addObject(cidFont("UnknownFixedSans", 1 | 32));
    b.addObject(cidFont("UnknownSerif", 2 | 32));
    b.addObject(cidFont("NanumGothic", 2 | 32));
    b.addObject("<< /Type /Font /Subtype /TrueType /BaseFont /UnknownLatinSerif /Encoding /WinAnsiEncoding "
                "/FontDescriptor << /Type /FontDescriptor /FontName /UnknownLatinSerif /Flags 34 >> >>");
    b.setTrailer("Root", "1 0 R");
    FontSession s("", b.build());
    ASSERT_TRUE(s.fonts);
    struct Case {
        int object;
        const char16_t *text;
        const char *korean, *other;
    } cases[] = {
        {4, u"\uAC00", "GulimChe", "Courier"},
        {5, u"\uAC00", "Batang", "Times-Roman"},
        // A serif flag on a Gothic face is taken for a sans face.
        {6, u"\uAC00", "Gulim", "Helvetica"},
        {7, u"abc", "Times-Roman", "Times-Roman"},
        {7, u"\uAC00", "Batang", "Times-Roman"},
    };
    for (const Case &c : cases) {
        PDFValue dict;
        s.xref()->fetch(c.object, 0, &dict);
        ASSERT_TRUE(dict.isDict());
        GfxFont *font = GfxFont::Create(s.xref(), "F", c.object, 0, dict.getDict());
        dict.clear();
        ASSERT_TRUE(font && font->isValid) << c.object;
        for (const char *lang : {"ko_KR.UTF-8", "C"}) {
            LangScope scope(lang);
            bool exact = true;
            EXPECT_EQ(s.fonts->MapToSubstituteFont(font, c.text, int(std::u16string(c.text).size()), &exact),
                      strcmp(lang, "C") == 0 ? c.other : c.korean)
                << c.object << " " << lang;
            EXPECT_FALSE(exact);
        }
        font->Release();
    }
}
