// Text on the GDI+ device: the font of the text state, glyphs by render
// mode (bitmaps, outlines, the text clip), and Type 3 glyphs drawn by their
// procedures into offscreen bitmaps whose coverage is cached.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/font/GfxFont.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "gdiplus/GdiplsOutputDevFrames.h"
#include "geometry/BoxBounds.h"
#include "raster/GlyphBitmap.h"
#include "raster/RasterFont.h"
#include "raster/RasterFontFile.h"
#include "raster/RasterOutputDev.h"
#include "raster/SharedFontEngine.h"
#include "raster/T3GlyphCache.h"

namespace {

// Boxes further out than this are not sized into cells.
constexpr double kMaxCellCoordinate = 1e9;
constexpr int kRenderInvisible = 3;
constexpr int kRenderClipBit = 4;
constexpr int kRenderStroke = 1;
constexpr int kRenderFillStroke = 2;
constexpr int kScreenEmboldenAlpha = 100;
constexpr int kPrintEmboldenAlpha = 255;
constexpr int kOpaque = 255;
// Device coordinates beyond this do not fit the canvas's int rectangles.
constexpr double kMaxCanvasCoord = 1 << 30;
// Boxes of glyphs shown as text kept for one page at most.
constexpr size_t kMaxTextBoxes = 1 << 20;

bool BoxIsSane(const double *box) {
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(box[i]) || std::fabs(box[i]) > kMaxCellCoordinate) return false;
    return true;
}

}  // namespace

void GdiplsOutputDev::updateFont(GfxDrawState *state) {
    fontOutOfDate = false;
    std::lock_guard<std::recursive_mutex> hold(fontEngine->getLock());
    if (currentFont) fontEngine->releaseFont(currentFont);
    currentFont = nullptr;
    RasterFontFile *file = fontEngine->loadDrawnFontFile(xref, state);
    if (!file) return;
    double a, b, c, d;
    state->getFontTransform(&a, &b, &c, &d);
    const double h = state->horizScaling;
    double t[4] = {h * a, -(h * b), c, -d};
    const double flip[6] = {1, 0, 0, -1, 0, 0};
    currentFont = fontEngine->getFont(file, t, flip);
    file->release();
}

void GdiplsOutputDev::showGlyph(GfxDrawState *state, double x, double y, double dx, double dy, double originX,
                                double originY, uint32_t code, int byteCount, const uint32_t *unicode,
                                int unicodeCount) {
    const int mode = state->renderMode;
    if (suppressDrawing || !canvas || !fontEngine) return;
    if (mode == kRenderInvisible) {
        ++glyphsNotText;
        return;
    }
    if (fontOutOfDate) updateFont(state);
    RasterFont *font = currentFont;
    if (!font) return;
    const bool fill = !(mode & 1) && !state->getFillColorSpace()->isNonMarking();
    const bool stroke = ((mode & 3) == kRenderStroke || (mode & 3) == kRenderFillStroke) &&
                        !state->getStrokeColorSpace()->isNonMarking();
    const bool clip = (mode & kRenderClipBit) != 0;
    if (!fill && !stroke && !clip) return;
    // Text filled with a pattern comes as stroke and clip: the pattern fills
    // the clip afterwards, and the stroke goes over that fill.
    const bool strokeAfterFill = stroke && clip && !fill && state->getFillColorSpace()->getKind() == csPattern;
    const double *m = state->getCTM();
    const double ux = x - originX, uy = y - originY;
    const double xt = m[0] * ux + m[2] * uy + m[4], yt = m[1] * ux + m[3] * uy + m[5];
    const int c = tavro::GlyphKeyOf(state->font, code, byteCount);
    plat::Graphics *g = canvas->getGraphics();
    // A glyph placed beyond the canvas's int coordinates (huge spacing or
    // matrices in the file) is never visible.
    const double left = font->xMin + xt, top = yt - font->yMax;
    const bool inRange = std::fabs(left) < kMaxCanvasCoord && std::fabs(top) < kMaxCanvasCoord;
    const int boxWidth = int(std::min<int64_t>(int64_t(font->xMax) - font->xMin, INT32_MAX));
    const int boxHeight = int(std::min<int64_t>(int64_t(font->yMax) - font->yMin, INT32_MAX));
    if (!clip && g && (!inRange || !g->IsVisible(plat::Rect{int(left), int(top), boxWidth, boxHeight}))) return;
    if (strokeAfterFill) {
        if (std::unique_ptr<GdiplsPath> path = GdiplsGlyphOutline(font, c, xt, yt)) {
            if (!pendingTextStroke) pendingTextStroke = std::make_unique<GdiplsPath>();
            pendingTextStroke->append(*path);
            if (!textClip) textClip = std::make_unique<GdiplsPath>();
            textClip->append(*path);
        }
        ++glyphsNotText;
        return;
    }
    std::optional<GdiplsKnockoutObject> object;
    if (fill || stroke) object.emplace(canvas.get(), !fill);
    // Where the page keeps text (printing into a PDF), the fill is the
    // glyph in its own program; strokes and clips stay outlines.
    const std::u32string_view text(reinterpret_cast<const char32_t *>(unicode),
                                   unicode && unicodeCount > 0 ? size_t(unicodeCount) : 0);
    const bool filledAsText = fill && canvas->showGlyphText(c, font, xt, yt, text);
    if (filledAsText) {
        ++glyphsAsText;
        if (textBoxes.size() < kMaxTextBoxes) {
            const double ax = xt + m[0] * dx + m[2] * dy, ay = yt + m[1] * dx + m[3] * dy;
            const double x0 = std::min(xt, ax), x1 = std::max(xt, ax);
            const double y0 = std::min({yt, ay, top}), y1 = std::max({yt, ay, top + boxHeight});
            textBoxes.push_back(plat::Rect{int(std::floor(x0)), int(std::floor(y0)),
                                           std::max(1, int(std::ceil(x1 - std::floor(x0)))),
                                           std::max(1, int(std::ceil(y1 - std::floor(y0))))});
        }
    } else {
        ++glyphsNotText;
    }
    if (!font->glyphCache) {
        const bool paint = (fill && !filledAsText) || stroke;
        if (paint) canvas->drawGlyphOutline(c, font, stroke && fill && !filledAsText ? mode : stroke ? 1 : 0, xt, yt);
    } else {
        const bool embolden = !filledAsText && antialias && (mode & 3) == kRenderFillStroke && fill && stroke &&
                              canvas->fillEqualsStroke();
        if (fill && !filledAsText) {
            if (embolden)
                canvas->strokeGlyphOutline(
                    c, font, IsPrintingMode(targetMode) ? kPrintEmboldenAlpha : kScreenEmboldenAlpha, xt, yt);
            canvas->drawGlyph(c, font, xt, yt);
        }
        if (!embolden && stroke) {
            if (std::unique_ptr<GdiplsPath> path = GdiplsGlyphOutline(font, c, xt, yt)) canvas->strokePath(*path);
        }
    }
    if (clip) {
        std::unique_ptr<GdiplsPath> path = GdiplsGlyphOutline(font, c, xt, yt);
        if (!path) return;
        if (!textClip) textClip = std::make_unique<GdiplsPath>();
        textClip->append(*path);
    }
}

