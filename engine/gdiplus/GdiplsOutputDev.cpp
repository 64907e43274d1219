#include "gdiplus/GdiplsOutputDev.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "content/EngineConfig.h"
#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/GfxPathData.h"
#include "core/PDFValue.h"
#include "core/Stream.h"
#include "gdiplus/GdiplsOutputDevFrames.h"
#include "geometry/BoxBounds.h"
#include "raster/SharedFontEngine.h"
#include "raster/T3GlyphCache.h"

namespace {

constexpr int kMaxDashEntries = 20;
constexpr uint8_t kNoPaper = 255;
constexpr int kOpaque = 255;

// The scale of the CTM that line widths and dashes are measured in.
double LineScale(const double *m) {
    const double x = m[0] + m[2], y = m[1] + m[3];
    return std::sqrt((x * x + y * y) / 2);
}

// The largest device length of a unit of user space in any direction (a
// bound: the longer of the two axes' images).
double LargestScale(const double *m) { return std::max(std::hypot(m[0], m[1]), std::hypot(m[2], m[3])); }

int PageSide(double v) {
    const double s = std::floor(v + 0.5);
    return s < 1 || !(s == s) ? 1 : s > plat::Bitmap::kMaxSide ? plat::Bitmap::kMaxSide : int(s);
}

}  // namespace

GdiplsOutputDev::GdiplsOutputDev(const uint8_t *paper) : imageCache(std::make_unique<GdiplsImageCache>()) {
    if (paper)
        memcpy(paperColor, paper, 4);
    else
        memset(paperColor, kNoPaper, 4);
}

GdiplsOutputDev::~GdiplsOutputDev() {
    deleteType3Caches();
    deleteGroupFrames();
    canvas.reset();
    releaseFontEngine();
}

void GdiplsOutputDev::releaseFontEngine() {
    if (!fontEngine) return;
    if (currentFont) {
        std::lock_guard<std::recursive_mutex> hold(fontEngine->getLock());
        fontEngine->releaseFont(currentFont);
        currentFont = nullptr;
    }
    fontEngine.reset();
}

void GdiplsOutputDev::setTarget(plat::Graphics *graphics, GdiplsTargetMode mode) {
    canvas.reset();
    targetGraphics = graphics;
    targetMode = mode;
}

void GdiplsOutputDev::setCacheName(const char *name) {
    memset(cacheName, 0, sizeof cacheName);
    if (name) strncpy(cacheName, name, sizeof cacheName - 1);
}

void GdiplsOutputDev::startDocument(XRefTable *xrefA, SharedFontEngine *engine) {
    // Images are kept by object number: another document's are others.
    if (xref && xrefA != xref) imageCache->clear();
    xref = xrefA;
    deleteType3Caches();
    // Taken before the old engine goes: it may be the same one.
    auto shared = tavro::RefPtr<SharedFontEngine>::share(engine);
    releaseFontEngine();
    if (EngineConfig *config = tavro::GetEngineConfig()) {
        std::lock_guard<std::recursive_mutex> hold(config->configLock);
        minLineWidth = config->minLineWidth;
    }
    if (shared) {
        fontEngine = std::move(shared);
    } else {
        EngineConfig *config = tavro::GetEngineConfig();
        const bool freeType = !config || config->getEnableFreeType();
        const bool aa = antialias && (!config || config->getAntialias());
        fontEngine = tavro::MakeRef<SharedFontEngine>(freeType, aa);
    }
    fontOutOfDate = true;
}

std::unique_ptr<GdiplsBitmap> GdiplsOutputDev::takeBitmap() {
    std::unique_ptr<GdiplsBitmap> bitmap;
    if (!cancelled && canvas) bitmap = canvas->takeBitmap();
    canvas.reset();
    return bitmap;
}

intptr_t GdiplsOutputDev::imageNumber(const PDFValue *value) {
    if (!value) return 0;
    if (value->isRef()) return value->getRefNum();
    PDFDict *dict = value->isStream() ? value->getStream()->getDict() : value->isDict() ? value->getDict() : nullptr;
    if (dict) {
        if (PDFDictEntry *e = dict->findEntry("_RefNum_"); e && e->value.isInt() && e->value.getInt() != 0)
            return e->value.getInt();
    }
    return reinterpret_cast<intptr_t>(value);
}

void GdiplsOutputDev::getRGBBytes(const RGBValue *rgb, uint8_t *bytes) {
    const FixedColorComp c[3] = {rgb->r, rgb->g, rgb->b};
    for (int i = 0; i < 3; ++i) bytes[i] = tavro::ColorCompToByte(c[i]);
}

