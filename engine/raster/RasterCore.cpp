#include "raster/RasterCore.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Memory.h"
#include "raster/GlyphBitmap.h"
#include "raster/GlyphFront.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterHalftone.h"
#include "raster/RasterPixmap.h"
#include "raster/RasterSpanScanner.h"

void RasterCore::init(RasterPixmap *bitmapA, int vectorAntialiasA, RasterAbortCheck abortCheckA,
                      void *abortCheckDataA) {
    bitmap = bitmapA;
    componentsPerPixel = tavro::RasterComponents(bitmap->mode);
    rowShape = static_cast<uint8_t *>(AllocMem(bitmap->width));
    groupBackdrop = nullptr;
    groupBackdropX = groupBackdropY = 0;
    memset(coverageAlpha, 0, sizeof(coverageAlpha));
    if (vectorAntialiasA) {
        // One pixel row of samples: kAASize one-bit rows of kAASize * width columns.
        const int64_t samples = tavro::kAASize * static_cast<int64_t>(bitmap->width);
        coverageBuffer = std::make_unique<RasterPixmap>(samples <= INT32_MAX ? static_cast<int>(samples) : -1,
                                                        tavro::kAASize, 1, tavro::kRasterMono1, false, true);
        // An alpha for every count of covered samples, 0 to all of them.
        constexpr int kSamples = tavro::kAASize * tavro::kAASize;
        static_assert(sizeof(coverageAlpha) == kSamples + 1);
        for (int i = 0; i <= kSamples; ++i)
            coverageAlpha[i] = static_cast<uint8_t>(std::floor(255.0 * std::pow(double(i) / kSamples, 1.5) + 0.5));
    }
    minLineWidth = 0;
    touchedXMin = bitmap->width;
    touchedYMin = bitmap->height;
    touchedXMax = touchedYMax = -1;
    vectorAntialias = vectorAntialiasA;
    patternPainting = 0;
    glyphBatchStride = 0;
    abortCheck = abortCheckA;
    abortCheckData = abortCheckDataA;
    callbackPixelCount = 0;
}

RasterCore::RasterCore(RasterPixmap *bitmapA, int vectorAntialiasA, const RasterHalftoneParams *halftoneParams,
                       RasterAbortCheck abortCheckA, void *abortCheckDataA) {
    init(bitmapA, vectorAntialiasA, abortCheckA, abortCheckDataA);
    state = std::make_unique<RasterDrawParams>(bitmap->width, bitmap->height, vectorAntialias, halftoneParams);
}

RasterCore::RasterCore(RasterPixmap *bitmapA, int vectorAntialiasA, const RasterHalftone &halftone,
                       RasterAbortCheck abortCheckA, void *abortCheckDataA) {
    init(bitmapA, vectorAntialiasA, abortCheckA, abortCheckDataA);
    state = std::make_unique<RasterDrawParams>(bitmap->width, bitmap->height, vectorAntialias, halftone);
}

RasterCore::~RasterCore() {
    while (restoreState() == resultOk) {}
    free(rowShape);
    if (glyphBatch && glyphBatch->freeData) free(glyphBatch->data);
}

void RasterCore::saveState() {
    std::unique_ptr<RasterDrawParams> saved = state->copy();
    saved->next = std::move(state);
    state = std::move(saved);
}

int RasterCore::restoreState() {
    if (!state->next) return resultNothingSaved;
    std::unique_ptr<RasterDrawParams> popped = std::move(state);
    state = std::move(popped->next);
    // Drop the clip paths added since the save.
    RasterClipRegion *clip = state->clip;
    while (clip->paths->count() > clip->pathCount) clip->paths->removeLast();
    popped.reset();
    return resultOk;
}

