#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Memory.h"
#include "geometry/RasterVectorPath.h"
#include "raster/GlyphBitmap.h"
#include "raster/RasterBlend.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"
#include "raster/RasterFont.h"
#include "raster/RasterGlyphCache.h"
#include "raster/RasterPixmap.h"
#include "support/Fixtures.h"
#include "support/MutoolRender.h"
#include "support/Require.h"
#include "support/engine/RasterTestSupport.h"

using namespace tavro;

namespace {

const uint8_t kBlack[3] = {0, 0, 0};

// A white RGB page with an alpha plane, painting in black.
TestRaster WhitePage(int w, int h, bool aa) {
    TestRaster r(w, h, kRasterRGB8, true, aa);
    r.fill(255, 255);
    r->setFillColor(kBlack);
    memcpy(r->state->strokeColor, kBlack, 3);
    return r;
}

// Glyphs of a fixed w x h box; anti-aliased ones are all 200, one-bit ones
// all set. A cached font has an empty cache of its own.
class TestFont : public RasterFont {
public:
    TestFont(bool aaA, bool cached) {
        antialias = aaA;
        if (cached) ownCache = std::make_unique<RasterGlyphCache>(0x10000, 7);
        glyphCache = ownCache.get();
        xMin = 0;
        yMin = -4;
        xMax = 3;
        yMax = 0;
    }
    bool renderGlyph(int code, int, int, GlyphBitmap *out) override {
        if (code == 0) return false;
        out->x = 0;
        out->y = 4;
        out->w = 3;
        out->h = 4;
        out->aa = antialias;
        const size_t size = antialias ? 12 : 4;
        out->data = static_cast<uint8_t *>(AllocMem(static_cast<long long>(size)));
        memset(out->data, antialias ? 200 : 0xE0, size);
        out->freeData = true;
        return true;
    }
    std::unique_ptr<RasterVectorPath> glyphOutline(int code) override {
        if (code == 0) return nullptr;
        auto p = std::make_unique<RasterVectorPath>();
        AppendRect(*p, 0, -2, 2, 0);
        return p;
    }

    std::unique_ptr<RasterGlyphCache> ownCache;
};

// Anti-aliased glyphs two rows high and as wide as their code, their
// coverage bytes all different.
class RampFont : public RasterFont {
public:
    RampFont() {
        antialias = true;
        glyphCache = &cache;
        xMax = kMaxWidth;
        yMin = -kHeight;
    }
    static uint8_t coverage(int code, int i) { return static_cast<uint8_t>((i * 37 + code * 11) % 256); }
    bool renderGlyph(int code, int, int, GlyphBitmap *out) override {
        out->x = 0;
        out->y = kHeight;
        out->w = code;
        out->h = kHeight;
        out->aa = true;
        out->data = static_cast<uint8_t *>(AllocMem(static_cast<long long>(code) * kHeight));
        for (int i = 0; i < code * kHeight; ++i) out->data[i] = coverage(code, i);
        out->freeData = true;
        return true;
    }
    std::unique_ptr<RasterVectorPath> glyphOutline(int) override { return nullptr; }
    static constexpr int kHeight = 2, kMaxWidth = 40;

private:
    RasterGlyphCache cache{0x10000, 7};
};

// The darkness of a black stroke on a white page summed over the page, per
// pixel of its length: its width in pixels of full ink.
double InkWidth(const TestRaster &r, double length) {
    double sum = 0;
    for (int y = 0; y < r.pixmap->height; ++y)
        for (int x = 0; x < r.pixmap->width; ++x) sum += (255 - r.pixel(x, y)[0]) / 255.0;
    return sum / length;
}

}  // namespace

TEST(RasterFill, NothingToDraw) {
    TestRaster r = WhitePage(8, 8, false);
    RasterVectorPath box, empty;
    AppendRect(box, 1, 1, 5, 5);
    r->state->fillAlpha = 0.4 / 255;
    EXPECT_EQ(r->fillPath(&box, 0), RasterCore::resultOk);
    r->state->strokeAlpha = 0.4 / 255;
    EXPECT_EQ(r->strokePath(&box), RasterCore::resultOk);
    r->state->fillAlpha = r->state->strokeAlpha = 1;
    EXPECT_EQ(r->fillPath(&empty, 0), RasterCore::resultEmptyPath);
    EXPECT_EQ(r->strokePath(&empty), RasterCore::resultEmptyPath);
    RasterVectorPath far;
    AppendRect(far, 20, 20, 30, 30);
    EXPECT_EQ(r->fillPath(&far, 0), RasterCore::resultOk);
    EXPECT_GT(r->touchedXMin, r->touchedXMax);
}

