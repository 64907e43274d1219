// The raster device's page, drawing state, paths, clips and tiling patterns.
#include "raster/RasterOutputDev.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "content/ContentInterpreter.h"
#include "content/EngineConfig.h"
#include "content/Function.h"
#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/GfxPathData.h"
#include "content/PageBackdrop.h"
#include "core/EngineError.h"
#include "geometry/BoxBounds.h"
#include "geometry/RasterVectorPath.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterFont.h"
#include "raster/RasterImageCache.h"
#include "raster/RasterPixmap.h"
#include "raster/SharedFontEngine.h"
#include "raster/T3GlyphCache.h"

namespace {

// The configuration's values the device reads, with the defaults of a
// process that published none.
struct RasterSettings {
    bool vectorAntialias = true;
    bool antialias = true;
    bool strokeAdjust = false;
    bool enableFreeType = true;
    bool disableHinting = false;
    double minLineWidth = 0;
    int screenType = 0;
    int screenSize = -1, screenDotRadius = -1;
    double screenGamma = 1.0, screenBlackThreshold = 0.0, screenWhiteThreshold = 1.0;
};

RasterSettings ReadSettings() {
    RasterSettings s;
    EngineConfig *config = tavro::GetEngineConfig();
    if (!config) return s;
    std::lock_guard<std::recursive_mutex> hold(config->configLock);
    s.vectorAntialias = config->vectorAntialias;
    s.antialias = config->antialias;
    s.strokeAdjust = config->strokeAdjust;
    s.enableFreeType = config->enableFreeType;
    s.disableHinting = config->disableFreeTypeHinting;
    s.minLineWidth = config->minLineWidth;
    s.screenType = config->screenType;
    s.screenSize = config->screenSize;
    s.screenDotRadius = config->screenDotRadius;
    s.screenGamma = config->screenGamma;
    s.screenBlackThreshold = config->screenBlackThreshold;
    s.screenWhiteThreshold = config->screenWhiteThreshold;
    return s;
}

// Configuration screen types.
constexpr int kScreenClustered = 2;
constexpr int kScreenStochasticClustered = 3;
// Default sizes of the screens when the configuration gives none.
constexpr int kDefaultClusteredSize = 10;
constexpr int kDefaultStochasticSize = 64;
constexpr int kDefaultStochasticDotRadius = 2;
constexpr int kDefaultDispersedSize = 4;

using tavro::ColorCompToByte;

// The integer part of v, held to the range of int (cells far off the page).
int ToPixel(double v) {
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(v);
}

}  // namespace

void tavro::BuildTransferTable(Function *f, uint8_t *table) {
    for (int i = 0; i < 256; ++i) {
        double in[32] = {i / 255.0};
        double out[32] = {};
        f->transform(in, out);
        const double v = out[0] * 255 + 0.5;
        // Functions may answer outside 0..1 (or NaN): the byte holds.
        table[i] = static_cast<uint8_t>(v >= 255 ? 255 : v > 0 ? static_cast<int>(v) : 0);
    }
}

void tavro::ColorToRasterBytes(GfxColorSpace *space, const ColorValue *color, int mode, uint8_t *out) {
    if (!space) return;
    switch (mode) {
        case tavro::kRasterMono1:
        case tavro::kRasterMono8: {
            FixedColorComp gray = 0;
            space->toGray(color, &gray);
            out[0] = ColorCompToByte(gray);
            out[1] = out[2] = 0;
            break;
        }
        case tavro::kRasterRGB8:
        case tavro::kRasterBGR8: {
            RGBValue rgb = {};
            space->toRGB(color, &rgb);
            out[0] = ColorCompToByte(rgb.r);
            out[1] = ColorCompToByte(rgb.g);
            out[2] = ColorCompToByte(rgb.b);
            break;
        }
        default: break;
    }
}

RasterOutputDev::RasterOutputDev(int colorModeA, const uint8_t *paper, bool topDown, bool antialiasA)
    : colorMode(colorModeA), topDownRows(topDown), antialias(antialiasA), glyphFront(std::make_unique<GlyphFront>()) {
    const RasterSettings settings = ReadSettings();
    vectorAntialias = antialias && settings.vectorAntialias && colorMode != tavro::kRasterMono1;
    readHalftoneParams();
    memcpy(paperColor, paper, 3);
    bitmap = std::make_unique<RasterPixmap>(1, 1, rowAlignment, colorMode, false, topDownRows);
    raster = std::make_unique<RasterCore>(bitmap.get(), vectorAntialias, &halftone, nullptr, nullptr);
    raster->minLineWidth = settings.minLineWidth;
    raster->clear(paperColor);
}

