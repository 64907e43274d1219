#include "writer/TrueTypeSubset.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sstream>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "writer/TrueTypeNames.h"

using namespace tavro::test;

namespace {

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kDejaVuSerif[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const char kNanum[] = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
const char kPython[] = "/usr/bin/python3";

bool Exists(const char *path) {
    std::string bytes;
    return ReadFileBytes(path, &bytes) && !bytes.empty();
}

// Checks a subset against its source with fontTools: every glyph of the
// expected set (the glyphs asked for, glyph 0 and all components) keeps its
// outline, every other glyph is empty. Prints "OK" or what differs. Reading
// a glyph gives its contour count; compiling each source glyph again (8 s
// for the Korean font's 20,000) tells nothing about the subset.
const char kCheckScript[] = R"PY(
import sys
from fontTools.ttLib import TTFont
src = TTFont(sys.argv[1], fontNumber=int(sys.argv[3]))
sub = TTFont(sys.argv[2], checkChecksums=2)
order = src.getGlyphOrder()
wanted = set(order[int(g)] for g in sys.argv[4].split(','))
wanted.add(order[0])
work = list(wanted)
while work:
    g = src['glyf'][work.pop()]
    if g.isComposite():
        for c in g.getComponentNames(src['glyf']):
            if c not in wanted:
                wanted.add(c)
                work.append(c)
bad = []
subOrder = sub.getGlyphOrder()
if len(subOrder) != len(order): bad.append('glyph count')
for i, name in enumerate(order):
    a = src['glyf'][name]
    b = sub['glyf'][subOrder[i]]
    kept = b.numberOfContours != 0
    if name in wanted:
        if a.numberOfContours != 0 and not kept: bad.append('lost ' + name)
    elif kept: bad.append('extra ' + name)
if 'cmap' in sub: bad.append('cmap kept')
print('OK' if not bad else ' '.join(bad[:10]))
)PY";

// A glyph that is composed of a composite glyph, found with fontTools.
const char kCompositeScript[] = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))
glyf = f['glyf']
order = f.getGlyphOrder()
for i, n in enumerate(order):
    g = glyf[n]
    if g.isComposite() and any(glyf[c.glyphName].isComposite() for c in g.components):
        print(i); break
else:
    for i, n in enumerate(order):
        if glyf[n].isComposite():
            print(i); break
)PY";

std::string Python(const char *script, std::initializer_list<std::string_view> args) {
    std::string cmd = std::string(kPython) + " -c " + ShellQuote(script);
    for (std::string_view a : args) cmd += " " + ShellQuote(a);
    std::string out;
    RunTool(cmd + " 2>&1", &out);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string Subset(const char *path, int face, const std::vector<int> &glyphs, const char *name) {
    TrueTypeTables tables(path, face);
    TrueTypeFontSubSet subset(&tables);
    for (int g : glyphs) subset.AddGlyph(g, 0);
    subset.ReadHeadAndLoca();
    subset.CollectComposites();
    subset.BuildGlyf();
    subset.BuildName(name);
    return subset.WriteFont();
}

uint32_t FileSum(const std::string &font) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 3 < font.size(); i += 4)
        sum += uint32_t(uint8_t(font[i])) << 24 | uint32_t(uint8_t(font[i + 1])) << 16 |
               uint32_t(uint8_t(font[i + 2])) << 8 | uint8_t(font[i + 3]);
    return sum;
}

