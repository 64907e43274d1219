// Tiling patterns on the GDI+ device: on the own pixels a tile repeated as
// one fill (GdiplsOutputDevRepeat.cpp); where that cannot be, and on
// printers, one cell interpreted into a transparent bitmap and composited
// once per cell, or, for very large cells, every cell interpreted straight
// onto the page.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "content/ContentInterpreter.h"
#include "content/GfxDrawState.h"
#include "core/EngineError.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "geometry/BoxBounds.h"
#include "raster/RasterOutputDev.h"

namespace {

// Cells above this many pixels are interpreted once per cell on the page.
constexpr double kMaxBitmapCellPixels = 1000000;
// The work one fill may do, in pixels: every cell counts its pixels and
// kCellOverheadPixels for being placed. Above it (a tiny step over a large
// area would run for hours) the area is filled with the cell's average
// colour, as it is when a cell is smaller than a pixel; cells too large for
// a bitmap are interpreted one by one as far as the work allows.
constexpr double kMaxTilingWork = 4e8;
constexpr double kCellOverheadPixels = 64;
// A cell averaged is drawn at least about this many pixels on a side, so
// that the anti-aliasing measures what it covers.
constexpr int kAverageCellSide = 32;
// The abort callback is asked once per this many composited cells (and
// before every interpreted cell).
constexpr int kAbortCheckCells = 256;

bool Aborted(ContentInterpreter *interp) {
    AbortCheckFn check = interp->getAbortCheck();
    return check && check(interp->getAbortData());
}

}  // namespace

void GdiplsOutputDev::fillTilingPattern(GfxDrawState *state, ContentInterpreter *interp, PDFValue *content, int,
                                        GfxResourceScope *resources, const double *matrix, const double *box, int x0,
                                        int y0, int x1, int y1, double xStep, double yStep) {
    if (!canvas || suppressDrawing) return;
    if (RecordsRegions(targetMode)) {
        recordClipRegion();
        return;
    }
    const double *c = state->getCTM();
    const double *m = matrix;
    const double toDevice[6] = {m[0] * c[0] + m[1] * c[2],        m[0] * c[1] + m[1] * c[3],
                                m[2] * c[0] + m[3] * c[2],        m[2] * c[1] + m[3] * c[3],
                                m[4] * c[0] + m[5] * c[2] + c[4], m[4] * c[1] + m[5] * c[3] + c[5]};
    double xMin, yMin, xMax, yMax;
    tavro::MapBoxCorners(toDevice, box, &xMin, &yMin, &xMax, &yMax);
    if (!(xMax > xMin) || !(yMax > yMin) || !std::isfinite(xMax - xMin) || !std::isfinite(yMax - yMin)) return;
    // A step of 0 puts every copy in one place: nothing is drawn.
    if (x1 <= x0 || y1 <= y0 || !std::isfinite(xStep) || !std::isfinite(yStep) || xStep == 0 || yStep == 0) return;
    const double cx = std::floor(xMin), cy = std::floor(yMin);
    const double w = std::ceil(xMax) - cx, h = std::ceil(yMax) - cy;
    const double cells = (double(x1) - x0) * (double(y1) - y0);
    const bool direct = w * h > kMaxBitmapCellPixels;
    if (std::fabs(cx) > plat::Bitmap::kMaxSide * 4.0 || std::fabs(cy) > plat::Bitmap::kMaxSide * 4.0) {
        EmitEngineError(errSyntaxWarning, -1, "Tiling pattern of too many cells");
        return;
    }
    const double work = cells * (w * h + kCellOverheadPixels);
    if (work > kMaxTilingWork) EmitEngineError(errSyntaxWarning, -1, "Tiling pattern of too many cells");
    const double stepPixels =
        std::fabs(toDevice[0] * toDevice[3] - toDevice[1] * toDevice[2]) * std::fabs(xStep * yStep);
    if (!direct && (work > kMaxTilingWork || stepPixels < 1)) {
        fillTilingAverage(state, interp, content, resources, matrix, box, x0, y0, x1, y1, xStep, yStep, w, h,
                          stepPixels);
        return;
    }
    if (!direct && fillTilingRepeated(state, interp, content, resources, matrix, box, xStep, yStep)) return;
    if (direct) {
        int64_t left = int64_t(std::max(1.0, kMaxTilingWork / (w * h)));
        for (int j = y0; j < y1; ++j)
            for (int i = x0; i < x1; ++i) {
                if (left-- <= 0 || Aborted(interp)) return;
                double cell[6];
                tavro::TilingCellMatrix(m, xStep, yStep, i, j, cell);
                interp->drawForm({.content = content, .resources = resources, .matrix = cell, .box = box});
            }
        return;
    }
    // Cells a few pixels apart are stamped in blocks, drawn finer and
    // averaged down (a block past the last column or row draws cells the
    // fill's clip leaves out).
    TilingBlock block;
    tavro::TilingBlockSize(toDevice, xStep, yStep, int(std::min(double(x1) - x0, double(INT32_MAX))),
                           int(std::min(double(y1) - y0, double(INT32_MAX))), &block.columns, &block.rows);
    block.xStep = xStep;
    block.yStep = yStep;
    std::unique_ptr<GdiplsBitmap> cell;
    double bx = cx, by = cy, bw = w, bh = h;
    if (block.columns > 1 || block.rows > 1)
        cell = drawTilingBlock(state, interp, content, resources, matrix, box, block, &bx, &by, &bw, &bh);
    if (!cell) {
        block.columns = block.rows = 1;
        bx = cx, by = cy, bw = w, bh = h;
        cell = drawTilingCell(state, interp, content, resources, matrix, box, cx, cy, w, h);
    }
    if (!cell) return;
    // All the cells are one object of a knockout group.
    GdiplsKnockoutObject object(canvas.get(), false);
    const double *d = state->getCTM();
    int composited = 0;
    for (int64_t j = y0; j < y1; j += block.rows)
        for (int64_t i = x0; i < x1; i += block.columns) {
            if (composited++ % kAbortCheckCells == 0 && Aborted(interp)) return;
            const double tx = m[0] * double(i) * xStep + m[2] * double(j) * yStep;
            const double ty = m[1] * double(i) * xStep + m[3] * double(j) * yStep;
            const double dx = d[0] * tx + d[2] * ty, dy = d[1] * tx + d[3] * ty;
            canvas->compositeBitmap(cell.get(), int(std::floor(dx + bx + 0.5)), int(std::floor(dy + by + 0.5)), int(bw),
                                    int(bh), 1, 1, false);
        }
}

