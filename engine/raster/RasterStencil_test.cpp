#include "raster/RasterStencil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "geometry/RasterVectorPath.h"
#include "raster/GlyphBitmap.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"
#include "raster/RasterPixmap.h"
#include "support/Fixtures.h"
#include "support/MutoolRender.h"
#include "support/Require.h"
#include "support/engine/RasterTestSupport.h"

using namespace tavro;

namespace {

// A mask given as rows of 0/1 bytes, read one row per call.
struct MaskRows {
    std::vector<std::vector<uint8_t>> rows;
    size_t next = 0;

    static bool read(void *data, uint8_t *row) {
        auto *m = static_cast<MaskRows *>(data);
        if (m->next >= m->rows.size()) return false;
        const std::vector<uint8_t> &r = m->rows[m->next++];
        memcpy(row, r.data(), r.size());
        return true;
    }
    int width() const { return static_cast<int>(rows[0].size()); }
    int height() const { return static_cast<int>(rows.size()); }
};

MaskRows Solid(int w, int h) { return MaskRows{std::vector<std::vector<uint8_t>>(h, std::vector<uint8_t>(w, 1))}; }

std::vector<uint8_t> Resampled(MaskRows mask, int sw, int sh, const RasterStencilWindow *window = nullptr) {
    std::unique_ptr<RasterPixmap> p =
        RasterCore::resampleStencil(&MaskRows::read, &mask, mask.width(), mask.height(), sw, sh, window);
    EXPECT_NE(p, nullptr);
    if (!p) return {};
    std::vector<uint8_t> out(p->data, p->data + static_cast<size_t>(p->width) * p->height);
    return out;
}

TestRaster WhitePage(int w, int h, bool aa = false) {
    TestRaster r(w, h, kRasterRGB8, true, aa);
    r.fill(255, 255);
    const uint8_t black[3] = {};
    r->setFillColor(black);
    return r;
}

// The painted pixels' bounding box and count.
struct Painted {
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1, count = 0;
};
Painted PaintedBox(const TestRaster &r) {
    Painted p;
    for (int y = 0; y < r.pixmap->height; ++y)
        for (int x = 0; x < r.pixmap->width; ++x)
            if (r.pixel(x, y)[0] != 255) {
                p.x0 = std::min(p.x0, x);
                p.y0 = std::min(p.y0, y);
                p.x1 = std::max(p.x1, x);
                p.y1 = std::max(p.y1, y);
                ++p.count;
            }
    return p;
}

}  // namespace

TEST(RasterStencil, ExtentsSnapByMode) {
    struct Case {
        double m[6];
        bool glyphMode;
        int x0, y0, x1, y1;
    } cases[] = {
        {{10, 0, 0, 10, 2.5, 3.5}, false, 2, 3, 12, 13},
        {{10, 0, 0, 10, 2.5, 3.5}, true, 2, 3, 11, 12},
        {{0.2, 0, 0, 0.2, 3.3, 3.3}, true, 3, 3, 3, 3},     // rounds to nothing: one pixel
        {{10, 0, 0, -10, 2.5, 13.5}, false, 2, 3, 12, 13},  // flipped
    };
    for (const Case &c : cases) {
        TestRaster r = WhitePage(20, 20);
        MaskRows mask = Solid(1, 1);
        EXPECT_EQ(r->fillImageMask(&MaskRows::read, &mask, 1, 1, c.m, c.glyphMode), RasterCore::resultOk);
        const Painted p = PaintedBox(r);
        EXPECT_EQ(p.x0, c.x0);
        EXPECT_EQ(p.y0, c.y0);
        EXPECT_EQ(p.x1, c.x1);
        EXPECT_EQ(p.y1, c.y1);
        EXPECT_EQ(p.count, (c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1));
    }
}