RasterOutputDev::~RasterOutputDev() {
    while (groupStack) popGroup();
    font = nullptr;
    fontSelection.clear();
    // In the order the references were always given back.
    t3Caches.reset();
    fontEngine.reset();
    pendingTextClip.reset();
    pendingTextStroke.reset();
    raster.reset();
    bitmap.reset();
    imageCache.reset();
}

void RasterOutputDev::readHalftoneParams() {
    const RasterSettings s = ReadSettings();
    halftone = RasterHalftoneParams();
    if (s.screenType == kScreenClustered) {
        halftone.kind = RasterHalftoneParams::clustered;
        halftone.size = s.screenSize < 0 ? kDefaultClusteredSize : s.screenSize;
        halftone.dotRadius = s.screenDotRadius;
    } else if (s.screenType == kScreenStochasticClustered) {
        halftone.kind = RasterHalftoneParams::stochasticClustered;
        halftone.size = s.screenSize < 0 ? kDefaultStochasticSize : s.screenSize;
        halftone.dotRadius = s.screenDotRadius < 0 ? kDefaultStochasticDotRadius : s.screenDotRadius;
    } else {
        halftone.kind = RasterHalftoneParams::dispersed;
        halftone.size = s.screenSize < 0 ? kDefaultDispersedSize : s.screenSize;
        halftone.dotRadius = s.screenDotRadius;
    }
    halftone.gamma = s.screenGamma;
    halftone.blackThreshold = s.screenBlackThreshold;
    halftone.whiteThreshold = s.screenWhiteThreshold;
}

std::unique_ptr<RasterCore> RasterOutputDev::newNestedRaster(RasterPixmap *target, RasterAbortCheck check,
                                                             void *checkData) const {
    auto nested = std::make_unique<RasterCore>(target, vectorAntialias, *raster->state->halftone, check, checkData);
    nested->minLineWidth = ReadSettings().minLineWidth;
    nested->deviceGlyphFront = glyphFront.get();
    return nested;
}

void RasterOutputDev::startDocument(XRefTable *xrefA, SharedFontEngine *engine, T3CacheList *caches) {
    xref = xrefA;
    auto shared = tavro::RefPtr<SharedFontEngine>::share(engine);
    font = nullptr;
    fontSelection.clear();
    // Another engine's glyph keys name other glyphs.
    glyphFront->clear();
    if (shared) {
        fontEngine = std::move(shared);
    } else {
        const RasterSettings s = ReadSettings();
        fontEngine = tavro::MakeRef<SharedFontEngine>(s.enableFreeType,
                                                      antialias && s.antialias && colorMode != tavro::kRasterMono1);
    }
    fontSelection.engine = fontEngine.get();
    t3Caches = caches ? tavro::RefPtr<T3CacheList>::share(caches) : tavro::MakeRef<T3CacheList>();
}

std::unique_ptr<RasterPixmap> RasterOutputDev::takeBitmap() {
    std::unique_ptr<RasterPixmap> taken = std::move(bitmap);
    bitmap = std::make_unique<RasterPixmap>(1, 1, rowAlignment, colorMode, false, topDownRows);
    clearToPaper = true;
    return taken;
}

void RasterOutputDev::setBitmap(std::unique_ptr<RasterPixmap> replacement) {
    if (!replacement) return;
    // The raster drawing into the old bitmap goes with it; the next page
    // makes a new one.
    raster.reset();
    bitmap = std::move(replacement);
    raster = std::make_unique<RasterCore>(bitmap.get(), vectorAntialias, &halftone, nullptr, nullptr);
}

void RasterOutputDev::setTextColorOverride(const uint8_t *rgb, bool onlyBlack) {
    memcpy(textColorOverrideValue, rgb, 3);
    textColorOverride = textColorOverrideValue;
    overrideOnlyBlack = onlyBlack;
}

// ---- page

bool RasterOutputDev::acceptPageSlice(DocPage *page, double, double, int, bool, bool, int, int, int, int, bool,
                                      AbortCheckFn, void *) {
    const bool gray = colorMode == tavro::kRasterMono8 || colorMode == tavro::kRasterMono1;
    const bool whitePaper = paperColor[0] == 255 && (gray || (paperColor[1] == 255 && paperColor[2] == 255));
    pageNeedsBackdrop = !clearToPaper || keepTransparent || PageNeedsBackdrop(page, xref, whitePaper);
    return true;
}