TEST(RasterFill, InvisibleBlendsSkipTheFill) {
    for (int blue : {254, 253}) {
        TestRaster r = WhitePage(4, 4, false);
        r.fill(100, 255);
        r->state->blendFunction = BlendMultiply;
        RasterVectorPath box;
        AppendRect(box, 0, 0, 4, 4);
        const uint8_t color[3] = {255, static_cast<uint8_t>(blue), 255};
        r->fillWithColor(&box, 0, color, 1.0);
        EXPECT_EQ(r->touchedXMax >= 0, blue == 253);
        EXPECT_EQ(r.pixel(1, 1)[1], blue == 254 ? 100 : ScaleDown255(100 * 253));
    }
}

TEST(RasterFill, RectanglesNonzeroAndEvenOdd) {
    TestRaster r = WhitePage(8, 6, false);
    RasterVectorPath box;
    AppendRect(box, 1, 1, 4, 3);
    r->fillPath(&box, 0);
    EXPECT_EQ(r.picture(),
              (std::vector<std::string>{"........", ".###....", ".###....", "........", "........", "........"}));
    TestRaster nested = WhitePage(8, 8, false);
    RasterVectorPath rings;
    AppendRect(rings, 0, 0, 8, 8);
    AppendRect(rings, 2, 2, 6, 6);
    nested->fillPath(&rings, 1);
    EXPECT_EQ(nested.pixel(4, 4)[0], 255);
    EXPECT_EQ(nested.pixel(1, 1)[0], 0);
    nested->fillPath(&rings, 0);
    EXPECT_EQ(nested.pixel(4, 4)[0], 0);
}

TEST(RasterFill, AntialiasedEdgeCoverage) {
    TestRaster r = WhitePage(6, 3, true);
    RasterVectorPath box;
    AppendRect(box, 1.5, 0, 4, 3);
    r->fillPath(&box, 0);
    EXPECT_EQ(r.pixel(0, 1)[0], 255);
    EXPECT_EQ(r.pixel(1, 1)[0], 255 - r->coverageAlpha[8]);  // half the samples
    EXPECT_EQ(r.pixel(2, 1)[0], 0);
    EXPECT_EQ(r.pixel(4, 1)[0], 255);
}

// A rectangle is filled without a scan; the same rectangle with a corner
// given twice is scanned. Both must give the same pixels wherever its
// edges fall (on samples, between them, beyond the page), under flipped and
// turned matrices and rectangular or path clips.
TEST(RasterFill, RectanglesMatchTheirScan) {
    std::srand(7);
    auto coord = [](int range) {
        // Often on a sample or pixel boundary, else anywhere.
        const int pick = std::rand() % 3;
        const double steps = std::rand() % (range * 8) - range * 2;
        return pick == 0 ? steps / 8 : pick == 1 ? std::floor(steps / 8) : steps / 8 + (std::rand() % 1000) / 7919.0;
    };
    const double matrices[][6] = {
        {1, 0, 0, 1, 0, 0}, {1, 0, 0, -1, 0, 24}, {0, 1, 1, 0, 0.25, 0}, {-1.5, 0, 0, 2, 30, -3}};
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const double *m = matrices[round % 4];
        const double x0 = coord(24), y0 = coord(16), x1 = coord(24), y1 = coord(16);
        const int clipKind = round % 3;  // none, a rectangle, a triangle
        const uint8_t color[3] = {static_cast<uint8_t>(std::rand()), 40, 200};
        const double alpha = round % 5 == 0 ? 0.5 : 1.0;
        std::vector<uint8_t> pictures[2], alphas[2];
        for (int scanned = 0; scanned < 2; ++scanned) {
            TestRaster r = WhitePage(24, 16, true);
            r.fill(255, 0);
            memcpy(r->state->matrix, m, sizeof r->state->matrix);
            if (clipKind) {
                RasterVectorPath clip;
                if (clipKind == 1)
                    AppendRect(clip, 3.3, 2, 17.5, 12.75);
                else
                    AppendTriangle(clip, 0, 0, 20, 2, 4, 15);
                r->clipToPath(&clip, 0);
            }
            RasterVectorPath box;
            box.moveTo(x0, y0);
            box.lineTo(x1, y0);
            box.lineTo(x1, y1);
            box.lineTo(x0, y1);
            if (scanned) box.lineTo(x0, y1);
            box.close(0);
            r->fillWithColor(&box, round % 2, color, alpha);
            pictures[scanned] = r.data();
            alphas[scanned] = r.alphaPlane();
        }
        EXPECT_EQ(pictures[0], pictures[1]) << x0 << " " << y0 << " " << x1 << " " << y1;
        EXPECT_EQ(alphas[0], alphas[1]);
    }
}