std::unique_ptr<GdiplsBitmap> GdiplsOutputDev::drawTilingBlock(GfxDrawState *state, ContentInterpreter *interp,
                                                               PDFValue *content, GfxResourceScope *resources,
                                                               const double *matrix, const double *box,
                                                               const TilingBlock &block, double *x, double *y,
                                                               double *w, double *h) {
    constexpr int s = RasterOutputDev::kBlockSupersample;
    double blockBox[4];
    tavro::TilingBlockBox(box, block.xStep, block.yStep, block.columns, block.rows, blockBox);
    if (!tavro::TilingCellPixels(matrix, state->getCTM(), blockBox, x, y, w, h) ||
        *w * *h * s * s > kMaxBitmapCellPixels)
        return nullptr;
    double saved[6];
    memcpy(saved, state->getCTM(), sizeof saved);
    state->setCTM(saved[0] * s, saved[1] * s, saved[2] * s, saved[3] * s, saved[4] * s, saved[5] * s);
    double fx = 0, fy = 0, fw = 0, fh = 0;
    std::unique_ptr<GdiplsBitmap> fine;
    if (tavro::TilingCellPixels(matrix, state->getCTM(), blockBox, &fx, &fy, &fw, &fh))
        fine = drawTilingCell(state, interp, content, resources, matrix, box, fx, fy, fw, fh, &block);
    state->setCTM(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
    matrixChanged(state, 1, 0, 0, 1, 0, 0);
    if (!fine || !fine->getImage()) return nullptr;
    return AverageBlocks(fine->getImage(), s, int(*x) * s - int(fx), int(*y) * s - int(fy), int(*w), int(*h));
}

std::unique_ptr<GdiplsBitmap> GdiplsOutputDev::drawTilingCell(GfxDrawState *state, ContentInterpreter *interp,
                                                              PDFValue *content, GfxResourceScope *resources,
                                                              const double *matrix, const double *box, double cx,
                                                              double cy, double w, double h, const TilingBlock *block) {
    return drawOffscreen(state, cx, cy, w, h, [&] {
        const int columns = block ? block->columns : 1, rows = block ? block->rows : 1;
        for (int j = 0; j < rows && !(j > 0 && Aborted(interp)); ++j)
            for (int i = 0; i < columns; ++i) {
                double cellMatrix[6];
                tavro::TilingCellMatrix(matrix, block ? block->xStep : 0, block ? block->yStep : 0, i, j, cellMatrix);
                interp->drawForm({.content = content, .resources = resources, .matrix = cellMatrix, .box = box});
            }
    });
}

std::unique_ptr<GdiplsBitmap> GdiplsOutputDev::drawOffscreen(GfxDrawState *state, double cx, double cy, double w,
                                                             double h, const std::function<void()> &draw) {
    auto bitmap = std::make_unique<GdiplsBitmap>(int(w), int(h), GdiplsBitmap::kindARGB);
    if (!bitmap->getImage()) return nullptr;
    std::unique_ptr<GdiplsCanvas> page = std::move(canvas);
    canvas = std::make_unique<GdiplsCanvas>(std::move(bitmap), targetMode);
    const uint8_t white[4] = {255, 255, 255, 0};
    canvas->clear(white, 0);
    // Uncoloured patterns paint in the current colours.
    GdiplsCanvasState *cellState = canvas->getState();
    const GdiplsCanvasState *pageState = page->getState();
    canvas->setFillColor(pageState->fillColor);
    canvas->setStrokeColor(pageState->strokeColor);
    cellState->fillColorSpaceKind = pageState->fillColorSpaceKind;
    cellState->strokeColorSpaceKind = pageState->strokeColorSpaceKind;
    {
        const GfxCellScope inCell(state, cx, cy, w, h);
        matrixChanged(state, 1, 0, 0, 1, 0, 0);
        draw();
    }
    std::unique_ptr<GdiplsBitmap> out = canvas->takeBitmap();
    canvas = std::move(page);
    matrixChanged(state, 1, 0, 0, 1, 0, 0);
    return out;
}

void GdiplsOutputDev::fillTilingAverage(GfxDrawState *state, ContentInterpreter *interp, PDFValue *content,
                                        GfxResourceScope *resources, const double *matrix, const double *box, int x0,
                                        int y0, int x1, int y1, double xStep, double yStep, double w, double h,
                                        double stepPixels) {
    // The cell drawn larger (the page's matrix scaled) and read back.
    const int scale = std::max(1, kAverageCellSide / std::max(1, int(std::max(w, h))));
    double saved[6];
    memcpy(saved, state->getCTM(), sizeof saved);
    state->setCTM(saved[0] * scale, saved[1] * scale, saved[2] * scale, saved[3] * scale, saved[4] * scale,
                  saved[5] * scale);
    const double *c = state->getCTM();
    const double *m = matrix;
    const double toDevice[6] = {m[0] * c[0] + m[1] * c[2],        m[0] * c[1] + m[1] * c[3],
                                m[2] * c[0] + m[3] * c[2],        m[2] * c[1] + m[3] * c[3],
                                m[4] * c[0] + m[5] * c[2] + c[4], m[4] * c[1] + m[5] * c[3] + c[5]};
    double xMin, yMin, xMax, yMax;
    tavro::MapBoxCorners(toDevice, box, &xMin, &yMin, &xMax, &yMax);
    const double cx = std::floor(xMin), cy = std::floor(yMin);
    std::unique_ptr<GdiplsBitmap> cell = drawTilingCell(state, interp, content, resources, matrix, box, cx, cy,
                                                        std::ceil(xMax) - cx, std::ceil(yMax) - cy);
    state->setCTM(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
    matrixChanged(state, 1, 0, 0, 1, 0, 0);
    plat::Bitmap *image = cell ? cell->getImage() : nullptr;
    plat::BitmapData data;
    if (!image || image->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppPARGB, &data) != plat::Ok)
        return;
    // Premultiplied blue, green, red and alpha, summed.
    double sum[4] = {0, 0, 0, 0};
    for (int y = 0; y < int(data.Height); ++y) {
        const uint8_t *row = data.Scan0 + size_t(y) * data.Stride;
        for (int x = 0; x < int(data.Width); ++x)
            for (int k = 0; k < 4; ++k) sum[k] += row[4 * x + k];
    }
    image->UnlockBits(&data);
    if (sum[3] <= 0) return;
    const uint8_t colour[3] = {uint8_t(std::min(255.0, sum[2] * 255 / sum[3] + 0.5)),
                               uint8_t(std::min(255.0, sum[1] * 255 / sum[3] + 0.5)),
                               uint8_t(std::min(255.0, sum[0] * 255 / sum[3] + 0.5))};
    // What one cell covers, spread over its step.
    const double coverage = std::min(1.0, sum[3] / 255.0 / (stepPixels * scale * scale));
    // The cells' area, from the first to the last cell's box, on the page.
    const double *d = state->getCTM();
    const double px0 = x0 * xStep + box[0], px1 = (x1 - 1) * xStep + box[2];
    const double py0 = y0 * yStep + box[1], py1 = (y1 - 1) * yStep + box[3];
    const double corners[4][2] = {{px0, py0}, {px1, py0}, {px1, py1}, {px0, py1}};
    GdiplsPath area;
    for (int i = 0; i < 4; ++i) {
        const double ux = m[0] * corners[i][0] + m[2] * corners[i][1] + m[4];
        const double uy = m[1] * corners[i][0] + m[3] * corners[i][1] + m[5];
        const double dx = d[0] * ux + d[2] * uy + d[4], dy = d[1] * ux + d[3] * uy + d[5];
        if (i == 0)
            area.moveTo(dx, dy);
        else
            area.lineTo(dx, dy);
    }
    area.close();
    GdiplsCanvasState *st = canvas->getState();
    const double opacity = st->fillOpacity;
    st->fillOpacity = opacity * coverage;
    GdiplsKnockoutObject object(canvas.get(), false);
    canvas->fillPath(area, false, colour);
    st->fillOpacity = opacity;
}

void GdiplsOutputDev::setPatternPainting(bool on) {
    plat::Graphics *g = canvas ? canvas->getGraphics() : nullptr;
    if (!g) return;
    if (on) {
        smoothingBeforePattern = g->GetSmoothingMode();
        g->SetSmoothingMode(plat::SmoothingModeNone);
    } else if (smoothingBeforePattern >= 0) {
        g->SetSmoothingMode(plat::SmoothingMode(smoothingBeforePattern));
        smoothingBeforePattern = -1;
    }
}