void RasterOutputDev::beginPage(int, GfxDrawState *state) {
    int w = 1, h = 1;
    if (state) {
        readHalftoneParams();
        // At least one pixel, at most what a pixmap can hold.
        w = std::max(1, ToPixel(state->pageWidth + 0.5));
        h = std::max(1, ToPixel(state->pageHeight + 0.5));
    }
    while (groupStack) popGroup();
    offscreenDepth = 0;
    raster.reset();
    // A page drawn onto the paper whose drawing reads no alpha of its own
    // is drawn straight onto the paper colour, with no alpha plane to
    // flatten at its end.
    const bool alphaPlane =
        withAlpha && colorMode != tavro::kRasterMono1 && !(clearToPaper && !keepTransparent && !pageNeedsBackdrop);
    pageNeedsBackdrop = true;
    // A page drawn over the bitmap it has (not cleared) keeps it as it is.
    if (!bitmap || bitmap->getWidth() != w || bitmap->getHeight() != h ||
        (clearToPaper && (bitmap->getAlpha() != nullptr) != alphaPlane)) {
        bitmap.reset();
        bitmap = std::make_unique<RasterPixmap>(w, h, rowAlignment, colorMode, alphaPlane, topDownRows);
    }
    const RasterSettings settings = ReadSettings();
    raster = std::make_unique<RasterCore>(bitmap.get(), vectorAntialias, &halftone, abortCheck, abortCheckData);
    raster->minLineWidth = settings.minLineWidth;
    raster->deviceGlyphFront = glyphFront.get();
    RasterDrawParams *params = raster->state.get();
    if (state) memcpy(params->matrix, state->getCTM(), sizeof(params->matrix));
    const uint8_t black[3] = {0, 0, 0};
    memcpy(params->strokeColor, black, 3);
    raster->setFillColor(black);
    params->lineCap = tavro::kLineCapButt;
    params->lineJoin = tavro::kLineJoinMiter;
    raster->setLineDash(0, nullptr, 0);
    params->miterLimit = 10.0;
    params->flatness = 1.0;
    params->strokeAdjust = settings.strokeAdjust;
    if (clearToPaper) {
        raster->clear(paperColor);
    } else if (bitmap->getAlpha() && !keepTransparent) {
        memset(bitmap->getAlpha(), 255, static_cast<size_t>(bitmap->getWidth()) * bitmap->getHeight());
    }
}

void RasterOutputDev::finishPage() {
    if (clearToPaper && !keepTransparent && colorMode != tavro::kRasterMono1 && raster)
        raster->flattenOverColor(paperColor);
}

// ---- graphics state

void RasterOutputDev::pushState(GfxDrawState *) { raster->saveState(); }

void RasterOutputDev::popState(GfxDrawState *) {
    raster->restoreState();
    fontStale = true;
}

void RasterOutputDev::allStateChanged(GfxDrawState *state) {
    lineAndColorsChanged(state);
    fontStale = true;
}

void RasterOutputDev::matrixChanged(GfxDrawState *state, double, double, double, double, double, double) {
    memcpy(raster->state->matrix, state->getCTM(), sizeof(raster->state->matrix));
}

void RasterOutputDev::lineDashChanged(GfxDrawState *state) {
    int count = 0;
    double phase = 0;
    const double *dashes = state->getLineDash(&count, &phase);
    double values[kMaxDashValues];
    const int n = dashes ? std::min(count, kMaxDashValues) : 0;
    for (int i = 0; i < n; ++i) values[i] = dashes[i] < 0 ? 0 : dashes[i];
    raster->setLineDash(phase, values, n);
}

void RasterOutputDev::lineJoinChanged(GfxDrawState *state) { raster->state->lineJoin = state->lineJoin; }

void RasterOutputDev::lineCapChanged(GfxDrawState *state) { raster->state->lineCap = state->lineCap; }

void RasterOutputDev::miterLimitChanged(GfxDrawState *state) { raster->state->miterLimit = state->miterLimit; }

void RasterOutputDev::lineWidthChanged(GfxDrawState *state) { raster->state->lineWidth = state->lineWidth; }

void RasterOutputDev::fillColorChanged(GfxDrawState *state) {
    uint8_t c[3];
    memcpy(c, raster->state->fillColor, 3);
    tavro::ColorToRasterBytes(state->getFillColorSpace(), &state->fillColor, colorMode, c);
    raster->setFillColor(c);
}

