#include "content/font/FontProgTrueType.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/FontBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"

using namespace tavro::test;

namespace {

const uint8_t *Bytes(const std::string &s) { return reinterpret_cast<const uint8_t *>(s.data()); }

// A reader with the bytes it reads, which must outlive it.
struct Parsed {
    std::unique_ptr<std::string> bytes;
    std::unique_ptr<FontProgTrueType> ff;
    explicit operator bool() const { return ff != nullptr; }
    FontProgTrueType *operator->() const { return ff.get(); }
};

Parsed Parse(std::string bytes, int face = 0) {
    Parsed p;
    p.bytes = std::make_unique<std::string>(std::move(bytes));
    p.ff = FontProgTrueType::makeFromBuffer(Bytes(*p.bytes), int(p.bytes->size()), face);
    return p;
}

SfntTables Without(SfntTables t, const std::string &tag) {
    for (auto it = t.begin(); it != t.end(); ++it)
        if (it->first == tag) {
            t.erase(it);
            break;
        }
    return t;
}

SfntTables OpenTypeFace(const std::string &cff) {
    return {
        {"CFF ", cff}, {"head", HeadTable(0)}, {"hhea", HheaTable(1)}, {"maxp", MaxpTable(3)}, {"hmtx", HmtxTable(1)}};
}

}  // namespace

TEST(FontProgTrueType, FaceSelectionInCollections) {
    std::string ttc = BuildTtc({{0x00010000, TrueTypeFace(4)}, {0x00010000, TrueTypeFace(7)}});
    const struct {
        int face;
        int glyphs;
    } cases[] = {{0, 4}, {1, 7}, {5, 4}, {-1, 4}};
    for (const auto &c : cases) {
        auto ff = Parse(ttc, c.face);
        ASSERT_TRUE(ff) << c.face;
        EXPECT_EQ(ff->getGlyphCount(), c.glyphs) << c.face;
    }
}

TEST(FontProgTrueType, RequiredTables) {
    SfntTables tt = TrueTypeFace(3);
    EXPECT_TRUE(Parse(BuildSfnt(0x00010000, tt)));
    EXPECT_FALSE(Parse(BuildSfnt(0x00010000, Without(tt, "glyf"))));
    EXPECT_FALSE(Parse(BuildSfnt(0x00010000, Without(tt, "hmtx"))));

    auto otf = Parse(BuildSfnt(0x4F54544F, OpenTypeFace("cff-bytes")));
    ASSERT_TRUE(otf) << "CFF-flavoured faces need neither loca nor glyf";
    EXPECT_TRUE(otf->isOpenTypeCff());
    const uint8_t *start;
    int len;
    ASSERT_TRUE(otf->getCffBlock(&start, &len));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(start), len), "cff-bytes");
    EXPECT_FALSE(Parse(BuildSfnt(0x4F54544F, Without(OpenTypeFace("x"), "CFF "))));

    auto ttf = Parse(BuildSfnt(0x00010000, tt));
    EXPECT_FALSE(ttf->isOpenTypeCff());
    EXPECT_FALSE(ttf->getCffBlock(&start, &len));

    // A record reaching past the data is dropped: the last table is glyf.
    std::string full = BuildSfnt(0x00010000, tt);
    EXPECT_FALSE(Parse(full.substr(0, full.size() - 2)));
    // A dropped optional table leaves the face usable.
    SfntTables withPost = tt;
    withPost.push_back({"post", PostTableHeader(0x00010000)});
    std::string cut = BuildSfnt(0x00010000, withPost);
    cut.resize(cut.size() - 4);
    auto ff = Parse(cut);
    ASSERT_TRUE(ff);
    EXPECT_EQ(ff->findTable("post"), -1);
    EXPECT_GE(ff->findTable("glyf"), 0);

    EXPECT_FALSE(Parse(""));
    EXPECT_FALSE(Parse(std::string("\x00\x01\x00\x00\xFF\xFF", 6))) << "directory beyond the data";
}

