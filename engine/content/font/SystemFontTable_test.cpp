#include "content/font/SystemFontTable.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/EngineConfig.h"
#include "content/font/CollectFontFace.h"
#include "content/font/FontFileOpen.h"
#include "content/font/FontFolderConfig.h"
#include "content/font/SubstituteCache.h"
#include "content/font/TrueTypeNameTable.h"
#include "core/DynString.h"
#include "core/EngineFiles.h"
#include "core/PtrList.h"
#include "support/FontBuilder.h"
#include "support/TempDir.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/TestEngineConfig.h"

using namespace tavro::test;

namespace {

// A face whose cmap maps the given characters to glyph 1.
SfntTables FaceTables(const std::vector<NameRecord> &names, const std::vector<int> &chars) {
    std::vector<Format4Segment> segs;
    for (int c : chars) segs.push_back({c, c, (1 - c) & 0xFFFF, 0});
    segs.push_back({0xFFFF, 0xFFFF, 1, 0});
    return TrueTypeFace(2, {{"cmap", CmapTable({{3, 1, CmapFormat4(segs)}})}, {"name", NameTable(names)}});
}

std::string TrueTypeFile(const std::vector<NameRecord> &names, const std::vector<int> &chars = {'A'}) {
    return BuildSfnt(0x00010000, FaceTables(names, chars));
}

const std::vector<int> kHangul = {0xAC01, 0xB09C, 0xB2EB, 0xB784};

std::string Str(const tavro::DynStringPtr &s) { return s ? s->toStdString() : "(null)"; }
std::string Str(DynString *s) { return Str(tavro::DynStringPtr(s)); }

SystemFontEntry *AddEntry(SystemFontTable &t, const std::string &name, bool bold, bool italic,
                          const std::string &ps = "") {
    auto e = std::make_unique<SystemFontEntry>();
    e->name = name;
    e->hasName = true;
    e->normalizedName = NormalizeFontName(name, nullptr, nullptr);
    e->bold = bold;
    e->italic = italic;
    e->path = "/fonts/" + name + (bold ? "-b" : "") + (italic ? "-i" : "");
    if (!ps.empty()) {
        e->psName = ps;
        e->hasPsName = true;
        e->normalizedPsName = NormalizeFontName(ps, nullptr, nullptr);
    }
    t.entries.push_back(std::move(e));
    return t.entries.back().get();
}

// A configuration without a configuration file, published for the test.
class SystemFontTest : public ::testing::Test {
protected:
    EngineConfig *load(const std::string &text) { return config = testConfig.load(text); }
    TestEngineConfig testConfig;
    TempDir fonts;
    EngineConfig *config = nullptr;
};

}  // namespace

TEST(FontNamesTest, NormalizeFontNameStripsSeparatorsAndStyleSuffixes) {
    struct Case {
        const char *in, *out;
        bool bold, italic;
    } cases[] = {
        {"Arial,Bold", "Arial", true, false},
        {"ArialMT", "Arial", false, false},
        {"Arial-BoldItalicMT", "Arial", true, true},
        {"TimesNewRomanPS-BoldMT", "TimesNewRoman", true, false},
        {"Courier New Oblique", "CourierNew", false, true},
        {"@MS Mincho", "MSMincho", false, false},
        {"Gulim-Regular", "Gulim", false, false},
        {"HYGothic-Medium-IdentityH", "HYGothicMedium", false, false},
        {"Italic", "Italic", false, false},  // too short to lose its suffix
        {"Bold", "Bold", false, false},
        {"MT", "MT", false, false},
    };
    for (const Case &c : cases) {
        bool b = !c.bold, i = !c.italic;
        EXPECT_EQ(NormalizeFontName(c.in, &b, &i), c.out) << c.in;
        EXPECT_EQ(b, c.bold) << c.in;
        EXPECT_EQ(i, c.italic) << c.in;
    }
}

