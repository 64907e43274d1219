// Tiling patterns on the GDI+ device's own pixels as one fill: a tile of
// the lattice (a block of whole cells, its sides close to whole pixels)
// drawn once into a bitmap, which a texture brush repeats over the clip.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "content/ContentInterpreter.h"
#include "content/GfxDrawState.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "raster/RasterOutputDev.h"

namespace {

// A tile is at least this many pixels along each side of the lattice (a
// block of cells), so that stretching it to whole pixels changes little.
constexpr double kMinTileSide = 32;
// The most cells a tile's side takes while looking for a block whose side
// is a whole number of pixels.
constexpr int kMaxBlockCells = 24;
// Tiles above this many pixels, or longer than this on a side, are left to
// the cell bitmaps.
constexpr double kMaxTilePixels = 1000000;
constexpr double kMaxTileSide = 4096;
// The most cells drawn into one tile (large boxes over small steps overlap
// many neighbours): beyond it the cell bitmaps take the fill.
constexpr int64_t kMaxTileCells = 4096;
// Sides within this of whole pixels count as whole.
constexpr double kWholePixel = 1e-6;
// A tile along the axes stretched by less than this to whole pixels takes
// its pixels as they are (a pixel doubled or dropped every 1 / this), where
// blending neighbours would blur every thin line of it.
constexpr double kNearestStretch = 1.0 / 512;
// Neighbouring cells whose boxes come this near (device pixels) are drawn
// into the tile too: their anti-aliased edges reach into it.
constexpr double kEdgePixels = 1;

// The number of cells n whose length n * step is nearest a whole number of
// pixels, relative to it: the fewest whose length is whole, else from the
// fewest that reach kMinTileSide.
int BlockCells(double step) {
    for (int n = 1; n <= kMaxBlockCells; ++n)
        if (std::fabs(n * step - std::round(n * step)) < kWholePixel * n) return n;
    const int least = std::max(1, int(std::ceil(kMinTileSide / step)));
    int best = least;
    double bestError = INFINITY;
    for (int n = least; n < least + kMaxBlockCells; ++n) {
        const double side = n * step, error = std::fabs(side - std::round(side)) / side;
        if (error < bestError - 1e-12) best = n, bestError = error;
        if (error < kWholePixel) break;
    }
    return best;
}

}  // namespace