TEST(RasterStencil, ResamplingValues) {
    EXPECT_EQ(Resampled(Solid(4, 4), 2, 2), std::vector<uint8_t>(4, 255));
    EXPECT_EQ(Resampled(MaskRows{{{1, 0}, {0, 0}}}, 1, 1), std::vector<uint8_t>{63});
    EXPECT_EQ(Resampled(Solid(7, 1), 1, 1), std::vector<uint8_t>{254});
    // Shrinking 3 columns to 2: widths 1 then 2; growing 2 to 3: 1 then 2.
    EXPECT_EQ(Resampled(MaskRows{{{1, 1, 0}}}, 2, 1), (std::vector<uint8_t>{255, 127}));
    EXPECT_EQ(Resampled(MaskRows{{{1, 0}}}, 3, 1), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(Resampled(MaskRows{{{1}, {0}}}, 1, 3), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(Resampled(MaskRows{{{1}, {1}, {0}}}, 1, 2), (std::vector<uint8_t>{255, 127}));
    // A reader that runs out repeats its last row.
    MaskRows shortMask{{{1, 1}}};
    std::unique_ptr<RasterPixmap> p = RasterCore::resampleStencil(&MaskRows::read, &shortMask, 2, 3, 2, 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(p->data, p->data + 6), std::vector<uint8_t>(6, 255));
    // Under a claim of two billion rows it is asked once past its end, and
    // boxes of a billion samples still average to full coverage.
    struct Counted {
        MaskRows rows{{{1, 1}}};
        int calls = 0;
        static bool read(void *data, uint8_t *row) {
            auto *c = static_cast<Counted *>(data);
            ++c->calls;
            return MaskRows::read(&c->rows, row);
        }
    } tall;
    p = RasterCore::resampleStencil(&Counted::read, &tall, 2, 2000000000, 1, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tall.calls, 2);
    EXPECT_EQ(std::vector<uint8_t>(p->data, p->data + 2), std::vector<uint8_t>(2, 255));
}

// Any window of a resampled mask holds exactly those bytes of the whole.
TEST(RasterStencil, WindowsMatchTheWholeResample) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        const int w = 1 + static_cast<int>(rng() % 9), h = 1 + static_cast<int>(rng() % 9);
        const int sw = 1 + static_cast<int>(rng() % 20), sh = 1 + static_cast<int>(rng() % 20);
        MaskRows mask{std::vector<std::vector<uint8_t>>(h, std::vector<uint8_t>(w))};
        for (auto &row : mask.rows)
            for (auto &v : row) v = rng() & 1;
        const std::vector<uint8_t> whole = Resampled(mask, sw, sh);
        RasterStencilWindow win;
        win.x = rng() % sw;
        win.y = rng() % sh;
        win.w = 1 + static_cast<int>(rng() % (sw - win.x));
        win.h = 1 + static_cast<int>(rng() % (sh - win.y));
        const std::vector<uint8_t> part = Resampled(mask, sw, sh, &win);
        for (int y = 0; y < win.h; ++y)
            for (int x = 0; x < win.w; ++x)
                ASSERT_EQ(part[static_cast<size_t>(y) * win.w + x], whole[(win.y + y) * sw + win.x + x])
                    << w << "x" << h << " to " << sw << "x" << sh << " round " << round;
    }
}