void RasterOutputDev::strokeColorChanged(GfxDrawState *state) {
    tavro::ColorToRasterBytes(state->getStrokeColorSpace(), &state->strokeColor, colorMode, raster->state->strokeColor);
}

void RasterOutputDev::blendModeChanged(GfxDrawState *state) {
    raster->state->blendFunction = tavro::BlendFunctionForMode(state->blendMode);
}

void RasterOutputDev::fillOpacityChanged(GfxDrawState *state) { raster->setFillAlpha(state->fillOpacity); }

void RasterOutputDev::strokeOpacityChanged(GfxDrawState *state) { raster->state->strokeAlpha = state->strokeOpacity; }

void RasterOutputDev::transferChanged(GfxDrawState *state) {
    RasterDrawParams *params = raster->state.get();
    uint8_t *tables[4] = {params->transferRed, params->transferGreen, params->transferBlue, params->transferGray};
    auto oneToOne = [](Function *f) { return f && f->getInputCount() == 1 && f->getOutputCount() == 1; };
    Function *first = state->getTransfer(0);
    if (!oneToOne(first)) {
        for (uint8_t *t : tables)
            for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
        return;
    }
    bool allFour = true;
    for (int k = 1; k < 4; ++k) allFour = allFour && oneToOne(state->getTransfer(k));
    for (int k = 0; k < 4; ++k) tavro::BuildTransferTable(allFour ? state->getTransfer(k) : first, tables[k]);
}

void RasterOutputDev::fontChanged(GfxDrawState *) { fontStale = true; }

// ---- paths and clips

std::unique_ptr<RasterVectorPath> RasterOutputDev::toVectorPath(GfxDrawState *state, bool dropLoneStarts) {
    const GfxPathData *p = state->getPath();
    const int n = p ? p->getLength() : 0;
    auto path = std::make_unique<RasterVectorPath>(n);
    bool closed = false;
    for (int i = 0; i < n; ++i) {
        const uint8_t f = p->getFlags(i);
        if (f & pathFirst) {
            // A start point that is also the subpath's end has nothing after it.
            if ((f & pathLast) && dropLoneStarts) continue;
            closed = (f & pathClosed) != 0;
            path->moveTo(p->getX(i), p->getY(i));
            if (!(f & pathLast)) continue;
        } else if ((f & pathCurve) && i + 2 < n) {
            path->curveTo(p->getX(i), p->getY(i), p->getX(i + 1), p->getY(i + 1), p->getX(i + 2), p->getY(i + 2));
            i += 2;
        } else {
            path->lineTo(p->getX(i), p->getY(i));
        }
        if ((p->getFlags(i) & pathLast) && closed) path->close(0);
    }
    return path;
}

void RasterOutputDev::paintPath(GfxDrawState *state, bool stroke, bool evenOdd) {
    GfxColorSpace *space = stroke ? state->getStrokeColorSpace() : state->getFillColorSpace();
    if ((space && space->isNonMarking()) || raster->state->clip->isEmpty()) return;
    const GfxPathData *p = state->getPath();
    if (!p) return;
    double x0, y0, x1, y1;
    p->getBBox(&x0, &y0, &x1, &y1);
    if (!raster->isBoxVisible(stroke, nullptr, x0, y0, x1, y1)) return;
    std::unique_ptr<RasterVectorPath> path = toVectorPath(state, !stroke);
    if (stroke)
        raster->strokePath(path.get());
    else
        raster->fillPath(path.get(), evenOdd);
}

void RasterOutputDev::strokePath(GfxDrawState *state) { paintPath(state, true, false); }

void RasterOutputDev::fillPath(GfxDrawState *state) { paintPath(state, false, false); }

void RasterOutputDev::fillPathEvenOdd(GfxDrawState *state) { paintPath(state, false, true); }

void RasterOutputDev::clipPath(GfxDrawState *state, bool evenOdd) {
    std::unique_ptr<RasterVectorPath> path = toVectorPath(state, true);
    raster->clipToPath(path.get(), evenOdd);
}

void RasterOutputDev::clipToPath(GfxDrawState *state) { clipPath(state, false); }

void RasterOutputDev::clipToPathEvenOdd(GfxDrawState *state) { clipPath(state, true); }

void RasterOutputDev::clipToStrokedPath(GfxDrawState *state) {
    std::unique_ptr<RasterVectorPath> path = toVectorPath(state, false);
    std::unique_ptr<RasterVectorPath> outline = raster->buildStrokeOutline(path.get(), state->lineWidth);
    path.reset();
    if (outline) raster->clipToPath(outline.get(), 0);
}