TEST(FontNamesTest, MakeFaceNameJoinsFamilyAndTheStyleThatIsNotBoldOrItalic) {
    struct Case {
        const char *family, *style, *out;
        bool bold, italic;
    } cases[] = {
        {"Arial", "Bold Italic", "Arial", true, true},
        {"Arial", "Narrow Bold", "Arial Narrow", true, false},
        {"Arial", "Regular", "Arial", false, false},
        {"Arial", "Italic", "Arial", false, true},
        {"Arial", "Black Regular", "Arial Black", false, false},
        {"Noto Sans CJK KR Bold", "Bold", "Noto Sans CJK KR Bold", false, false},  // family ends with it
        {"Arial", nullptr, "Arial", false, false},
        {"Foo", "Condensed Bold Italic", "Foo Condensed", true, true},
    };
    for (const Case &c : cases) {
        bool b, i;
        const std::string style = c.style ? c.style : "";
        EXPECT_EQ(MakeFaceName(c.family, c.style ? &style : nullptr, &b, &i), c.out) << c.family << "/" << style;
        EXPECT_EQ(b, c.bold) << c.family << "/" << style;
        EXPECT_EQ(i, c.italic) << c.family << "/" << style;
    }
}

TEST(FontNamesTest, FindMatchesExactSuffixesThenRelaxedNamesAndFallsBackToPlainFaces) {
    SystemFontTable t;
    const SystemFontEntry *regular = AddEntry(t, "Arial", false, false, "ArialMT");
    const SystemFontEntry *bold = AddEntry(t, "Arial", true, false, "Arial-BoldMT");
    const SystemFontEntry *boldItalic = AddEntry(t, "Arial", true, true, "Arial-BoldItalicMT");
    const SystemFontEntry *plainOnly = AddEntry(t, "Verdana Pro", false, false);
    AddEntry(t, "Gadget", false, true);

    EXPECT_EQ(t.find("Arial,Bold", false), bold);
    EXPECT_EQ(t.find("Arial-BoldItalic", false), boldItalic);
    EXPECT_EQ(t.find("arialmt", false), regular);  // PostScript name, any case
    EXPECT_EQ(t.find("ArialMT", true), regular);
    EXPECT_EQ(t.find("ArialMT", false), regular);
    EXPECT_EQ(t.find("Arial-Italic", false), nullptr);  // no italic face and no relaxing
    EXPECT_EQ(t.find("Arial-Italic", true), regular);   // italic falls back to plain
    EXPECT_EQ(t.find("VerdanaPro-Bold", true), plainOnly);
    EXPECT_EQ(t.find("Verdana,Bold", true), plainOnly);  // a prefix
    EXPECT_EQ(t.find("Gadget-Bold", true), nullptr);     // only an italic face: bold falls to plain only
    EXPECT_EQ(t.find("", true), nullptr);

    t.setAlias("Helv", "Verdana Pro");
    EXPECT_EQ(t.find("Helv", false), plainOnly);
}

TEST(FontNamesTest, NameRecordsAreReadAsUtf8WithTheirFallbacks) {
    TempDir dir;
    std::vector<NameRecord> names = EnglishNames("Nanum Test", "Regular", "NanumTest");
    names.push_back({3, 1, 0x412, 1, Utf16BE(u"\uB098\uB214")});
    names.push_back({1, 0, 0, 6, "MacPsName"});
    const std::string path = dir.writeFile("n.ttf", TrueTypeFile(names));

    TrueTypeNameTable *table = ReadTrueTypeNameTable(path.c_str(), 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Str(GetFontNameRecordUtf8(table, 0x412, 1)), "\xEB\x82\x98\xEB\x88\x94");
    EXPECT_EQ(Str(GetFontNameRecordUtf8(table, 0x412, 2)), "Regular");  // English fallback
    EXPECT_EQ(Str(GetFontNameRecordUtf8(table, 0, 1)), "Nanum Test");
    EXPECT_EQ(Str(GetTrueTypeFontName(table)), "NanumTest");  // (3,1,1033) before (1,0,0)
    FreeTableBuffer(table);
    EXPECT_EQ(ReadTrueTypeNameTable(path.c_str(), 1), nullptr);
    EXPECT_EQ(ReadTrueTypeNameTable(dir.writeFile("junk", "garbage").c_str(), 0), nullptr);

    bool bold = true, italic = true;
    EXPECT_EQ(Str(ReadTrueTypeFontNames(path.c_str(), 0, 0x412, &bold, &italic)), "\xEB\x82\x98\xEB\x88\x94");
    EXPECT_FALSE(bold || italic);
}