void GdiplsOutputDev::textObjectEnded(GfxDrawState *) {
    if (!fillingTextPattern) strokePendingText();
    if (!textClip) return;
    if (canvas) canvas->clipToPath(*textClip, false);
    textClip.reset();
}

void GdiplsOutputDev::pushTextPosition(GfxDrawState *) { fillingTextPattern = true; }

void GdiplsOutputDev::popTextPosition(GfxDrawState *) {
    fillingTextPattern = false;
    strokePendingText();
}

void GdiplsOutputDev::strokePendingText() {
    if (!pendingTextStroke) return;
    const std::unique_ptr<GdiplsPath> path = std::move(pendingTextStroke);
    if (!canvas || suppressDrawing) return;
    // The interpreter has restored the state the text was shown in (it
    // changed only the render mode): its pen is the text's.
    GdiplsKnockoutObject object(canvas.get(), true);
    canvas->strokePath(*path);
}

void GdiplsOutputDev::deleteType3Caches() {
    type3Caches.reset();
    while (type3Frames) {
        std::unique_ptr<GdiplsT3Frame> f = std::move(type3Frames);
        type3Frames = std::move(f->next);
        f->cache->Delete();
    }
}

void GdiplsOutputDev::drawType3Glyph(const T3CacheEntry &entry, const uint8_t *data, double xt, double yt) {
    GlyphBitmap g;
    g.x = -entry.x;
    g.y = -entry.y;
    g.w = entry.width;
    g.h = entry.height;
    g.aa = true;
    g.data = const_cast<uint8_t *>(data);
    GdiplsKnockoutObject object(canvas.get(), false);
    canvas->drawGlyphBitmap(xt, yt, g);
}

bool GdiplsOutputDev::beginType3Glyph(GfxDrawState *state, double, double, double, double, uint32_t code,
                                      const uint32_t *, int) {
    GfxFont *font = state->font;
    if (!font || !canvas) return false;
    ++glyphsNotText;
    const double *m = state->getCTM();
    const ObjRef ref = font->objectId;
    // The device's own list, most recently used first; no other device
    // shares it, so it needs no lock.
    if (!type3Caches) type3Caches = tavro::MakeRef<T3CacheList>();
    T3GlyphCache *cache = type3Caches->find(ref, m);
    if (!cache) cache = type3Caches->insert(ref, m, true);
    if (const T3CacheEntry *hit = cache->lookup(int(code))) {
        drawType3Glyph(*hit, hit->data.get(), m[4], m[5]);
        cache->Delete();
        return true;
    }
    auto frame = std::make_unique<GdiplsT3Frame>();
    frame->code = int(code);
    frame->xt = m[4];
    frame->yt = m[5];
    // The frame keeps the reference the list gave.
    frame->cache = cache;
    frame->next = std::move(type3Frames);
    type3Frames = std::move(frame);
    return false;
}

