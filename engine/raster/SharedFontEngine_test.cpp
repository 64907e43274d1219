#include "raster/SharedFontEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "content/EngineConfig.h"
#include "content/font/BuiltinFontTables.h"
#include "content/font/GfxFont.h"
#include "content/font/NameCodeHash.h"
#include "core/DynString.h"
#include "core/EngineFiles.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "geometry/RasterVectorPath.h"
#include "raster/GlyphBitmap.h"
#include "raster/RasterFTFont.h"
#include "raster/RasterFontFile.h"
#include "raster/RasterGlyphCache.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/FontTestUtil.h"
#include "support/engine/TestEngineConfig.h"

using namespace tavro::test;

namespace {

const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string ReadFile(const char *path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct EngineRelease {
    void operator()(SharedFontEngine *e) const { e->release(); }
};
using EnginePtr = std::unique_ptr<SharedFontEngine, EngineRelease>;

struct GlyphFree {
    void operator()(GlyphBitmap *g) const {
        free(g->data);
        delete g;
    }
};

class FontEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(kDejaVu, R_OK) != 0) GTEST_SKIP() << "fonts-dejavu-core not installed";
    }
    // DejaVu Sans opened with object number num, from the file or its bytes.
    // One reference for the caller.
    RasterFTFontFile *openDejaVu(int num, bool fromMemory = false) {
        auto key = std::make_unique<FontFileKey>();
        key->objectNumber = num;
        std::unique_ptr<DynString> data(fromMemory
                                            ? DynString::fromBytes(dejaVuBytes().data(), int(dejaVuBytes().size()))
                                            : DynString::fromCStr(kDejaVu));
        return RasterFTFontFile::load(engine->getFreeType(), std::move(key), std::move(data), fromMemory, 0, nullptr, 0,
                                      true, false)
            .release();
    }
    const std::string &dejaVuBytes() {
        if (bytes.empty()) bytes = ReadFile(kDejaVu);
        return bytes;
    }
    RasterFont *fontAt(RasterFontFile *file, double size) {
        double t[4] = {size, 0, 0, size};
        const double c[4] = {1, 0, 0, -1};  // a device with y pointing down
        return engine->getFont(file, t, c);
    }
    int gidOf(RasterFTFontFile *file, char c) { return int(FT_Get_Char_Index(file->face, FT_ULong(c))); }

    EnginePtr engine{new SharedFontEngine(true, true)};
    std::string bytes;
};