bool RasterOutputDev::isObjectVisible(double x0, double y0, double x1, double y1, int kind, const double *matrix,
                                      GfxDrawState *state, const ObjRef *) {
    if (state && (state->clipXMin > state->clipXMax || state->clipYMin > state->clipYMax)) return false;
    return raster->isBoxVisible(kind == visibleStrokedArea, matrix, x0, y0, x1, y1);
}

void RasterOutputDev::setPatternPainting(bool on) { raster->patternPainting = on ? 1 : 0; }

// ---- tiling patterns

bool tavro::TilingCellPixels(const double *m, const double *c, const double *cellBox, double *x, double *y, double *w,
                             double *h) {
    const double toDevice[6] = {m[0] * c[0] + m[1] * c[2],        m[0] * c[1] + m[1] * c[3],
                                m[2] * c[0] + m[3] * c[2],        m[2] * c[1] + m[3] * c[3],
                                m[4] * c[0] + m[5] * c[2] + c[4], m[4] * c[1] + m[5] * c[3] + c[5]};
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    MapBoxCorners(toDevice, cellBox, &xMin, &yMin, &xMax, &yMax);
    if (!(xMax > xMin) || !(yMax > yMin) || !std::isfinite(xMax - xMin) || !std::isfinite(yMax - yMin)) return false;
    *x = std::floor(xMin);
    *y = std::floor(yMin);
    *w = std::ceil(xMax) - *x;
    *h = std::ceil(yMax) - *y;
    return true;
}

void tavro::TilingBlockSize(const double *toDevice, double xStep, double yStep, int columns, int rows,
                            int *blockColumns, int *blockRows) {
    auto count = [](double step, int cells) {
        if (!(step > 0) || !(step < RasterOutputDev::kMinStampedStepPixels)) return 1;
        const double k = std::ceil(RasterOutputDev::kTilingBlockPixels / step);
        return static_cast<int>(std::min(k, double(std::max(cells, 1))));
    };
    *blockColumns = count(std::hypot(toDevice[0], toDevice[1]) * std::fabs(xStep), columns);
    *blockRows = count(std::hypot(toDevice[2], toDevice[3]) * std::fabs(yStep), rows);
}

void tavro::TilingCellMatrix(const double *m, double xStep, double yStep, int64_t col, int64_t row, double *out) {
    out[0] = m[0];
    out[1] = m[1];
    out[2] = m[2];
    out[3] = m[3];
    out[4] = m[0] * (double(col) * xStep) + m[2] * (double(row) * yStep) + m[4];
    out[5] = m[1] * (double(col) * xStep) + m[3] * (double(row) * yStep) + m[5];
}

void tavro::TilingBlockBox(const double *box, double xStep, double yStep, int columns, int rows, double *out) {
    const double spanX = (columns - 1) * xStep, spanY = (rows - 1) * yStep;
    out[0] = box[0] + std::fmin(spanX, 0);
    out[1] = box[1] + std::fmin(spanY, 0);
    out[2] = box[2] + std::fmax(spanX, 0);
    out[3] = box[3] + std::fmax(spanY, 0);
}