void RasterCore::clear(const uint8_t *color) {
    const int h = bitmap->height;
    const int absRow = bitmap->rowSize < 0 ? -bitmap->rowSize : bitmap->rowSize;
    // Lowest address of the data block, whichever way the rows run.
    uint8_t *base =
        bitmap->rowSize < 0 && h > 0 ? bitmap->data + static_cast<ptrdiff_t>(bitmap->rowSize) * (h - 1) : bitmap->data;
    const size_t total = static_cast<size_t>(absRow) * static_cast<size_t>(h);
    if (base && total) {
        switch (bitmap->mode) {
            case tavro::kRasterMono1: memset(base, (color[0] & 0x80) ? 0xFF : 0x00, total); break;
            case tavro::kRasterMono8: memset(base, color[0], total); break;
            case tavro::kRasterRGB8:
            case tavro::kRasterBGR8: {
                if (color[0] == color[1] && color[1] == color[2]) {
                    memset(base, color[0], total);
                    break;
                }
                uint8_t px[3];
                if (bitmap->mode == tavro::kRasterRGB8) {
                    px[0] = color[0], px[1] = color[1], px[2] = color[2];
                } else {
                    px[0] = color[2], px[1] = color[1], px[2] = color[0];
                }
                // Fill the first row pixel by pixel, then copy it to the others.
                const int w = bitmap->width;
                uint8_t *first = base;
                for (int x = 0; x < w; ++x) memcpy(first + 3 * static_cast<size_t>(x), px, 3);
                for (int y = 1; y < h; ++y)
                    memcpy(base + static_cast<size_t>(y) * absRow, first, 3 * static_cast<size_t>(w));
                break;
            }
            default: break;
        }
    }
    if (bitmap->alpha) memset(bitmap->alpha, 0, static_cast<size_t>(bitmap->width) * static_cast<size_t>(h));
    if (touchedXMin > 0) touchedXMin = 0;
    if (touchedYMin > 0) touchedYMin = 0;
    if (touchedXMax < bitmap->width - 1) touchedXMax = bitmap->width - 1;
    if (touchedYMax < bitmap->height - 1) touchedYMax = bitmap->height - 1;
}

void RasterCore::setFillColor(const uint8_t *color) {
    if (memcmp(state->fillColor, color, 3) != 0) {
        flushGlyphBatch();
        memcpy(state->fillColor, color, 3);
    }
}

void RasterCore::setFillAlpha(double alpha) {
    if (state->fillAlpha != alpha) {
        flushGlyphBatch();
        state->fillAlpha = alpha;
    }
}

void RasterCore::setLineDash(double phase, const double *array, int count) {
    free(state->dashArray);
    state->dashArray = nullptr;
    if (count > 0 && array) {
        state->dashArray = static_cast<double *>(AllocArray(count, sizeof(double)));
        memcpy(state->dashArray, array, sizeof(double) * count);
    }
    state->dashCount = state->dashArray ? count : 0;
    state->dashPhase = phase;
}

void RasterCore::setSoftMask(std::unique_ptr<RasterPixmap> mask) { state->setOwnSoftMask(std::move(mask)); }

void RasterCore::flushGlyphBatch() {
    if (!glyphBatch) return;
    if (glyphBatch->data && glyphBatch->w > 0 && glyphBatch->h > 0) {
        // The batch's x and y are the device position of its top-left pixel.
        // Rows of a batch that kept room to the right close up first.
        for (int r = 1; glyphBatchStride > glyphBatch->w && r < glyphBatch->h; ++r)
            memmove(glyphBatch->data + static_cast<size_t>(r) * glyphBatch->w,
                    glyphBatch->data + static_cast<size_t>(r) * glyphBatchStride, static_cast<size_t>(glyphBatch->w));
        GlyphBitmap merged = *glyphBatch;
        merged.x = merged.y = 0;
        drawGlyphBitmap(glyphBatch->x, glyphBatch->y, &merged);
    }
    if (glyphBatch->freeData) free(glyphBatch->data);
    glyphBatch->data = nullptr;
    glyphBatch->x = glyphBatch->y = glyphBatch->w = glyphBatch->h = 0;
    glyphBatch->freeData = true;
    glyphBatch->aa = true;
}
