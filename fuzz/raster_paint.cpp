// Fuzzes the raster's painting operations: the input is a small program of
// byte-coded operations (fills, strokes, clips, image masks, glyphs, group
// compositing) with coordinates and matrices that may be huge, tiny, NaN or
// infinite, on a pixmap of any colour mode with any drawing state.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "QuietEngine.h"
#include "RasterFuzzInput.h"
#include "core/EngineError.h"
#include "core/Memory.h"
#include "geometry/RasterVectorPath.h"
#include "raster/GlyphBitmap.h"
#include "raster/RasterBlend.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"
#include "raster/RasterFont.h"
#include "raster/RasterGlyphCache.h"
#include "raster/RasterPixmap.h"

using tavro::fuzz::Input;

namespace {

struct MaskData {
    Input *in;
    int w;
    static bool read(void *data, uint8_t *row) {
        auto *m = static_cast<MaskData *>(data);
        if (!m->in->more()) return false;
        for (int x = 0; x < m->w; ++x) row[x] = m->in->byte() & 1;
        return true;
    }
};

class FuzzFont : public RasterFont {
public:
    explicit FuzzFont(Input *inA) : in(inA) {
        antialias = in->byte() & 1;
        if (in->byte() & 1) {
            // A small cache of the font's own, with cells as large as the
            // glyphs this font makes.
            cache = std::make_unique<RasterGlyphCache>(kCacheBytes, kCacheBuckets);
            glyphCache = cache.get();
            glyphCellWidth = glyphCellHeight = kMaxGlyphSide;
        }
        xMin = -in->small(20), yMin = -in->small(20), xMax = in->small(20), yMax = in->small(20);
    }
    bool renderGlyph(int, int, int, GlyphBitmap *out) override {
        if (in->byte() == 0xFF) return false;
        const int w = 1 + in->small(24), h = 1 + in->small(24);
        out->x = in->small(30) - 15;
        out->y = in->small(30) - 15;
        out->w = w;
        out->h = h;
        out->aa = antialias;
        const size_t size = antialias ? static_cast<size_t>(w) * h : static_cast<size_t>((w + 7) / 8) * h;
        out->data = static_cast<uint8_t *>(AllocMem(static_cast<long long>(size)));
        for (size_t i = 0; i < size; ++i) out->data[i] = in->byte();
        out->freeData = true;
        return true;
    }
    std::unique_ptr<RasterVectorPath> glyphOutline(int) override {
        auto p = std::make_unique<RasterVectorPath>();
        p->moveTo(in->coord(), in->coord());
        p->lineTo(in->coord(), in->coord());
        p->lineTo(in->coord(), in->coord());
        p->close(0);
        return p;
    }

private:
    static constexpr int64_t kCacheBytes = 1 << 16;
    static constexpr int kCacheBuckets = 8;
    static constexpr int kMaxGlyphSide = 24;
    Input *in;
    std::unique_ptr<RasterGlyphCache> cache;
};

void RandomPath(Input &in, RasterVectorPath &path) {
    const int points = in.small(12);
    for (int i = 0; i < points; ++i) {
        switch (in.small(4)) {
            case 0: path.moveTo(in.coord(), in.coord()); break;
            case 1: path.curveTo(in.coord(), in.coord(), in.coord(), in.coord(), in.coord(), in.coord()); break;
            case 2: path.close(in.byte() & 1); break;
            default: path.lineTo(in.coord(), in.coord()); break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    Input in{data, size};
    const int mode = in.small(4);
    const bool withAlpha = in.byte() & 1, aa = in.byte() & 1;
    const int w = 1 + in.small(48), h = 1 + in.small(48);
    RasterPixmap pixmap(w, h, 1 + in.small(4), mode, withAlpha, in.byte() & 1);
    RasterPixmap backdrop(w + 4, h + 4, 1, mode, in.byte() & 1, true);
    RasterCore r(&pixmap, aa, nullptr, nullptr, nullptr);
    const uint8_t paper[3] = {255, 255, 255};
    r.clear(paper);
    r.minLineWidth = in.small(3);
    int ops = 0;
    while (in.more() && ++ops < 64) {
        RasterDrawParams *st = r.state.get();
        switch (in.small(16)) {
            case 0: in.matrix(st->matrix); break;
            case 1: {
                const uint8_t c[3] = {in.byte(), in.byte(), in.byte()};
                r.setFillColor(c);
                memcpy(st->strokeColor, c, 3);
                r.setFillAlpha(in.small(5) / 4.0);
                st->strokeAlpha = in.small(5) / 4.0;
                break;
            }
            case 2:
                st->blendFunction = tavro::BlendFunctionForMode(in.small(16));
                st->knockoutGroup = in.byte() & 1;
                st->nonIsolatedGroup = in.byte() & 1;
                r.groupBackdrop = (in.byte() & 1) ? &backdrop : nullptr;
                r.groupBackdropX = in.small(5);
                r.groupBackdropY = in.small(5);
                if (in.byte() & 1) {
                    auto mask = std::make_unique<RasterPixmap>(w, h, 1, tavro::kRasterMono8, false, true);
                    for (int i = 0; i < w * h; ++i) mask->data[i] = in.byte();
                    r.setSoftMask(std::move(mask));
                }
                for (int i = 0; i < 256; ++i) st->transferRed[i] = static_cast<uint8_t>(i ^ in.byte());
                break;
            case 3: {
                RasterVectorPath path;
                RandomPath(in, path);
                st->strokeAdjust = in.byte() & 1;
                r.fillPath(&path, in.byte() & 1);
                break;
            }
            case 4: {
                RasterVectorPath path;
                RandomPath(in, path);
                st->lineWidth = in.coord();
                st->lineCap = in.small(3);
                st->lineJoin = in.small(3);
                st->miterLimit = 1 + in.small(10);
                if (in.byte() & 1) {
                    // Dashes of a stroke millions of pixels wide whose caps
                    // cross the clip without covering it are each scanned
                    // over every clip row: bounded, but far too slow under
                    // the sanitizers.
                    if (!(std::fabs(st->lineWidth) <= 1000)) st->lineWidth = 1000;
                    const double dash[2] = {in.coord(), in.coord()};
                    r.setLineDash(in.coord(), dash, 2);
                } else {
                    r.setLineDash(0, nullptr, 0);
                }
                r.strokePath(&path);
                break;
            }
            case 5: {
                RasterVectorPath path;
                RandomPath(in, path);
                r.saveState();
                r.clipToPath(&path, in.byte() & 1);
                break;
            }
            case 6: r.restoreState(); break;
            case 7: {
                double m[6];
                in.matrix(m);
                MaskData mask{&in, 1 + in.small(32)};
                r.fillImageMask(&MaskData::read, &mask, mask.w, 1 + in.small(32), m, in.byte() & 1);
                r.isImageVisible(m);
                break;
            }
            case 8: {
                GlyphBitmap g;
                g.w = 1 + in.small(40);
                g.h = 1 + in.small(40);
                g.aa = in.byte() & 1;
                g.x = in.small(80) - 40;
                g.y = in.small(80) - 40;
                std::vector<uint8_t> bytes(g.aa ? static_cast<size_t>(g.w) * g.h
                                                : static_cast<size_t>((g.w + 7) / 8) * g.h);
                for (auto &b : bytes) b = in.byte();
                g.data = bytes.data();
                r.drawGlyphBitmap(in.small(100) - 25, in.small(100) - 25, &g);
                break;
            }
            case 9: {
                FuzzFont font(&in);
                for (int k = in.small(6); k >= 0; --k) r.fillChar(in.coord(), in.coord(), 1, &font);
                r.isGlyphVisible(in.coord(), in.coord(), &font);
                r.flushGlyphBatch();
                break;
            }
            case 10: {
                RasterPixmap src(1 + in.small(60), 1 + in.small(60), 1, (in.byte() & 7) ? mode : in.small(4),
                                 in.byte() & 1, true);
                memset(src.data, in.byte(), static_cast<size_t>(src.rowSize) * src.height);
                if (src.alpha) memset(src.alpha, in.byte(), static_cast<size_t>(src.width) * src.height);
                r.compositePixmap(&src, in.small(80) - 30, in.small(80) - 30, src.width, src.height, in.byte() & 1);
                break;
            }
            case 11: {
                const uint8_t c[3] = {in.byte(), in.byte(), in.byte()};
                r.flattenOverColor(c);
                break;
            }
            case 12: r.copyBackdrop(&backdrop, in.small(5), in.small(5), w, h); break;
            case 13: {
                double m[6];
                in.matrix(m);
                r.isBoxVisible(in.byte() & 1, (in.byte() & 1) ? m : nullptr, in.coord(), in.coord(), in.coord(),
                               in.coord());
                r.isPixelBoxVisible(in.small(200) - 100, in.small(200) - 100, in.small(100), in.small(100));
                break;
            }
            case 14:
                if (st->ownClip) st->clip->clipToRect(in.coord(), in.coord(), in.coord(), in.coord());
                break;
            default: r.patternPainting = in.byte() & 1; break;
        }
    }
    return 0;
}
