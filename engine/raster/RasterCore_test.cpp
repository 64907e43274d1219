#include "raster/RasterCore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Memory.h"
#include "raster/GlyphBitmap.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterHalftone.h"
#include "raster/RasterPixmap.h"
#include "raster/RasterSpanScanner.h"

using namespace tavro;

namespace {

std::vector<uint8_t> Bytes(const RasterPixmap &p) {
    const int abs = p.rowSize < 0 ? -p.rowSize : p.rowSize;
    const uint8_t *start = p.rowSize < 0 ? p.data + static_cast<ptrdiff_t>(p.rowSize) * (p.height - 1) : p.data;
    return std::vector<uint8_t>(start, start + static_cast<size_t>(abs) * p.height);
}

std::unique_ptr<GlyphBitmap> PendingBatch() {
    auto g = std::make_unique<GlyphBitmap>();
    g->w = g->h = 2;
    g->aa = true;
    g->data = static_cast<uint8_t *>(AllocMem(4));
    g->freeData = true;
    return g;
}

}  // namespace

TEST(RasterCore, ClearPerColourMode) {
    struct Case {
        int mode;
        bool topDown;
        uint8_t color[3];
        std::vector<uint8_t> pixel;  // expected bytes of every pixel in memory order
    } cases[] = {
        {kRasterRGB8, true, {10, 10, 10}, {10, 10, 10}}, {kRasterRGB8, false, {255, 0, 0}, {255, 0, 0}},
        {kRasterBGR8, true, {255, 0, 0}, {0, 0, 255}},   {kRasterBGR8, false, {1, 2, 3}, {3, 2, 1}},
        {kRasterMono8, false, {77, 1, 1}, {77}},
    };
    for (const Case &c : cases) {
        RasterPixmap p(5, 3, 1, c.mode, true, c.topDown);
        memset(p.alpha, 200, 15);
        RasterCore core(&p, 0, nullptr, nullptr, nullptr);
        core.clear(c.color);
        std::vector<uint8_t> expect;
        for (int i = 0; i < 15; ++i) expect.insert(expect.end(), c.pixel.begin(), c.pixel.end());
        EXPECT_EQ(Bytes(p), expect) << c.mode << " " << c.topDown;
        EXPECT_EQ(std::vector<uint8_t>(p.alpha, p.alpha + 15), std::vector<uint8_t>(15, 0));
    }
    const struct {
        uint8_t first;
        uint8_t expect;
    } mono[] = {{0x80, 0xFF}, {0x7F, 0x00}, {0xFF, 0xFF}};
    for (auto m : mono) {
        RasterPixmap p(10, 2, 4, kRasterMono1, false, false);
        RasterCore core(&p, 0, nullptr, nullptr, nullptr);
        const uint8_t color[3] = {m.first, 0, 0};
        core.clear(color);
        EXPECT_EQ(Bytes(p), std::vector<uint8_t>(8, m.expect));
    }
}