TEST(RasterStencil, FlippedAndRotatedMasks) {
    // The first row read ends up at the bottom of a flipped mask; edges on
    // pixel boundaries take no pixel beyond them.
    TestRaster flipped = WhitePage(8, 8);
    MaskRows top{{{1}, {0}}};
    const double flip[6] = {4, 0, 0, -4, 0, 4};
    flipped->fillImageMask(&MaskRows::read, &top, 1, 2, flip, false);
    Painted p = PaintedBox(flipped);
    EXPECT_EQ(p.y0, 2);
    EXPECT_EQ(p.y1, 3);
    EXPECT_EQ(p.count, 8);

    // Rotated a quarter turn: the mask's first column runs down rows 0..1.
    TestRaster rotated = WhitePage(8, 8);
    MaskRows left{{{1, 0}}};
    const double rot[6] = {0, 4, -4, 0, 4, 0};
    rotated->fillImageMask(&MaskRows::read, &left, 2, 1, rot, false);
    p = PaintedBox(rotated);
    EXPECT_EQ(p.x0, 0);
    EXPECT_EQ(p.x1, 3);
    EXPECT_EQ(p.y0, 0);
    EXPECT_EQ(p.y1, 1);
    EXPECT_EQ(p.count, 8);

    // A sheared parallelogram (three sections): every pixel whose centre
    // lies inside is painted, none far outside.
    TestRaster sheared = WhitePage(12, 12);
    MaskRows solid = Solid(2, 2);
    const double shear[6] = {4, 2, 0, 4, 2, 2};  // x = 4u + 2, y = 2u + 4v + 2
    sheared->fillImageMask(&MaskRows::read, &solid, 2, 2, shear, false);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const double u = (x + 0.5 - 2) / 4, v = (y + 0.5 - 2 - 2 * u) / 4;
            const double out = std::max({-u, u - 1, -v, v - 1});
            if (out < 0) {
                EXPECT_EQ(sheared.pixel(x, y)[0], 0) << x << "," << y;
            } else if (out > 0.4) {
                EXPECT_EQ(sheared.pixel(x, y)[0], 255) << x << "," << y;
            }
        }
}

// A general-case mask whose one section rounds to a single row gets a
// second one, clipped like every other row.
TEST(RasterStencil, ThinMaskInTheGeneralCase) {
    TestRaster r = WhitePage(12, 6);
    r->state->clip->clipToRect(0, 0, 12, 3);
    MaskRows mask = Solid(4, 1);
    const double thin[6] = {8, 0, 1, 1.2, 1, 2.1};
    r->fillImageMask(&MaskRows::read, &mask, 4, 1, thin, false);
    const Painted p = PaintedBox(r);
    EXPECT_EQ(p.y0, 2);
    EXPECT_EQ(p.y1, 2);  // the added row lies outside the clip
    EXPECT_GE(p.count, 8);
}

TEST(RasterStencil, ClippedMasks) {
    for (bool aa : {false, true}) {
        TestRaster r = WhitePage(10, 10, aa);
        RasterVectorPath tri;
        AppendTriangle(tri, 0, 0, 10, 0, 0, 10);
        r->clipToPath(&tri, 0);
        MaskRows mask = Solid(2, 2);
        const double m[6] = {10, 0, 0, 10, 0, 0};
        r->fillImageMask(&MaskRows::read, &mask, 2, 2, m, false);
        EXPECT_EQ(r.pixel(1, 1)[0], 0) << aa;
        EXPECT_EQ(r.pixel(8, 8)[0], 255) << aa;
    }
    TestRaster rect = WhitePage(10, 10);
    rect->state->clip->clipToRect(3, 3, 6, 6);
    MaskRows mask = Solid(1, 1);
    const double m[6] = {10, 0, 0, 10, 0, 0};
    rect->fillImageMask(&MaskRows::read, &mask, 1, 1, m, false);
    const Painted p = PaintedBox(rect);
    EXPECT_EQ(p.x0, 3);
    EXPECT_EQ(p.x1, 5);
    EXPECT_EQ(p.count, 9);
}