TEST_F(FontEngineTest, GlyphCoverageMatchesFreeTypesOwnRendering) {
    RasterFTFontFile *file = openDejaVu(1);
    ASSERT_NE(file, nullptr);
    RasterFont *font = fontAt(file, 40);
    GlyphBitmap g;
    ASSERT_TRUE(font->fetchGlyph(gidOf(file, 'O'), 0, 0, &g));
    EXPECT_TRUE(g.aa);
    long ours = 0;
    for (int i = 0; i < g.w * g.h; ++i) ours += g.data[i];

    // FreeType alone at 40 pixels, unhinted.
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, kDejaVu, 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, 40);
    ASSERT_EQ(FT_Load_Char(face, 'O', FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
    const FT_Bitmap &bm = face->glyph->bitmap;
    long theirs = 0;
    for (unsigned y = 0; y < bm.rows; ++y)
        for (unsigned x = 0; x < bm.width; ++x) theirs += bm.buffer[y * bm.pitch + x];
    EXPECT_NEAR(g.w, int(bm.width), 1);
    EXPECT_NEAR(g.h, int(bm.rows), 1);
    EXPECT_NEAR(g.y, face->glyph->bitmap_top, 1);
    EXPECT_NEAR(double(ours), double(theirs), 0.05 * theirs);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    free(g.data);
    engine->releaseFont(font);
    file->release();
}

// A map by Unicode value looks each code up when it is first asked for: the
// glyph the face's Unicode map gives, 0 for a code without a value, nothing
// for a code past the map.
TEST_F(FontEngineTest, LazyUnicodeMapGivesTheFacesGlyphs) {
    RasterFTFontFile *file = openDejaVu(3);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(FT_Select_Charmap(file->face, FT_ENCODING_UNICODE), 0);
    file->setLazyUnicodeMap({0, 'A', 0x263A, 'B'});
    EXPECT_EQ(file->mapCodeToGid(1), gidOf(file, 'A'));
    EXPECT_EQ(file->glyphIndexFor(3), gidOf(file, 'B'));
    EXPECT_EQ(file->glyphIndexFor(3), gidOf(file, 'B')) << "asked again";
    EXPECT_EQ(file->mapCodeToGid(2), int(FT_Get_Char_Index(file->face, 0x263A)));
    EXPECT_EQ(file->mapCodeToGid(0), 0);
    EXPECT_EQ(file->glyphIndexFor(4), -1);
    EXPECT_TRUE(file->glyphLookupNeedsLock());
    file->release();
}

TEST_F(FontEngineTest, SubpixelPositionsOnlyForSmallGlyphsAndBlanksKeptEmpty) {
    RasterFTFontFile *file = openDejaVu(1);
    ASSERT_NE(file, nullptr);
    RasterGlyphCache *cache = engine->getGlyphCache();
    struct Case {
        double size;
        int entries;
    };
    for (Case c : {Case{12, 2}, Case{60, 1}}) {
        cache->clear();
        RasterFont *font = fontAt(file, c.size);
        ASSERT_EQ(font->glyphCache, cache);
        for (int frac : {1, 2, 1}) {
            GlyphBitmap g;
            ASSERT_TRUE(font->fetchGlyph(gidOf(file, 'a'), frac, 0, &g));
            free(g.data);
        }
        EXPECT_EQ(cache->getEntryCount(), c.entries) << c.size;
        // A blank is remembered once, without a bitmap.
        for (int again = 0; again < 2; ++again) {
            GlyphBitmap space;
            EXPECT_FALSE(font->fetchGlyph(gidOf(file, ' '), 0, 0, &space));
            EXPECT_EQ(space.data, nullptr);
            EXPECT_EQ(cache->getEntryCount(), c.entries + 1);
        }
        engine->releaseFont(font);
    }
    file->release();
}

TEST_F(FontEngineTest, NotdefDrawnOnlyForProgramsReadFromMemory) {
    for (bool memory : {false, true}) {
        RasterFTFontFile *file = openDejaVu(memory ? 2 : 1, memory);
        ASSERT_NE(file, nullptr);
        RasterFont *font = fontAt(file, 20);
        GlyphBitmap g;
        EXPECT_EQ(font->renderGlyph(0, 0, 0, &g), memory);
        if (memory) free(g.data);
        EXPECT_EQ(font->glyphExists(0), memory);
        std::unique_ptr<RasterVectorPath> outline = font->glyphOutline(0);
        EXPECT_EQ(outline != nullptr, memory);
        engine->releaseFont(font);
        file->release();
    }
}

TEST_F(FontEngineTest, QuadraticOutlineBecomesCubicsInTextUnits) {
    RasterFTFontFile *file = openDejaVu(1);
    ASSERT_NE(file, nullptr);
    RasterFont *font = fontAt(file, 100);
    std::unique_ptr<RasterVectorPath> o = font->glyphOutline(gidOf(file, 'O'));
    ASSERT_NE(o, nullptr);
    EXPECT_GT(o->curveCount, 0);
    double minY = 1e9, maxY = -1e9;
    for (int i = 0; i < o->length; ++i) {
        minY = std::min(minY, o->points[i].y);
        maxY = std::max(maxY, o->points[i].y);
    }
    // DejaVu's "O" spans about -0.01 to 0.74 em, y up.
    EXPECT_NEAR(minY, -1.5, 2);
    EXPECT_NEAR(maxY, 74.5, 2);
    engine->releaseFont(font);
    file->release();
}

TEST_F(FontEngineTest, FontMatricesAndCells) {
    RasterFTFontFile *file = openDejaVu(1);
    ASSERT_NE(file, nullptr);
    double t[4] = {12, 0, 0, 12};
    const double zero[4] = {0, 0, 0, 0};
    RasterFont *tiny = engine->getFont(file, t, zero);
    EXPECT_DOUBLE_EQ(tiny->m[0], 0.01);
    EXPECT_DOUBLE_EQ(tiny->m[1], 0);
    EXPECT_DOUBLE_EQ(tiny->m[3], 0.01);
    // The same file and matrices give the same font; a huge one gets no cache.
    RasterFont *a = fontAt(file, 12);
    RasterFont *b = fontAt(file, 12);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->m[3], 12);
    RasterFont *huge = fontAt(file, 4000);
    EXPECT_GT(huge->glyphCellWidth, 4096);
    EXPECT_EQ(huge->glyphCache, nullptr);
    for (RasterFont *f : {tiny, a, b, huge}) engine->releaseFont(f);
    // Sizes beyond 32 bits and NaN (from the file's matrices) make a font
    // without undefined conversions; its glyphs may simply fail.
    for (double hostile : {1e30, -1e30, std::nan("")}) {
        SCOPED_TRACE(hostile);
        RasterFont *f = fontAt(file, hostile);
        ASSERT_NE(f, nullptr);
        GlyphBitmap g;
        if (f->fetchGlyph(gidOf(file, 'O'), 0, 0, &g) && g.freeData) free(g.data);
        engine->releaseFont(f);
    }
    file->release();
}

