// Transparency groups and soft masks on the raster device: a group draws
// into a bitmap of its own, which is then composited onto the bitmap below
// or turned into an eight-bit mask.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "content/Function.h"
#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "geometry/BoxBounds.h"
#include "raster/RasterBlend.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"

namespace {

// The colour mode a soft-mask group's blending space asks for, or -1 to
// keep the device's.
int BlendingSpaceMode(GfxColorSpace *space) {
    switch (space->getKind()) {
        case csDeviceGray:
        case csCalGray: return tavro::kRasterMono8;
        case csDeviceRGB:
        case csCalRGB: return tavro::kRasterRGB8;
        case csICCBased:
            if (space->getComponentCount() == 1) return tavro::kRasterMono8;
            if (space->getComponentCount() == 3) return tavro::kRasterRGB8;
            return -1;
        default: return -1;
    }
}

// floor(v) held to lo..hi.
int FloorWithin(double v, int lo, int hi) {
    const double f = std::floor(v);
    if (!(f > lo)) return lo;
    return f >= hi ? hi : static_cast<int>(f);
}

// Extent of a group from its first pixel to ceil(vMax), ending at the edge
// of the bitmap below; at least 1.
int GroupExtent(int start, double vMax, int limit) {
    const double end = std::ceil(vMax);
    if (!(end + 1 <= limit)) return std::max(1, limit - start);
    return std::max(1, static_cast<int>(end) - start + 1);
}

}  // namespace

void RasterOutputDev::beginGroup(GfxDrawState *state, const double *box, GfxColorSpace *blendSpace, bool isolated,
                                 bool knockout, bool forSoftMask) {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    tavro::MapBoxCorners(state->getCTM(), box, &xMin, &yMin, &xMax, &yMax);
    const int bw = bitmap->getWidth(), bh = bitmap->getHeight();
    auto pushed = std::make_unique<GroupEntry>();
    GroupEntry *entry = pushed.get();
    entry->x = FloorWithin(xMin, 0, bw - 1);
    entry->y = FloorWithin(yMin, 0, bh - 1);
    const int w = GroupExtent(entry->x, xMax, bw);
    const int h = GroupExtent(entry->y, yMax, bh);
    entry->blendingSpace = blendSpace;
    // In a knockout group each object, an inner group too, composes with
    // the knockout group's initial backdrop, not with what the group drew
    // before it: an inner group starts on that backdrop, and in an isolated
    // knockout group (a transparent backdrop) is as good as isolated.
    const RasterCore *outer = raster.get();
    const GroupEntry *outerEntry = groupStack.get();
    const bool inKnockout = !isolated && outer->state->knockoutGroup && outerEntry;
    if (inKnockout && (outerEntry->isolated || !outer->groupBackdrop)) isolated = true;
    RasterPixmap *startOn = bitmap.get();
    int startX = entry->x, startY = entry->y;
    if (inKnockout && !isolated) {
        startOn = outer->groupBackdrop;
        startX += outer->groupBackdropX;
        startY += outer->groupBackdropY;
    }
    entry->isolated = isolated;
    entry->next = std::move(groupStack);
    groupStack = std::move(pushed);

    if (forSoftMask && isolated && blendSpace) {
        const int mode = BlendingSpaceMode(blendSpace);
        if (mode >= 0) colorMode = mode;
    }
    auto groupBitmap = std::make_unique<RasterPixmap>(w, h, rowAlignment, colorMode, true, topDownRows);
    std::unique_ptr<RasterCore> groupRaster = newNestedRaster(groupBitmap.get(), abortCheck, abortCheckData);
    // The bitmap below and its raster wait in the entry until the group ends.
    entry->savedBitmap = std::move(bitmap);
    entry->savedRaster = std::move(raster);
    bitmap = std::move(groupBitmap);
    raster = std::move(groupRaster);
    allStateChanged(state);
    if (isolated || startOn->getMode() != colorMode) {
        const uint8_t clearColor[3] = {0, 0, 0};
        raster->clear(clearColor);
    } else {
        raster->copyBackdrop(startOn, startX, startY, w, h);
    }
    // A knockout group reads its initial backdrop here, a non-isolated
    // group the alpha of what it started on.
    raster->groupBackdrop = startOn;
    raster->groupBackdropX = startX;
    raster->groupBackdropY = startY;
    raster->state->nonIsolatedGroup = !isolated;
    raster->state->knockoutGroup = knockout;
    state->shiftPosition(-entry->x, -entry->y);
    matrixChanged(state, 1, 0, 0, 1, 0, 0);
    ++offscreenDepth;
}

void RasterOutputDev::endGroup(GfxDrawState *state) {
    GroupEntry *entry = groupStack.get();
    if (!entry || !entry->savedRaster) return;
    --offscreenDepth;
    raster.reset();
    entry->bitmap = std::move(bitmap);
    bitmap = std::move(entry->savedBitmap);
    colorMode = bitmap->getMode();
    raster = std::move(entry->savedRaster);
    state->shiftPosition(entry->x, entry->y);
    matrixChanged(state, 1, 0, 0, 1, 0, 0);
}

