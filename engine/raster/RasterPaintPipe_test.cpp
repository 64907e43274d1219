#include "raster/RasterPaintPipe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "raster/RasterBlend.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"
#include "raster/RasterPixmap.h"
#include "support/engine/RasterTestSupport.h"

using namespace tavro;

namespace {

RasterSpanPainter GeneralPainter(int mode) {
    switch (mode) {
        case kRasterMono1: return &RasterCore::paintSpanMono1;
        case kRasterMono8: return &RasterCore::paintSpanMono8;
        case kRasterRGB8: return &RasterCore::paintSpanRGB;
        default: return &RasterCore::paintSpanBGR;
    }
}

// A full-size soft mask of random bytes (the state takes ownership).
std::unique_ptr<RasterPixmap> RandomMask(int w, int h, std::mt19937 &rng, bool onlyExtremes) {
    auto m = std::make_unique<RasterPixmap>(w, h, 1, kRasterMono8, false, true);
    FillRandom(m->data, static_cast<size_t>(w) * h, rng);
    if (onlyExtremes)
        for (int i = 0; i < w * h; ++i) m->data[i] = (m->data[i] & 1) ? 255 : 0;
    return m;
}

}  // namespace

TEST(RasterPaintPipe, NumericHelpers) {
    EXPECT_EQ(ScaleDown255(152 * 229), 136);
    for (int a = 0; a < 256; ++a) ASSERT_EQ(ScaleDown255(255 * a), a);
    int low = 0;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) low += ScaleDown255(a * b) != (a * b * 2 + 255) / 510;
    EXPECT_EQ(low, 24);
    EXPECT_EQ(RasterRound(-2.5), -2);
    EXPECT_EQ(RasterRound(2.5), 3);
    EXPECT_EQ(RasterFloor(-0.5), -1);
    EXPECT_EQ(RasterCeil(-0.5), 0);
    EXPECT_EQ(RasterFloor(1e300), INT32_MAX);
    EXPECT_DOUBLE_EQ(RasterHypot(0, -3), 3);
    EXPECT_DOUBLE_EQ(RasterHypot(3, 4), 5);
    EXPECT_EQ(stencilLower(true, 2.5), 2);
    EXPECT_EQ(stencilLower(true, 2.6), 3);
    EXPECT_EQ(stencilUpper(false, 2.5), 3);
    EXPECT_EQ(stencilUpper(true, 12.5), 12);
    EXPECT_EQ(stencilUpper(false, 1e300), INT32_MAX);  // saturates, never overflows
}