TEST(FontNamesTest, LocalizedFacesGetTwoEntriesAndTheFontListTakesTheLocalizedOnes) {
    TempDir dir;
    std::vector<NameRecord> names = EnglishNames("Nanum Test", "Bold", "NanumTest-Bold");
    names.push_back({3, 1, 0x412, 1, Utf16BE(u"\uB098\uB214")});
    const std::string korean = dir.writeFile("k.ttf", TrueTypeFile(names));
    const std::string plain = dir.writeFile("p.ttf", TrueTypeFile(EnglishNames("Plain", "Italic", "Plain-Italic")));
    const std::string unnamed = dir.writeFile("u.ttf", TrueTypeFile(EnglishNames("NoPs", "Regular", "")));

    SystemFontTable t;
    t.addFace(korean.c_str(), 0, 2, 0x412);
    t.addFace(plain.c_str(), 0, 2, 0x412);
    t.addFace(unnamed.c_str(), 0, 2, 0x412);
    t.addFace(plain.c_str(), 0, 2, 0);
    ASSERT_EQ(t.entries.size(), 5u);
    EXPECT_EQ(t.entries[0]->language, 0x412);
    EXPECT_EQ(t.entries[1]->name, "Nanum Test");
    EXPECT_EQ(t.entries[1]->language, 0);
    EXPECT_TRUE(t.entries[1]->bold);
    EXPECT_EQ(t.entries[2]->language, 0x412);  // no Korean names: one entry, English names
    EXPECT_TRUE(t.entries[2]->italic);
    EXPECT_EQ(t.entries[4]->language, 0);

    t.sortEntries();
    std::vector<std::string> list;
    EXPECT_EQ(t.forEachFont(CollectFontFaceCallback, &list), 4);  // the face without a PostScript name is skipped
    EXPECT_EQ(list, (std::vector<std::string>{"Plain Italic", "\xEB\x82\x98\xEB\x88\x94 Bold"}));

    // A file that went away leaves the table on the next walk.
    ASSERT_EQ(remove(plain.c_str()), 0);
    list.clear();
    t.forEachFont(CollectFontFaceCallback, &list);
    EXPECT_EQ(t.entries.size(), 3u);
    EXPECT_EQ(list, (std::vector<std::string>{"\xEB\x82\x98\xEB\x88\x94 Bold"}));
}

TEST(FontNamesTest, CollectionsAddEveryFaceAndOtherFilesAreIgnored) {
    TempDir dir;
    const SfntTables a = FaceTables(EnglishNames("Batang", "Regular", "Batang"), {'A'});
    const SfntTables b = FaceTables(EnglishNames("BatangChe", "Regular", "BatangChe"), {'A'});
    const std::string ttc = dir.writeFile("batang.ttc", BuildTtc({{0x00010000, a}, {0x00010000, b}}));
    SystemFontTable t;
    t.addFontFileFaces(ttc.c_str(), 0);
    ASSERT_EQ(t.entries.size(), 2u);
    EXPECT_EQ(t.entries[1]->name, "BatangChe");
    EXPECT_EQ(t.entries[1]->faceIndex, 1);
    EXPECT_EQ(t.entries[1]->kind, 3);

    t.addFontFileFaces(dir.writeFile("x.pfb", "%!PS-AdobeFont-1.0: X").c_str(), 0);
    t.addFontFileFaces(dir.writeFile("huge.ttc", "ttcf" + BE32(0x10000) + BE32(0x7FFFFFFF) + BE32(16)).c_str(), 0);
    t.addFontFileFaces((dir.path() + "/missing.ttf").c_str(), 0);
    EXPECT_EQ(t.entries.size(), 2u);
}