TEST_F(FontEngineTest, FileSlotsEvictOldestButFontSlotsFindItAgain) {
    std::vector<RasterFTFontFile *> opened;
    for (int i = 1; i <= SharedFontEngine::kFileSlots + 1; ++i) {
        RasterFTFontFile *f = openDejaVu(i);
        ASSERT_NE(f, nullptr);
        engine->addFontFile(f);
        opened.push_back(f);
    }
    FontFileKey first;
    first.objectNumber = 1;
    EXPECT_EQ(engine->findFontFile(first), nullptr);
    FontFileKey second;
    second.objectNumber = 2;
    RasterFontFile *found = engine->findFontFile(second);
    EXPECT_EQ(found, opened[1]);
    found->release();

    // Object 1 is out of the file slots; a font of it brings it back.
    RasterFont *font = fontAt(opened[0], 10);
    found = engine->findFontFile(first);
    EXPECT_EQ(found, opened[0]);
    found->release();
    engine->releaseFont(font);
    for (RasterFTFontFile *f : opened) f->release();
}

TEST_F(FontEngineTest, TwoThreadsShareTheEngine) {
    RasterFTFontFile *file = openDejaVu(1);
    ASSERT_NE(file, nullptr);
    auto work = [&](double size) {
        for (int round = 0; round < 3; ++round) {
            RasterFont *font = nullptr;
            {
                std::lock_guard<std::recursive_mutex> guard(engine->getLock());
                font = fontAt(file, size + round);
            }
            for (char c = 'a'; c <= 'z'; ++c) {
                GlyphBitmap g;
                if (font->fetchGlyph(gidOf(file, c), c & 3, 0, &g)) free(g.data);
                font->glyphOutline(gidOf(file, c));
            }
            engine->releaseFont(font);
        }
    };
    std::thread one(work, 11.0), two(work, 11.0);
    one.join();
    two.join();
    EXPECT_GT(engine->getGlyphCache()->getEntryCount(), 26);
    file->release();
}

// Fonts of a small document.
class FontEngineDocTest : public FontEngineTest {
protected:
    void SetUp() override {
        FontEngineTest::SetUp();
        if (IsSkipped()) return;
        // Helvetica stands in from the installed URW fonts when present.
        testConfig.load("fontFile Helvetica \"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1\"\n"
                        "fontFile Helvetica-Bold \"/usr/share/fonts/type1/urw-base35/NimbusSans-Bold.t1\"\n");
    }
    void TearDown() override { doc.reset(); }
    FontPtr font(int num) {
        if (!doc) {
            b.addPageTree(1, "");
            doc = OpenPdfBytes(b.build());
        }
        return FontOfObject(doc->getXRef(), num);
    }

    TestEngineConfig testConfig;
    PdfBuilder b;
    std::unique_ptr<EngineDocument> doc;
    EngineMessages msgs;
};

