// Text on the raster device: the font of the text state, glyphs filled,
// stroked or collected for the clip by the render mode, and Type 3 glyphs
// drawn through the document's shared glyph caches.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "content/ContentInterpreter.h"
#include "content/ContentLexer.h"
#include "content/EngineConfig.h"
#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/font/FontSource.h"
#include "content/font/GfxFont.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/XRefTable.h"
#include "geometry/BoxBounds.h"
#include "geometry/RasterVectorPath.h"
#include "raster/GlyphBitmap.h"
#include "raster/RasterFont.h"
#include "raster/RasterFontFile.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"
#include "raster/SharedFontEngine.h"
#include "raster/T3GlyphCache.h"

namespace {

// Cells get this many pixels of margin on each side of the glyph box.
constexpr int kCellMargin = 2;
constexpr uint32_t kSpace = 32;
// The face that stands in for glyphs a CID font's substitute lacks, and the
// generation that keeps its file apart from the font's own in the cache.
constexpr const char *kFallbackFaceName = "DroidSansFallback";
constexpr int kFallbackGeneration = -1000;
// System font kinds usable as a fallback: a single-font file, a collection.
constexpr int kSingleFontFile = 2;
constexpr int kFontCollection = 3;
constexpr int kRenderInvisible = 3;
constexpr int kRenderClipBit = 4;
constexpr int kRenderStroke = 1;
constexpr int kRenderFillStroke = 2;
constexpr uint8_t kFullCoverage = 255;

// The text matrix scaled by the font size and horizontal scaling.
void FontMatrix(const GfxDrawState *state, double *t) {
    const double *tm = state->textMatrix;
    const double size = state->fontSize, h = state->horizScaling;
    t[0] = tm[0] * size * h;
    t[1] = tm[1] * size * h;
    t[2] = tm[2] * size;
    t[3] = tm[3] * size;
}

bool IsBlack(const uint8_t *c) { return c[0] == 0 && c[1] == 0 && c[2] == 0; }

// The device box of a glyph-space box under the matrix.
void MapBox(const double *m, double llx, double lly, double urx, double ury, double *box) {
    const double glyphBox[4] = {llx, lly, urx, ury};
    tavro::MapBoxCorners(m, glyphBox, &box[0], &box[1], &box[2], &box[3]);
}

// The pixel cell of a device box relative to the glyph origin (e, f);
// false when it does not fit an int.
bool CellOf(const double *box, double e, double f, int *x, int *y, int *w, int *h) {
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(box[i]) || std::fabs(box[i]) > 1e9) return false;
    *x = static_cast<int>(std::floor(box[0] - e)) - kCellMargin;
    *y = static_cast<int>(std::floor(box[1] - f)) - kCellMargin;
    *w = static_cast<int>(std::ceil(box[2]) - std::floor(box[0])) + 2 * kCellMargin;
    *h = static_cast<int>(std::ceil(box[3]) - std::floor(box[1])) + 2 * kCellMargin;
    return true;
}

}  // namespace

void RasterOutputDev::selectFont(GfxDrawState *state) {
    fontStale = false;
    font = nullptr;
    // Type 3 text goes through its glyph procedures; text too large is not
    // drawn. Neither needs the engine.
    if (!state->font || state->font->kind == fontType3 || SharedFontEngine::fontTooLarge(state)) return;
    double t[4];
    FontMatrix(state, t);
    const double *c = raster->state->matrix;
    font = fontSelection.find(state->font, t, c);
    if (font) return;
    // Without the engine's lock: other threads go on finding their fonts
    // while this one opens a font's program (each call takes the lock).
    RasterFontFile *file = fontEngine->loadDrawnFontFile(xref, state);
    if (!file) return;
    double scaled[4];
    memcpy(scaled, t, sizeof scaled);
    font = fontEngine->getFont(file, scaled, c);
    file->release();
    fontSelection.keep(state->font, t, c, font);
}