std::unique_ptr<GdiplsPath> GdiplsOutputDev::convertPath(GfxDrawState *state, const GfxPathData *path, bool forFill) {
    const int n = path ? path->getLength() : 0;
    auto out = std::make_unique<GdiplsPath>(n);
    const double *m = state->getCTM();
    bool closed = false;
    for (int i = 0; i < n; ++i) {
        const uint8_t f = path->getFlags(i);
        auto map = [&](int j, double *x, double *y) {
            const double ux = path->getX(j), uy = path->getY(j);
            *x = m[0] * ux + m[2] * uy + m[4];
            *y = m[1] * ux + m[3] * uy + m[5];
        };
        double x, y;
        int last = i;
        if (f & pathFirst) {
            closed = (f & pathClosed) != 0;
            if (forFill && (f & pathLast)) continue;
            map(i, &x, &y);
            out->moveTo(x, y);
        } else if ((f & pathCurve) && i + 2 < n) {
            double x2, y2, x3, y3;
            map(i, &x, &y);
            map(i + 1, &x2, &y2);
            map(i + 2, &x3, &y3);
            out->curveTo(x, y, x2, y2, x3, y3);
            last = i + 2;
        } else {
            map(i, &x, &y);
            out->lineTo(x, y);
        }
        if ((path->getFlags(last) & pathLast) && closed) out->close();
        i = last;
    }
    return out;
}

bool GdiplsOutputDev::handlesShadings() {
    if (!canvas) return false;
    // The own pixels take every shading as one fill.
    if (drawsOwnPixels()) return canvas->getGraphics() != nullptr;
    // A page that keeps vectors takes meshes as shadings.
    return shadingTakesRegion() || (canvas->getGraphics() && canvas->getGraphics()->ShowsText());
}

void GdiplsOutputDev::beginPage(int, GfxDrawState *state) {
    const int w = state ? PageSide(state->pageWidth) : 1;
    const int h = state ? PageSide(state->pageHeight) : 1;
    if (!canvas || canvas->getWidth() != w || canvas->getHeight() != h) {
        canvas.reset();
        canvas = std::make_unique<GdiplsCanvas>(
            w, h, colorMode, targetGraphics, IsPrintingMode(targetMode),
            targetMode >= GdiplsTargetMode::PrintAsImage ? targetMode : GdiplsTargetMode::Screen);
    }
    if (RecordsRegions(targetMode)) {
        if (!regionList) {
            ownRegionList = std::make_unique<GdiplsRegionList>();
            regionList = ownRegionList.get();
        }
        canvas->setRegionList(regionList);
    }
    GdiplsCanvasState *s = canvas->getState();
    memset(s->strokeColor, 0, 4);
    memset(s->fillColor, 0, 4);
    s->lineCap = 0;
    s->lineJoin = 0;
    canvas->setLineDash(0, nullptr, 0);
    s->miterLimit = 10.0;
    if (!(paperColor[0] == kNoPaper && paperColor[1] == kNoPaper && paperColor[2] == kNoPaper &&
          paperColor[3] == kNoPaper))
        canvas->clear(paperColor, kOpaque);
}

void GdiplsOutputDev::setRegionList(GdiplsRegionList *list) {
    ownRegionList.reset();
    regionList = list;
    if (canvas) canvas->setRegionList(list);
}

void GdiplsOutputDev::pushState(GfxDrawState *) {
    if (canvas) canvas->saveState();
}

void GdiplsOutputDev::popState(GfxDrawState *) {
    if (canvas) canvas->restoreState();
    fontOutOfDate = true;
}

void GdiplsOutputDev::allStateChanged(GfxDrawState *state) {
    lineAndColorsChanged(state);
    fontOutOfDate = true;
}

void GdiplsOutputDev::matrixChanged(GfxDrawState *state, double, double, double, double, double, double) {
    lineDashChanged(state);
    lineJoinChanged(state);
    lineCapChanged(state);
    lineWidthChanged(state);
}

void GdiplsOutputDev::lineWidthChanged(GfxDrawState *state) {
    if (!canvas) return;
    canvas->getState()->lineWidth = state->lineWidth * LineScale(state->getCTM());
    canvas->getState()->thickestWidth = state->lineWidth * LargestScale(state->getCTM());
    canvas->getState()->minLineWidth = minLineWidth;
}

void GdiplsOutputDev::lineDashChanged(GfxDrawState *state) {
    if (!canvas) return;
    int count = 0;
    double phase = 0;
    const double *dashes = state->getLineDash(&count, &phase);
    const double s = LineScale(state->getCTM());
    const int n = std::min(count, kMaxDashEntries);
    double scaled[kMaxDashEntries];
    for (int i = 0; i < n && dashes; ++i) scaled[i] = std::max(1.0, dashes[i] * s);
    canvas->setLineDash(phase * s, scaled, dashes ? n : 0);
}

void GdiplsOutputDev::lineJoinChanged(GfxDrawState *state) {
    if (canvas) canvas->getState()->lineJoin = state->lineJoin;
}

void GdiplsOutputDev::lineCapChanged(GfxDrawState *state) {
    if (canvas) canvas->getState()->lineCap = state->lineCap;
}

void GdiplsOutputDev::miterLimitChanged(GfxDrawState *state) {
    if (canvas) canvas->getState()->miterLimit = state->miterLimit;
}

void GdiplsOutputDev::fillColorSpaceChanged(GfxDrawState *state) {
    if (canvas && state->getFillColorSpace())
        canvas->getState()->fillColorSpaceKind = state->getFillColorSpace()->getKind();
}

