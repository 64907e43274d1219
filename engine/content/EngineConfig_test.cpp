#include "content/EngineConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/font/BuiltinFontTables.h"
#include "content/font/CodeToUnicodeMap.h"
#include "content/font/NameCodeHash.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "core/OutputEncodingMap.h"
#include "core/PDFValue.h"
#include "core/PtrList.h"
#include "core/StrHash.h"
#include "core/TextString.h"
#include "support/TempDir.h"
#include "support/engine/EngineMessages.h"

namespace {

using tavro::test::EngineMessages;
using tavro::test::TempDir;

// Home setting pointed at an empty folder, so no "pellixrc" of the machine
// is read.
class EngineConfigTest : public ::testing::Test {
protected:
    void SetUp() override { tavro::SetEngineHomeDir(home.path().c_str()); }
    void TearDown() override { tavro::SetEngineHomeDir(""); }

    // A configuration read from `text`; the messages it produced are in msgs.
    EngineConfig *load(const std::string &text, const std::string &name = "main.cfg") {
        msgs.clear();
        path = dir.writeFile(name, text);
        return new EngineConfig(path.c_str());
    }
    // "Message (file:line)" with the written file's path.
    std::string at(const std::string &text, int line) { return text + " (" + path + ":" + std::to_string(line) + ")"; }