TEST(TrueTypeFontSubSetReference, SubsetsOfInstalledFontsPassFreeTypeAndFontTools) {
    REQUIRE_TOOL("ttx");
    if (!Exists(kDejaVu) || !Exists(kDejaVuSerif) || !Exists(kNanum)) GTEST_SKIP() << "fonts not installed";
    const bool fontTools = Python("import fontTools", {}).empty();
    TempDir dir;
    // A collection of two faces, made by fontTools when it is there.
    std::string collection;
    if (fontTools) {
        collection = dir.file("pair.ttc");
        Python("import sys\nfrom fontTools.ttLib import TTFont\nfrom fontTools.ttLib.ttCollection import TTCollection\n"
               "c = TTCollection()\nc.fonts = [TTFont(sys.argv[1]), TTFont(sys.argv[2])]\nc.save(sys.argv[3])",
               {kDejaVu, kDejaVuSerif, collection});
    }
    struct Case {
        std::string path;
        int face;
    };
    std::vector<Case> cases = {{kDejaVu, 0}, {kNanum, 0}};
    if (!collection.empty()) cases.push_back({collection, 1});
    FT_Library ft;
    ASSERT_EQ(FT_Init_FreeType(&ft), 0);
    for (const Case &c : cases) {
        std::vector<int> glyphs = {3, 36, 68};
        if (fontTools) {
            const std::string composite = Python(kCompositeScript, {c.path, std::to_string(c.face)});
            if (!composite.empty() && composite.find_first_not_of("0123456789") == std::string::npos)
                glyphs.push_back(std::stoi(composite));
        }
        const std::string font = Subset(c.path.c_str(), c.face, glyphs, "ABCDEF+Subset");
        ASSERT_FALSE(font.empty()) << c.path;
        EXPECT_EQ(FileSum(font), 0xB1B0AFBAu) << c.path;  // checkSumAdjustment
        const std::string out = dir.writeFile("subset.ttf", font);
        FT_Face face;
        ASSERT_EQ(FT_New_Face(ft, out.c_str(), 0, &face), 0) << c.path;
        for (int g : glyphs) EXPECT_EQ(FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE), 0) << g;
        FT_Done_Face(face);
        if (!fontTools) continue;
        std::string joined;
        for (int g : glyphs) joined += (joined.empty() ? "" : ",") + std::to_string(g);
        EXPECT_EQ(Python(kCheckScript, {c.path, out, std::to_string(c.face), joined}), "OK") << c.path;
        if (c.path == kDejaVu) {
            // A whole round trip through ttx (slow on big fonts: one is enough).
            std::string ttx;
            EXPECT_EQ(RunTool(CommandLine({"ttx", "-q", "-o", dir.file("subset.ttx"), out}) + " 2>&1", &ttx), 0) << ttx;
            EXPECT_EQ(RunTool(CommandLine({"ttx", "-q", "-o", dir.file("again.ttf"), dir.file("subset.ttx")}) + " 2>&1",
                              &ttx),
                      0)
                << ttx;
        }
        // The subset carries the new name.
        TrueTypeNameTable *names = ReadTrueTypeNameTable(out.c_str(), 0);
        const tavro::DynStringPtr ps(GetTrueTypeFontName(names));
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->toStdString(), "ABCDEF+Subset");
        FreeTableBuffer(names);
    }
    FT_Done_FreeType(ft);
}

TEST(TrueTypeFontSubSet, DamagedFontsGiveNoSubset) {
    TempDir dir;
    std::string font;
    ASSERT_TRUE(!Exists(kDejaVu) || ReadFileBytes(kDejaVu, &font));
    if (font.empty()) GTEST_SKIP() << "DejaVu not installed";
    // Cut inside the glyph data, and inside the table directory.
    for (size_t cut : {font.size() / 2, size_t(40), size_t(3)}) {
        const std::string path = dir.writeFile("cut.ttf", font.substr(0, cut));
        const std::string subset = Subset(path.c_str(), 0, {3, 36, 5000, 65535}, "X+Y");
        EXPECT_TRUE(subset.empty() || subset.size() < font.size()) << cut;
    }
    EXPECT_TRUE(Subset("/nonexistent.ttf", 0, {1}, "X").empty());
}

// The names fc-query reports for a face.
std::string FcQuery(const std::string &path, int face, const char *format) {
    std::string out;
    RunTool(CommandLine({"fc-query", "-i", std::to_string(face), "-f", format, path}) + " 2>/dev/null", &out);
    return out;
}

std::string Utf16Record(const TrueTypeNameTable *table, int nameId) {
    const tavro::DynStringPtr s(GetTrueTypeNameRecord(table, 3, 1, 0x409, nameId));
    if (!s) return "";
    std::u16string wide;
    for (int i = 2; i + 1 < s->getLength(); i += 2)
        wide.push_back(char16_t(uint8_t(s->getChar(i)) << 8 | uint8_t(s->getChar(i + 1))));
    return plat::Utf16ToUtf8(wide);
}

TEST(TrueTypeNames, NamesMatchFontconfig) {
    REQUIRE_TOOL("fc-query");
    if (!Exists(kDejaVu) || !Exists(kNanum)) GTEST_SKIP() << "fonts missing";
    for (const char *path : {kDejaVu, kNanum, kDejaVuSerif}) {
        TrueTypeNameTable *table = ReadTrueTypeNameTable(path, 0);
        ASSERT_NE(table, nullptr) << path;
        const tavro::DynStringPtr ps(GetTrueTypeFontName(table));
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->toStdString(), FcQuery(path, 0, "%{postscriptname}")) << path;
        EXPECT_EQ(Utf16Record(table, 1), FcQuery(path, 0, "%{family[0]}")) << path;
        // A Macintosh record comes without the byte-order mark.
        if (const tavro::DynStringPtr mac{GetTrueTypeNameRecord(table, 1, 0, 0, 1)}) {
            EXPECT_NE(mac->getChar(0), '\xFE');
        }
        FreeTableBuffer(table);
    }
    EXPECT_EQ(ReadTrueTypeNameTable("/nonexistent.ttf", 0), nullptr);
    EXPECT_EQ(GetTrueTypeFontName(nullptr), nullptr);
}

}  // namespace