// A tiny mask under an enormous matrix is only resampled where it shows.
TEST(RasterStencil, EnormousMatricesStayCheap) {
    const double scaled[6] = {1e5, 0, 0, 1e5, -5e4, -5e4};
    const double turned[6] = {1e5, 3, 2, -1e5, -5e4, 5e4};
    const double stretched[6] = {1e9, 0, 1e9, 1e-3, -1e9, 3};
    for (const double *m : {scaled, turned, stretched}) {
        TestRaster r = WhitePage(50, 50);
        MaskRows mask = Solid(1, 1);
        r->fillImageMask(&MaskRows::read, &mask, 1, 1, m, false);
        if (m != stretched) {
            EXPECT_EQ(r.countDifferent(255), 2500);
        }
    }
    TestRaster r = WhitePage(4, 4);
    MaskRows mask = Solid(1, 1);
    const double singular[6] = {1, 1, 1, 1, 0, 0};
    EXPECT_EQ(r->fillImageMask(&MaskRows::read, &mask, 1, 1, singular, false), RasterCore::resultSingularMatrix);
    const double infinite[6] = {1, 0, 0, 1, HUGE_VAL, 0};
    EXPECT_EQ(r->fillImageMask(&MaskRows::read, &mask, 1, 1, infinite, false), RasterCore::resultSingularMatrix);
    EXPECT_FALSE(r->isImageVisible(infinite));
}

TEST(RasterStencil, ImageVisibility) {
    TestRaster r = WhitePage(20, 20);
    const double zero[6] = {};
    const double left[6] = {5, 0, 0, 5, -10, 3};
    const double partly[6] = {10, 0, 0, 10, -5, -5};
    const double rotatedIn[6] = {0, 10, -10, 0, 15, 2};
    EXPECT_FALSE(r->isImageVisible(zero));
    EXPECT_FALSE(r->isImageVisible(left));
    EXPECT_TRUE(r->isImageVisible(partly));
    EXPECT_TRUE(r->isImageVisible(rotatedIn));
}

TEST(RasterStencil, OneBitGlyphs) {
    TestRaster r = WhitePage(16, 4);
    uint8_t data[4] = {0xFF, 0x80, 0x00, 0x80};  // width 9: two bytes a row
    GlyphBitmap g;
    g.w = 9;
    g.h = 2;
    g.data = data;
    EXPECT_EQ(r->drawGlyphBitmap(2, 1, &g), RasterCore::resultOk);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(r.pixel(x, 1)[0], x >= 2 && x <= 10 ? 0 : 255) << x;
        EXPECT_EQ(r.pixel(x, 2)[0], x == 10 ? 0 : 255) << x;
    }
    // Left of the clip: expansion starts at the first visible column's bit.
    TestRaster c = WhitePage(16, 4);
    c->state->clip->clipToRect(4, 0, 16, 4);
    uint8_t alt[2] = {0xAA, 0x80};  // columns 0, 2, 4, 6, 8
    GlyphBitmap h;
    h.w = 9;
    h.h = 1;
    h.data = alt;
    c->drawGlyphBitmap(2, 0, &h);
    for (int x = 0; x < 12; ++x) EXPECT_EQ(c.pixel(x, 0)[0], x >= 4 && x % 2 == 0 ? 0 : 255) << x;
}

TEST(RasterStencil, AntialiasedGlyphsAndClipPaths) {
    uint8_t data[16];
    memset(data, 200, sizeof(data));
    GlyphBitmap g;
    g.w = 4;
    g.h = 4;
    g.aa = true;
    g.x = 1;
    g.y = 3;
    g.data = data;
    TestRaster plain = WhitePage(8, 8, true);
    plain->state->clip->clipToRect(0, 0, 8, 2);  // a rectangle: rows straight from the data
    plain->drawGlyphBitmap(3, 3, &g);
    EXPECT_EQ(PaintedBox(plain).count, 8);
    EXPECT_EQ(plain.pixel(2, 0)[0], 55);

    TestRaster clipped = WhitePage(8, 8, true);
    RasterVectorPath tri;
    AppendTriangle(tri, 0, 0, 8, 0, 0, 8);
    clipped->clipToPath(&tri, 0);
    clipped->drawGlyphBitmap(3, 3, &g);
    EXPECT_EQ(clipped.pixel(2, 0)[0], 55);   // inside the triangle
    EXPECT_EQ(clipped.pixel(5, 3)[0], 255);  // outside it
}