TEST(RasterFill, ClipPathLimitsTheFill) {
    for (bool aa : {false, true}) {
        TestRaster r = WhitePage(8, 8, aa);
        RasterVectorPath tri, box;
        AppendTriangle(tri, 0, 0, 8, 0, 0, 8);
        r->clipToPath(&tri, 0);
        AppendRect(box, 0, 0, 8, 8);
        r->fillPath(&box, 0);
        EXPECT_EQ(r.pixel(1, 1)[0], 0) << aa;
        EXPECT_EQ(r.pixel(6, 6)[0], 255) << aa;
    }
}

TEST(RasterFill, HairlinesAndWideStrokes) {
    // A zero width is a hairline: pixels 2..9 of row 5.
    TestRaster thin = WhitePage(12, 8, true);
    RasterVectorPath line;
    line.moveTo(2.7, 5.5);
    line.lineTo(9.2, 5.5);
    thin->strokePath(&line);
    EXPECT_EQ(thin.picture()[5], "..########..");
    EXPECT_EQ(thin.countDifferent(255), 8);

    // Width 0.5 at scale 1 is a wide stroke: partial coverage.
    TestRaster wide = WhitePage(12, 8, true);
    wide->state->lineWidth = 0.5;
    RasterVectorPath mid;
    mid.moveTo(1, 5);
    mid.lineTo(10, 5);
    wide->strokePath(&mid);
    const uint8_t v4 = wide.pixel(5, 4)[0], v5 = wide.pixel(5, 5)[0];
    EXPECT_GT(std::min(v4, v5), 0);
    EXPECT_LT(std::min(v4, v5), 255);

    // minLineWidth 3 under scale 2 spreads a 0.1 line (0.2 pixels) over
    // three rows or more, with the ink it has without a minimum.
    TestRaster raised = WhitePage(12, 8, true), direct = WhitePage(12, 8, true);
    for (TestRaster *t : {&raised, &direct}) {
        t->core->state->matrix[0] = t->core->state->matrix[3] = 2;
        RasterVectorPath l;
        l.moveTo(0.5, 1.9);
        l.lineTo(5, 1.9);
        t->core->state->lineWidth = 0.1;
        t->core->minLineWidth = t == &raised ? 3 : 0;
        t->core->strokePath(&l);
    }
    EXPECT_GE(raised.countDifferent(255), 3 * 9);
    EXPECT_LT(direct.countDifferent(255), raised.countDifferent(255));
    EXPECT_NEAR(InkWidth(raised, 9), InkWidth(direct, 9), 0.03);

    // Far-off ends saturate; the visible part of the row is still drawn.
    TestRaster far = WhitePage(12, 8, false);
    RasterVectorPath across;
    across.moveTo(-1e12, 2.5);
    across.lineTo(1e12, 3.5);
    far->strokePath(&across);
    EXPECT_EQ(far.picture()[2], "............");
    EXPECT_EQ(far.picture()[3], "############");

    // A width that is not a number strokes a hairline.
    TestRaster nan = WhitePage(12, 8, true);
    nan->state->lineWidth = NAN;
    nan->strokePath(&line);
    EXPECT_EQ(nan.data(), thin.data());
}