void RasterOutputDev::fillTilingPattern(GfxDrawState *state, ContentInterpreter *interp, PDFValue *cellContent, int,
                                        GfxResourceScope *cellResources, const double *matrix, const double *cellBox,
                                        int x0, int y0, int x1, int y1, double xStep, double yStep) {
    // A cell without extent (or with broken numbers) draws nothing, and so
    // does a step of 0 (every copy in one place) or no column or row.
    double cellX = 0, cellY = 0, w = 0, h = 0;
    if (!tavro::TilingCellPixels(matrix, state->getCTM(), cellBox, &cellX, &cellY, &w, &h)) return;
    if (!(xStep != 0) || !(yStep != 0) || !std::isfinite(xStep) || !std::isfinite(yStep)) return;
    if (x1 <= x0 || y1 <= y0) return;
    const double cells = (double(x1) - x0) * (double(y1) - y0);
    TilingCells t{interp, cellContent, cellResources, matrix, cellBox, x0, y0, x1, y1, xStep, yStep};
    // The size product in floating point cannot wrap around.
    const double work = cells * (w * h + kCellOverheadPixels);
    const double *c = state->getCTM();
    const double *m = matrix;
    const double toDevice[4] = {m[0] * c[0] + m[1] * c[2], m[0] * c[1] + m[1] * c[3], m[2] * c[0] + m[3] * c[2],
                                m[2] * c[1] + m[3] * c[3]};
    const double stepPixels =
        std::fabs(toDevice[0] * toDevice[3] - toDevice[1] * toDevice[2]) * std::fabs(xStep * yStep);
    const bool stamped = w * h <= double(kMaxStampedCellPixels);
    if (stamped && (work > kMaxTilingWork || stepPixels < 1)) {
        if (work > kMaxTilingWork) EmitEngineError(errSyntaxWarning, -1, "Tiling pattern of too many cells");
        fillTilingAverage(state, t, static_cast<int>(cellX), static_cast<int>(cellY), static_cast<int>(w),
                          static_cast<int>(h), stepPixels);
    } else if (stamped) {
        // Cells a few pixels apart are stamped in blocks (drawn finer and
        // averaged down, as the anti-aliasing of a pixel shared by several
        // cells would not add up to their area). A block past the last
        // column or row draws cells the fill's clip leaves out.
        if (colorMode != tavro::kRasterMono1)
            tavro::TilingBlockSize(toDevice, xStep, yStep, int(std::min(double(x1) - x0, double(INT32_MAX))),
                                   int(std::min(double(y1) - y0, double(INT32_MAX))), &t.blockColumns, &t.blockRows);
        double blockBox[4], bx = 0, by = 0, bw = 0, bh = 0;
        tavro::TilingBlockBox(cellBox, xStep, yStep, t.blockColumns, t.blockRows, blockBox);
        if ((t.blockColumns > 1 || t.blockRows > 1) &&
            tavro::TilingCellPixels(matrix, c, blockBox, &bx, &by, &bw, &bh) &&
            bw * bh * kBlockSupersample * kBlockSupersample <= kMaxStampedCellPixels) {
            cellX = bx, cellY = by, w = bw, h = bh;
        } else {
            t.blockColumns = t.blockRows = 1;
        }
        stampTilingCells(state, t, static_cast<int>(cellX), static_cast<int>(cellY), static_cast<int>(w),
                         static_cast<int>(h));
    } else {
        // Cells too large for a bitmap are drawn one by one, as many as
        // the work allows.
        if (work > kMaxTilingWork) EmitEngineError(errSyntaxWarning, -1, "Tiling pattern of too many cells");
        drawTilingCells(t, static_cast<int64_t>(std::max(1.0, kMaxTilingWork / (w * h))));
    }
}

std::unique_ptr<RasterPixmap> RasterOutputDev::drawTilingCell(GfxDrawState *state, const TilingCells &t, int cellX,
                                                              int cellY, int w, int h) {
    std::unique_ptr<RasterPixmap> cell = RasterPixmap::create(w, h, rowAlignment, colorMode, true, topDownRows);
    if (!cell) return nullptr;
    std::unique_ptr<RasterCore> cellRaster = newNestedRaster(cell.get(), nullptr, nullptr);
    // The page's bitmap and raster wait here while the cell is drawn.
    std::unique_ptr<RasterPixmap> pageBitmap = std::move(bitmap);
    std::unique_ptr<RasterCore> pageRaster = std::move(raster);
    raster = std::move(cellRaster);
    raster->state->strokeAdjust = pageRaster->state->strokeAdjust;
    const uint8_t transparent[3] = {0, 0, 0};
    raster->clear(transparent);
    bitmap = std::move(cell);
    ++offscreenDepth;
    raster->setFillColor(pageRaster->state->fillColor);
    memcpy(raster->state->strokeColor, pageRaster->state->strokeColor, 3);

    // The cell is drawn with its top-left pixel at the bitmap's origin.
    {
        const GfxCellScope inCell(state, cellX, cellY, w, h);
        matrixChanged(state, 1, 0, 0, 1, 0, 0);
        for (int r = 0; r < t.blockRows && !(r > 0 && aborted()); ++r) {
            for (int col = 0; col < t.blockColumns; ++col) {
                double cellMatrix[6];
                tavro::TilingCellMatrix(t.matrix, t.xStep, t.yStep, col, r, cellMatrix);
                t.interp->drawForm(
                    {.content = t.content, .resources = t.resources, .matrix = cellMatrix, .box = t.box});
            }
        }
    }
    --offscreenDepth;
    raster = std::move(pageRaster);
    cell = std::move(bitmap);
    bitmap = std::move(pageBitmap);
    matrixChanged(state, 1, 0, 0, 1, 0, 0);
    return cell;
}