    TempDir home, dir;
    EngineMessages msgs;
    std::string path;
};

std::string Str(const DynString *s) { return s ? s->toStdString() : std::string("<null>"); }
std::string Str(const tavro::DynStringPtr &s) { return Str(s.get()); }

TEST_F(EngineConfigTest, DefaultsHoldWithoutAnyFileAndNothingIsReported) {
    EngineConfig *c = new EngineConfig(nullptr);
    EXPECT_TRUE(msgs.all().empty()) << msgs.joined();
    EXPECT_TRUE(c->getEnableFreeType());
    EXPECT_FALSE(c->getDisableFreeTypeHinting());
    EXPECT_TRUE(c->getAntialias());
    EXPECT_EQ(c->getMinLineWidth(), 0.0);
    EXPECT_FALSE(c->getMapUnknownCharNames());
    EXPECT_FALSE(c->getPrintCommands());
    EXPECT_FALSE(c->getHostFlag());
    EXPECT_TRUE(c->vectorAntialias);
    EXPECT_TRUE(c->drawAnnotations);
    EXPECT_TRUE(c->mapNumericCharNames);
    EXPECT_FALSE(c->strokeAdjust);
    EXPECT_FALSE(c->errQuiet);
    EXPECT_EQ(c->screenType, 0);
    EXPECT_EQ(c->screenSize, -1);
    EXPECT_EQ(c->screenDotRadius, -1);
    EXPECT_EQ(c->screenGamma, 1.0);
    EXPECT_EQ(c->screenWhiteThreshold, 1.0);
    EXPECT_EQ(c->psPaperWidth, 612);
    EXPECT_EQ(c->psPaperHeight, 792);
    EXPECT_EQ(c->psImageableURY, 792);
    EXPECT_EQ(c->psLevel, psLevel2);
    EXPECT_EQ(c->psRasterResolution, 300);
    EXPECT_EQ(c->textEOL, 1);
    EXPECT_EQ(Str(c->textEncoding), "Latin1");
    EXPECT_EQ(Str(c->initialZoom), "125");
    EXPECT_EQ(c->psFile, nullptr);
    EXPECT_EQ(c->keyBindings.size(), 53u);
    EXPECT_EQ(c->mediaLanguage->getLength(), 0);
    delete c;
}

TEST_F(EngineConfigTest, AcceptsEveryCommandAndStoresItsValue) {
    std::string font = dir.writeFile("f.ttf", "x");
    std::string names = dir.writeFile("names.txt", "0x263A smiley\n");
    std::string inc = dir.writeFile("inc.cfg", "psFile out.ps\n");
    std::string text = "include " + inc + "\n" + "nameToUnicode " + names + "\n" +
                       "cidToUnicode Adobe-Korea1 k.cid\n"
                       "unicodeToUnicode Arial a.u2u\n"
                       "unicodeMap Big5 big5.map\n"
                       "cMapDir Adobe-Korea1 /c1\n"
                       "cMapDir Adobe-Korea1 /c2\n"
                       "toUnicodeDir /tu\n"
                       "fontFile Foo " +
                       font + "\n" + "displayFontTT Bar " + font + " 2\n" + "displayNamedCIDFontTT Baz " + font + "\n" +
                       "fontDir /fonts\n"
                       "fontFileCC Adobe-Japan1 " +
                       font + " 1\n" + "displayCIDFontTT Adobe-GB1 " + font + "\n" +
                       "psPaperSize legal\n"
                       "psImageableArea 1 2 3x 4\n"
                       "psLevel level3Sep\n"
                       "psResidentFont F PSF\n"
                       "psResidentFont16 F V PSF Enc\n"
                       "psResidentFontCC Adobe-GB1 H PSF Enc\n"
                       "textEncoding UTF-8\n"
                       "textEOL mac\n"
                       "initialZoom width\n"
                       "screenType stochasticClustered\n"
                       "launchCommand l\nurlCommand u\nmovieCommand m\n"
                       "bind ctrl-shift-f5 fullScreen,overLink cmdA cmdB\n"
                       "unbind q any\n"
                       "psCrop no\npsExpandSmaller yes\npsShrinkLarger no\npsCenter no\npsDuplex yes\n"
                       "psEmbedType1Fonts no\npsEmbedTrueTypeFonts no\npsEmbedCIDPostScriptFonts no\n"
                       "psEmbedCIDTrueTypeFonts no\npsFontPassthrough yes\npsPreload yes\npsOPI yes\n"
                       "psASCIIHex yes\npsUncompressPreloadedImages yes\npsRasterMono yes\npsAlwaysRasterize yes\n"
                       "textPageBreaks no\ntextKeepTinyChars yes\ncontinuousView yes\nenableT1lib no\n"
                       "enableFreeType no\ndisableFreeTypeHinting yes\nantialias no\nvectorAntialias no\n"
                       "antialiasPrinting yes\nstrokeAdjust yes\ndrawAnnotations no\noverprintPreview yes\n"
                       "mapNumericCharNames no\nmapUnknownCharNames yes\nprintCommands yes\nerrQuiet yes\n"
                       "psRasterResolution 150.5\nscreenSize 8\nscreenDotRadius -3\nscreenGamma 2.2\n"
                       "screenBlackThreshold 0.1\nscreenWhiteThreshold 0.9\nminLineWidth 0.5\n"
                       "  # a comment\n\n";
    EngineConfig *c = load(text);
    EXPECT_TRUE(msgs.all().empty()) << msgs.joined();

    EXPECT_EQ(Str(c->psFile), "out.ps");
    EXPECT_EQ(c->mapNameToUnicode("smiley"), 0x263Au);
    EXPECT_EQ(Str(static_cast<DynString *>(c->cidToUnicodeFiles->lookupCStr("Adobe-Korea1"))), "k.cid");
    EXPECT_EQ(Str(static_cast<DynString *>(c->unicodeToUnicodeFiles->lookupCStr("Arial"))), "a.u2u");
    EXPECT_EQ(Str(static_cast<DynString *>(c->unicodeMapFiles->lookupCStr("Big5"))), "big5.map");
    ASSERT_EQ(c->cMapDirs.count("Adobe-Korea1"), 1u);
    const std::vector<std::string> &dirs = c->cMapDirs.at("Adobe-Korea1");
    ASSERT_EQ(dirs.size(), 2u);
    EXPECT_EQ(dirs[1], "/c2");
    EXPECT_EQ(c->toUnicodeDirs.size(), 1u);
    EXPECT_EQ(c->fontDirs.size(), 1u);
    for (const char *n : {"Foo", "Bar", "Baz"}) EXPECT_EQ(c->fontFiles.count(n), 1u) << n;
    EXPECT_EQ(c->fontFiles.at("Bar").faceIndex, 2);
    EXPECT_EQ(c->collectionFontFiles.at("Adobe-Japan1").faceIndex, 1);
    EXPECT_EQ(c->collectionFontFiles.count("Adobe-GB1"), 1u);
    EXPECT_EQ(c->psPaperWidth, 612);
    EXPECT_EQ(c->psPaperHeight, 1008);
    EXPECT_EQ(c->psImageableLLX, 1);
    EXPECT_EQ(c->psImageableURX, 3);
    EXPECT_EQ(c->psImageableURY, 4);
    EXPECT_EQ(c->psLevel, psLevel3Sep);
    EXPECT_EQ(c->psResidentFonts->getLength(), 1);
    ASSERT_EQ(c->psResidentFonts16.size(), 1u);
    EXPECT_EQ(c->psResidentFonts16[0].writingMode, 1);
    EXPECT_EQ(c->psResidentFontsCC.size(), 1u);
    EXPECT_EQ(Str(c->textEncoding), "UTF-8");
    EXPECT_EQ(c->textEOL, 2);
    EXPECT_EQ(Str(c->initialZoom), "width");
    EXPECT_EQ(c->screenType, 3);
    EXPECT_EQ(Str(c->movieCommand), "m");
    EXPECT_EQ(c->keyBindings.size(), 53u - 1 + 1);
    const KeyBinding &last = c->keyBindings.back();
    EXPECT_EQ(last.mods, KeyModCtrl | KeyModShift);
    EXPECT_EQ(last.cmds.size(), 2u);

    EXPECT_FALSE(c->psCrop);
    EXPECT_TRUE(c->psDuplex);
    EXPECT_FALSE(c->psEmbedCIDTrueType);
    EXPECT_TRUE(c->psAlwaysRasterize);
    EXPECT_FALSE(c->getEnableFreeType());
    EXPECT_TRUE(c->getDisableFreeTypeHinting());
    EXPECT_FALSE(c->getAntialias());
    EXPECT_TRUE(c->strokeAdjust);
    EXPECT_FALSE(c->drawAnnotations);
    EXPECT_FALSE(c->mapNumericCharNames);
    EXPECT_TRUE(c->getMapUnknownCharNames());
    EXPECT_TRUE(c->getPrintCommands());
    EXPECT_TRUE(c->errQuiet);
    EXPECT_EQ(c->psRasterResolution, 150.5);
    EXPECT_EQ(c->screenSize, 8);
    EXPECT_EQ(c->screenDotRadius, -3);
    EXPECT_EQ(c->screenGamma, 2.2);
    EXPECT_EQ(c->getMinLineWidth(), 0.5);
    delete c;
}

TEST_F(EngineConfigTest, MalformedLinesReportTheirMessageAndKeepTheSetting) {
    const std::string missing = dir.file("missing");
    struct Case {
        std::string line;
        std::string message;  // without the " (file:line)" tail when tail is false
        bool tail;
    } cases[] = {
        {"include", "Bad 'include' config file command", true},
        {"include " + missing, "Couldn't find included config file: '" + missing + "'", true},
        {"nameToUnicode a b", "Bad 'nameToUnicode' config file command", true},
        {"nameToUnicode " + missing, "Couldn't open 'nameToUnicode' file '" + missing + "'", false},
        {"cidToUnicode a", "Bad 'cidToUnicode' config file command", true},
        {"unicodeToUnicode a b c", "Bad 'unicodeToUnicode' config file command", true},
        {"unicodeMap a", "Bad 'unicodeMap' config file command", true},
        {"cMapDir a", "Bad 'cMapDir' config file command", true},
        {"toUnicodeDir", "Bad 'toUnicodeDir' config file command", true},
        {"fontDir a b", "Bad 'fontDir' config file command", true},
        {"psFile", "Bad 'psFile' config file command", true},
        {"psImageableArea 1 2 3", "Bad 'psImageableArea' config file command", true},
        {"psResidentFont a", "Bad 'psResidentFont' config file command", true},
        {"psResidentFont16 a X b c", "Bad 'psResidentFont16' config file command", true},
        {"psResidentFontCC a H b", "Bad 'psResidentFontCC' config file command", true},
        {"initialZoom", "Bad 'initialZoom' config file command", true},
        {"fontFile a", "Bad 'fontFile' config file command", true},
        {"displayFontTT a b c d", "Bad 'fontFile' config file command", true},
        {"displayCIDFontTT a", "Bad 'fontFileCC' config file command", true},
        {"fontFile Foo " + missing, "No display font (Foo:" + missing + ")", false},
        {"fontFileCC Adobe-GB1 " + missing, "No display font (Adobe-GB1:" + missing + ")", false},
        {"psPaperSize A5", "Bad 'psPaperSize' config file command", true},
        {"psPaperSize 1 2 3", "Bad 'psPaperSize' config file command", true},
        {"psLevel level4", "Bad 'psLevel' config file command", true},
        {"textEOL", "Bad 'textEOL' config file command", true},
        {"screenType round", "Bad 'screenType' config file command", true},
        {"antialias Yes", "Bad 'antialias' config file command", true},
        {"psEmbedType1Fonts maybe", "Bad 'psEmbedType1' config file command", true},
        {"psEmbedTrueTypeFonts", "Bad 'psEmbedTrueType' config file command", true},
        {"psEmbedCIDPostScriptFonts 1", "Bad 'psEmbedCIDPostScript' config file command", true},
        {"psEmbedCIDTrueTypeFonts a b", "Bad 'psEmbedCIDTrueType' config file command", true},
        {"screenSize 1.5", "Bad 'screenSize' config file command", true},
        {"screenDotRadius", "Bad 'screenDotRadius' config file command", true},
        {"minLineWidth 1e3", "Bad 'minLineWidth' config file command", true},
        {"screenGamma +1", "Bad 'screenGamma' config file command", true},
        {"textEncoding a b", "Bad 'textEncoding' config file command", true},
        {"bind a any", "Bad 'bind' config file command", true},
        {"unbind a", "Bad 'unbind' config file command", true},
        {"bind meta-a any cmd", "Bad key/modifier in 'bind' config file command", true},
        {"bind f36 any cmd", "Bad key/modifier in 'bind' config file command", true},
        {"bind mousePress33 any cmd", "Bad key/modifier in 'bind' config file command", true},
        {"unbind ab any", "Bad key/modifier in 'unbind' config file command", true},
        {"bind a window,nowhere cmd", "Bad context in 'bind' config file command", true},
        {"unbind a ", "Bad 'unbind' config file command", true},
        {"Antialias no", "Unknown config file command 'Antialias'", true},
    };
    for (const Case &c : cases) {
        EngineConfig *cfg = load("# first\n" + c.line + "\n");
        std::string expect = c.tail ? at(c.message, 2) : c.message;
        ASSERT_EQ(msgs.all().size(), 1u) << c.line << ": " << msgs.joined();
        EXPECT_EQ(msgs.all()[0].text, expect) << c.line;
        EXPECT_EQ(msgs.all()[0].category, 2);
        EXPECT_EQ(msgs.all()[0].position, -1);
        // The bad value changed nothing.
        EXPECT_TRUE(cfg->getAntialias());
        EXPECT_EQ(cfg->screenSize, -1);
        EXPECT_EQ(cfg->getMinLineWidth(), 0.0);
        EXPECT_EQ(cfg->psPaperWidth, 612);
        EXPECT_EQ(cfg->keyBindings.size(), 53u);
        delete cfg;
    }
}

TEST_F(EngineConfigTest, RetiredCommandsGetASecondMessage) {
    struct Case {
        const char *command;
        const char *second;
    } cases[] = {
        {"displayFontX", "Pellix no longer supports X fonts"},
        {"displayNamedCIDFontX", "Pellix no longer supports X fonts"},
        {"displayCIDFontX", "Pellix no longer supports X fonts"},
        {"t1libControl", "The t1libControl and freetypeControl options have been replaced by the enableT1lib, "
                         "enableFreeType, and antialias options"},
        {"freetypeControl", "The t1libControl and freetypeControl options have been replaced by the enableT1lib, "
                            "enableFreeType, and antialias options"},
        {"fontpath", "The config file format has changed since Pellix 0.9x"},
        {"fontmap", "The config file format has changed since Pellix 0.9x"},
    };
    for (const Case &c : cases) {
        delete load(std::string(c.command) + " a b\n");
        ASSERT_EQ(msgs.all().size(), 2u) << c.command;
        EXPECT_EQ(msgs.all()[0].text, at(std::string("Unknown config file command '") + c.command + "'", 1));
        EXPECT_EQ(msgs.all()[1].text, c.second);
    }
}

TEST_F(EngineConfigTest, ValueEdgeCases) {
    std::string font1 = dir.writeFile("one.ttf", "1"), font2 = dir.writeFile("two.ttf", "2");
    EngineConfig *c = load("screenSize -\nminLineWidth 1.2.3\ntempDir a b\n"
                           "fontFile F " +
                           font1 + "\nfontFile F " + font2 +
                           "\n"
                           "psPaperSize 500 700\nscreenGamma .5\n"
                           "psFile \"with space\" \n"
                           "initialZoom 'a\"b'x\n");
    // initialZoom got two tokens ('a"b' and x): the only message.
    ASSERT_EQ(msgs.all().size(), 1u) << msgs.joined();
    EXPECT_EQ(msgs.all()[0].text, at("Bad 'initialZoom' config file command", 9));
    EXPECT_EQ(c->screenSize, 0);
    EXPECT_DOUBLE_EQ(c->getMinLineWidth(), 1.2);
    EXPECT_EQ(c->screenGamma, 0.5);
    EXPECT_EQ(c->fontFiles.at("F").path, font1);
    EXPECT_EQ(c->psPaperWidth, 500);
    EXPECT_EQ(c->psPaperHeight, 700);
    EXPECT_EQ(c->psImageableLLX, 0);
    EXPECT_EQ(c->psImageableURX, 500);
    EXPECT_EQ(c->psImageableURY, 700);
    EXPECT_EQ(Str(c->psFile), "with space");
    delete c;

    // A quote left open takes the rest of the line, line end included.
    c = load("psFile \"open quote\r\n");
    EXPECT_TRUE(msgs.all().empty()) << msgs.joined();
    EXPECT_EQ(Str(c->psFile), "open quote\r\n");
    delete c;

    // A replacement: the later value wins for strings and file tables.
    c = load("cidToUnicode A one\ncidToUnicode A two\ntextEncoding X\ntextEncoding Y\n");
    EXPECT_EQ(Str(static_cast<DynString *>(c->cidToUnicodeFiles->lookupCStr("A"))), "two");
    EXPECT_EQ(c->cidToUnicodeFiles->getLength(), 1);
    EXPECT_EQ(Str(c->textEncoding), "Y");
    delete c;
}

TEST_F(EngineConfigTest, TempDirLineSetsTheEngineTempFolder) {
    std::string before = tavro::GetEngineTempDir();
    delete load("tempDir " + dir.path() + "\n");
    EXPECT_EQ(std::string(tavro::GetEngineTempDir()), dir.path());
    SetEngineTempDir(before.c_str());
}

TEST_F(EngineConfigTest, LongLinesAreReadInPiecesWithConsecutiveNumbers) {
    std::string line(600, 'x');
    delete load(line + "\nbogus\n");
    ASSERT_EQ(msgs.all().size(), 3u) << msgs.joined();
    EXPECT_EQ(msgs.all()[0].text, at("Unknown config file command '" + std::string(510, 'x') + "'", 1));
    EXPECT_EQ(msgs.all()[1].text, at("Unknown config file command '" + std::string(90, 'x') + "'", 2));
    EXPECT_EQ(msgs.all()[2].text, at("Unknown config file command 'bogus'", 3));
}

TEST_F(EngineConfigTest, IncludedFilesNestAndReportUnderTheirOwnNames) {
    std::string c3 = dir.writeFile("c3.cfg", "\n\nbogus3\n");
    std::string c2 = dir.writeFile("c2.cfg", "screenSize 5\ninclude " + c3 + "\nbogus2\n");
    EngineConfig *c = load("include " + c2 + "\nbogus1\n");
    ASSERT_EQ(msgs.all().size(), 3u) << msgs.joined();
    EXPECT_EQ(msgs.all()[0].text, "Unknown config file command 'bogus3' (" + c3 + ":3)");
    EXPECT_EQ(msgs.all()[1].text, "Unknown config file command 'bogus2' (" + c2 + ":3)");
    EXPECT_EQ(msgs.all()[2].text, at("Unknown config file command 'bogus1'", 2));
    EXPECT_EQ(c->screenSize, 5);
    delete c;
}

TEST_F(EngineConfigTest, AnIncludeCycleEndsWithAnError) {
    std::string b = dir.file("b.cfg");
    std::string a = dir.writeFile("a.cfg", "screenSize 7\ninclude " + b + "\n");
    tavro::test::WriteFileBytes(b, "include " + a + "\n");
    EngineConfig *c = load("include " + a + "\n");
    ASSERT_EQ(msgs.all().size(), 1u) << msgs.joined();
    EXPECT_EQ(msgs.all()[0].text, "Config file includes itself: '" + a + "' (" + b + ":1)");
    EXPECT_EQ(c->screenSize, 7);
    delete c;

    // A file that includes itself directly.
    std::string self = dir.file("self.cfg");
    tavro::test::WriteFileBytes(self, "include " + self + "\n");
    delete new EngineConfig(self.c_str());
    EXPECT_EQ(msgs.count("Config file includes itself: '" + self + "' (" + self + ":1)"), 1);
}

TEST_F(EngineConfigTest, NameToUnicodeFilesAddAndReplaceNames) {
    std::string names = dir.writeFile("n.txt",
                                      "0x0041 A\n"           // replaces the built-in value
                                      "263a\tsmile extra\n"  // further tokens ignored
                                      "justone\n"
                                      "zz noHex\n"
                                      "-0X10 neg\n"
                                      "0 B\n"  // a file's 0 hides the built-in value too
                                      "2022 C\n");
    EngineConfig *c = load("nameToUnicode " + names + "\n");
    ASSERT_EQ(msgs.all().size(), 1u) << msgs.joined();
    EXPECT_EQ(msgs.all()[0].text, "Bad line in 'nameToUnicode' file (" + names + ":3)");
    EXPECT_EQ(c->mapNameToUnicode("A"), 0x41u);
    EXPECT_EQ(c->mapNameToUnicode("smile"), 0x263Au);
    EXPECT_EQ(c->mapNameToUnicode("noHex"), 0u);
    EXPECT_EQ(c->mapNameToUnicode("neg"), static_cast<uint32_t>(-16));
    EXPECT_EQ(c->mapNameToUnicode("B"), 0u);
    EXPECT_EQ(c->mapNameToUnicode("C"), 0x2022u);
    EXPECT_EQ(c->mapNameToUnicode("D"), 0x44u);
    delete c;
}

TEST_F(EngineConfigTest, GlyphNamesMapThroughTheBuiltInTable) {
    EngineConfig *c = new EngineConfig(nullptr);
    struct Case {
        const char *name;
        uint32_t unicode;
    } cases[] = {
        {"A", 0x41},
        {"Aacute", 0xC1},
        {"space", 0x20},
        {"bracketleft", 0x5B},
        {"Euro", 0x20AC},
        {"afii10017", 0x410},
        {"arrowvertex", 0xF8E6},
        {"0", 0x30},
        {"~", 0x7E},
        {"!", 0x21},
        {"]", 0x5D},
        {"[", 0},
        {" ", 0},
        {"a1", 0x2701},
        {"a191", 0x27BE},
        {"a71", 0x25CF},
        {"dalethatafpatah", 0},
        {"noSuchGlyph", 0},
        {"", 0},
    };
    for (const Case &k : cases) EXPECT_EQ(c->mapNameToUnicode(k.name), k.unicode) << k.name;
    // The Mac Roman table keeps the lower code of a name found twice, and
    // has the engine's extra names.
    EXPECT_EQ(c->macRomanCodes.lookup("A"), 0x41);
    EXPECT_EQ(c->macRomanCodes.lookup("apple"), 0xF0);
    EXPECT_EQ(c->macRomanCodes.lookup("notequal"), 0xAD);
    EXPECT_EQ(c->macRomanCodes.lookup("space"), 0x20);
    delete c;
}

std::string Encode(OutputEncodingMap *map, uint32_t u) {
    char buf[8];
    int n = map->mapUnicode(u, buf);
    return std::string(buf, static_cast<size_t>(n));
}

TEST_F(EngineConfigTest, ResidentOutputEncodingsEncodeAsSpecified) {
    EngineConfig *c = new EngineConfig(nullptr);
    struct Case {
        const char *encoding;
        uint32_t u;
        std::string bytes;
    } cases[] = {
        {"UCS-2", 0x263A, "\x26\x3A"},
        {"UCS-2", 0x10000, ""},
        {"UCS-2LE", 0x263A, "\x3A\x26"},
        {"UCS-2LE", 0x10000, ""},
        {"UTF-8", 0x41, "A"},
        {"UTF-8", 0xE9, "\xC3\xA9"},
        {"UTF-8", 0x20AC, "\xE2\x82\xAC"},
        {"UTF-8", 0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {"UTF-8", 0x110000, ""},
        {"Latin1", 0x41, "A"},
        {"Latin1", 0x0A, "\n"},
        {"Latin1", 0x0B, ""},
        {"Latin1", 0xA0, " "},
        {"Latin1", 0xAC, "\xAC"},
        {"Latin1", 0xAD, ""},
        {"Latin1", 0xFF, "\xFF"},
        {"Latin1", 0x152, "OE"},
        {"Latin1", 0x2014, "--"},
        {"Latin1", 0x2026, "..."},
        {"Latin1", 0x2122, "TM"},
        {"Latin1", 0xF765, "E"},
        {"Latin1", 0xF7E9, "\xC9"},
        {"Latin1", 0xFB03, "ffi"},
        {"Latin1", 0x263A, ""},
        {"ASCII7", 0x5F, "_"},
        {"ASCII7", 0x60, ""},
        {"ASCII7", 0xA9, "(c)"},
        {"ASCII7", 0xBD, "1/2"},
        {"ASCII7", 0xC5, "A"},
        {"ASCII7", 0xC6, "AE"},
        {"ASCII7", 0xD2, "O"},
        {"ASCII7", 0xE9, "e"},
        {"ASCII7", 0xF7E4, "A"},
        {"ASCII7", 0xFB06, "st"},
        {"ASCII7", 0xE8 + 0x100, ""},
        {"Symbol", 0x20, " "},
        {"Symbol", 0x3B1, "a"},      // alpha
        {"Symbol", 0x2200, "\x22"},  // universal
        {"Symbol", 0x2211, "\xE5"},  // summation
        {"Symbol", 0x41, ""},
        {"ZapfDingbats", 0x2701, "\x21"},
        {"ZapfDingbats", 0x27BE, "\xFE"},
        {"ZapfDingbats", 0x25CF, "\x6C"},
        {"ZapfDingbats", 0x41, ""},
        {"PDFDOC", 0x41, "A"},
        {"PDFDOC", 0x2022, "\x80"},
    };
    for (const Case &k : cases) {
        OutputEncodingMap *map = c->getOutputEncodingMap(k.encoding);
        ASSERT_NE(map, nullptr) << k.encoding;
        EXPECT_EQ(Encode(map, k.u), k.bytes) << k.encoding << " U+" << std::hex << k.u;
        map->release();
    }
    EXPECT_EQ(c->getOutputEncodingMap("UTF-16"), nullptr);
    EXPECT_EQ(c->getOutputEncodingMap(nullptr), nullptr);
    OutputEncodingMap *utf8 = c->getOutputEncodingMap("UTF-8");
    EXPECT_TRUE(utf8->isUnicodeOutput());
    OutputEncodingMap *latin1 = c->getOutputEncodingMap("Latin1");
    EXPECT_FALSE(latin1->isUnicodeOutput());
    delete c;
    // The caller's references outlive the configuration.
    EXPECT_EQ(Encode(utf8, 0xE9), "\xC3\xA9");
    utf8->release();
    latin1->release();
}

TEST_F(EngineConfigTest, TextStringsUseTheConfigurationsEncodingsOnceItExists) {
    const char16_t eacute[] = {0xE9, 0};
    const tavro::DynStringPtr before(MakePDFTextString(eacute, "UTF-8"));
    EXPECT_EQ(before->getLength(), 0);  // only the built-in pair without a configuration

    EngineConfig *c = new EngineConfig(nullptr);
    tavro::SetEngineConfig(c);
    tavro::DynStringPtr s(MakePDFTextString(eacute, "UTF-8"));
    EXPECT_EQ(s->toStdString(), "\xFE\xFF\xC3\xA9");
    s.reset(MakePDFTextString(eacute, nullptr));
    EXPECT_EQ(s->toStdString(), "\xE9");
    tavro::SetEngineConfig(nullptr);
    delete c;
}

TEST_F(EngineConfigTest, PublishesTheReferenceCountLockAndTheWidthTables) {
    EXPECT_EQ(GetRefCountLock(), nullptr);
    EngineConfig *c = new EngineConfig(nullptr);
    EXPECT_NE(GetRefCountLock(), nullptr);
    struct Case {
        const char *font;
        const char *glyph;
        int width;  // -1: absent
    } cases[] = {
        {"Helvetica", "A", 667},
        {"Times-Roman", "A", 722},
        {"Times-Roman", "space", 250},
        {"Courier", "A", 600},
        {"Courier-BoldOblique", "zcaron", 600},
        {"Helvetica-Bold", "Euro", 556},
        {"Symbol", "alpha", 631},
        {"ZapfDingbats", "a1", 974},
        {"Helvetica", "a1", -1},
        {"Times-Roman", "afii10017", -1},
    };
    for (const Case &k : cases) {
        int index = tavro::FindBuiltinFontIndex(k.font);
        ASSERT_GE(index, 0) << k.font;
        uint16_t w = 0;
        bool found = tavro::GetBuiltinFontWidths(index)->lookup(k.glyph, &w);
        EXPECT_EQ(found ? w : -1, k.width) << k.font << " " << k.glyph;
    }
    EXPECT_EQ(tavro::GetBuiltinFontWidths(tavro::FindBuiltinFontIndex("Symbol"))->getLength(), 190);
    EXPECT_EQ(tavro::GetBuiltinFontWidths(tavro::FindBuiltinFontIndex("ZapfDingbats"))->getLength(), 202);
    EXPECT_EQ(tavro::FindBuiltinFontIndex("Arial"), -1);
    delete c;
    EXPECT_EQ(GetRefCountLock(), nullptr);
}

TEST_F(EngineConfigTest, SettersTakeOnlyYesOrNo) {
    EngineConfig *c = new EngineConfig(nullptr);
    EXPECT_TRUE(c->setAntialias("no"));
    EXPECT_FALSE(c->getAntialias());
    EXPECT_FALSE(c->setAntialias("Yes"));
    EXPECT_FALSE(c->setAntialias(nullptr));
    EXPECT_FALSE(c->getAntialias());
    EXPECT_TRUE(c->setHostFlag("yes"));
    EXPECT_TRUE(c->getHostFlag());
    EXPECT_FALSE(c->setHostFlag("1"));
    EXPECT_TRUE(c->getHostFlag());
    delete c;
}

TEST_F(EngineConfigTest, FindsCMapAndToUnicodeFilesInTheirFolders) {
    TempDir a, b, t;
    b.writeFile("UniKS-UCS2-H", "cmap");
    t.writeFile("Adobe-Korea1-UCS2", "tu");
    EngineConfig *c = load("cMapDir Adobe-Korea1 " + a.path() + "\ncMapDir Adobe-Korea1 " + b.path() +
                           "\ntoUnicodeDir " + a.path() + "\ntoUnicodeDir " + t.path() + "\n");
    tavro::DynStringList held;
    auto name = [&held](const char *s) { return held.emplace_back(tavro::MakeDynString(s)).get(); };
    DynString *korea = name("Adobe-Korea1"), *japan = name("Adobe-Japan1");
    DynString *cmap = name("UniKS-UCS2-H"), *tu = name("Adobe-Korea1-UCS2");
    FILE *f = c->findCMapFile(korea, cmap);
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_EQ(fread(buf, 1, 4, f), 4u);
    EXPECT_STREQ(buf, "cmap");
    fclose(f);
    EXPECT_EQ(c->findCMapFile(japan, cmap), nullptr);
    EXPECT_EQ(c->findCMapFile(korea, tu), nullptr);
    f = c->findToUnicodeFile(tu);
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_EQ(c->findToUnicodeFile(cmap), nullptr);
    delete c;
}

TEST_F(EngineConfigTest, CidToUnicodeMapsAreReadLaidOverAndCached) {
    TempDir tu;
    // The collection's "-UCS2" CMap, then the cidToUnicode list over it:
    // the list's non-zero values win, its zeros leave the CMap's values.
    tu.writeFile("Adobe-Korea1-UCS2", "1 beginbfchar <0001> <0041> <0002> <0042> endbfchar\n");
    std::string list = tu.writeFile("k.cid", "0\n0\n43\n44\n");
    std::string gb = tu.writeFile("gb.cid", "0\n3000\n");
    std::string u2u = tu.writeFile("arial.u2u", "41 61\n");
    EngineConfig *c = load("toUnicodeDir " + tu.path() + "\ncidToUnicode Adobe-Korea1 " + list +
                           "\ncidToUnicode Adobe-GB1 " + gb + "\nunicodeToUnicode Arial " + u2u + "\n");
    tavro::DynStringList held;
    auto name = [&held](const char *s) { return held.emplace_back(tavro::MakeDynString(s)).get(); };
    DynString *korea = name("Adobe-Korea1"), *gb1 = name("Adobe-GB1");
    DynString *japan = name("Adobe-Japan1");
    DynString *fontName = name("ABCDEF+ArialMT"), *other = name("Times");
    uint32_t u[8];

    CodeToUnicodeMap *k = c->getCidToUnicode(korea);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(Str(k->getTag()), "Adobe-Korea1");
    EXPECT_EQ(k->getLength(), 256);
    ASSERT_EQ(k->mapCode(1, u, 8), 1);
    EXPECT_EQ(u[0], 0x41u);
    ASSERT_EQ(k->mapCode(2, u, 8), 1);
    EXPECT_EQ(u[0], 0x43u);
    ASSERT_EQ(k->mapCode(3, u, 8), 1);
    EXPECT_EQ(u[0], 0x44u);
    CodeToUnicodeMap *k2 = c->getCidToUnicode(korea);
    EXPECT_EQ(k2, k);  // from the cache
    k2->release();

    CodeToUnicodeMap *g = c->getCidToUnicode(gb1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Str(g->getTag()), "Adobe-GB1");
    EXPECT_EQ(g->getLength(), 2);
    EXPECT_EQ(c->getCidToUnicode(japan), nullptr);

    CodeToUnicodeMap *m = c->getUnicodeToUnicode(fontName);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->mapCode(0x41, u, 8), 1);
    EXPECT_EQ(u[0], 0x61u);
    CodeToUnicodeMap *m2 = c->getUnicodeToUnicode(fontName);
    EXPECT_EQ(m2, m);
    m2->release();
    EXPECT_EQ(c->getUnicodeToUnicode(other), nullptr);

    // The maps outlive the configuration while their holders keep them.
    delete c;
    ASSERT_EQ(k->mapCode(3, u, 8), 1);
    EXPECT_EQ(u[0], 0x44u);
    for (CodeToUnicodeMap *x : {k, g, m}) x->release();
}

}  // namespace