// Lines of a couple of pixels or less keep the ink of their width (the
// darkness summed across them, in pixels), a fifth of a pixel at least,
// wherever they lie between pixel rows; under stroke adjustment one of less
// than a pixel keeps it too, in one whole pixel row.
TEST(RasterFill, ThinLinesKeepTheInkOfTheirWidth) {
    struct Case {
        double width;  // device pixels
        double ink;    // expected, in pixels of width
    };
    const Case cases[] = {{0, 0.2}, {0.05, 0.2}, {0.3, 0.3}, {0.5, 0.5}, {0.75, 0.75}, {1, 1}, {1.5, 1.5}, {1.9, 1.9}};
    constexpr int kLength = 40;
    for (const Case &c : cases)
        for (double offset : {0.0, 0.125, 0.25, 0.3, 0.5, 0.65})
            for (bool vertical : {false, true})
                for (int adjust : {0, 1}) {
                    if (adjust && c.width >= 1) continue;
                    TestRaster r = WhitePage(kLength + 10, kLength + 10, true);
                    r->minLineWidth = 0.5;  // as the application sets it
                    r->state->strokeAdjust = adjust;
                    r->state->lineWidth = c.width;
                    RasterVectorPath line;
                    const double at = 20 + offset;
                    if (vertical) {
                        line.moveTo(at, 5);
                        line.lineTo(at, 5 + kLength);
                    } else {
                        line.moveTo(5, at);
                        line.lineTo(5 + kLength, at);
                    }
                    r->strokePath(&line);
                    const std::string what = "width " + std::to_string(c.width) + " at " + std::to_string(offset) +
                                             (vertical ? " vertical" : " horizontal") + (adjust ? " adjusted" : "");
                    // From a pixel on, a sample row more or less.
                    const double slack = c.width < 1 ? 0.02 + 0.02 * c.ink : 0.15;
                    EXPECT_NEAR(InkWidth(r, kLength), c.ink, slack) << what;
                    if (adjust) {
                        // One row (or column) holds all of it, each pixel at the ink.
                        int inked = 0, darkest = 255;
                        for (int k = 0; k < kLength + 10; ++k) {
                            const uint8_t v = vertical ? r.pixel(k, 25)[0] : r.pixel(25, k)[0];
                            inked += v != 255;
                            darkest = std::min<int>(darkest, v);
                        }
                        EXPECT_EQ(inked, 1) << what;
                        EXPECT_NEAR(255 - darkest, 255 * c.ink, 2) << what;
                    }
                }
}

// A diagonal thin line: within a fifth of a pixel of its width, far from
// the full pixel or the quarter that a minimum width gives.
TEST(RasterFill, ThinDiagonalLinesFollowTheirWidth) {
    for (double width : {0.1, 0.3, 0.6, 1.0}) {
        TestRaster r = WhitePage(50, 50, true);
        r->minLineWidth = 0.5;
        r->state->lineWidth = width;
        RasterVectorPath line;
        line.moveTo(5.3, 5);
        line.lineTo(45.3, 45);
        r->strokePath(&line);
        EXPECT_NEAR(InkWidth(r, 40 * std::sqrt(2.0)), std::max(width, 0.2), 0.2) << width;
    }
}

TEST(RasterFill, SlantedAndDashedHairlines) {
    TestRaster r = WhitePage(8, 5, false);
    RasterVectorPath diag;
    diag.moveTo(0.5, 0.5);
    diag.lineTo(6.5, 3.5);
    r->strokePath(&diag);
    // Each row continues where the one above ended.
    EXPECT_EQ(r.picture(), (std::vector<std::string>{"#.......", ".##.....", "...##...", ".....##.", "........"}));

    TestRaster d = WhitePage(12, 2, false);
    const double dash[2] = {2, 2};
    d->setLineDash(0, dash, 2);
    RasterVectorPath l;
    l.moveTo(0, 0.5);
    l.lineTo(10, 0.5);
    d->strokePath(&l);
    EXPECT_EQ(d.picture()[0], "###.###.###.");
}

TEST(RasterFill, StrokeAdjustedDegenerateRectangle) {
    for (int adjust : {0, 1}) {
        TestRaster r = WhitePage(10, 6, true);
        r->state->strokeAdjust = adjust;
        RasterVectorPath flat;
        AppendRect(flat, 1, 3, 8, 3);
        r->fillPath(&flat, 0);
        if (!adjust) {
            EXPECT_EQ(r.countDifferent(255), 0);
            continue;
        }
        const auto pic = r.picture();
        EXPECT_EQ(pic[2], "..........");
        EXPECT_EQ(pic[4], "..........");
        EXPECT_EQ(pic[3].substr(2, 5), "#####");
    }
}