bool GdiplsOutputDev::fillTilingRepeated(GfxDrawState *state, ContentInterpreter *interp, PDFValue *content,
                                         GfxResourceScope *resources, const double *matrix, const double *box,
                                         double xStep, double yStep) {
    if (!drawsOwnPixels() || !canvas->getGraphics()) return false;
    const double *c = state->getCTM();
    const double *m = matrix;
    // Pattern space to the device.
    const double d[6] = {m[0] * c[0] + m[1] * c[2], m[0] * c[1] + m[1] * c[3],        m[2] * c[0] + m[3] * c[2],
                         m[2] * c[1] + m[3] * c[3], m[4] * c[0] + m[5] * c[2] + c[4], m[4] * c[1] + m[5] * c[3] + c[5]};
    // The lattice's steps on the device.
    const double ux = d[0] * xStep, uy = d[1] * xStep, vx = d[2] * yStep, vy = d[3] * yStep;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy), det = ux * vy - uy * vx;
    if (!std::isfinite(det) || !(lu > 0) || !(lv > 0) || std::fabs(det) < 1) return false;
    const int n = BlockCells(lu), k = BlockCells(lv);
    const double w = std::max(1.0, std::round(n * lu)), h = std::max(1.0, std::round(k * lv));
    if (w > kMaxTileSide || h > kMaxTileSide || w * h > kMaxTilePixels) return false;
    // Tile pixel (a, b) lies at device o + a A + b B: the block's sides
    // stretched to whole pixels, from a whole device pixel, each side
    // running rightwards or downwards (the tile drawn upright on the page).
    const double sa = ux < -kWholePixel || (std::fabs(ux) <= kWholePixel && uy < 0) ? -1 : 1;
    const double sb = vy < -kWholePixel || (std::fabs(vy) <= kWholePixel && vx < 0) ? -1 : 1;
    const double ax = sa * n * ux / w, ay = sa * n * uy / w, bx = sb * k * vx / h, by = sb * k * vy / h;
    const double ox = std::floor(d[4]), oy = std::floor(d[5]);
    const double tileDet = ax * by - ay * bx;
    // The device to the tile.
    const double toTile[6] = {by / tileDet,
                              -ay / tileDet,
                              -bx / tileDet,
                              ax / tileDet,
                              (bx * oy - by * ox) / tileDet,
                              (ay * ox - ax * oy) / tileDet};
    // The cells whose boxes reach the tile, in lattice units (cell (i, j)
    // spans box / step + (i, j)): the tile spans n cells from e and k from
    // f, its corner, forwards or backwards as its sides run, and a margin
    // holds anti-aliased edges.
    const double e = ((ox - d[4]) * vy - (oy - d[5]) * vx) / det, f = ((oy - d[5]) * ux - (ox - d[4]) * uy) / det;
    const double e0 = sa > 0 ? e : e - n, f0 = sb > 0 ? f : f - k;
    const double marginI = kEdgePixels * (std::fabs(vy) + std::fabs(vx)) / std::fabs(det);
    const double marginJ = kEdgePixels * (std::fabs(uy) + std::fabs(ux)) / std::fabs(det);
    const double bi0 = std::min(box[0], box[2]) / std::fabs(xStep), bi1 = std::max(box[0], box[2]) / std::fabs(xStep);
    const double bj0 = std::min(box[1], box[3]) / std::fabs(yStep), bj1 = std::max(box[1], box[3]) / std::fabs(yStep);
    // A negative step runs the lattice the other way along its box.
    const double ci0 = xStep > 0 ? bi0 : -bi1, ci1 = xStep > 0 ? bi1 : -bi0;
    const double cj0 = yStep > 0 ? bj0 : -bj1, cj1 = yStep > 0 ? bj1 : -bj0;
    const double i0 = std::floor(e0 - ci1 - marginI) + 1, i1 = std::ceil(e0 + n - ci0 + marginI) - 1;
    const double j0 = std::floor(f0 - cj1 - marginJ) + 1, j1 = std::ceil(f0 + k - cj0 + marginJ) - 1;
    if (!std::isfinite(i0 + i1 + j0 + j1) || (i1 - i0 + 1) * (j1 - j0 + 1) > double(kMaxTileCells)) return false;

    // Steps of a few pixels: drawn finer and averaged down, as anti-aliasing
    // each cell's edges against its clip's would lose coverage.
    const int fine = std::min(lu, lv) < RasterOutputDev::kMinStampedStepPixels ? RasterOutputDev::kBlockSupersample : 1;
    if (w * h * fine * fine > kMaxTilePixels) return false;
    double saved[6];
    memcpy(saved, c, sizeof saved);
    // The CTM followed by the device to the (finer) tile.
    double t[6];
    for (int q = 0; q < 6; ++q) t[q] = toTile[q] * fine;
    state->setCTM(saved[0] * t[0] + saved[1] * t[2], saved[0] * t[1] + saved[1] * t[3],
                  saved[2] * t[0] + saved[3] * t[2], saved[2] * t[1] + saved[3] * t[3],
                  saved[4] * t[0] + saved[5] * t[2] + t[4], saved[4] * t[1] + saved[5] * t[3] + t[5]);
    bool aborted = false;
    std::unique_ptr<GdiplsBitmap> tile = drawOffscreen(state, 0, 0, w * fine, h * fine, [&] {
        // Rows, and cells in a row, in the order the page paints them.
        for (double j = j0; j <= j1 && !aborted; ++j) {
            AbortCheckFn check = interp->getAbortCheck();
            aborted = check && check(interp->getAbortData());
            for (double i = i0; i <= i1 && !aborted; ++i) {
                double cell[6];
                tavro::TilingCellMatrix(m, xStep, yStep, int64_t(i), int64_t(j), cell);
                interp->drawForm({.content = content, .resources = resources, .matrix = cell, .box = box});
            }
        }
    });
    state->setCTM(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
    matrixChanged(state, 1, 0, 0, 1, 0, 0);
    if (aborted) return true;
    if (tile && fine > 1) tile = AverageBlocks(tile->getImage(), fine, 0, 0, int(w), int(h));
    if (!tile || !tile->getImage()) return false;

    plat::TextureBrush brush(tile->getImage());
    brush.transform = plat::Matrix(float(ax), float(ay), float(bx), float(by), float(ox), float(oy));
    brush.opacity = float(canvas->getState()->fillOpacity);
    // A lattice along the axes, hardly stretched, copies the tile's pixels.
    const bool axisAligned = (std::fabs(ay) < kWholePixel && std::fabs(bx) < kWholePixel) ||
                             (std::fabs(ax) < kWholePixel && std::fabs(by) < kWholePixel);
    brush.nearest = axisAligned && std::fabs(std::fabs(ax + bx) - 1) < kNearestStretch &&
                    std::fabs(std::fabs(ay + by) - 1) < kNearestStretch;
    fillClipWithBrush(brush);
    return true;
}