RasterFont *RasterOutputDev::getFallbackFont(GfxDrawState *state) {
    GfxFont *gfxFont = state->font;
    if (!gfxFont || gfxFont->kind == fontType3 || gfxFont->hasEmbeddedFile() || !gfxFont->IsCIDFont()) return nullptr;
    if (SharedFontEngine::fontTooLarge(state)) return nullptr;
    auto *cid = static_cast<GfxCIDFont *>(gfxFont);
    EngineConfig *config = tavro::GetEngineConfig();
    std::lock_guard<std::recursive_mutex> hold(fontEngine->getLock());
    // Kept apart from the font's own file by the generation.
    FontFileKey key;
    key.objectNumber = gfxFont->objectId.num;
    key.generation = kFallbackGeneration;
    key.serial = gfxFont->serial;
    RasterFontFile *file = fontEngine->findFontFile(key);
    if (!file) {
        if (!config) return nullptr;
        int face = 0, kind = 0;
        tavro::DynStringPtr path(config->findFontFileByName(kFallbackFaceName, &face));
        if (!path) {
            path = config->findSystemFont(kFallbackFaceName, &kind, &face);
            if (path && kind != kSingleFontFile && kind != kFontCollection) path.reset();
        }
        if (!path) return nullptr;
        // The fallback must be another face than the one that lacks the glyph.
        std::unique_ptr<FontSourceInfo> own(gfxFont->FindFontSource(xref));
        auto sameAsOwn = [&](const DynString *p, int f) {
            return own && own->isFile && own->path && p && own->path->compare(p) == 0 && own->faceIndex == f;
        };
        if (sameAsOwn(path.get(), face)) {
            const DynString *collection = cid->getCollection();
            path = collection ? config->findCollectionFont(collection->getCString(), &face) : nullptr;
            if (!path || sameAsOwn(path.get(), face)) return nullptr;
        }
        file = fontEngine->loadTrueTypeFile(std::make_unique<FontFileKey>(key),
                                            std::unique_ptr<DynString>(path.release()), face, cid);
        if (!file) return nullptr;
    }
    double t[4];
    FontMatrix(state, t);
    RasterFont *fallback = fontEngine->getFont(file, t, raster->state->matrix);
    file->release();
    return fallback;
}