TEST(RasterFill, GlyphsBatchAlongALine) {
    TestRaster r = WhitePage(40, 40, true);
    TestFont font(true, true);
    EXPECT_EQ(r->fillChar(10, 10, 1, &font), RasterCore::resultOk);
    EXPECT_EQ(r->fillChar(13, 10, 1, &font), RasterCore::resultOk);
    ASSERT_NE(r->glyphBatch, nullptr);
    EXPECT_EQ(r->glyphBatch->w, 6);  // one mask for both
    EXPECT_EQ(r.countDifferent(255), 0);
    // The next line cannot join: the pending glyphs are drawn first.
    r->fillChar(10, 30, 1, &font);
    EXPECT_EQ(r.countDifferent(255), 24);
    EXPECT_EQ(r.pixel(12, 7)[0], 255 - 200);
    EXPECT_EQ(r.pixel(13, 6)[0], 255 - 200);
    r->flushGlyphBatch();
    EXPECT_EQ(r.countDifferent(255), 36);
    EXPECT_EQ(r.pixel(10, 26)[0], 255 - 200);
    EXPECT_EQ(r->fillChar(10, 10, 0, &font), RasterCore::resultNoGlyph);
}

// A line of glyphs that rises and falls: the batch grows right and in both
// directions, and draws what drawing the glyphs one by one draws (they do
// not overlap).
TEST(RasterFill, GlyphBatchMatchesSeparateDraws) {
    TestRaster batched = WhitePage(60, 20, true), separate = WhitePage(60, 20, true);
    TestFont font(true, true);
    for (int k = 0; k < 15; ++k) {
        const int x = 5 + 3 * k, y = 10 + (k % 3 == 0 ? 0 : k % 3 == 1 ? 2 : -1);
        batched->fillChar(x, y, 1, &font);
        GlyphBitmap g;
        ASSERT_TRUE(font.fetchGlyph(1, 0, 0, &g));
        separate->drawGlyphBitmap(x, y, &g);
        free(g.data);
    }
    EXPECT_EQ(batched.countDifferent(255), 0);
    batched->flushGlyphBatch();
    EXPECT_EQ(batched.data(), separate.data());
    EXPECT_EQ(batched.alphaPlane(), separate.alphaPlane());
}

// Overlapping glyphs of widths under eight, under sixteen and above merge
// into the batch by the larger coverage of each pixel.
TEST(RasterFill, OverlappingGlyphsMergeByTheirLargerCoverage) {
    TestRaster batched = WhitePage(80, 8, true), merged = WhitePage(80, 8, true);
    RampFont font;
    const int widths[] = {5, 11, 20, 33, 16, 8};
    std::vector<uint8_t> mask(static_cast<size_t>(RampFont::kMaxWidth + 20) * RampFont::kHeight, 0);
    const int stride = RampFont::kMaxWidth + 20;
    for (int k = 0; k < 6; ++k) {
        const int x = 10 + 3 * k;
        batched->fillChar(x, 5, widths[k], &font);
        for (int r = 0; r < RampFont::kHeight; ++r)
            for (int c = 0; c < widths[k]; ++c) {
                uint8_t &m = mask[static_cast<size_t>(r) * stride + (x - 10) + c];
                m = std::max(m, RampFont::coverage(widths[k], r * widths[k] + c));
            }
    }
    batched->flushGlyphBatch();
    GlyphBitmap g;
    g.x = 0;
    g.y = RampFont::kHeight;
    g.w = stride;
    g.h = RampFont::kHeight;
    g.aa = true;
    g.data = mask.data();
    merged->drawGlyphBitmap(10, 5, &g);
    EXPECT_GT(merged.countDifferent(255), 0);
    EXPECT_EQ(batched.data(), merged.data());
}

TEST(RasterFill, OneBitAndOutlineGlyphs) {
    TestRaster r = WhitePage(20, 20, false);
    TestFont bits(false, true);
    r->fillChar(5, 5, 1, &bits);  // drawn at once
    EXPECT_EQ(r.countDifferent(255), 12);
    EXPECT_EQ(r.pixel(5, 1)[0], 0);
    EXPECT_EQ(r->glyphBatch, nullptr);

    TestRaster o = WhitePage(20, 20, false);
    TestFont outline(false, false);
    EXPECT_EQ(o->fillChar(5, 5, 1, &outline), RasterCore::resultOk);
    EXPECT_EQ(o.countDifferent(255), 4);
    EXPECT_EQ(o.pixel(6, 4)[0], 0);
    EXPECT_EQ(o->fillChar(5, 5, 0, &outline), RasterCore::resultNoGlyph);
}