TEST_F(SystemFontTest, ScanIndexesFoldersReadsFontMapAndPicksFacesWithTheSampleCharacters) {
    fonts.writeFile("latin.ttf", TrueTypeFile(EnglishNames("Latin Only", "Regular", "LatinOnly")));
    fonts.writeFile("hangul.ttf", TrueTypeFile(EnglishNames("Some Hangul", "Regular", "SomeHangul"), kHangul));
    fonts.writeFile("FontMap", "# comment line\nMyAlias SomeHangul\nMyAlias LatinOnly\nbad line here\n");
    load("fontDir " + fonts.path() + "\n");
    config->scanSystemFonts();
    {
        std::lock_guard<std::recursive_mutex> hold(config->configLock);
        EXPECT_TRUE(config->systemFonts->scanned);
        // The first definition wins; no candidate face, so no TrueType alias.
        EXPECT_EQ(config->systemFonts->aliases.size(), 1u);
        EXPECT_EQ(config->systemFonts->aliases["MyAlias"], "SomeHangul");
    }
    int face = -1;
    // None of the Korean candidates: the first face with the Hangul sample.
    EXPECT_EQ(Str(config->findCollectionFont("Adobe-Korea1", &face)), fonts.path() + "/hangul.ttf");
    EXPECT_EQ(face, 0);
    // Without candidates, the class keys stay open.
    EXPECT_EQ(config->findCollectionFont("Adobe-Korea1-SANS", &face), nullptr);
    EXPECT_EQ(Str(config->findSystemFontPsName("MyAlias")), "SomeHangul");
    int kind = 0;
    EXPECT_EQ(Str(config->findSystemFontByPsName("LatinOnly", &kind, &face)), fonts.path() + "/latin.ttf");
    EXPECT_EQ(kind, 2);
    bool bold = true, italic = true;
    EXPECT_EQ(Str(config->findSystemFontDetails("Latin Only", &bold, &italic)), "Latin Only");
    EXPECT_FALSE(bold || italic);
}

TEST_F(SystemFontTest, ACandidateFaceSettlesTheCollectionAndItsClassKeys) {
    std::vector<NameRecord> names = EnglishNames("NanumGothic", "Regular", "NanumGothic");
    fonts.writeFile("aaa-first.ttf", TrueTypeFile(EnglishNames("Aaa Hangul", "Regular", "AaaHangul"), kHangul));
    fonts.writeFile("nanum.ttf", TrueTypeFile(names, kHangul));
    load("fontDir " + fonts.path() + "\n");
    int face = -1;
    const std::string nanum = fonts.path() + "/nanum.ttf";
    EXPECT_EQ(Str(config->findCollectionFont("Adobe-Korea1", &face)), nanum);
    // No OS/2 table: neither serif nor fixed pitch.
    EXPECT_EQ(Str(config->findCollectionFont("Adobe-Korea1-SANS", &face)), nanum);
    EXPECT_EQ(config->findCollectionFont("Adobe-Korea1-SANS-FIXED", &face), nullptr);
    // No face has kana: the first candidate in the table stands in, unchecked.
    EXPECT_EQ(Str(config->findCollectionFont("Adobe-Japan1", &face)), nanum);
    EXPECT_EQ(config->findCollectionFont("Adobe-Japan1-SANS", &face), nullptr);
    std::lock_guard<std::recursive_mutex> hold(config->configLock);
    // The collection's face is TrueType already: no TrueType alias.
    EXPECT_EQ(config->systemFonts->aliases.count("__TTF__AdobeKorea1"), 0u);
}

TEST_F(SystemFontTest, FontFilesInFoldersAreFoundByNameOnlyInsideTheFolder) {
    fonts.writeFile("MyFont.ttf", TrueTypeFile(EnglishNames("My Font", "Regular", "MyFont")));
    fonts.writeFile("MyFont.pfb", "%!PS-AdobeFont-1.0: MyFont");
    TempDir outside;
    outside.writeFile("Secret.pfa", "%!PS-AdobeFont-1.0: Secret");
    load("fontDir " + fonts.path() + "\nfontFile Configured " + fonts.path() + "/MyFont.ttf 3\n");
    int face = -1;
    EXPECT_EQ(Str(config->findFontFileByName("MyFont", &face)), fonts.path() + "/MyFont.pfb");  // .pfb before .ttf
    EXPECT_EQ(face, 0);
    EXPECT_EQ(Str(config->findFontFileByName("Configured", &face)), fonts.path() + "/MyFont.ttf");
    EXPECT_EQ(face, 3);
    const std::string escape = "../" + outside.path().substr(outside.path().rfind('/') + 1) + "/Secret";
    EXPECT_EQ(config->findFontFileByName(escape.c_str(), &face), nullptr);
    EXPECT_EQ(config->findFontFileByName("Nothing", &face), nullptr);

    config->addFontFile("Configured", "/elsewhere.ttf");
    EXPECT_EQ(Str(config->findFontFileByName("Configured", &face)), fonts.path() + "/MyFont.ttf");
}