TEST(FontProgTrueType, HeadAndLoca) {
    SfntTables t = TrueTypeFace(20);
    t[0].second = HeadTable(0, -10, -20, 300, 400);
    t[4].second = LocaTable(10, 0);
    auto ff = Parse(BuildSfnt(0x00010000, t));
    ASSERT_TRUE(ff);
    EXPECT_EQ(ff->getGlyphCount(), 9) << "a loca of 10 entries holds 9 glyphs";
    EXPECT_EQ(ff->getBBox()[0], -10);
    EXPECT_EQ(ff->getBBox()[3], 400);
    EXPECT_EQ(ff->getLocaFormat(), 0);

    t[4].second = LocaTable(3, 0);
    t[4].second += BE16(0xFFFF);  // beyond the data
    t[2].second = MaxpTable(3);
    EXPECT_FALSE(Parse(BuildSfnt(0x00010000, t)));

    t[4].second = "";
    ff = Parse(BuildSfnt(0x00010000, t));
    ASSERT_TRUE(ff);
    EXPECT_EQ(ff->getGlyphCount(), 0) << "an empty loca leaves no glyph";

    t[0].second = HeadTable(1);
    t[4].second = LocaTable(4, 1);
    ff = Parse(BuildSfnt(0x00010000, t));
    ASSERT_TRUE(ff);
    EXPECT_EQ(ff->getGlyphCount(), 3);
    EXPECT_EQ(ff->getLocaFormat(), 1);
}