void RasterOutputDev::popGroup() {
    std::unique_ptr<GroupEntry> entry = std::move(groupStack);
    if (entry->savedRaster) {
        // A group still open (a page that ended inside it): back to the
        // bitmap below first; the group's own bitmap goes.
        raster.reset();
        bitmap = std::move(entry->savedBitmap);
        colorMode = bitmap->getMode();
        raster = std::move(entry->savedRaster);
    }
    groupStack = std::move(entry->next);
}

void RasterOutputDev::compositeGroup(GfxDrawState *, const double *) {
    GroupEntry *entry = groupStack.get();
    if (!entry || entry->savedRaster) return;
    RasterPixmap *group = entry->bitmap.get();
    if (entry->x >= 0 && entry->x < bitmap->getWidth() && entry->y >= 0 && entry->y < bitmap->getHeight())
        raster->compositePixmap(group, entry->x, entry->y, group->getWidth(), group->getHeight(), !entry->isolated);
    popGroup();
}

std::unique_ptr<RasterPixmap> RasterOutputDev::newMask() const {
    auto mask =
        std::make_unique<RasterPixmap>(bitmap->getWidth(), bitmap->getHeight(), 1, tavro::kRasterMono8, false, true);
    if (mask->getData()) memset(mask->getData(), 0, static_cast<size_t>(mask->getRowSize()) * mask->getHeight());
    return mask;
}

void RasterOutputDev::applySoftMask(GfxDrawState *, const double *, bool alpha, Function *transfer,
                                    const int32_t *backdrop) {
    GroupEntry *entry = groupStack.get();
    if (!entry || entry->savedRaster) return;
    RasterPixmap *group = entry->bitmap.get();
    const int groupMode = group->getMode();
    uint8_t table[256];
    if (transfer) tavro::BuildTransferTable(transfer, table);
    // Outside the group's box the group paints nothing: the mask there is
    // what the backdrop gives (0 for an alpha mask).
    int outside = 0;
    if (!alpha && groupMode != tavro::kRasterMono1 && entry->blendingSpace) {
        ColorValue back = {};
        const int n = std::min(entry->blendingSpace->getComponentCount(), kMaxColorComps);
        // Without BC the backdrop is the space's initial colour, black
        // (0 0 0 1 in CMYK, where zeros would be white).
        if (!backdrop) entry->blendingSpace->getDefaultColor(&back);
        for (int i = 0; backdrop && i < n; ++i) back.c[i] = backdrop[i];
        uint8_t color[3] = {};
        tavro::ColorToRasterBytes(entry->blendingSpace, &back, groupMode, color);
        RasterCore flattener(group, 0, *raster->state->halftone, nullptr, nullptr);
        flattener.flattenOverColor(color);
        uint8_t gray = color[0];
        if (groupMode == tavro::kRasterRGB8 || groupMode == tavro::kRasterBGR8) {
            const uint8_t rgb[3] = {color[groupMode == tavro::kRasterBGR8 ? 2 : 0], color[1],
                                    color[groupMode == tavro::kRasterBGR8 ? 0 : 2]};
            RgbToGrayRow(rgb, &gray, 1);
        }
        outside = gray;
    }
    if (transfer) outside = table[outside];

    std::unique_ptr<RasterPixmap> mask = newMask();
    if (outside && mask->getData())
        memset(mask->getData(), outside, static_cast<size_t>(mask->getRowSize()) * mask->getHeight());
    const int w = std::min(mask->getWidth() - entry->x, group->getWidth());
    const int h = std::min(mask->getHeight() - entry->y, group->getHeight());
    if (entry->x >= 0 && entry->y >= 0 && w > 0 && h > 0 && mask->getData()) {
        std::vector<uint8_t> swapped(groupMode == tavro::kRasterBGR8 ? 3 * static_cast<size_t>(w) : 0);
        for (int row = 0; row < h; ++row) {
            uint8_t *out = mask->getRow(entry->y + row) + entry->x;
            const uint8_t *in = group->getRow(row);
            if (alpha) {
                if (group->getAlpha()) memcpy(out, group->getAlphaRow(row), static_cast<size_t>(w));
            } else if (groupMode == tavro::kRasterMono8) {
                memcpy(out, in, static_cast<size_t>(w));
            } else if (groupMode == tavro::kRasterMono1) {
                // Packed rows as they are; never past the row's own bytes.
                memcpy(out, in, static_cast<size_t>(std::min(w, std::abs(group->getRowSize()))));
            } else if (groupMode == tavro::kRasterBGR8) {
                // The gray weights apply to R, G, B in that order.
                for (int i = 0; i < w; ++i) {
                    swapped[3 * size_t(i)] = in[3 * size_t(i) + 2];
                    swapped[3 * size_t(i) + 1] = in[3 * size_t(i) + 1];
                    swapped[3 * size_t(i) + 2] = in[3 * size_t(i)];
                }
                RgbToGrayRow(swapped.data(), out, w);
            } else {
                RgbToGrayRow(in, out, w);
            }
            if (transfer)
                for (int i = 0; i < w; ++i) out[i] = table[out[i]];
        }
    }
    raster->setSoftMask(std::move(mask));
    popGroup();
}

void RasterOutputDev::removeSoftMask(GfxDrawState *) { raster->setSoftMask(nullptr); }

bool RasterOutputDev::useEmptySoftMask(GfxDrawState *) {
    raster->setSoftMask(newMask());
    return true;
}