// The painter and result rule chosen for each state and pixmap.
TEST(RasterPaintPipe, PainterChoice) {
    enum Setup { plain, softMask, blend, knockout, nonIsolated, nonIsolatedBackdropAlpha };
    struct Case {
        int mode;
        bool alpha;
        Setup setup;
        int sourceAlpha;
        bool usesShape, compositesNonIsolated;
        RasterSpanPainter painter;
        PipeResultRule rule;
    } cases[] = {
        {kRasterMono1, false, plain, 255, false, false, &RasterCore::paintSpanOpaqueMono1, OpaqueBlendMono},
        {kRasterMono8, true, plain, 255, false, false, &RasterCore::paintSpanOpaqueMono8, OpaqueBlendMono},
        {kRasterMono8, false, plain, 255, false, false, &RasterCore::paintSpanOpaqueMono8, OpaqueBlendMono},
        {kRasterRGB8, true, plain, 255, false, false, &RasterCore::paintSpanOpaqueRGB, OpaqueBlendRGB},
        {kRasterBGR8, true, plain, 255, true, false, &RasterCore::paintSpanShapedBGR, AlphaRGB},
        {kRasterRGB8, false, plain, 255, true, false, &RasterCore::paintSpanShapedRGB, AlphaRGB},
        {kRasterRGB8, false, softMask, 255, true, false, &RasterCore::paintSpanRGB, AlphaRGB},
        {kRasterMono1, false, plain, 100, true, false, &RasterCore::paintSpanShapedAlphaMono1, AlphaMono},
        {kRasterRGB8, true, plain, 100, false, false, &RasterCore::paintSpanRGB, AlphaRGB},
        {kRasterRGB8, true, softMask, 255, true, false, &RasterCore::paintSpanSoftMaskRGB, AlphaRGB},
        {kRasterMono8, true, softMask, 9, true, false, &RasterCore::paintSpanSoftMaskAlphaMono8, AlphaMono},
        {kRasterBGR8, true, softMask, 255, true, false, &RasterCore::paintSpanBGR, AlphaRGB},
        {kRasterRGB8, true, blend, 255, false, false, &RasterCore::paintSpanRGB, OpaqueBlendRGB},
        {kRasterRGB8, true, blend, 100, true, false, &RasterCore::paintSpanRGB, AlphaBlendRGB},
        {kRasterMono8, true, blend, 100, true, false, &RasterCore::paintSpanMono8, AlphaBlendMono},
        {kRasterRGB8, true, knockout, 255, true, false, &RasterCore::paintSpanRGB, AlphaRGB},
        {kRasterRGB8, true, nonIsolated, 255, true, false, &RasterCore::paintSpanShapedAlphaRGB, AlphaRGB},
        {kRasterRGB8, true, nonIsolatedBackdropAlpha, 255, true, false, &RasterCore::paintSpanRGB, AlphaRGB},
        {kRasterRGB8, true, plain, 255, true, true, &RasterCore::paintSpanRGB, AlphaRGB},
    };
    RasterPixmap backdrop(4, 1, 1, kRasterRGB8, true, true);
    for (const Case &c : cases) {
        TestRaster r(4, 1, c.mode, c.alpha);
        RasterDrawParams *st = r->state.get();
        if (c.setup == softMask) r->setSoftMask(std::make_unique<RasterPixmap>(4, 1, 1, kRasterMono8, false, true));
        if (c.setup == blend) st->blendFunction = BlendMultiply;
        if (c.setup == knockout) st->knockoutGroup = 1;
        if (c.setup == nonIsolated || c.setup == nonIsolatedBackdropAlpha) st->nonIsolatedGroup = 1;
        if (c.setup == nonIsolatedBackdropAlpha) r->groupBackdrop = &backdrop;
        RasterPaintPipe pipe;
        const uint8_t color[3] = {1, 2, 3};
        r->initPaintPipe(&pipe, color, static_cast<uint8_t>(c.sourceAlpha), c.usesShape, c.compositesNonIsolated);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " setup " << c.setup << " alpha " << c.sourceAlpha);
        EXPECT_TRUE(pipe.run == c.painter);
        EXPECT_EQ(pipe.resultRule, c.rule);
        EXPECT_EQ(memcmp(pipe.sourceColor, color, 3), 0);
    }
}