void RasterOutputDev::showGlyph(GfxDrawState *state, double x, double y, double, double, double originX, double originY,
                                uint32_t charCode, int byteCount, const uint32_t *unicode, int unicodeCount) {
    const int mode = state->renderMode;
    if (mode == kRenderInvisible) return;
    if (fontStale) selectFont(state);
    if (!font) return;
    const int code = tavro::GlyphKeyOf(state->font, charCode, byteCount);
    // A glyph the font lacks comes from the fallback face, or is not drawn;
    // spaces are left to the font.
    RasterFont *fallback = nullptr;
    if (unicodeCount > 0 && unicode[0] != kSpace && !font->glyphExists(code)) {
        fallback = getFallbackFont(state);
        if (!fallback) return;
    }
    // The fallback is this glyph's font, released on every way out.
    struct FallbackHolder {
        RasterOutputDev *dev;
        RasterFont *saved;
        RasterFont *fallback;
        ~FallbackHolder() {
            if (!fallback) return;
            std::lock_guard<std::recursive_mutex> hold(dev->fontEngine->getLock());
            dev->fontEngine->releaseFont(fallback);
            dev->font = saved;
        }
    } holder{this, font, fallback};
    if (fallback) font = fallback;
    x -= originX;
    y -= originY;
    const bool clip = (mode & kRenderClipBit) != 0;
    if (!clip && !raster->isGlyphVisible(x, y, font)) return;
    const bool fill = !(mode & 1) && !state->getFillColorSpace()->isNonMarking();
    const bool stroke = ((mode & 3) == kRenderStroke || (mode & 3) == kRenderFillStroke) &&
                        !state->getStrokeColorSpace()->isNonMarking();

    RasterDrawParams *params = raster->state.get();
    uint8_t savedFill[3], savedStroke[3];
    memcpy(savedFill, params->fillColor, 3);
    memcpy(savedStroke, params->strokeColor, 3);
    const bool newFill = fill && textColorOverride && (!overrideOnlyBlack || IsBlack(savedFill));
    const bool newStroke = stroke && textColorOverride && (!overrideOnlyBlack || IsBlack(savedStroke));
    if (newFill) raster->setFillColor(textColorOverride);
    if (newStroke) memcpy(params->strokeColor, textColorOverride, 3);

    std::unique_ptr<RasterVectorPath> outline;
    if (stroke || clip) {
        outline = font->glyphOutline(code);
        if (outline) outline->offset(x, y);
    }
    // Text filled with a pattern comes as stroke and clip: the pattern fills
    // the clip afterwards, and the stroke goes over that fill.
    const bool strokeAfterFill = stroke && clip && !fill && state->getFillColorSpace()->getKind() == csPattern;
    if (fill && !stroke) {
        raster->fillChar(x, y, code, font);
    } else if (outline && strokeAfterFill) {
        if (!pendingTextStroke) pendingTextStroke = std::make_unique<RasterVectorPath>();
        pendingTextStroke->append(outline.get());
        memcpy(pendingStrokeColor, params->strokeColor, 3);
    } else if (outline && stroke) {
        const bool savedAdjust = params->strokeAdjust;
        params->strokeAdjust = false;
        if (fill) {
            // The fill may add hints to the path it gets.
            RasterVectorPath filled;
            filled.append(outline.get());
            raster->fillPath(&filled, 0);
        }
        raster->strokePath(outline.get());
        params->strokeAdjust = savedAdjust;
    }
    if (newFill) raster->setFillColor(savedFill);
    if (newStroke) memcpy(params->strokeColor, savedStroke, 3);

    if (outline && clip) {
        if (pendingTextClip)
            pendingTextClip->append(outline.get());
        else
            pendingTextClip = std::move(outline);
    }
}

void RasterOutputDev::textObjectEnded(GfxDrawState *) {
    raster->flushGlyphBatch();
    if (pendingTextClip) {
        raster->clipToPath(pendingTextClip.get(), 0);
        pendingTextClip.reset();
    }
    if (!fillingTextPattern) strokePendingText();
}

void RasterOutputDev::pushTextPosition(GfxDrawState *) { fillingTextPattern = true; }

void RasterOutputDev::popTextPosition(GfxDrawState *) {
    fillingTextPattern = false;
    strokePendingText();
}

void RasterOutputDev::strokePendingText() {
    if (!pendingTextStroke) return;
    std::unique_ptr<RasterVectorPath> path = std::move(pendingTextStroke);
    RasterDrawParams *params = raster->state.get();
    uint8_t saved[3];
    memcpy(saved, params->strokeColor, 3);
    memcpy(params->strokeColor, pendingStrokeColor, 3);
    const bool savedAdjust = params->strokeAdjust;
    params->strokeAdjust = false;
    raster->strokePath(path.get());
    params->strokeAdjust = savedAdjust;
    memcpy(params->strokeColor, saved, 3);
}