TEST_F(SystemFontTest, ProgramFontFoldersMapTheStandardFontsAndAreHeldOnce) {
    fonts.writeFile("n019003l.pfb", "%!PS-AdobeFont-1.0: NimbusSanL-Regu");
    fonts.writeFile("Helvetica.ttf", TrueTypeFile(EnglishNames("Helvetica", "Regular", "Helvetica")));
    fonts.writeFile("d050000l.pfb", "%!PS-AdobeFont-1.0: Dingbats");
    load("");
    EngineMessages msgs;
    config->addSystemFontDirs(fonts.path().c_str());
    config->addSystemFontDirs(fonts.path().c_str());
    config->addSystemFontDirs(nullptr);
    int face;
    EXPECT_EQ(Str(config->findFontFileByName("Helvetica", &face)), fonts.path() + "/n019003l.pfb");
    EXPECT_EQ(Str(config->findFontFileByName("__TTF__Helvetica", &face)), fonts.path() + "/Helvetica.ttf");
    EXPECT_TRUE(config->getZapfDingbatsUsable());
    EXPECT_EQ(std::count(config->fontDirs.begin(), config->fontDirs.end(), fonts.path()), 1);
}

// Each call maps the standard fonts from its own folder and those of the
// calls before it, as they stood then, even though the mapping waits for
// the first lookup: a TrueType file in a later folder does not give a font
// an earlier call already mapped its TrueType companion.
TEST_F(SystemFontTest, StandardFontsMapFromTheFoldersOfEachCallInTurn) {
    fonts.writeFile("n019003l.pfb", "%!PS-AdobeFont-1.0: NimbusSanL-Regu");
    TempDir later;
    later.writeFile("Helvetica.ttf", TrueTypeFile(EnglishNames("Helvetica", "Regular", "Helvetica")));
    load("");
    config->addSystemFontDirs(fonts.path().c_str());
    config->addSystemFontDirs(later.path().c_str());
    int face;
    EXPECT_EQ(Str(config->findFontFileByName("Helvetica", &face)), fonts.path() + "/n019003l.pfb");
    // The first call mapped Helvetica, with no TrueType companion in its
    // folder (nor, on this machine, among the installed files).
    const std::string companion = Str(config->findFontFileByName("__TTF__Helvetica", &face));
    EXPECT_NE(companion, later.path() + "/Helvetica.ttf");
}