// Every specialised painter writes what the general painter writes, on
// random pixmaps, spans, shapes, colour rows, masks and transfer tables. The
// two documented differences are kept out of the comparison: the BGR
// painters' division at full result alpha (destination alpha held below
// the values where it can occur) and the soft-mask painters' order of
// multiplication (mask or shape held at 0 or 255, where the orders agree).
TEST(RasterPaintPipe, SpecialisedPaintersMatchGeneralOnRandomSpans) {
    struct Case {
        int mode;
        bool alpha;
        bool mask;
        int sourceAlpha;  // -1: random 0..254
        bool usesShape;
        RasterSpanPainter painter;
    } cases[] = {
        {kRasterMono1, false, false, 255, false, &RasterCore::paintSpanOpaqueMono1},
        {kRasterMono8, true, false, 255, false, &RasterCore::paintSpanOpaqueMono8},
        {kRasterRGB8, true, false, 255, false, &RasterCore::paintSpanOpaqueRGB},
        {kRasterBGR8, true, false, 255, false, &RasterCore::paintSpanOpaqueBGR},
        {kRasterMono1, false, false, 255, true, &RasterCore::paintSpanShapedMono1},
        {kRasterMono8, true, false, 255, true, &RasterCore::paintSpanShapedMono8},
        {kRasterRGB8, true, false, 255, true, &RasterCore::paintSpanShapedRGB},
        {kRasterBGR8, true, false, 255, true, &RasterCore::paintSpanShapedBGR},
        {kRasterMono1, false, false, -1, true, &RasterCore::paintSpanShapedAlphaMono1},
        {kRasterMono8, true, false, -1, true, &RasterCore::paintSpanShapedAlphaMono8},
        {kRasterRGB8, true, false, -1, true, &RasterCore::paintSpanShapedAlphaRGB},
        {kRasterBGR8, true, false, -1, true, &RasterCore::paintSpanShapedAlphaBGR},
        {kRasterMono8, true, true, 255, true, &RasterCore::paintSpanSoftMaskMono8},
        {kRasterRGB8, true, true, 255, true, &RasterCore::paintSpanSoftMaskRGB},
        {kRasterMono8, true, true, -1, true, &RasterCore::paintSpanSoftMaskAlphaMono8},
        {kRasterRGB8, true, true, -1, true, &RasterCore::paintSpanSoftMaskAlphaRGB},
        // Without an alpha plane (a page drawn straight onto the paper).
        {kRasterMono8, false, false, 255, false, &RasterCore::paintSpanOpaqueMono8},
        {kRasterRGB8, false, false, 255, false, &RasterCore::paintSpanOpaqueRGB},
        {kRasterMono8, false, false, 255, true, &RasterCore::paintSpanShapedMono8},
        {kRasterRGB8, false, false, 255, true, &RasterCore::paintSpanShapedRGB},
        {kRasterBGR8, false, false, 255, true, &RasterCore::paintSpanShapedBGR},
        {kRasterMono8, false, false, -1, true, &RasterCore::paintSpanShapedAlphaMono8},
        {kRasterRGB8, false, false, -1, true, &RasterCore::paintSpanShapedAlphaRGB},
        {kRasterBGR8, false, false, -1, true, &RasterCore::paintSpanShapedAlphaBGR},
    };
    constexpr int kW = 37, kH = 3;
    for (const Case &c : cases) {
        for (unsigned seed = 1; seed <= 60; ++seed) {
            std::mt19937 rng(seed * 7919 + static_cast<unsigned>(c.mode));
            TestRaster a(kW, kH, c.mode, c.alpha), b(kW, kH, c.mode, c.alpha);
            FillRandom(a.pixmap->data, static_cast<size_t>(a.pixmap->rowSize) * kH, rng);
            if (c.alpha) {
                FillRandom(a.pixmap->alpha, static_cast<size_t>(kW) * kH, rng);
                if (c.mode == kRasterBGR8)
                    for (int i = 0; i < kW * kH; ++i) a.pixmap->alpha[i] %= 201;
                memcpy(b.pixmap->alpha, a.pixmap->alpha, static_cast<size_t>(kW) * kH);
            }
            memcpy(b.pixmap->data, a.pixmap->data, static_cast<size_t>(a.pixmap->rowSize) * kH);
            const bool extremeMask = seed & 1;  // mask at 0/255, else shape at 0/255
            // Some spans keep the identity transfer (and some of them paint
            // grey), as text on the paper does.
            const bool plain = seed % 5 == 2 || seed % 5 == 4, plainGrey = seed % 5 == 2;
            for (TestRaster *t : {&a, &b}) {
                std::mt19937 tableRng(seed);
                if (!plain) {
                    FillRandom(t->core->state->transferRed, 256, tableRng);
                    FillRandom(t->core->state->transferGreen, 256, tableRng);
                    FillRandom(t->core->state->transferBlue, 256, tableRng);
                    FillRandom(t->core->state->transferGray, 256, tableRng);
                }
                if (c.mask) {
                    std::mt19937 maskRng(seed + 5);
                    t->core->setSoftMask(RandomMask(kW, kH, maskRng, extremeMask));
                }
            }
            uint8_t color[3];
            FillRandom(color, 3, rng);
            if (plainGrey) color[1] = color[2] = color[0];
            const uint8_t sourceAlpha = static_cast<uint8_t>(c.sourceAlpha >= 0 ? c.sourceAlpha : rng() % 255);
            RasterPaintPipe pa, pb;
            a->initPaintPipe(&pa, color, sourceAlpha, c.usesShape, false);
            b->initPaintPipe(&pb, color, sourceAlpha, c.usesShape, false);
            ASSERT_TRUE(pa.run == c.painter) << "case for mode " << c.mode << " chose another painter";
            pb.run = GeneralPainter(c.mode);

            std::vector<uint8_t> shape(kW), colors(3 * kW);
            FillRandom(colors.data(), colors.size(), rng);
            for (int i = 0; i < kW; ++i) {
                const unsigned v = rng() % 4;
                shape[i] = v == 0 ? 0 : v == 1 ? 255 : static_cast<uint8_t>(rng());
                if (c.mask && !extremeMask) shape[i] = (shape[i] & 1) ? 255 : 0;
            }
            // Some spans get long runs of full coverage, which the opaque
            // constant-colour painters fill at once, up to the span's end.
            if (seed % 4 == 1)
                for (int i = 0; i < kW; ++i) shape[i] = (i / 7) % 3 == 2 ? shape[i] : 255;
            // Others alternate long runs of no and of full coverage, as the
            // gaps and stems of a line of glyphs on the paper do.
            if (seed % 4 == 3 && !c.alpha)
                for (int i = 0; i < kW; ++i) shape[i] = (i / 18) % 2 ? 255 : (i % 18 == 17 ? shape[i] : 0);
            shape[0] = shape[1] = 0;  // a leading run of zeros
            const int x0 = static_cast<int>(rng() % 10), x1 = x0 + static_cast<int>(rng() % (kW - x0));
            const int y = static_cast<int>(rng() % kH);
            const uint8_t *rowColors = (seed % 3 == 0) ? colors.data() + 3 * x0 : nullptr;
            const uint8_t *rowShape = c.usesShape ? shape.data() + x0 : nullptr;
            (a.core.get()->*pa.run)(&pa, x0, x1, y, rowShape, rowColors);
            (b.core.get()->*pb.run)(&pb, x0, x1, y, rowShape, rowColors);
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " alpha plane " << c.alpha << " source alpha "
                                            << c.sourceAlpha << " seed " << seed << " span " << x0 << ".." << x1);
            ASSERT_EQ(a.data(), b.data());
            ASSERT_EQ(a.alphaPlane(), b.alphaPlane());
            ASSERT_EQ(a->touchedXMin, b->touchedXMin);
            ASSERT_EQ(a->touchedXMax, b->touchedXMax);
            ASSERT_EQ(a->touchedYMin, b->touchedYMin);
        }
    }
}