TEST_F(FontEngineDocTest, EmbeddedTrueTypeLoadsOncePerReferenceAndSerial) {
    const int prog = b.addStream("", dejaVuBytes());
    const std::string dict = "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar 126 "
                             "/FontDescriptor << /Type /FontDescriptor /Flags 32 /FontFile2 " +
                             std::to_string(prog) + " 0 R >> ";
    const int f1 = b.addObject(dict + ">>");
    const int f2 = b.addObject(dict + "/Serial 7 >>");
    const int t3 = b.addObject("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [1 0 0 1 0 0] "
                               "/CharProcs << >> /Encoding << /Differences [] >> >>");
    FontPtr a = font(f1), again = font(f1), serial = font(f2), type3 = font(t3);
    XRefTable *xref = doc->getXRef();
    RasterFontFile *fa = engine->loadFontFile(xref, a.get());
    ASSERT_NE(fa, nullptr);
    EXPECT_TRUE(fa->fromMemory);
    RasterFontFile *fb = engine->loadFontFile(xref, again.get());
    EXPECT_EQ(fa, fb);
    RasterFontFile *fc = engine->loadFontFile(xref, serial.get());
    EXPECT_NE(fc, fa);
    EXPECT_EQ(engine->loadFontFile(xref, type3.get()), nullptr);
    // Code 65 maps through the program's cmap to its "A".
    EXPECT_EQ(fa->mapCodeToGid('A'), gidOf(static_cast<RasterFTFontFile *>(fa), 'A'));
    for (RasterFontFile *f : {fa, fb, fc}) f->release();
}

// Threads open fonts' programs without the engine's lock: those asking for
// one font at once still share one file, beside another font opened meanwhile.
TEST_F(FontEngineDocTest, ThreadsAskingForOneFontAtOnceShareItsFile) {
    const int prog = b.addStream("", dejaVuBytes());
    const std::string dict = "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar 126 "
                             "/FontDescriptor << /Type /FontDescriptor /Flags 32 /FontFile2 " +
                             std::to_string(prog) + " 0 R >> ";
    const int f1 = b.addObject(dict + ">>");
    const int f2 = b.addObject(dict + "/Serial 7 >>");
    FontPtr one = font(f1), other = font(f2);
    XRefTable *xref = doc->getXRef();
    constexpr int kThreads = 8;
    std::vector<RasterFontFile *> got(kThreads, nullptr);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();
            got[size_t(i)] = engine->loadFontFile(xref, (i % 4 == 3 ? other : one).get());
        });
    for (std::thread &t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_NE(got[size_t(i)], nullptr) << i;
        EXPECT_EQ(got[size_t(i)], got[i % 4 == 3 ? 3 : 0]) << i;
    }
    EXPECT_NE(got[0], got[3]);
    for (RasterFontFile *f : got) f->release();
}

TEST_F(FontEngineDocTest, EmbeddedType1MapsCodesByGlyphName) {
    const char *t1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
    if (access(t1, R_OK) != 0) GTEST_SKIP() << "fonts-urw-base35 not installed";
    const int prog = b.addStream("", ReadFile(t1));
    const int f = b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /NimbusSans-Regular /FontDescriptor "
                              "<< /Type /FontDescriptor /Flags 32 /FontFile " +
                              std::to_string(prog) + " 0 R >> /Encoding /WinAnsiEncoding >>");
    FontPtr type1 = font(f);
    auto *file = static_cast<RasterFTFontFile *>(engine->loadFontFile(doc->getXRef(), type1.get()));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->eightBitHinting);
    ASSERT_EQ(file->gidMapLength, 256);
    // 0xE9 is "eacute" in WinAnsi; code 1 has no glyph name.
    EXPECT_EQ(file->mapCodeToGid(0xE9), int(FT_Get_Name_Index(file->face, "eacute")));
    EXPECT_NE(file->mapCodeToGid(0xE9), 0);
    EXPECT_EQ(file->mapCodeToGid(1), 0);
    RasterFont *rf = fontAt(file, 30);
    GlyphBitmap g;
    ASSERT_TRUE(rf->fetchGlyph('A', 0, 0, &g));
    EXPECT_GT(g.h, 15);
    free(g.data);
    engine->releaseFont(rf);
    file->release();
}