// The machine's own fonts: the base fonts package gives every standard font
// a file, and the CJK packages a Korean default face.
TEST_F(SystemFontTest, OnThisMachineEveryStandardFontHasAFileAndKoreanGetsAHangulFace) {
    struct stat st;
    if (stat("/usr/share/fonts/type1/urw-base35", &st) != 0 || stat("/usr/share/fonts/truetype/nanum", &st) != 0)
        GTEST_SKIP() << "fonts-urw-base35 or fonts-nanum is not installed";
    load("");
    EngineMessages msgs;
    config->addSystemFontDirs(fonts.path().c_str());
    EXPECT_FALSE(msgs.has("No display font for 'Courier'")) << msgs.joined();
    for (const char *name : {"Courier", "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique", "Helvetica",
                             "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique", "Symbol", "Times-Bold",
                             "Times-BoldItalic", "Times-Italic", "Times-Roman", "ZapfDingbats"}) {
        int face;
        const std::string path = Str(config->findFontFileByName(name, &face));
        EXPECT_EQ(stat(path.c_str(), &st), 0) << name << " -> " << path;
    }
    EXPECT_TRUE(config->getZapfDingbatsUsable());

    // Each collection's default face has the collection's sample characters
    // (fonts-noto-cjk covers Japanese and Chinese).
    const bool haveNoto = stat("/usr/share/fonts/opentype/noto", &st) == 0;
    const struct {
        const char *collection;
        const char16_t *sample;
    } collections[] = {{"Adobe-Korea1", u"\uAC01\uB09C\uB2EB\uB784"},
                       {"Adobe-Japan1", u"\u3042\u3044\u3046\u3048\u304A\u97D3\u56FD"},
                       {"Adobe-CNS1", u"\u97D3\u570B"},
                       {"Adobe-GB1", u"\u97E9\u56FD"}};
    tavro::FreeTypeLibrary library;
    for (const auto &c : collections) {
        if (!haveNoto && std::string(c.collection) != "Adobe-Korea1") continue;
        int face = -1;
        const std::string path = Str(config->findCollectionFont(c.collection, &face));
        EXPECT_TRUE(FontHasGlyphs(library.get(), path.c_str(), face, c.sample, nullptr))
            << c.collection << ": " << path;
    }

    std::vector<std::string> list;
    {
        std::lock_guard<std::recursive_mutex> hold(config->configLock);
        config->systemFonts->forEachFont(CollectFontFaceCallback, &list);
    }
    EXPECT_NE(std::find(list.begin(), list.end(), "DejaVu Sans Bold"), list.end());
}

// The faces read from the configuration's sets are those its listing gives.
// One face as text: file, face, format, PostScript name and its names in
// their order, each with its language.
std::string DescribeFace(const std::string &path, int index, const char *format, const char *ps,
                         const std::vector<std::vector<InstalledFontName>> &names) {
    std::string out = path + "#" + std::to_string(index) + " " + (format ? format : "") + " " + (ps ? ps : "");
    for (const std::vector<InstalledFontName> &list : names) {
        out += " |";
        for (const InstalledFontName &n : list) out += " " + n.text + "/" + n.lang;
    }
    return out;
}

std::vector<InstalledFontName> ListedNames(FcPattern *p, const char *object, const char *langObject) {
    std::vector<InstalledFontName> out;
    FcChar8 *value = nullptr, *lang = nullptr;
    for (int i = 0; FcPatternGetString(p, object, i, &value) == FcResultMatch; ++i) {
        const bool hasLang = FcPatternGetString(p, langObject, i, &lang) == FcResultMatch;
        out.push_back({reinterpret_cast<const char *>(value), hasLang ? reinterpret_cast<const char *>(lang) : ""});
    }
    return out;
}

// Faces and their names (the user's language first) as a listing of the
// configuration gives them; the table reads them without one.
TEST(InstalledFontsTest, InstalledFacesAreTheConfigurationsListing) {
    std::vector<std::string> listed;
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects =
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_POSTSCRIPT_NAME, FC_FAMILY, FC_FAMILYLANG, FC_STYLE,
                         FC_STYLELANG, FC_FULLNAME, FC_FULLNAMELANG, nullptr);
    if (FcFontSet *set = FcFontList(tavro::FontFolderConfig(), pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern *p = set->fonts[i];
            FcChar8 *file = nullptr, *format = nullptr, *ps = nullptr;
            int index = 0;
            if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(p, FC_INDEX, 0, &index);
            if (index >> 16) continue;
            FcPatternGetString(p, FC_FONTFORMAT, 0, &format);
            FcPatternGetString(p, FC_POSTSCRIPT_NAME, 0, &ps);
            listed.push_back(
                DescribeFace(reinterpret_cast<const char *>(file), index, reinterpret_cast<const char *>(format),
                             reinterpret_cast<const char *>(ps),
                             {ListedNames(p, FC_FAMILY, FC_FAMILYLANG), ListedNames(p, FC_STYLE, FC_STYLELANG),
                              ListedNames(p, FC_FULLNAME, FC_FULLNAMELANG)}));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (listed.empty()) GTEST_SKIP() << "no fonts are installed";
    std::sort(listed.begin(), listed.end());

    SystemFontTable table;
    table.scanInstalledFonts(tavro::SystemDefaultLanguage());
    std::vector<std::string> read;
    for (const InstalledFontFace &f : table.getInstalledFaces())
        read.push_back(
            DescribeFace(f.path, f.faceIndex, f.format.c_str(), f.psName.c_str(), {f.families, f.styles, f.fullNames}));
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, listed);
}