// One pixel through the general painter: the result rules with their
// rounding, knockout and non-isolated groups.
TEST(RasterPaintPipe, CompositingValues) {
    struct Case {
        const char *name;
        int mode;
        uint8_t dest[3];
        uint8_t destAlpha;
        uint8_t src[3];
        uint8_t sourceAlpha;
        int shape;  // -1: no shape row
        RasterBlendFunc blend;
        int knockout, nonIsolated;
        uint8_t backdrop[3];
        int backdropAlpha;  // -1: backdrop without alpha plane
        bool compositesNonIsolated;
        uint8_t expect[3];
        uint8_t expectAlpha;
    } cases[] = {
        // clang-format off
        {"empty destination", kRasterRGB8, {9, 9, 9}, 0, {100, 150, 200}, 128, -1, nullptr, 0, 0, {}, -1, false, {100, 150, 200}, 128},
        {"over truncates", kRasterRGB8, {0, 0, 0}, 128, {100, 100, 100}, 128, -1, nullptr, 0, 0, {}, -1, false, {66, 66, 66}, 192},
        {"full alpha mixes", kRasterRGB8, {100, 100, 100}, 255, {0, 0, 0}, 255, 1, nullptr, 0, 0, {}, -1, false, {100, 100, 100}, 255},
        {"BGR divides", kRasterBGR8, {100, 100, 100}, 255, {0, 0, 0}, 255, 1, nullptr, 0, 0, {}, -1, false, {99, 99, 99}, 255},
        {"knockout replaces", kRasterRGB8, {50, 50, 50}, 200, {200, 100, 0}, 255, 128, nullptr, 1, 0, {7, 7, 7}, -1, false, {200, 100, 0}, 128},
        {"opaque multiply", kRasterRGB8, {200, 100, 50}, 255, {128, 255, 0}, 255, -1, BlendMultiply, 0, 0, {}, -1, false, {100, 100, 0}, 255},
        {"screen at half alpha", kRasterRGB8, {200, 100, 50}, 255, {128, 255, 0}, 128, -1, BlendScreen, 0, 0, {}, -1, false, {214, 178, 50}, 255},
        {"multiply over partial", kRasterRGB8, {200, 100, 50}, 100, {128, 255, 0}, 128, -1, BlendMultiply, 0, 0, {}, -1, false, {140, 167, 14}, 178},
        {"non-isolated backdrop", kRasterRGB8, {0, 0, 0}, 50, {200, 200, 200}, 128, -1, nullptr, 0, 1, {0, 0, 0}, 100, false, {132, 132, 132}, 153},
        {"knockout over backdrop", kRasterRGB8, {9, 9, 9}, 50, {200, 200, 200}, 128, -1, nullptr, 1, 1, {60, 60, 60}, 100, false, {160, 160, 160}, 128},
        {"group correction", kRasterRGB8, {100, 100, 100}, 64, {200, 200, 200}, 255, 128, nullptr, 0, 0, {}, -1, true, {199, 199, 199}, 160},
        {"mono 8-bit", kRasterMono8, {0}, 128, {100}, 128, -1, nullptr, 0, 0, {}, -1, false, {66}, 192},
        {"opaque blend mono", kRasterMono8, {200}, 255, {128}, 255, -1, BlendMultiply, 0, 0, {}, -1, false, {100}, 255},
        {"opaque blend, partial dest", kRasterMono8, {200}, 100, {128}, 255, -1, BlendMultiply, 0, 0, {}, -1, false, {117}, 255},
        {"alpha blend mono", kRasterMono8, {200}, 100, {128}, 128, -1, BlendMultiply, 0, 0, {}, -1, false, {140}, 178},
        // clang-format on
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestRaster r(1, 1, c.mode, true);
        const int n = RasterComponents(c.mode);
        uint8_t stored[3] = {c.dest[0], c.dest[1], c.dest[2]};
        if (c.mode == kRasterBGR8) std::swap(stored[0], stored[2]);
        memcpy(r.pixmap->data, stored, static_cast<size_t>(n));
        r.pixmap->alpha[0] = c.destAlpha;
        RasterPixmap backdrop(1, 1, 1, c.mode, c.backdropAlpha >= 0, true);
        memcpy(backdrop.data, c.backdrop, static_cast<size_t>(n));
        if (c.backdropAlpha >= 0) backdrop.alpha[0] = static_cast<uint8_t>(c.backdropAlpha);
        r->groupBackdrop = &backdrop;
        r->state->blendFunction = c.blend;
        r->state->knockoutGroup = c.knockout;
        r->state->nonIsolatedGroup = c.nonIsolated;
        RasterPaintPipe pipe;
        r->initPaintPipe(&pipe, c.src, c.sourceAlpha, c.shape >= 0, c.compositesNonIsolated);
        const uint8_t shape = static_cast<uint8_t>(c.shape);
        (r.core.get()->*pipe.run)(&pipe, 0, 0, 0, c.shape >= 0 ? &shape : nullptr, nullptr);
        EXPECT_EQ(r.pixel(0, 0), std::vector<uint8_t>(c.expect, c.expect + n));
        EXPECT_EQ(r.alpha(0, 0), c.expectAlpha);
    }
}