TEST(RasterFill, VisibilityPretests) {
    TestRaster r = WhitePage(100, 100, false);
    EXPECT_TRUE(r->isBoxVisible(false, nullptr, 10, 10, 20, 20));
    EXPECT_FALSE(r->isBoxVisible(false, nullptr, -5, 10, -1.5, 20));
    r->state->lineWidth = 4;  // round joins: grows by 4 * 0.5 + 1
    r->state->lineJoin = 1;
    EXPECT_TRUE(r->isBoxVisible(true, nullptr, -5, 10, -1.5, 20));
    EXPECT_FALSE(r->isBoxVisible(true, nullptr, -9, 10, -4.5, 20));
    const double shift[6] = {1, 0, 0, 1, 200, 0};
    EXPECT_FALSE(r->isBoxVisible(false, shift, 10, 10, 20, 20));

    TestFont font(true, true);
    EXPECT_TRUE(r->isGlyphVisible(102, 50, &font));  // within the margin
    EXPECT_FALSE(r->isGlyphVisible(120, 50, &font));
    r->state->matrix[4] = 50;
    EXPECT_TRUE(r->isPixelBoxVisible(40, 10, 20, 5));
    EXPECT_FALSE(r->isPixelBoxVisible(50, 10, 20, 5));

    r->state->clip->clipToRect(5, 5, 5, 6);  // nothing left
    EXPECT_FALSE(r->isBoxVisible(false, nullptr, 0, 0, 100, 100));
    EXPECT_FALSE(r->isPixelBoxVisible(-50, 0, 100, 100));
}

// Fills and strokes of a small page, drawn here and by mutool at 72 dpi:
// the anti-aliased edges differ (our coverage curve is not linear), the
// rest must agree.
TEST(RasterFillReference, MatchesReferenceRenderer) {
    REQUIRE_TOOL("mutool");
    constexpr int kW = 120, kH = 100;
    const std::string content =
        "0 g 60 60 m 60 69.94 48.81 78 35 78 c 21.19 78 10 69.94 10 60 c 10 50.06 21.19 42 35 42 c "
        "48.81 42 60 50.06 60 60 c f\n"
        "90 95 m 101.76 58.82 70.98 81.18 109.02 81.18 c 78.24 58.82 l h f*\n"
        "4 w 1 J 1 j 70 20 m 110 40 l 80 50 l S\n"
        "2 w 0 J [6 3] 0 d 10 10 m 110 14 l S\n";
    test::GrayImage reference;
    std::string log;
    ASSERT_TRUE(test::MutoolGrayPage(content, kW, kH, 72, &reference, &log)) << log;
    ASSERT_EQ(reference.width, kW);
    ASSERT_EQ(reference.height, kH);

    TestRaster r = WhitePage(kW, kH, true);
    const double flip[6] = {1, 0, 0, -1, 0, kH};
    memcpy(r->state->matrix, flip, sizeof(flip));
    RasterVectorPath ellipse, star, bend, dashed;
    AppendEllipse(ellipse, 35, 60, 25, 18);
    r->fillPath(&ellipse, 0);
    star.moveTo(90, 95);
    star.curveTo(101.76, 58.82, 70.98, 81.18, 109.02, 81.18);
    star.lineTo(78.24, 58.82);
    star.close(0);
    r->fillPath(&star, 1);
    r->state->lineWidth = 4;
    r->state->lineCap = r->state->lineJoin = 1;
    bend.moveTo(70, 20);
    bend.lineTo(110, 40);
    bend.lineTo(80, 50);
    r->strokePath(&bend);
    r->state->lineWidth = 2;
    r->state->lineCap = 0;
    const double dash[2] = {6, 3};
    r->setLineDash(0, dash, 2);
    dashed.moveTo(10, 10);
    dashed.lineTo(110, 14);
    r->strokePath(&dashed);

    double sum = 0;
    int far = 0, inked = 0, worst = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int ours = r.pixel(x, y)[0], theirs = reference.at(x, y);
            sum += std::abs(ours - theirs);
            far += std::abs(ours - theirs) > 96;
            worst = std::max(worst, std::abs(ours - theirs));
            inked += theirs < 128;
        }
    const double mean = sum / (kW * kH);
    EXPECT_GT(inked, 1500);  // the shapes are there at all
    // Measured: mean 0.86, no pixel more than 96 apart.
    EXPECT_LT(mean, 1.5);
    EXPECT_EQ(far, 0) << "worst difference " << worst;
    // Exact probes well inside and well outside the shapes.
    EXPECT_EQ(r.pixel(35, 40)[0], 0);
    EXPECT_EQ(reference.at(35, 40), 0);
    EXPECT_EQ(r.pixel(5, 5)[0], 255);
}