bool RasterOutputDev::isType3GlyphVisible(GfxDrawState *state, int code) {
    auto *t3 = static_cast<Gfx8BitFont *>(state->font);
    const int32_t num = t3->objectId.num;
    const T3GlyphBox *box = t3Caches->findBox(num, code);
    if (!box) {
        T3GlyphBox found;
        PDFValue proc;
        t3->getCharProc(code, &proc);
        auto lexer = std::make_unique<ContentLexer>(xref, &proc, true);
        PDFValue args[ContentInterpreter::kOperandSlots];
        int count = 0;
        const char *op = lexer->isUsable() ? lexer->readOperation(args, &count) : nullptr;
        if (op && strcmp(op, "d1") == 0 && count == 6) {
            double v[4];
            bool numbers = true;
            for (int i = 0; i < 4; ++i) {
                numbers = numbers && args[2 + i].isNumber();
                v[i] = numbers ? args[2 + i].getNum() : 0;
            }
            if (numbers) found = T3GlyphBox{v[0], v[1], v[2], v[3]};
        } else if (op && strcmp(op, "d0") == 0 && count == 2) {
            found = T3GlyphBox{t3->fontBBox[0], t3->fontBBox[1], t3->fontBBox[2], t3->fontBBox[3]};
        }
        for (int i = 0; i < count; ++i) args[i].clear();
        lexer.reset();
        proc.clear();
        box = t3Caches->internBox(num, code, found);
    }
    // An empty box (no width or no height) bounds nothing: the glyph is
    // drawn unclipped.
    if (box->isZero() || box->llx == box->urx || box->lly == box->ury) return true;
    const double *m = state->getCTM();
    double d[4];
    MapBox(m, box->llx, box->lly, box->urx, box->ury, d);
    int x, y, w, h;
    if (!CellOf(d, m[4], m[5], &x, &y, &w, &h)) return true;
    return raster->isPixelBoxVisible(x, y, w, h);
}

bool RasterOutputDev::beginType3Glyph(GfxDrawState *state, double, double, double, double, uint32_t code,
                                      const uint32_t *, int) {
    if (!state->font) return false;
    const bool outermost = t3DrawStack == nullptr;
    if (outermost) t3Caches->getLock().lock();
    const int c = static_cast<int>(code);
    if (!isType3GlyphVisible(state, c)) {
        // Skipped glyphs leave the lock as they found it, or the next Type 3
        // glyph of the document (on any thread) would wait for ever.
        if (outermost) t3Caches->getLock().unlock();
        return true;
    }
    const ObjRef ref = state->font->objectId;
    const double *m = state->getCTM();
    T3GlyphCache *cache = t3Caches->find(ref, m);
    if (!cache) cache = t3Caches->insert(ref, m, colorMode != tavro::kRasterMono1);
    if (T3CacheEntry *hit = cache->lookup(c)) {
        drawCachedGlyph(hit, cache->isAntialiased());
        cache->Delete();
        if (outermost) t3Caches->getLock().unlock();
        return true;
    }
    auto entry = std::make_unique<T3GlyphStackEntry>();
    entry->code = c;
    entry->cache = cache;
    entry->next = std::move(t3DrawStack);
    t3DrawStack = std::move(entry);
    t3MetricsSet = false;
    return false;
}

void RasterOutputDev::glyphWidthSet(GfxDrawState *, double, double) { t3MetricsSet = true; }