// With an opaque destination and source the result is the blend function's
// own value, for every mode (Multiply, Screen and Overlay are worked in
// place and must agree with the functions).
TEST(RasterPaintPipe, EveryBlendModeOverOpaqueDestination) {
    const uint8_t dest[3] = {200, 90, 30}, src[3] = {60, 140, 250};
    for (int mode = 1; mode <= 15; ++mode) {
        TestRaster r(1, 1, kRasterRGB8, true);
        memcpy(r.pixmap->data, dest, 3);
        r.pixmap->alpha[0] = 255;
        r->state->blendFunction = BlendFunctionForMode(mode);
        ASSERT_NE(r->state->blendFunction, nullptr);
        RasterPaintPipe pipe;
        r->initPaintPipe(&pipe, src, 255, false, false);
        (r.core.get()->*pipe.run)(&pipe, 0, 0, 0, nullptr, nullptr);
        uint8_t expect[3];
        r->state->blendFunction(src, dest, expect, kRasterRGB8);
        EXPECT_EQ(r.pixel(0, 0), std::vector<uint8_t>(expect, expect + 3)) << "blend mode " << mode;
    }
}

TEST(RasterPaintPipe, ZeroResultAlphaWritesUntransferredZero) {
    TestRaster r(1, 1, kRasterRGB8, true);
    r.fill(77, 0);
    for (int i = 0; i < 256; ++i)
        r->state->transferRed[i] = r->state->transferGreen[i] = r->state->transferBlue[i] = 200;
    RasterPaintPipe pipe;
    const uint8_t color[3] = {10, 20, 30};
    r->initPaintPipe(&pipe, color, 0, false, false);
    (r.core.get()->*pipe.run)(&pipe, 0, 0, 0, nullptr, nullptr);
    EXPECT_EQ(r.pixel(0, 0), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(r.alpha(0, 0), 0);
}

TEST(RasterPaintPipe, TransferTablesAndByteOrder) {
    for (int mode : {kRasterRGB8, kRasterBGR8}) {
        TestRaster r(2, 1, mode, true);
        for (int i = 0; i < 256; ++i) {
            r->state->transferRed[i] = static_cast<uint8_t>(255 - i);
            r->state->transferBlue[i] = static_cast<uint8_t>(i / 2);
        }
        RasterPaintPipe pipe;
        const uint8_t source[3] = {200, 20, 100}, other[3] = {10, 20, 30};
        r->initPaintPipe(&pipe, source, 255, false, false);
        (r.core.get()->*pipe.run)(&pipe, 0, 0, 0, nullptr, nullptr);
        (r.core.get()->*pipe.run)(&pipe, 1, 1, 0, nullptr, other);
        const std::vector<uint8_t> first(r.pixmap->data, r.pixmap->data + 3);
        EXPECT_EQ(first, mode == kRasterRGB8 ? (std::vector<uint8_t>{55, 20, 50}) : (std::vector<uint8_t>{50, 20, 55}));
        EXPECT_EQ(r.pixel(1, 0), (std::vector<uint8_t>{245, 20, 15}));
    }
    // Without transfer a red source lands blue-first in a BGR pixmap.
    TestRaster bgr(1, 1, kRasterBGR8, true);
    RasterPaintPipe pipe;
    const uint8_t red[3] = {255, 0, 0};
    bgr->initPaintPipe(&pipe, red, 255, false, false);
    (bgr.core.get()->*pipe.run)(&pipe, 0, 0, 0, nullptr, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(bgr.pixmap->data, bgr.pixmap->data + 3), (std::vector<uint8_t>{0, 0, 255}));
}

TEST(RasterPaintPipe, Mono1Halftone) {
    for (int gray : {0, 128, 255}) {
        TestRaster r(8, 8, kRasterMono1, false);
        RasterPaintPipe pipe;
        const uint8_t color[3] = {static_cast<uint8_t>(gray), 0, 0};
        r->initPaintPipe(&pipe, color, 255, false, false);
        for (int y = 0; y < 8; ++y) (r.core.get()->*pipe.run)(&pipe, 0, 7, y, nullptr, nullptr);
        const int set = 64 - r.countDifferent(255);
        if (gray == 0) {
            EXPECT_EQ(set, 0);
        }
        if (gray == 255) {
            EXPECT_EQ(set, 64);
        }
        if (gray == 128) {
            // The pattern of the default screen: some set, repeating every 2.
            EXPECT_GT(set, 0);
            EXPECT_LT(set, 64);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x) EXPECT_EQ(r.pixel(x, y), r.pixel(x + 2, y + 2));
        }
    }
}