TEST_F(FontEngineDocTest, EmptyEmbeddedProgramFallsBackToAnInstalledFont) {
    const int prog = b.addStream("", "");
    const int f = b.addObject("<< /Type /Font /Subtype /TrueType /BaseFont /Helvetica /FontDescriptor "
                              "<< /Type /FontDescriptor /Flags 32 /FontFile2 " +
                              std::to_string(prog) + " 0 R >> >>");
    FontPtr tt = font(f);
    RasterFontFile *file = engine->loadFontFile(doc->getXRef(), tt.get());
    EXPECT_FALSE(tt->hasEmbeddedFile());
    if (!file) GTEST_SKIP() << "no stand-in font installed";
    EXPECT_FALSE(file->fromMemory);
    file->release();
}

TEST_F(FontEngineDocTest, SubstituteNarrowerThanTheStandardFontIsScaled) {
    if (access("/usr/share/fonts/type1/urw-base35/NimbusSans-Bold.t1", R_OK) != 0)
        GTEST_SKIP() << "fonts-urw-base35 not installed";
    const NameCodeHash *standard = tavro::GetBuiltinFontWidths(tavro::FindBuiltinFontIndex("Helvetica-Bold"));
    ASSERT_NE(standard, nullptr);
    struct Case {
        double ratio, widthScale;
    };
    for (Case c : {Case{0.9, 0.9}, Case{1.1, 1.0}}) {
        std::string widths;
        for (char ch = 'a'; ch <= 'z'; ++ch) {
            const char name[2] = {ch, 0};
            uint16_t w = 0;
            ASSERT_TRUE(standard->lookup(name, &w));
            widths += std::to_string(w * c.ratio) + " ";
        }
        const int f = b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /NoSuchSansBold /FirstChar 97 "
                                  "/LastChar 122 /Widths [" +
                                  widths + "] /FontDescriptor << /Type /FontDescriptor /Flags 262176 >> >>");
        doc.reset();
        FontPtr sub = font(f);
        RasterFontFile *file = engine->loadFontFile(doc->getXRef(), sub.get());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->key->substituteIndex, 6);
        EXPECT_NEAR(file->key->widthScale, c.widthScale, 1e-6) << c.ratio;
        double t[4] = {10, 0, 0, 10};
        const double dev[4] = {1, 0, 0, -1};
        RasterFont *rf = engine->getFont(file, t, dev);
        EXPECT_NEAR(t[0], 10 * c.widthScale, 1e-6);
        engine->releaseFont(rf);
        file->release();
    }
}

TEST_F(FontEngineDocTest, EmbeddedCidTrueTypeUsesItsCidToGidMap) {
    FT_Library lib;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    ASSERT_EQ(FT_New_Face(lib, kDejaVu, 0, &face), 0);
    const int gidA = int(FT_Get_Char_Index(face, 'A'));
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    // CID 0 -> 0, CID 1 -> "A".
    const std::string map = {0, 0, char(gidA >> 8), char(gidA & 0xFF)};
    const int prog = b.addStream("", dejaVuBytes());
    const int cidMap = b.addStream("", map);
    const int f =
        b.addObject("<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H "
                    "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans "
                    "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                    "/CIDToGIDMap " +
                    std::to_string(cidMap) + " 0 R /FontDescriptor << /Type /FontDescriptor /Flags 32 /FontFile2 " +
                    std::to_string(prog) + " 0 R >> >>] >>");
    FontPtr cid = font(f);
    auto *file = static_cast<RasterFTFontFile *>(engine->loadFontFile(doc->getXRef(), cid.get()));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->skipNotdef);
    EXPECT_EQ(file->mapCodeToGid(1), gidA);
    EXPECT_EQ(file->mapCodeToGid(5), 5);  // past the map: the CID itself
    file->release();
}

TEST_F(FontEngineDocTest, WithoutFreeTypeNoFontLoads) {
    const int prog = b.addStream("", dejaVuBytes());
    const int f = b.addObject("<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FontDescriptor "
                              "<< /Type /FontDescriptor /Flags 32 /FontFile2 " +
                              std::to_string(prog) + " 0 R >> >>");
    FontPtr tt = font(f);
    EnginePtr bare(new SharedFontEngine(false, true));
    EXPECT_FALSE(bare->hasFreeType());
    EXPECT_EQ(bare->loadFontFile(doc->getXRef(), tt.get()), nullptr);
    EXPECT_TRUE(msgs.has("Couldn't create a font for 'DejaVuSans'"));
}

}  // namespace