// The installed faces are indexed from the font configuration's cache:
// for faces whose Macintosh and Windows names agree, the entries are those
// their own name tables give, localized ones included, and no file opens.
TEST(InstalledFontsTest, EntriesFromTheConfigurationMatchTheNameTables) {
    const std::vector<std::string> files = {
        "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSerif-BoldItalic.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Italic.ttf",
        "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
        "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf",
        "/usr/share/fonts/truetype/nanum/NanumMyeongjo.ttf",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    };
    int compared = 0;
    for (int language : {0, 0x412}) {
        SystemFontTable fromCache, fromFiles;
        const uint64_t opensBefore = tavro::FontFileOpenCount();
        fromCache.scanInstalledFonts(language);
        EXPECT_EQ(tavro::FontFileOpenCount(), opensBefore);
        auto entriesOf = [](const SystemFontTable &t, const std::string &path) {
            std::vector<std::string> out;
            for (const auto &e : t.entries)
                if (e->path == path)
                    out.push_back(std::to_string(e->faceIndex) + " " + e->name + (e->bold ? " +b" : "") +
                                  (e->italic ? " +i" : "") + " ps=" + e->psName +
                                  " lang=" + std::to_string(e->language) + " kind=" + std::to_string(e->kind));
            return out;
        };
        for (const std::string &path : files) {
            const std::vector<std::string> cached = entriesOf(fromCache, path);
            if (cached.empty()) continue;
            fromFiles.addFontFileFaces(path.c_str(), language);
            EXPECT_EQ(cached, entriesOf(fromFiles, path)) << path << " language " << language;
            ++compared;
        }
    }
    if (!compared) GTEST_SKIP() << "none of the fonts is installed";
}

// The installed faces the standard fonts map to are kept between runs in
// the programs' substitute cache: a kept face is taken without fontconfig
// (a planted one shows it), and one that is gone is looked up again.
TEST_F(SystemFontTest, StandardFontsMapFromKeptAnswersWhileTheirFacesAreThere) {
    const std::string file = fonts.path() + "/cache/tavro-reader/font-substitutes";
    tavro::UseSubstituteCache(file);
    int face;
    load("")->addSystemFontDirs(fonts.path().c_str());
    const std::string installed = Str(config->findFontFileByName("Helvetica", &face));

    tavro::SubstituteCache planted;
    planted.load(file, tavro::SystemFontStamp());
    ASSERT_NE(planted.find("installed Type 1 NimbusSans-Regular"), nullptr);
    TempDir standIns;
    const std::string standIn = standIns.writeFile("Stand-In.t1", "%!PS-AdobeFont-1.0: StandIn");
    tavro::CachedSubstitute answer;
    answer.found = true;
    answer.face.path = standIn;
    ASSERT_TRUE(planted.store("installed Type 1 NimbusSans-Regular", answer));
    tavro::UseSubstituteCache(file);
    load("")->addSystemFontDirs(fonts.path().c_str());
    EXPECT_EQ(Str(config->findFontFileByName("Helvetica", &face)), standIn);

    unlink(standIn.c_str());
    tavro::UseSubstituteCache(file);
    load("")->addSystemFontDirs(fonts.path().c_str());
    EXPECT_EQ(Str(config->findFontFileByName("Helvetica", &face)), installed);
    tavro::SubstituteCache reread;
    reread.load(file, tavro::SystemFontStamp());
    ASSERT_NE(reread.find("installed Type 1 NimbusSans-Regular"), nullptr);
    EXPECT_NE(reread.find("installed Type 1 NimbusSans-Regular")->face.path, standIn);
    tavro::UseSubstituteCache("");
}
