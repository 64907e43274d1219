#include "content/font/FontFolderConfig.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <set>
#include <string>
#include <utility>

#include "support/TempDir.h"

using namespace tavro::test;

namespace {

// Folders come from the main file and from the files of included folders
// and files, in reading order; comments, rules, files of a folder that do
// not start with a digit or end in ".conf", missing includes and an
// include loop add nothing.
TEST(FontFolderConfig, FoldersOfTheMainFileAndItsIncludes) {
    TempDir dir;
    const std::string main = dir.writeFile("fonts.conf", R"(<?xml version="1.0"?>
<fontconfig>
  <!-- <dir>/commented</dir> -->
  <dir>/a</dir>
  <dir prefix="xdg">fonts</dir>
  <match target="pattern"><test name="family"><string>mono</string></test></match>
  <include ignore_missing="yes">conf.d</include>
  <include ignore_missing="yes">missing.conf</include>
  <cachedir>/cache</cachedir>
</fontconfig>
)");
    dir.writeFile("conf.d/10-b.conf", "<fontconfig><dir>/b</dir><include>../loop.conf</include></fontconfig>");
    dir.writeFile("conf.d/20-c.conf", "<fontconfig><reset-dirs /><dir salt=\"s\">/c</dir></fontconfig>");
    dir.writeFile("conf.d/x.conf", "<fontconfig><dir>/x</dir></fontconfig>");
    dir.writeFile("conf.d/30-readme.txt", "<fontconfig><dir>/y</dir></fontconfig>");
    dir.writeFile("loop.conf", "<fontconfig><include>fonts.conf</include></fontconfig>");

    const std::string text = tavro::FontFolderConfigText(main);
    const size_t a = text.find("<dir>/a</dir>"), xdg = text.find("<dir prefix=\"xdg\">fonts</dir>");
    const size_t b = text.find("<dir>/b</dir>"), reset = text.find("<reset-dirs/>");
    const size_t c = text.find("<dir salt=\"s\">/c</dir>"), cache = text.find("<cachedir>/cache</cachedir>");
    for (size_t at : {a, xdg, b, reset, c, cache}) ASSERT_NE(at, std::string::npos) << text;
    EXPECT_LT(a, xdg);
    EXPECT_LT(xdg, b);
    EXPECT_LT(b, reset);
    EXPECT_LT(reset, c);
    for (const char *absent : {"/commented", "/x", "/y", "<match", "mono"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in " << text;
    EXPECT_EQ(tavro::FontFolderConfigText(dir.file("none.conf")), "");
}

std::set<std::pair<std::string, int>> FontFiles(FcConfig *config) {
    std::set<std::pair<std::string, int>> files;
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_SCALABLE, nullptr);
    if (FcFontSet *set = FcFontList(config, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8 *file = nullptr;
            int index = 0;
            FcBool scalable = FcFalse;
            FcPatternGetString(set->fonts[i], FC_FILE, 0, &file);
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable);
            // The full configuration may refuse bitmap fonts, which the
            // engine never takes from the list.
            if (file && scalable) files.insert({reinterpret_cast<const char *>(file), index});
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return files;
}

// On this machine the folders alone list the scalable fonts the whole
// configuration lists.
TEST(FontFolderConfig, ListsTheFontsOfTheFullConfiguration) {
    FcConfig *full = FcInitLoadConfigAndFonts();
    ASSERT_NE(full, nullptr);
    const auto expected = FontFiles(full);
    FcConfigDestroy(full);
    if (expected.empty()) GTEST_SKIP() << "no fonts are installed";
    FcConfig *folders = tavro::FontFolderConfig();
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(FontFiles(folders), expected);
    EXPECT_EQ(tavro::FontFolderConfig(), folders) << "made once per process";
}

// The face fontconfig picks for a family and style, as "file#index".
std::string MatchedFace(FcConfig *config, const char *family, int weight, int slant, uint32_t needed) {
    FcPattern *p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcPatternAddInteger(p, FC_WEIGHT, weight);
    FcPatternAddInteger(p, FC_SLANT, slant);
    if (needed) {
        FcCharSet *charset = FcCharSetCreate();
        FcCharSetAddChar(charset, needed);
        FcPatternAddCharSet(p, FC_CHARSET, charset);
        FcCharSetDestroy(charset);
    }
    FcConfigSubstitute(config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(config, p, &result);
    FcPatternDestroy(p);
    std::string out = "none";
    if (match) {
        FcChar8 *file = nullptr;
        int index = 0;
        FcPatternGetString(match, FC_FILE, 0, &file);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out = std::string(file ? reinterpret_cast<const char *>(file) : "?") + "#" + std::to_string(index);
        FcPatternDestroy(match);
    }
    return out;
}

// The rules and fonts the library's own load gives: every alias, generic
// family and coverage request picks the same face.
TEST(FontFolderConfig, FullConfigurationMatchesAsTheLibraryLoadsIt) {
    FcConfig *library = FcInitLoadConfigAndFonts();
    FcConfig *ours = tavro::LoadFullFontConfig();
    ASSERT_NE(library, nullptr);
    ASSERT_NE(ours, nullptr);
    const struct {
        const char *family;
        uint32_t needed;
    } requests[] = {
        {"Calibri", 0},    {"Arial", 0},           {"Times New Roman", 0}, {"Courier New", 0}, {"Helvetica", 0},
        {"Cambria", 0},    {"Symbol", 0},          {"MS Mincho", 0},       {"SimSun", 0},      {"sans-serif", 0},
        {"serif", 0},      {"monospace", 0},       {"NoSuchFamily", 0},    {"Arial", 0x3042},  {"Calibri", 0x4E2D},
        {"serif", 0x0627}, {"sans-serif", 0xAC00},
    };
    for (const auto &r : requests)
        for (int weight : {FC_WEIGHT_REGULAR, FC_WEIGHT_BOLD})
            for (int slant : {FC_SLANT_ROMAN, FC_SLANT_ITALIC})
                EXPECT_EQ(MatchedFace(ours, r.family, weight, slant, r.needed),
                          MatchedFace(library, r.family, weight, slant, r.needed))
                    << r.family << " weight " << weight << " slant " << slant << " needing U+" << std::hex << r.needed;
    FcConfigDestroy(ours);
    FcConfigDestroy(library);
}

}  // namespace