TEST(FontProgTrueType, CmapFormats) {
    // Segment 0 maps by delta, segment 1 through the glyph array, the last
    // is the terminating segment. Offsets into the glyph array count from
    // the segment's own range-offset entry.
    std::vector<Format4Segment> segs = {{0x20, 0x7E, 29, 0}, {0x100, 0x102, 5, 2 * 2}, {0xFFFF, 0xFFFF, 1, 0}};
    std::vector<uint8_t> f0(256);
    for (int i = 0; i < 256; ++i) f0[i] = uint8_t(255 - i);
    std::string cmap = CmapTable({{3, 1, CmapFormat4(segs, {10, 0, 12})},
                                  {1, 0, CmapFormat0(f0)},
                                  {3, 0, CmapFormat6(0x41, {3, 4})},
                                  {3, 10, CmapFormat12({{0x41, 0x5A, 7}, {0x1F600, 0x1F601, 40}})},
                                  {0, 6, std::string("\x00\x0D", 2) + CmapFormat12({{0x30, 0x39, 9}}).substr(2)}});
    auto ff = Parse(BuildSfnt(0x00010000, TrueTypeFace(3, {{"cmap", cmap}})));
    ASSERT_TRUE(ff);
    ASSERT_EQ(ff->getCmapCount(), 5);
    EXPECT_EQ(ff->getCmapPlatform(1), 1);
    EXPECT_EQ(ff->getCmapEncoding(3), 10);
    const struct {
        int cmap, code, gid;
    } cases[] = {
        {0, 0x41, 94},
        {0, 0x20, 61},
        {0, 0x1F, 0},
        {0, 0x7F, 0},
        {0, 0xFFFF, 0},
        {0, 0x100, 15},
        {0, 0x101, 0},
        {0, 0x102, 17},
        {0, 0x10000, 0},
        {1, 2, 253},
        {1, 255, 0},
        {1, 256, 0},
        {1, -1, 0},
        {2, 0x41, 3},
        {2, 0x42, 4},
        {2, 0x43, 0},
        {2, 0x40, 0},
        // Format 12 counts up through a group, format 13 maps a group to one glyph.
        {3, 0x41, 7},
        {3, 0x5A, 32},
        {3, 0x5B, 0},
        {3, 0x40, 0},
        {3, 0x1F601, 41},
        {3, -1, 0},
        {4, 0x30, 9},
        {4, 0x39, 9},
        {4, 0x3A, 0},
        {-1, 0x41, 0},
        {5, 0x41, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(ff->mapCodeToGid(c.cmap, c.code), c.gid) << c.cmap << " " << c.code;
    EXPECT_EQ(ff->mapCodeToGID(0, 0x41), 94);

    // A subtable whose header lies outside the data fails the font.
    std::string bad = BE16(0) + BE16(1) + BE16(3) + BE16(1) + BE32(0x7FFFFFF0);
    EXPECT_FALSE(Parse(BuildSfnt(0x00010000, TrueTypeFace(3, {{"cmap", bad}}))));
    // A segment count of 0 maps nothing.
    auto empty = Parse(BuildSfnt(0x00010000, TrueTypeFace(3, {{"cmap", CmapTable({{3, 1, CmapFormat4({})}})}})));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->mapCodeToGid(0, 0), 0);
}

TEST(FontProgTrueType, PostTableNames) {
    auto withPost = [](int glyphs, const std::string &post) {
        return BuildSfnt(0x00010000, TrueTypeFace(glyphs, {{"post", post}}));
    };

    // 1.0: the standard order.
    std::string v1 = withPost(3, PostTableHeader(0x00010000));
    auto ff = Parse(v1);
    ASSERT_TRUE(ff);
    EXPECT_EQ(ff->glyphIndexOfName("space"), 0) << "nothing before the table is read";
    ff->parsePostTable(nullptr, 0);
    EXPECT_EQ(ff->glyphIndexOfName("space"), 3);
    EXPECT_EQ(ff->glyphIndexOfName("Euro"), 0);
    EXPECT_EQ(ff->glyphIndexOfName("dcroat"), 257);

    // 2.0: the later glyph keeps a name used twice.
    ff = Parse(withPost(4, PostTable2({0, 68, 258, 259}, {"a", "f_i"})));
    ASSERT_TRUE(ff);
    ff->readPostTable(nullptr, 0);
    EXPECT_EQ(ff->glyphIndexOfName("a"), 2);
    EXPECT_EQ(ff->glyphIndexOfName("f_i"), 3);
    EXPECT_EQ(ff->glyphIndexOfName(".notdef"), 0);

    // Out-of-order indices restart the name walk.
    ff = Parse(withPost(4, PostTable2({260, 258, 259, 258}, {"x", "y", "z"})));
    ASSERT_TRUE(ff);
    ff->parsePostTable(nullptr, 0);
    EXPECT_EQ(ff->glyphIndexOfName("z"), 0);
    EXPECT_EQ(ff->glyphIndexOfName("x"), 3);
    EXPECT_EQ(ff->glyphIndexOfName("y"), 2);

    // 2.0 with fewer glyphs than the table names: the names still follow the
    // table's whole index array.
    ff = Parse(withPost(2, PostTable2({258, 259, 260}, {"p", "q", "r"})));
    ASSERT_TRUE(ff);
    ff->parsePostTable(nullptr, 0);
    EXPECT_EQ(ff->glyphIndexOfName("p"), 0);
    EXPECT_EQ(ff->glyphIndexOfName("q"), 1);
    EXPECT_EQ(ff->glyphIndexOfName("r"), 0);

    // A name whose bytes leave the data names nothing; the others stay.
    std::string post = PostTable2({0, 36, 258}, {}) + "\x7F" + "abc";
    ff = Parse(withPost(3, post));
    ASSERT_TRUE(ff);
    ff->parsePostTable(nullptr, 0);
    ASSERT_NE(ff->getNameToGid(), nullptr);
    EXPECT_EQ(ff->glyphIndexOfName("A"), 1);
    EXPECT_EQ(ff->glyphIndexOfName("abc"), 0);

    // 2.5: signed offsets into the standard order.
    std::string v25 = PostTableHeader(0x00028000) + BE16(3) + std::string("\x03\x23\xFF", 3);
    ff = Parse(withPost(3, v25));
    ASSERT_TRUE(ff);
    ff->parsePostTable(nullptr, 0);
    EXPECT_EQ(ff->glyphIndexOfName("space"), 0);
    EXPECT_EQ(ff->glyphIndexOfName("A"), 1);
    EXPECT_EQ(ff->glyphIndexOfName(".null"), 2);

    // 3.0 has no names.
    ff = Parse(withPost(3, PostTableHeader(0x00030000)));
    ASSERT_TRUE(ff);
    ff->parsePostTable(nullptr, 0);
    EXPECT_EQ(ff->getNameToGid(), nullptr);
    EXPECT_EQ(ff->glyphIndexOfName("space"), 0);
}

TEST(FontProgTrueType, PostReadFailureDiscardsNames) {
    // The index array runs past the end of the data.
    std::string post = PostTableHeader(0x00020000) + BE16(2) + BE16(36);
    std::string font = BuildSfnt(0x00010000, TrueTypeFace(2, {{"post", post}}));
    auto ff = Parse(font);
    ASSERT_TRUE(ff);
    ASSERT_GE(ff->findTable("post"), 0);
    ff->parsePostTable(nullptr, 0);
    EXPECT_EQ(ff->getNameToGid(), nullptr);

    // The length byte of a needed name lies beyond the data.
    post = PostTable2({36, 259}, {"ab"});
    font = BuildSfnt(0x00010000, TrueTypeFace(2, {{"post", post}}));
    while (font.back() == '\0') font.pop_back();
    ff = Parse(font);
    ASSERT_TRUE(ff);
    ff->parsePostTable(nullptr, 0);
    EXPECT_EQ(ff->getNameToGid(), nullptr);
    EXPECT_EQ(ff->glyphIndexOfName("A"), 0);
}

TEST(FontProgTrueType, PostWantedNamesInLargeFonts) {
    const int n = 1200;
    std::vector<int> indices;
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        if (i < 4) {
            indices.push_back(i);
        } else {
            indices.push_back(258 + int(names.size()));
            names.push_back("g" + std::to_string(i));
        }
    }
    std::string font = BuildSfnt(0x00010000, TrueTypeFace(n, {{"post", PostTable2(indices, names)}}));
    const char *wanted[] = {"g1100", "", nullptr, "g5"};
    auto ff = Parse(font);
    ASSERT_TRUE(ff);
    ff->parsePostTable(wanted, 4);
    EXPECT_EQ(ff->glyphIndexOfName("g1100"), 1100);
    EXPECT_EQ(ff->glyphIndexOfName("g5"), 5);
    EXPECT_EQ(ff->glyphIndexOfName("g1101"), 0);
    EXPECT_EQ(ff->glyphIndexOfName("space"), 3) << "standard names are always entered";

    ff = Parse(font);
    ff->parsePostTable(nullptr, 0);
    EXPECT_EQ(ff->glyphIndexOfName("g1101"), 1101);
}