TEST(RasterPaintPipe, ModifiedRegionFollowsPaintedColumns) {
    TestRaster r(10, 2, kRasterRGB8, true);
    RasterPaintPipe pipe;
    const uint8_t color[3] = {1, 2, 3};
    r->initPaintPipe(&pipe, color, 255, true, false);
    const uint8_t zeros[10] = {};
    (r.core.get()->*pipe.run)(&pipe, 0, 9, 1, zeros, nullptr);
    EXPECT_GT(r->touchedXMin, r->touchedXMax);  // nothing painted, nothing touched
    const uint8_t shape[10] = {0, 0, 5, 0, 9, 0, 0, 0, 0, 0};
    (r.core.get()->*pipe.run)(&pipe, 0, 9, 1, shape, nullptr);
    EXPECT_EQ(r->touchedXMin, 2);
    EXPECT_EQ(r->touchedXMax, 4);
    EXPECT_EQ(r->touchedYMin, 1);
    EXPECT_EQ(r->touchedYMax, 1);
}

TEST(RasterPaintPipe, CoverageRowCountsSamples) {
    TestRaster r(4, 1, kRasterMono8, true, true);
    r.fill(0, 0);
    RasterPixmap *buf = r->coverageBuffer.get();
    memset(buf->data, 0, static_cast<size_t>(buf->rowSize) * 4);
    for (int row = 0; row < 4; ++row) buf->data[row * buf->rowSize] = 0xF0;  // pixel 0: all 16
    buf->data[0] |= 0x08;                                                    // pixel 1: one sample
    buf->data[2 * buf->rowSize + 1] = 0x33;                                  // pixel 2: 2, pixel 3: 2
    RasterPaintPipe pipe;
    const uint8_t white[3] = {255, 255, 255};
    r->initPaintPipe(&pipe, white, 255, true, false);
    r->paintCoverageRow(&pipe, 0, 3, 0);
    EXPECT_EQ(r.alpha(0, 0), 255);
    EXPECT_EQ(r.alpha(1, 0), 4);
    EXPECT_EQ(r.alpha(2, 0), r->coverageAlpha[2]);
    EXPECT_EQ(r.alpha(3, 0), r->coverageAlpha[2]);
}

TEST(RasterPaintPipe, ClipCoverageRow) {
    TestRaster r(10, 10, kRasterRGB8, true, true);
    r->state->clip->clipToRect(2.5, 2, 8, 8);
    uint8_t shape[10];
    memset(shape, 128, sizeof(shape));
    EXPECT_FALSE(r->clipCoverageRow(shape, 9, 0, 9));  // below the clip
    for (uint8_t v : shape) EXPECT_EQ(v, 0);

    memset(shape, 255, sizeof(shape));
    shape[5] = 128;
    EXPECT_TRUE(r->clipCoverageRow(shape, 4, 0, 9));
    EXPECT_EQ(shape[1], 0);
    EXPECT_EQ(shape[2], r->coverageAlpha[8]);  // half the pixel's samples
    EXPECT_EQ(shape[3], 255);                  // inside: unchanged
    EXPECT_EQ(shape[5], 128);
    EXPECT_EQ(shape[8], 0);
    // A half-covered pixel under a partial shape multiplies.
    shape[2] = 128;
    r->clipCoverageRow(shape, 4, 2, 2);
    EXPECT_EQ(shape[2], ScaleDown255(128 * r->coverageAlpha[8]));
}