void GdiplsOutputDev::strokeColorSpaceChanged(GfxDrawState *state) {
    if (canvas && state->getStrokeColorSpace())
        canvas->getState()->strokeColorSpaceKind = state->getStrokeColorSpace()->getKind();
}

namespace {

// The colour's bytes (red, green, blue, then 0) in space.
void ColorBytes(const GfxColorSpace *space, const ColorValue *color, uint8_t *bytes) {
    RGBValue rgb;
    space->toRGB(color, &rgb);
    GdiplsOutputDev::getRGBBytes(&rgb, bytes);
    bytes[3] = 0;
}

}  // namespace

void GdiplsOutputDev::fillColorChanged(GfxDrawState *state) {
    if (!canvas || !state->getFillColorSpace()) return;
    uint8_t bytes[4];
    ColorBytes(state->getFillColorSpace(), &state->fillColor, bytes);
    canvas->setFillColor(bytes);
}

void GdiplsOutputDev::strokeColorChanged(GfxDrawState *state) {
    if (!canvas || !state->getStrokeColorSpace()) return;
    uint8_t bytes[4];
    ColorBytes(state->getStrokeColorSpace(), &state->strokeColor, bytes);
    canvas->setStrokeColor(bytes);
}

void GdiplsOutputDev::blendModeChanged(GfxDrawState *state) {
    if (canvas) canvas->getState()->blendFunction = GdiplsBlendFunction(state->blendMode);
}

void GdiplsOutputDev::fillOpacityChanged(GfxDrawState *state) {
    if (!canvas) return;
    // Stored as given under any blend mode: the mode blends colours, and
    // passing the opacity through it would drop it under Lighten or
    // Screen and compound it under Multiply.
    canvas->getState()->fillOpacity = state->fillOpacity;
}

void GdiplsOutputDev::strokeOpacityChanged(GfxDrawState *state) {
    if (!canvas) return;
    canvas->getState()->strokeOpacity = state->strokeOpacity;
}

void GdiplsOutputDev::transferChanged(GfxDrawState *state) {
    if (!canvas) return;
    Function *functions[4] = {state->getTransfer(0), state->getTransfer(1), state->getTransfer(2),
                              state->getTransfer(3)};
    canvas->getState()->setTransfer(functions);
}

void GdiplsOutputDev::strokePath(GfxDrawState *state) {
    if (suppressDrawing || !canvas) return;
    GfxColorSpace *cs = state->getStrokeColorSpace();
    if (cs && cs->isNonMarking()) return;
    std::unique_ptr<GdiplsPath> path = convertPath(state, state->getPath(), false);
    GdiplsKnockoutObject object(canvas.get(), true);
    canvas->strokePath(*path);
}

void GdiplsOutputDev::fill(GfxDrawState *state, bool evenOdd) {
    if (suppressDrawing || !canvas) return;
    GfxColorSpace *cs = state->getFillColorSpace();
    if (cs && cs->isNonMarking()) return;
    std::unique_ptr<GdiplsPath> path = convertPath(state, state->getPath(), true);
    GdiplsKnockoutObject object(canvas.get(), false);
    canvas->fillPath(*path, evenOdd, canvas->getState()->fillColor);
}

void GdiplsOutputDev::fillPath(GfxDrawState *state) { fill(state, false); }
void GdiplsOutputDev::fillPathEvenOdd(GfxDrawState *state) { fill(state, true); }

void GdiplsOutputDev::clip(GfxDrawState *state, bool evenOdd) {
    if (!canvas) return;
    std::unique_ptr<GdiplsPath> path = convertPath(state, state->getPath(), true);
    canvas->clipToPath(*path, evenOdd);
}

void GdiplsOutputDev::clipToPath(GfxDrawState *state) { clip(state, false); }
void GdiplsOutputDev::clipToPathEvenOdd(GfxDrawState *state) { clip(state, true); }

void GdiplsOutputDev::clipToStrokedPath(GfxDrawState *state) {
    if (!canvas) return;
    std::unique_ptr<GdiplsPath> path = convertPath(state, state->getPath(), false);
    canvas->clipToStrokedPath(*path);
}

bool GdiplsOutputDev::isBoxVisible(GfxDrawState *state, const double *box) const {
    if (!canvas) return false;
    const double *m = state->getCTM();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    tavro::MapBoxCorners(m, box, &x0, &y0, &x1, &y1);
    const double w = canvas->getWidth(), h = canvas->getHeight();
    const double left = std::clamp(std::floor(x0), 0.0, w), top = std::clamp(std::floor(y0), 0.0, h);
    const double width = std::min(w, std::ceil(x1) + 1) - left, height = std::min(h, std::ceil(y1) + 1) - top;
    return width > 0 && height > 0;
}

bool GdiplsOutputDev::recordClipRegion() {
    if (targetMode == GdiplsTargetMode::Screen || targetMode == GdiplsTargetMode::PrintAsImage) return false;
    if (canvas && canvas->getGraphics() && regionList) {
        plat::Rect r;
        canvas->getGraphics()->GetClipBounds(&r);
        regionList->push_back(r);
    }
    return true;
}