namespace {

// What fontTools reads from a font: glyph count, head values, every mapping
// of the subtables of formats 0, 4 and 6, and the unique post names.
const char kDumpScript[] = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))
print("glyphs", f['maxp'].numGlyphs)
h = f['head']
print("head", h.xMin, h.yMin, h.xMax, h.yMax, h.indexToLocFormat)
order = f.getGlyphOrder()
for i, t in enumerate(f['cmap'].tables):
    print("cmap", i, t.platformID, t.platEncID, t.format)
    if t.format in (0, 4, 6):
        for code, name in sorted(t.cmap.items()):
            print("m", code, f.getGlyphID(name))
p = f['post']
if p.formatType in (1.0, 2.0):
    seen = {}
    for gid, name in enumerate(order):
        seen.setdefault(name, []).append(gid)
    for name, gids in seen.items():
        if '#' not in name and len(gids) == 1:
            print("n", name, gids[0])
)";

void CompareWithFontTools(const std::string &python, const TempDir &dir, const std::string &path, int face) {
    SCOPED_TRACE(path + " face " + std::to_string(face));
    std::string script = dir.writeFile("dump.py", kDumpScript);
    std::string out;
    ASSERT_EQ(RunTool(CommandLine({python, script, path, std::to_string(face)}), &out), 0);

    std::unique_ptr<FontProgTrueType> ff(FontProgTrueType::makeFromFile(path.c_str(), face));
    ASSERT_TRUE(ff);
    ff->parsePostTable(nullptr, 0);
    std::istringstream in(out);
    std::string kind;
    int cmap = -1, format = -1;
    std::map<int, int> mapped;
    int names = 0;
    auto checkCmap = [&] {
        if (cmap < 0 || (format != 0 && format != 4 && format != 6)) return;
        // Every code of the subtable's range, mapped or not.
        int last = format == 0 ? 255 : 0xFFFF;
        int mismatches = 0;
        for (int code = 0; code <= last; ++code) {
            auto it = mapped.find(code);
            int want = it == mapped.end() ? 0 : it->second;
            if (ff->mapCodeToGid(cmap, code) != want && ++mismatches < 5)
                ADD_FAILURE() << "cmap " << cmap << " code " << code << ": " << ff->mapCodeToGid(cmap, code)
                              << " != " << want;
        }
        EXPECT_EQ(mismatches, 0) << "cmap " << cmap;
        mapped.clear();
    };
    while (in >> kind) {
        if (kind == "glyphs") {
            int n;
            in >> n;
            EXPECT_EQ(ff->getGlyphCount(), n);
        } else if (kind == "head") {
            int b[4], loca;
            in >> b[0] >> b[1] >> b[2] >> b[3] >> loca;
            for (int i = 0; i < 4; ++i) EXPECT_EQ(ff->getBBox()[i], b[i]);
            EXPECT_EQ(ff->getLocaFormat(), loca);
        } else if (kind == "cmap") {
            checkCmap();
            int platform, encoding;
            in >> cmap >> platform >> encoding >> format;
            EXPECT_EQ(ff->getCmapPlatform(cmap), platform);
            EXPECT_EQ(ff->getCmapEncoding(cmap), encoding);
        } else if (kind == "m") {
            int code, gid;
            in >> code >> gid;
            mapped[code] = gid;
        } else if (kind == "n") {
            std::string name;
            int gid;
            in >> name >> gid;
            EXPECT_EQ(ff->glyphIndexOfName(name.c_str()), gid) << name;
            ++names;
        }
    }
    checkCmap();
    EXPECT_EQ(ff->getCmapCount(), cmap + 1);
}

}  // namespace