// Drawing under a clip rectangle gives, inside it, exactly the pixels of
// the unclipped drawing (the mask is resampled only where the clip lets it
// show), for upright, flipped, turned and sheared matrices.
TEST(RasterStencil, ClippedDrawingMatchesTheUnclippedOne) {
    std::mt19937 rng(11);
    const double matrices[][6] = {
        {37, 0, 0, 23, 3.3, 4.6}, {41, 0, 0, -29, 2.5, 33.2}, {0, 30, -25, 0, 31, 2}, {30, 8, -6, 25, 6, 1.5}};
    for (const auto &m : matrices) {
        for (int round = 0; round < 12; ++round) {
            const int w = 1 + static_cast<int>(rng() % 12), h = 1 + static_cast<int>(rng() % 12);
            MaskRows mask{std::vector<std::vector<uint8_t>>(h, std::vector<uint8_t>(w))};
            for (auto &row : mask.rows)
                for (auto &v : row) v = rng() & 1;
            const int cx0 = static_cast<int>(rng() % 30), cy0 = static_cast<int>(rng() % 30);
            const int cx1 = cx0 + 1 + static_cast<int>(rng() % 15), cy1 = cy0 + 1 + static_cast<int>(rng() % 15);
            TestRaster whole = WhitePage(48, 48), clipped = WhitePage(48, 48);
            MaskRows a = mask, b = mask;
            whole->fillImageMask(&MaskRows::read, &a, w, h, m, false);
            clipped->state->clip->clipToRect(cx0, cy0, cx1, cy1);
            clipped->fillImageMask(&MaskRows::read, &b, w, h, m, false);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    const bool in = x >= cx0 && x < cx1 && y >= cy0 && y < cy1;
                    ASSERT_EQ(clipped.pixel(x, y)[0], in ? whole.pixel(x, y)[0] : 255)
                        << "matrix " << m[0] << " " << m[1] << " round " << round << " at " << x << "," << y;
                }
        }
    }
}

// Image masks drawn here and by mutool at 72 dpi, upright and turned a
// quarter: the same pixels. (The sizes divide evenly: where they do not, the
// longer runs of a grown mask fall where our step accumulator overflows,
// which need not be where mutool puts them.)
TEST(RasterStencilReference, MatchesReferenceRenderer) {
    REQUIRE_TOOL("mutool");
    constexpr int kW = 120, kH = 100;
    const uint8_t bits[6] = {0xF0, 0x99, 0x55, 0x3C, 0xC3, 0x81};  // 0 paints (Decode [0 1])
    const std::string image =
        "BI /IM true /W 8 /H 6 /BPC 1 ID " + std::string(reinterpret_cast<const char *>(bits), 6) + " EI";
    const std::string content = "q 40 0 0 30 20 10 cm " + image + " Q\nq 0 16 -24 0 100 50 cm " + image + " Q\n";
    test::GrayImage reference;
    std::string log;
    ASSERT_TRUE(test::MutoolGrayPage(content, kW, kH, 72, &reference, &log)) << log;
    ASSERT_EQ(reference.width, kW);
    ASSERT_EQ(reference.height, kH);

    TestRaster r = WhitePage(kW, kH);
    MaskRows mask{std::vector<std::vector<uint8_t>>(6, std::vector<uint8_t>(8))};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) mask.rows[y][x] = ((bits[y] >> (7 - x)) & 1) ? 0 : 1;
    // Device matrices of the two images: the page flipped to rows going
    // down, and the image's first row at the top of its unit square.
    const double upright[6] = {40, 0, 0, 30, 20, 60};
    const double turned[6] = {0, -16, 24, 0, 76, 50};
    for (const double *m : {upright, turned}) {
        MaskRows rows = mask;
        r->fillImageMask(&MaskRows::read, &rows, 8, 6, m, false);
    }
    int differ = 0, inked = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool ours = r.pixel(x, y)[0] < 128, theirs = reference.at(x, y) < 128;
            differ += ours != theirs;
            inked += theirs;
        }
    EXPECT_GT(inked, 800);
    EXPECT_EQ(differ, 0);
}