void RasterOutputDev::glyphBoxSet(GfxDrawState *state, double, double, double llx, double lly, double urx, double ury) {
    T3GlyphStackEntry *top = t3DrawStack.get();
    if (t3MetricsSet || !top) return;
    t3MetricsSet = true;
    // An empty box bounds nothing: the glyph is drawn unclipped, uncached.
    if (llx == urx || lly == ury) return;
    const double *m = state->getCTM();
    const double e = m[4], f = m[5];
    double box[4];
    MapBox(m, llx, lly, urx, ury, box);
    int x, y, w, h;
    if (!CellOf(box, e, f, &x, &y, &w, &h) || w <= 0 || h <= 0) return;
    const bool aa = colorMode != tavro::kRasterMono1;
    const auto bytes = [aa](int64_t cw, int64_t ch) { return ch * (aa ? cw : (cw + 7) >> 3); };
    int64_t size = bytes(w, h);
    if (size > T3GlyphCache::kMaxCellBytes) {
        // Drawn once through a private cell no larger than the page.
        box[0] = std::max(box[0], 0.0);
        box[1] = std::max(box[1], 0.0);
        box[2] = std::min(box[2], double(bitmap->getWidth()));
        box[3] = std::min(box[3], double(bitmap->getHeight()));
        if (box[2] <= box[0] || box[3] <= box[1] || !CellOf(box, e, f, &x, &y, &w, &h) || w <= 0 || h <= 0) return;
        size = bytes(w, h);
    } else {
        top->entry = top->cache->claim(top->code, x, y, w, h, static_cast<int>(size));
        if (!top->entry) return;
    }
    top->cellOpen = true;
    top->cellX = x;
    top->cellY = y;
    top->cellWidth = w;
    top->cellHeight = h;
    top->cellSize = static_cast<int>(size);

    auto cellBitmap =
        std::make_unique<RasterPixmap>(w, h, 1, aa ? tavro::kRasterMono8 : tavro::kRasterMono1, false, true);
    std::unique_ptr<RasterCore> cellRaster = newNestedRaster(cellBitmap.get(), abortCheck, abortCheckData);
    top->savedBitmap = std::move(bitmap);
    top->savedRaster = std::move(raster);
    top->originX = e;
    top->originY = f;
    bitmap = std::move(cellBitmap);
    raster = std::move(cellRaster);
    const uint8_t none[3] = {0, 0, 0};
    const uint8_t full[3] = {kFullCoverage, kFullCoverage, kFullCoverage};
    raster->clear(none);
    // The procedure paints coverage; the colour comes when the cell is drawn.
    raster->setFillColor(full);
    memcpy(raster->state->strokeColor, full, 3);
    state->setCTM(m[0], m[1], m[2], m[3], -x, -y);
    matrixChanged(state, 1, 0, 0, 1, 0, 0);
    ++offscreenDepth;
}

void RasterOutputDev::endType3Glyph(GfxDrawState *state) {
    T3GlyphStackEntry *top = t3DrawStack.get();
    if (!top) return;
    if (top->cellOpen) {
        --offscreenDepth;
        T3CacheEntry drawn;
        drawn.x = top->cellX;
        drawn.y = top->cellY;
        drawn.width = top->cellWidth;
        drawn.height = top->cellHeight;
        drawn.size = top->cellSize;
        drawn.data = std::make_unique<uint8_t[]>(static_cast<size_t>(drawn.size));
        const int rowBytes = drawn.size / drawn.height;
        for (int row = 0; row < drawn.height; ++row)
            memcpy(drawn.data.get() + static_cast<size_t>(row) * rowBytes, bitmap->getRow(row),
                   static_cast<size_t>(rowBytes));
        // Glyphs drawn inside the procedure may have taken the way over
        // since; the cell is kept only while the way is still this glyph's.
        T3CacheEntry *way = top->entry;
        if (way && way->isValid() && way->code == static_cast<uint16_t>(top->code) && way->x == drawn.x &&
            way->y == drawn.y && way->width == drawn.width && way->height == drawn.height && way->size == drawn.size)
            memcpy(way->data.get(), drawn.data.get(), static_cast<size_t>(drawn.size));
        raster.reset();
        bitmap = std::move(top->savedBitmap);
        raster = std::move(top->savedRaster);
        const double *m = state->getCTM();
        state->setCTM(m[0], m[1], m[2], m[3], top->originX, top->originY);
        matrixChanged(state, 1, 0, 0, 1, 0, 0);
        drawCachedGlyph(&drawn, top->cache->isAntialiased());
    }
    std::unique_ptr<T3GlyphStackEntry> done = std::move(t3DrawStack);
    t3DrawStack = std::move(done->next);
    done->cache->Delete();
    done.reset();
    if (!t3DrawStack) t3Caches->getLock().unlock();
}

void RasterOutputDev::drawCachedGlyph(const T3CacheEntry *entry, bool antialiased) {
    GlyphBitmap glyph;
    glyph.x = -entry->x;
    glyph.y = -entry->y;
    glyph.w = entry->width;
    glyph.h = entry->height;
    glyph.aa = antialiased;
    glyph.data = entry->data.get();
    glyph.freeData = false;
    const double *m = raster->state->matrix;
    raster->drawGlyphBitmap(RasterFloor(m[4]), RasterFloor(m[5]), &glyph);
}