// Installed fonts read as fontTools reads them.
TEST(FontProgTrueTypeReference, InstalledFontsAgreeWithFontTools) {
    REQUIRE_TOOL("fonttools");
    const std::string python = FontToolsPython();
    TempDir dir;
    ASSERT_TRUE(dir.valid());
    int found = 0;
    for (const char *path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"}) {
        std::string bytes;
        if (!ReadFileBytes(path, &bytes)) continue;
        ++found;
        CompareWithFontTools(python, dir, path, -1);
    }
    if (!found) GTEST_SKIP() << "no installed fonts";
}

// A collection made by fontTools from two installed faces.
TEST(FontProgTrueTypeReference, InstalledCollection) {
    REQUIRE_TOOL("fonttools");
    const std::string python = FontToolsPython();
    const char *a = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char *b = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
    std::string unused;
    if (!ReadFileBytes(a, &unused) || !ReadFileBytes(b, &unused)) GTEST_SKIP() << "DejaVu not installed";
    TempDir dir;
    std::string ttc = dir.file("pair.ttc");
    std::string script = "import sys\n"
                         "from fontTools.ttLib import TTFont\n"
                         "from fontTools.ttLib.ttCollection import TTCollection\n"
                         "c = TTCollection()\n"
                         "c.fonts = [TTFont(sys.argv[1]), TTFont(sys.argv[2])]\n"
                         "c.save(sys.argv[3])\n";
    std::string out;
    ASSERT_EQ(RunTool(CommandLine({python, "-c", script, a, b, ttc}) + " 2>&1", &out), 0) << out;
    CompareWithFontTools(python, dir, ttc, 1);
    std::unique_ptr<FontProgTrueType> first(FontProgTrueType::makeFromFile(a, 0));
    std::unique_ptr<FontProgTrueType> fallback(FontProgTrueType::makeFromFile(ttc.c_str(), 5));
    ASSERT_TRUE(first && fallback);
    EXPECT_EQ(fallback->getGlyphCount(), first->getGlyphCount());
}

TEST(FontProgTrueType, MissingFile) { EXPECT_EQ(FontProgTrueType::makeFromFile("/nonexistent/font.ttf", 0), nullptr); }