void GdiplsOutputDev::glyphBoxSet(GfxDrawState *state, double, double, double llx, double lly, double urx, double ury) {
    GdiplsT3Frame *frame = type3Frames.get();
    // Printing draws Type 3 glyphs straight onto the page.
    if (!frame || frame->cellOpen || IsPrintingMode(targetMode) || !canvas) return;
    // An empty box bounds nothing: the glyph is drawn unclipped, uncached.
    if (llx == urx || lly == ury) return;
    const double *m = state->getCTM();
    const double xt = frame->xt, yt = frame->yt;
    double box[4];
    const double glyphBox[4] = {llx, lly, urx, ury};
    tavro::MapBoxCorners(m, glyphBox, &box[0], &box[1], &box[2], &box[3]);
    if (!BoxIsSane(box)) return;
    int x = int(std::floor(box[0] - xt)), y = int(std::floor(box[1] - yt));
    int w = int(std::ceil(box[2]) - std::floor(box[0])) + 3, h = int(std::ceil(box[3]) - std::floor(box[1])) + 3;
    int64_t size = int64_t(w) * h;
    if (size <= T3GlyphCache::kMaxCellBytes) {
        frame->cached = frame->cache->claim(frame->code, x, y, w, h, int(size));
    } else {
        // Drawn once through a cell no larger than the page.
        box[0] = std::max(box[0], 0.0);
        box[1] = std::max(box[1], 0.0);
        box[2] = std::min(box[2], double(canvas->getWidth()));
        box[3] = std::min(box[3], double(canvas->getHeight()));
        x = int(std::floor(box[0] - xt)) - 2;
        y = int(std::floor(box[1] - yt)) - 2;
        w = int(std::ceil(box[2]) - std::floor(box[0])) + 4;
        h = int(std::ceil(box[3]) - std::floor(box[1])) + 4;
        size = int64_t(w) * h;
    }
    if (w <= 0 || h <= 0 || w > plat::Bitmap::kMaxSide || h > plat::Bitmap::kMaxSide) return;
    auto bitmap = std::make_unique<GdiplsBitmap>(w, h, GdiplsBitmap::kindARGB);
    if (!bitmap->getImage()) return;
    frame->cellOpen = true;
    frame->cell.x = x;
    frame->cell.y = y;
    frame->cell.width = w;
    frame->cell.height = h;
    frame->cell.size = int(size);
    frame->savedE = m[4];
    frame->savedF = m[5];
    frame->savedCanvas = std::move(canvas);
    canvas = std::make_unique<GdiplsCanvas>(std::move(bitmap), targetMode);
    const uint8_t white[4] = {255, 255, 255, 0}, black[4] = {0, 0, 0, 0};
    canvas->clear(white, kOpaque);
    canvas->setFillColor(black);
    canvas->setStrokeColor(black);
    state->setCTM(m[0], m[1], m[2], m[3], -x, -y);
    matrixChanged(state, 1, 0, 0, 1, 0, 0);
}

void GdiplsOutputDev::endType3Glyph(GfxDrawState *state) {
    if (!type3Frames) return;
    std::unique_ptr<GdiplsT3Frame> hold = std::move(type3Frames);
    GdiplsT3Frame *frame = hold.get();
    type3Frames = std::move(frame->next);
    if (frame->cellOpen) {
        T3CacheEntry &cell = frame->cell;
        bool extracted = false;
        if (canvas && canvas->getBitmap()) {
            cell.data = std::make_unique<uint8_t[]>(size_t(cell.size));
            canvas->getBitmap()->extractCoverage(cell.data.get());
            extracted = true;
        }
        canvas = std::move(frame->savedCanvas);
        const double *m = state->getCTM();
        state->setCTM(m[0], m[1], m[2], m[3], frame->savedE, frame->savedF);
        matrixChanged(state, 1, 0, 0, 1, 0, 0);
        // Glyphs shown inside the procedure may have taken the way since;
        // the coverage is kept only while the way is still this glyph's.
        T3CacheEntry *way = frame->cached;
        if (extracted && way && way->isValid() && way->code == uint16_t(frame->code) && way->x == cell.x &&
            way->y == cell.y && way->width == cell.width && way->height == cell.height && way->size == cell.size)
            memcpy(way->data.get(), cell.data.get(), size_t(cell.size));
        if (extracted && canvas) drawType3Glyph(cell, cell.data.get(), frame->xt, frame->yt);
    }
    frame->cache->Delete();
}