void RasterOutputDev::fillTilingAverage(GfxDrawState *state, const TilingCells &t, int cellX, int cellY, int w, int h,
                                        double stepPixels) {
    // A cell of a few pixels is drawn larger, so that the anti-aliasing
    // measures what it covers.
    constexpr int kAverageCellSide = 32;
    const int scale = std::max(1, kAverageCellSide / std::max(1, std::max(w, h)));
    double saved[6];
    memcpy(saved, state->getCTM(), sizeof saved);
    if (scale > 1) {
        state->setCTM(saved[0] * scale, saved[1] * scale, saved[2] * scale, saved[3] * scale, saved[4] * scale,
                      saved[5] * scale);
        double x = 0, y = 0, sw = 0, sh = 0;
        if (!tavro::TilingCellPixels(t.matrix, state->getCTM(), t.box, &x, &y, &sw, &sh)) {
            state->setCTM(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
            return;
        }
        cellX = static_cast<int>(x), cellY = static_cast<int>(y), w = static_cast<int>(sw), h = static_cast<int>(sh);
    }
    std::unique_ptr<RasterPixmap> cell = drawTilingCell(state, t, cellX, cellY, w, h);
    if (scale > 1) {
        state->setCTM(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
        matrixChanged(state, 1, 0, 0, 1, 0, 0);
        stepPixels *= double(scale) * scale;
    }
    if (!cell || !cell->getAlpha()) return;
    const int components = tavro::RasterComponents(colorMode);
    if (components < 1 || colorMode == tavro::kRasterMono1) return;
    double sum[3] = {0, 0, 0}, alphaSum = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = cell->getRow(y);
        const uint8_t *alpha = cell->getAlphaRow(y);
        for (int x = 0; x < w; ++x) {
            alphaSum += alpha[x];
            for (int k = 0; k < components; ++k) sum[k] += double(row[x * components + k]) * alpha[x];
        }
    }
    if (alphaSum <= 0) return;

    uint8_t colour[3];
    for (int k = 0; k < 3; ++k) colour[k] = static_cast<uint8_t>(sum[k < components ? k : 0] / alphaSum + 0.5);
    // What one cell covers, spread over its step (overlapping copies cover
    // at most all of it).
    const double coverage = std::min(1.0, alphaSum / 255.0 / std::max(stepPixels, 1e-300));
    // The cells' area: the first to the last cell's box, in user space.
    const double *m = t.matrix;
    const double px0 = t.x0 * t.xStep + t.box[0], px1 = (t.x1 - 1) * t.xStep + t.box[2];
    const double py0 = t.y0 * t.yStep + t.box[1], py1 = (t.y1 - 1) * t.yStep + t.box[3];
    RasterVectorPath area;
    const double corners[4][2] = {{px0, py0}, {px1, py0}, {px1, py1}, {px0, py1}};
    for (int i = 0; i < 4; ++i) {
        const double ux = m[0] * corners[i][0] + m[2] * corners[i][1] + m[4];
        const double uy = m[1] * corners[i][0] + m[3] * corners[i][1] + m[5];
        if (i == 0)
            area.moveTo(ux, uy);
        else
            area.lineTo(ux, uy);
    }
    area.close(1);
    RasterDrawParams *params = raster->state.get();
    uint8_t savedColour[3];
    memcpy(savedColour, params->fillColor, 3);
    const double savedAlpha = params->fillAlpha;
    raster->setFillColor(colour);
    raster->setFillAlpha(savedAlpha * coverage);
    raster->fillPath(&area, 0);
    raster->setFillColor(savedColour);
    raster->setFillAlpha(savedAlpha);
}

std::unique_ptr<RasterPixmap> RasterOutputDev::drawTilingBlock(GfxDrawState *state, const TilingCells &t, int cellX,
                                                               int cellY, int w, int h) {
    constexpr int s = kBlockSupersample;
    double saved[6];
    memcpy(saved, state->getCTM(), sizeof saved);
    state->setCTM(saved[0] * s, saved[1] * s, saved[2] * s, saved[3] * s, saved[4] * s, saved[5] * s);
    double box[4], fx = 0, fy = 0, fw = 0, fh = 0;
    tavro::TilingBlockBox(t.box, t.xStep, t.yStep, t.blockColumns, t.blockRows, box);
    std::unique_ptr<RasterPixmap> fine;
    if (tavro::TilingCellPixels(t.matrix, state->getCTM(), box, &fx, &fy, &fw, &fh))
        fine = drawTilingCell(state, t, static_cast<int>(fx), static_cast<int>(fy), static_cast<int>(fw),
                              static_cast<int>(fh));
    state->setCTM(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
    matrixChanged(state, 1, 0, 0, 1, 0, 0);
    if (!fine || !fine->getAlpha()) return nullptr;

    // Pixel (x, y) of the block averages the fine pixels it covers, their
    // colours weighted by alpha.
    std::unique_ptr<RasterPixmap> block = RasterPixmap::create(w, h, rowAlignment, colorMode, true, topDownRows);
    if (!block) return nullptr;
    const int n = tavro::RasterComponents(colorMode);
    const int ox = cellX * s - static_cast<int>(fx), oy = cellY * s - static_cast<int>(fy);
    static_assert(int64_t(s) * s * 255 * 255 <= INT32_MAX);
    // Whole sums (at most s * s * 255 * 255 each), exact as the quotients
    // below take them.
    std::vector<int32_t> sums(static_cast<size_t>(w) * (n + 1));
    for (int y = 0; y < h; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int fyRow = std::max(0, y * s + oy); fyRow < std::min(fine->getHeight(), (y + 1) * s + oy); ++fyRow) {
            const uint8_t *row = fine->getRow(fyRow), *alpha = fine->getAlphaRow(fyRow);
            for (int x = 0; x < w; ++x) {
                int32_t *sum = &sums[static_cast<size_t>(x) * (n + 1)];
                for (int fxCol = std::max(0, x * s + ox); fxCol < std::min(fine->getWidth(), (x + 1) * s + ox);
                     ++fxCol) {
                    const int a = alpha[fxCol];
                    if (a == 0) continue;
                    sum[n] += a;
                    for (int k = 0; k < n; ++k) sum[k] += row[fxCol * n + k] * a;
                }
            }
        }
        uint8_t *out = block->getRow(y), *outAlpha = block->getAlphaRow(y);
        for (int x = 0; x < w; ++x) {
            const int32_t *sum = &sums[static_cast<size_t>(x) * (n + 1)];
            outAlpha[x] = static_cast<uint8_t>(double(sum[n]) / (s * s) + 0.5);
            for (int k = 0; k < n; ++k)
                out[x * n + k] = static_cast<uint8_t>(sum[n] > 0 ? double(sum[k]) / double(sum[n]) + 0.5 : 0);
        }
    }
    return block;
}

void RasterOutputDev::stampTilingCells(GfxDrawState *state, const TilingCells &t, int cellX, int cellY, int w, int h) {
    std::unique_ptr<RasterPixmap> cell = t.blockColumns > 1 || t.blockRows > 1
                                             ? drawTilingBlock(state, t, cellX, cellY, w, h)
                                             : drawTilingCell(state, t, cellX, cellY, w, h);
    if (!cell) return;

    const double *c = state->getCTM();
    const double *m = t.matrix;
    int64_t stamped = 0;
    for (int64_t r = t.y0; r < t.y1; r += t.blockRows) {
        for (int64_t col = t.x0; col < t.x1; col += t.blockColumns) {
            if (stamped++ % kAbortCheckCells == 0 && aborted()) return;
            const double ux = m[0] * (double(col) * t.xStep) + m[2] * (double(r) * t.yStep);
            const double uy = m[1] * (double(col) * t.xStep) + m[3] * (double(r) * t.yStep);
            // Rounded, not truncated: cells left of or above the page keep
            // the same pixel grid as the others.
            const int dx = ToPixel(std::floor(c[0] * ux + c[2] * uy + cellX + 0.5));
            const int dy = ToPixel(std::floor(c[1] * ux + c[3] * uy + cellY + 0.5));
            raster->compositePixmap(cell.get(), dx, dy, w, h, false);
        }
    }
}

void RasterOutputDev::drawTilingCells(const TilingCells &t, int64_t maxCells) {
    int64_t drawn = 0;
    for (int r = t.y0; r < t.y1; ++r) {
        for (int col = t.x0; col < t.x1; ++col) {
            if (aborted() || drawn++ >= maxCells) return;
            double cellMatrix[6];
            tavro::TilingCellMatrix(t.matrix, t.xStep, t.yStep, col, r, cellMatrix);
            t.interp->drawForm({.content = t.content, .resources = t.resources, .matrix = cellMatrix, .box = t.box});
        }
    }
}
