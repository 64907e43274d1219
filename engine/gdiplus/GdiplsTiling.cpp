// Tiling patterns on the GDI+ device: one cell drawn into an offscreen
// bitmap and composited once per cell, or very large cells drawn cell by
// cell on the page.
#include <cmath>

#include "content/ContentInterpreter.h"
#include "content/GfxDrawState.h"
#include "core/EngineError.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "raster/RasterOutputDev.h"

namespace {

// Cells up to this many device pixels are drawn once and copied; the cell
// and page limits are the raster device's, so that a tiny step over a
// large area stops instead of running for hours.
constexpr double kMaxCopiedCellPixels = double(RasterOutputDev::kMaxStampedCellPixels);

struct CellGrid {
    const double *matrix;
    int x0, y0, x1, y1;
    double xStep, yStep;
    // The user-space offset of cell (i, j).
    void offset(int i, int j, double *tx, double *ty) const {
        *tx = matrix[0] * (i * xStep) + matrix[2] * (j * yStep);
        *ty = matrix[1] * (i * xStep) + matrix[3] * (j * yStep);
    }
};

}  // namespace

void GdiplsOutputDev::fillTilingPattern(GfxDrawState *state, ContentInterpreter *interp, PDFValue *cellContent, int,
                                        GfxResourceScope *cellResources, const double *matrix, const double *cellBox,
                                        int x0, int y0, int x1, int y1, double xStep, double yStep) {
    if (targetMode >= 3) {
        recordClipRegion();
        return;
    }
    if (!canvas || !state || !interp) return;
    const double *c = state->getCTM();
    const double *m = matrix;
    double cellX = 0, cellY = 0, wd = 0, hd = 0;
    if (!tavro::TilingCellPixels(m, c, cellBox, &cellX, &cellY, &wd, &hd)) return;
    if (!std::isfinite(xStep) || !std::isfinite(yStep) || x1 <= x0 || y1 <= y0) return;
    const double cells = (double(x1) - x0) * (double(y1) - y0);
    const CellGrid grid{matrix, x0, y0, x1, y1, xStep, yStep};

    if (wd * hd > kMaxCopiedCellPixels) {
        if (cells > double(RasterOutputDev::kMaxDirectTilingCells)) {
            EmitEngineError(errSyntaxWarning, -1, "Tiling pattern of too many cells");
            return;
        }
        for (int j = y0; j < y1 && isOk(); ++j) {
            for (int i = x0; i < x1 && isOk(); ++i) {
                double tx = 0, ty = 0;
                grid.offset(i, j, &tx, &ty);
                const double cellMatrix[6] = {m[0], m[1], m[2], m[3], m[4] + tx, m[5] + ty};
                interp->drawForm(cellContent, cellResources, cellMatrix, cellBox, false, false, nullptr, false, false,
                                 false, nullptr, nullptr);
            }
        }
        return;
    }
    if (cells > double(RasterOutputDev::kMaxTilingCells) || cells * wd * hd > RasterOutputDev::kMaxTilingPixels) {
        EmitEngineError(errSyntaxWarning, -1, "Tiling pattern of too many cells");
        return;
    }
    const int cx = int(cellX), cy = int(cellY), w = int(wd), h = int(hd);

    // The cell, drawn with its top-left pixel at the bitmap's origin into a
    // transparent canvas that paints in the page's colours.
    std::unique_ptr<GdiplsCanvas> page = std::move(canvas);
    canvas = std::make_unique<GdiplsCanvas>(std::make_unique<GdiplsBitmap>(w, h, GdiplsBitmap::kindARGB), targetMode);
    const uint8_t white[3] = {255, 255, 255};
    canvas->clear(white, 0);
    canvas->setFillColor(page->getState()->fillColor);
    canvas->setStrokeColor(page->getState()->strokeColor);
    canvas->getState()->fillColorSpaceKind = page->getState()->fillColorSpaceKind;
    canvas->getState()->strokeColorSpaceKind = page->getState()->strokeColorSpaceKind;
    // The state's clip box is the cell's meanwhile, so that nothing of the
    // cell is culled against the page.
    const double clipBox[4] = {state->clipXMin, state->clipYMin, state->clipXMax, state->clipYMax};
    state->shiftPosition(-cx, -cy);
    state->clipXMin = 0;
    state->clipYMin = 0;
    state->clipXMax = w;
    state->clipYMax = h;
    matrixChanged(state, 1, 0, 0, 1, 0, 0);
    interp->drawForm(cellContent, cellResources, matrix, cellBox, false, false, nullptr, false, false, false, nullptr,
                     nullptr);
    state->shiftPosition(cx, cy);
    state->clipXMin = clipBox[0];
    state->clipYMin = clipBox[1];
    state->clipXMax = clipBox[2];
    state->clipYMax = clipBox[3];
    std::unique_ptr<GdiplsBitmap> cell = canvas->takeBitmap();
    canvas = std::move(page);
    matrixChanged(state, 1, 0, 0, 1, 0, 0);

    for (int j = y0; j < y1 && isOk(); ++j) {
        for (int i = x0; i < x1; ++i) {
            double tx = 0, ty = 0;
            grid.offset(i, j, &tx, &ty);
            // Rounded down, not truncated: cells left of or above the page
            // keep the grid of the others.
            const int dx = RoundHalfUp(c[0] * tx + c[2] * ty + cx);
            const int dy = RoundHalfUp(c[1] * tx + c[3] * ty + cy);
            canvas->compositeBitmap(cell.get(), dx, dy, w, h, 1, 1, false);
        }
    }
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