TEST(RasterCore, ConstructionDefaultsAndClearWidensTheTouchedRegion) {
    RasterPixmap p(7, 4, 1, kRasterRGB8, false, true);
    RasterCore core(&p, 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(core.componentsPerPixel, 3);
    EXPECT_EQ(core.touchedXMin, 7);
    EXPECT_EQ(core.touchedYMin, 4);
    EXPECT_EQ(core.touchedXMax, -1);
    EXPECT_EQ(core.touchedYMax, -1);
    ASSERT_NE(core.coverageBuffer, nullptr);
    EXPECT_EQ(core.coverageBuffer->width, 28);
    EXPECT_EQ(core.coverageBuffer->height, 4);
    EXPECT_EQ(core.coverageBuffer->mode, kRasterMono1);
    const uint8_t alpha[17] = {0, 4, 11, 21, 32, 45, 59, 74, 90, 108, 126, 145, 166, 187, 209, 231, 255};
    EXPECT_EQ(memcmp(core.coverageAlpha, alpha, 17), 0);

    const RasterDrawParams *s = core.state.get();
    EXPECT_EQ(s->matrix[0], 1);
    EXPECT_EQ(s->matrix[3], 1);
    EXPECT_EQ(s->miterLimit, 10.0);
    EXPECT_EQ(s->flatness, 1.0);
    EXPECT_EQ(s->fillAlpha, 1.0);
    EXPECT_EQ(s->blendFunction, nullptr);
    EXPECT_EQ(s->transferGray[200], 200);
    EXPECT_EQ(s->clip->pixelXMax, 6);
    EXPECT_EQ(s->clip->pixelYMax, 3);
    EXPECT_EQ(s->clip->antialias, 1);
    EXPECT_EQ(s->halftone->size, 2);

    const uint8_t white[3] = {255, 255, 255};
    core.clear(white);
    EXPECT_EQ(core.touchedXMin, 0);
    EXPECT_EQ(core.touchedYMin, 0);
    EXPECT_EQ(core.touchedXMax, 6);
    EXPECT_EQ(core.touchedYMax, 3);

    RasterPixmap mono(3, 3, 1, kRasterMono8, false, true);
    RasterCore plain(&mono, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(plain.coverageBuffer, nullptr);
    EXPECT_EQ(plain.componentsPerPixel, 1);
}

TEST(RasterCore, SaveAndRestoreKeepEveryStateField) {
    RasterPixmap p(4, 4, 1, kRasterRGB8, false, true);
    RasterCore core(&p, 0, nullptr, nullptr, nullptr);
    RasterDrawParams *bottom = core.state.get();
    const double dash[2] = {3, 1};
    core.setLineDash(0.5, dash, 2);
    bottom->matrix[4] = 7;
    bottom->strokeAlpha = 0.25;
    bottom->lineWidth = 2;
    auto ownMask = std::make_unique<RasterPixmap>(4, 4, 1, kRasterMono8, false, true);
    RasterPixmap *mask = ownMask.get();
    core.setSoftMask(std::move(ownMask));

    core.saveState();
    RasterDrawParams *top = core.state.get();
    ASSERT_NE(top, bottom);
    EXPECT_EQ(top->next.get(), bottom);
    EXPECT_EQ(top->matrix[4], 7);
    EXPECT_EQ(top->strokeAlpha, 0.25);
    EXPECT_EQ(top->halftone, bottom->halftone);
    EXPECT_EQ(top->ownHalftone, nullptr);  // borrowed
    EXPECT_EQ(top->clip, bottom->clip);
    EXPECT_EQ(top->ownClip, nullptr);
    EXPECT_EQ(top->softMask, mask);
    EXPECT_EQ(top->ownSoftMask, nullptr);
    ASSERT_EQ(top->dashCount, 2);
    EXPECT_NE(top->dashArray, bottom->dashArray);
    EXPECT_EQ(top->dashArray[0], 3);
    EXPECT_EQ(top->dashPhase, 0.5);

    // Change everything in the saved copy.
    top->matrix[4] = 99;
    const uint8_t red[3] = {255, 0, 0};
    core.setFillColor(red);
    top->strokeColor[1] = 9;
    core.setFillAlpha(0.5);
    top->strokeAlpha = 0.75;
    top->lineWidth = 5;
    top->lineCap = 1;
    top->lineJoin = 2;
    top->miterLimit = 3;
    top->flatness = 4;
    top->strokeAdjust = 1;
    top->blendFunction = BlendMultiply;
    top->transferRed[0] = 50;
    const double dash2[1] = {8};
    core.setLineDash(1.5, dash2, 1);
    core.setSoftMask(std::make_unique<RasterPixmap>(4, 4, 1, kRasterMono8, false, true));
    top->ownClipForChange();
    top->clip->clipToRect(1, 1, 2, 2);

    EXPECT_EQ(core.restoreState(), 0);
    const RasterDrawParams *s = core.state.get();
    EXPECT_EQ(s, bottom);
    EXPECT_EQ(s->matrix[4], 7);
    EXPECT_EQ(s->fillColor[0], 0);
    EXPECT_EQ(s->strokeColor[1], 0);
    EXPECT_EQ(s->fillAlpha, 1.0);
    EXPECT_EQ(s->strokeAlpha, 0.25);
    EXPECT_EQ(s->lineWidth, 2);
    EXPECT_EQ(s->lineCap, 0);
    EXPECT_EQ(s->lineJoin, 0);
    EXPECT_EQ(s->miterLimit, 10);
    EXPECT_EQ(s->flatness, 1);
    EXPECT_EQ(s->strokeAdjust, 0);
    EXPECT_EQ(s->blendFunction, nullptr);
    EXPECT_EQ(s->transferRed[0], 0);
    ASSERT_EQ(s->dashCount, 2);
    EXPECT_EQ(s->dashArray[1], 1);
    EXPECT_EQ(s->dashPhase, 0.5);
    EXPECT_EQ(s->softMask, mask);
    EXPECT_EQ(s->clip->pixelXMin, 0);
    EXPECT_EQ(s->clip->pixelXMax, 3);

    EXPECT_EQ(core.restoreState(), RasterCore::resultNothingSaved);
    EXPECT_EQ(core.state.get(), bottom);
}

TEST(RasterCore, RestoreTrimsExactlyTheClipPathsAddedSinceTheSave) {
    RasterPixmap p(8, 8, 1, kRasterMono8, false, true);
    RasterCore core(&p, 0, nullptr, nullptr, nullptr);
    auto addPath = [&core]() {
        RasterDrawParams *s = core.state.get();
        s->ownClipForChange();  // a shared clip is copied on its first change
        s->clip->addPath(std::make_unique<RasterSpanScanner>(0, 0, 0, 7, 0, 7), 0);
        return s->clip->paths->scanners[s->clip->pathCount - 1].get();
    };
    RasterSpanScanner *outer = addPath();
    RasterClipPathList *list = core.state->clip->paths;
    core.saveState();
    addPath();
    core.saveState();
    addPath();
    addPath();
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(core.state->clip->level, 2);
    EXPECT_EQ(core.restoreState(), 0);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(core.restoreState(), 0);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->scanners[0].get(), outer);
    EXPECT_EQ(core.state->clip->pathCount, 1);
    // Restoring a state that never changed its clip keeps the list.
    core.saveState();
    EXPECT_EQ(core.restoreState(), 0);
    EXPECT_EQ(list->count(), 1);
}

TEST(RasterCore, FillChangesFlushThePendingGlyphBatchOnlyWhenTheValueDiffers) {
    RasterPixmap p(4, 4, 1, kRasterRGB8, false, true);
    RasterCore core(&p, 1, nullptr, nullptr, nullptr);
    core.glyphBatch = PendingBatch();
    const uint8_t black[3] = {0, 0, 0}, blue[3] = {0, 0, 255};
    core.setFillColor(black);
    EXPECT_NE(core.glyphBatch->data, nullptr);
    core.setFillAlpha(1.0);
    EXPECT_NE(core.glyphBatch->data, nullptr);
    core.setFillColor(blue);
    EXPECT_EQ(core.glyphBatch->data, nullptr);
    EXPECT_EQ(core.glyphBatch->w, 0);
    EXPECT_EQ(core.state->fillColor[2], 255);

    core.glyphBatch->data = static_cast<uint8_t *>(AllocMem(4));
    core.glyphBatch->w = core.glyphBatch->h = 2;
    core.setFillAlpha(0.5);
    EXPECT_EQ(core.glyphBatch->data, nullptr);
    EXPECT_EQ(core.state->fillAlpha, 0.5);
}

TEST(RasterCore, DestroyingWithSavedStatesAndAPendingBatchReleasesAll) {
    RasterPixmap p(4, 4, 1, kRasterMono1, false, true);
    RasterHalftoneParams hp;
    hp.size = 8;
    auto *core = new RasterCore(&p, 1, &hp, nullptr, nullptr);
    EXPECT_EQ(core->state->halftone->size, 8);
    core->setSoftMask(std::make_unique<RasterPixmap>(4, 4, 1, kRasterMono8, false, true));
    for (int i = 0; i < 3; ++i) {
        core->saveState();
        core->setSoftMask(std::make_unique<RasterPixmap>(4, 4, 1, kRasterMono8, false, true));
        core->state->ownClipForChange();
        core->state->clip->addPath(std::make_unique<RasterSpanScanner>(1, 1, 0, 3, 0, 3), 1);
    }
    core->glyphBatch = PendingBatch();

    // A nested raster copies the screen of the raster it belongs to.
    RasterPixmap cell(2, 2, 1, kRasterMono1, false, true);
    RasterCore nested(&cell, 0, *core->state->halftone, nullptr, nullptr);
    EXPECT_NE(nested.state->halftone, core->state->halftone);
    EXPECT_EQ(nested.state->halftone->size, 8);
    EXPECT_NE(nested.state->ownHalftone, nullptr);
    delete core;  // ASan reports double frees and use after free here
    EXPECT_EQ(nested.state->halftone->size, 8);
}

TEST(RasterCore, SetLineDashCopiesOrClears) {
    RasterPixmap p(2, 2, 1, kRasterMono8, false, true);
    RasterCore core(&p, 0, nullptr, nullptr, nullptr);
    double d[3] = {1, 2, 3};
    core.setLineDash(4, d, 3);
    d[0] = 100;
    ASSERT_EQ(core.state->dashCount, 3);
    EXPECT_EQ(core.state->dashArray[0], 1);
    EXPECT_EQ(core.state->dashPhase, 4);
    core.setLineDash(0, d, 0);
    EXPECT_EQ(core.state->dashArray, nullptr);
    EXPECT_EQ(core.state->dashCount, 0);
    core.setLineDash(0, d, -2);
    EXPECT_EQ(core.state->dashCount, 0);
}
