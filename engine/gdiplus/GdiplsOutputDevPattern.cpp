// Tiling patterns on the GDI+ device: one cell interpreted into a
// transparent bitmap and composited once per cell, or, for very large
// cells, every cell interpreted straight onto the page.
#include <algorithm>
#include <cmath>
#include <memory>

#include "content/ContentInterpreter.h"
#include "content/GfxDrawState.h"
#include "core/EngineError.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "raster/RasterOutputDev.h"

namespace {

// Cells above this many pixels are interpreted once per cell on the page.
constexpr double kMaxBitmapCellPixels = 1000000;
// Bounds on the cells one fill draws: composited copies, and interpreted
// cells.
constexpr double kMaxCompositedCells = 1 << 20;
constexpr double kMaxInterpretedCells = 1 << 12;
// Bound on the pixels all composited copies of one fill cover: a tiny step
// stacks many large copies on one spot.
constexpr double kMaxCompositedPixels = 1e9;
// The abort callback is asked once per this many composited cells (and
// after every interpreted cell).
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
    if (targetMode >= 3) {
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
    if (cells > (direct ? kMaxInterpretedCells : kMaxCompositedCells) ||
        (!direct && cells * w * h > kMaxCompositedPixels) || std::fabs(cx) > plat::Bitmap::kMaxSide * 4.0 ||
        std::fabs(cy) > plat::Bitmap::kMaxSide * 4.0) {
        EmitEngineError(errSyntaxWarning, -1, "Tiling pattern of too many cells");
        return;
    }
    if (direct) {
        for (int j = y0; j < y1; ++j)
            for (int i = x0; i < x1; ++i) {
                const double cell[6] = {m[0],
                                        m[1],
                                        m[2],
                                        m[3],
                                        m[4] + m[0] * i * xStep + m[2] * j * yStep,
                                        m[5] + m[1] * i * xStep + m[3] * j * yStep};
                interp->drawForm(content, resources, cell, box, false, false, nullptr, false, false, false, nullptr,
                                 nullptr);
                if (Aborted(interp)) return;
            }
        return;
    }
    auto bitmap = std::make_unique<GdiplsBitmap>(int(w), int(h), GdiplsBitmap::kindARGB);
    if (!bitmap->getImage()) return;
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
        interp->drawForm(content, resources, matrix, box, false, false, nullptr, false, false, false, nullptr, nullptr);
    }
    std::unique_ptr<GdiplsBitmap> cell = canvas->takeBitmap();
    canvas = std::move(page);
    matrixChanged(state, 1, 0, 0, 1, 0, 0);
    if (!cell) return;
    // All the cells are one object of a knockout group.
    GdiplsKnockoutObject object(canvas.get(), false);
    const double *d = state->getCTM();
    int composited = 0;
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i) {
            if (composited++ % kAbortCheckCells == 0 && Aborted(interp)) return;
            const double tx = m[0] * i * xStep + m[2] * j * yStep, ty = m[1] * i * xStep + m[3] * j * yStep;
            const double dx = d[0] * tx + d[2] * ty, dy = d[1] * tx + d[3] * ty;
            canvas->compositeBitmap(cell.get(), int(std::floor(dx + cx + 0.5)), int(std::floor(dy + cy + 0.5)), int(w),
                                    int(h), 1, 1, false);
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
