// Images on the GDI+ canvas: the integer parallelogram of an image matrix;
// bitmaps and tile grids drawn into it with opacity, a colour key, a blend
// layer, printer bands or the region list; images converted here when the
// cache's converters do not take them; stencil masks in the fill colour.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "content/ImageColorLookup.h"
#include "core/Memory.h"
#include "core/Stream.h"
#include "gdiplus/GdiplsCanvas.h"
#include "gdiplus/GdiplsImageCache.h"
#include "gdiplus/GdiplsImageConvert.h"
#include "gdiplus/GdiplsImageDraw.h"
#include "gdiplus/GdiplsMaskRaster.h"
#include "gdiplus/GpImageAttributes.h"

namespace tavro {

// How one image call draws: its corners, the opacity and colour key after
// the printer and blend rules, and the layer it goes into, if any.
struct ImageDrawPlan {
    plat::Point P[3];
    plat::Rect clipped;
    double opacity = 1;
    // The caller's colour key; keyed also when a blend mode is approximated.
    bool callerKey = false;
    bool keyed = false;
    plat::ARGB key[2] = {};
    std::unique_ptr<GdiplsBlendLayer> layer;
    // The layer's graphics, or the canvas's.
    plat::Graphics *target = nullptr;
    bool enlarged = false;
};

}  // namespace tavro

namespace {

constexpr double kMinDeterminant = 1e-6;
// Printers without an own bitmap lose fainter images altogether.
constexpr double kMinPrintOpacity = 0.1;
// Bitmaps this thin are printed opaque.
constexpr int kThinBitmapSide = 3;
constexpr int kStatusNotCached = 11;
constexpr uint32_t kFullAlpha = 255;
constexpr int kAlphaShift = 24;
constexpr plat::ARGB kColourBits = 0x00FFFFFF;
constexpr plat::ARGB kTransparentWhite = 0x00FFFFFF;
// Without a readable backdrop a blend mode is approximated: the image
// fainter, and its near-white pixels dropped.
constexpr double kApproximateBlendOpacity = 0.6;
constexpr plat::ARGB kNearWhite = 0x00F0F0F0;
constexpr plat::ARGB kWhite = 0x00FFFFFF;
// Images whose samples span more than this many pixels on either axis
// count as enlarged.
constexpr double kEnlargedSpan = 2;
// Directly converted images of at most this side are not kept.
constexpr int kThumbnailSide = 50;
// Masks larger than this on both sides are drawn with the fast modes.
constexpr int kLargeMaskSide = 800;
// Composed names: at most this much of the mask's name, then "X".
constexpr size_t kMaxComposedNameBase = 198;
// Bitmaps converted here keep at most this many pixels (64 MiB of 32-bit
// pixels); larger images are sampled down to it.
constexpr double kMaxDirectPixels = double(1 << 24);

int Sign(double v) { return v < 0 ? -1 : 1; }

// A blend mode with no readable backdrop: the image fainter and its
// near-white pixels dropped, drawn straight onto the canvas.
void ApproximateBlend(tavro::ImageDrawPlan *plan, plat::Graphics *canvasGraphics) {
    plan->layer.reset();
    plan->target = canvasGraphics;
    plan->opacity = std::max(plan->opacity * kApproximateBlendOpacity, kMinPrintOpacity);
    if (plan->callerKey) return;
    plan->keyed = true;
    plan->key[0] = kNearWhite | uint32_t(plan->opacity * kFullAlpha) << kAlphaShift;
    plan->key[1] = kWhite | kFullAlpha << kAlphaShift;
}

// Enlarged samples keep their edges, as the reference draws them; it
// smooths images drawn up to twice their size.
bool IsEnlarged(const double *m, int w, int h) {
    return std::hypot(m[0], m[1]) > kEnlargedSpan * w || std::hypot(m[2], m[3]) > kEnlargedSpan * h;
}

void ToPointsF(const plat::Point *P, plat::PointF *out) {
    for (int i = 0; i < 3; ++i) out[i] = {float(P[i].X), float(P[i].Y)};
}

plat::RectF WholeOf(plat::Bitmap *bitmap) {
    return plat::RectF{0, 0, float(bitmap->GetWidth()), float(bitmap->GetHeight())};
}

// The converted size of a w x h image: itself, or scaled down evenly to
// the pixel limit.
void LimitedSize(int w, int h, int *outW, int *outH) {
    const double pixels = double(w) * h;
    const double scale = pixels > kMaxDirectPixels ? std::sqrt(kMaxDirectPixels / pixels) : 1;
    *outW = std::max(1, int(w * scale));
    *outH = std::max(1, int(h * scale));
}

// Whether a bitmap converted here is small enough to keep: no cache entry
// holds more pixel bytes than the converters' bitmaps.
bool FitsCacheEntry(plat::Bitmap *bitmap) {
    return plat::RowStride(bitmap->GetWidth(), bitmap->GetPixelFormat()) * bitmap->GetHeight() <=
           GdiplsImageCache::kMaxBitmapBytes;
}

// Bytes a pixel of the colour rows and tables of a colour mode.
int ChannelsOf(int colorMode) { return colorMode <= 1 ? 1 : 3; }

// Red, green and blue of a pixel in the layout of a colour mode: one gray
// byte (0, 1), red, green, blue (2), or blue, green, red (3).
void ToRGB(const uint8_t *c, int colorMode, uint8_t *out) {
    if (ChannelsOf(colorMode) == 1) {
        out[0] = out[1] = out[2] = c[0];
        return;
    }
    const bool bgr = colorMode == 3;
    out[0] = c[bgr ? 2 : 0];
    out[1] = c[1];
    out[2] = c[bgr ? 0 : 2];
}

// The colour rows of an image source, read in order, each once.
class SourceRows {
public:
    // The row buffer is sized from the image's width, up to the engine's
    // input allocation limit; isOk tells whether it could be made.
    SourceRows(GdiplsImageSource *sourceA, int width)
        : source(sourceA), channels(ChannelsOf(sourceA->colorMode)),
          line(static_cast<uint8_t *>(tavro::TryAllocArray(width, channels))) {}
    bool isOk() const { return line != nullptr; }
    // Row y (not before the last one asked for); null past the data.
    const uint8_t *row(int y) {
        while (!ended && rowsRead <= y) {
            ended = !source->readRGBRow(line.get());
            rowsRead += !ended;
        }
        return ended ? nullptr : line.get();
    }
    // Red, green and blue of pixel x of a row (black without a row).
    void rgb(const uint8_t *row, int x, uint8_t *out) const {
        if (!row) {
            out[0] = out[1] = out[2] = 0;
            return;
        }
        ToRGB(row + size_t(x) * channels, source->colorMode, out);
    }

private:
    GdiplsImageSource *source;
    int channels;
    std::unique_ptr<uint8_t, tavro::FreeDeleter> line;
    int rowsRead = 0;
    bool ended = false;
};

// Smoothing, interpolation and pixel offset of a graphics, put back when
// the scope ends.
class SavedModes {
public:
    explicit SavedModes(plat::Graphics *gA)
        : g(gA), smoothing(gA->GetSmoothingMode()), interpolation(gA->GetInterpolationMode()),
          pixelOffset(gA->GetPixelOffsetMode()) {}
    ~SavedModes() {
        g->SetSmoothingMode(smoothing);
        g->SetInterpolationMode(interpolation);
        g->SetPixelOffsetMode(pixelOffset);
    }
    SavedModes(const SavedModes &) = delete;
    SavedModes &operator=(const SavedModes &) = delete;

private:
    plat::Graphics *g;
    plat::SmoothingMode smoothing;
    plat::InterpolationMode interpolation;
    plat::PixelOffsetMode pixelOffset;
};

// Large masks, and every mask on a printer, are drawn with the fast modes;
// true when they were set.
bool SetMaskModes(plat::Graphics *g, int w, int h, bool printing) {
    if (!printing && (w <= kLargeMaskSide || h <= kLargeMaskSide)) return false;
    g->SetSmoothingMode(plat::SmoothingModeHighSpeed);
    g->SetInterpolationMode(plat::InterpolationModeLowQuality);
    return true;
}

// The tile bitmaps of a grid entry, row by row; empty when the grid does
// not hold rows x columns tiles.
std::vector<plat::Bitmap *> TileBitmaps(const GdiplsImageCacheEntry &entry) {
    std::vector<plat::Bitmap *> tiles;
    if (entry.tileRows < 1 || entry.tileColumns < 1 ||
        entry.tiles.size() != size_t(entry.tileRows) * size_t(entry.tileColumns))
        return tiles;
    for (const auto &tile : entry.tiles) tiles.push_back(tile ? tile->bitmap.get() : nullptr);
    return tiles;
}

// The pixels of a cached mask, a bitmap or a grid of tiles, locked for
// reading in their own format; rows come out as one coverage byte a pixel
// (255 for a set bit of a 1-bit mask).
class CachedMaskRows {
public:
    explicit CachedMaskRows(const GdiplsImageCacheEntry &entry) {
        if (entry.bitmap) {
            add(entry.bitmap.get(), 0, 0);
        } else {
            const bool grid = !TileBitmaps(entry).empty();
            int y = 0;
            for (int r = 0; r < entry.tileRows && grid; ++r) {
                int x = 0, rowHeight = 0;
                for (int c = 0; c < entry.tileColumns; ++c) {
                    // A tile the data never reached has no bitmap but keeps
                    // its size, so the tiles after it stay in place.
                    const GdiplsImageCacheEntry *tile = entry.tiles[size_t(r) * entry.tileColumns + c].get();
                    if (!tile) continue;
                    if (tile->bitmap) add(tile->bitmap.get(), x, y);
                    x += tile->width;
                    rowHeight = std::max(rowHeight, tile->height);
                }
                y += rowHeight;
            }
        }
        width = std::max(entry.width, 1);
        height = std::max(entry.height, 1);
        row.assign(size_t(width), 0);
    }
    ~CachedMaskRows() {
        for (Part &p : parts) p.bitmap->UnlockBits(&p.data);
    }
    CachedMaskRows(const CachedMaskRows &) = delete;
    CachedMaskRows &operator=(const CachedMaskRows &) = delete;

    bool isOk() const { return ok && !parts.empty(); }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // Row y (0 .. height - 1); pixels no part covers read 0.
    const uint8_t *coverageRow(int y) {
        if (y == current) return row.data();
        current = y;
        std::fill(row.begin(), row.end(), 0);
        for (const Part &p : parts) {
            if (y < p.y || y >= p.y + p.data.Height) continue;
            const uint8_t *in = p.data.Scan0 + size_t(y - p.y) * p.data.Stride;
            const int n = std::min(p.data.Width, width - p.x);
            for (int x = 0; x < n; ++x) row[size_t(p.x + x)] = p.coverage(in, x);
        }
        return row.data();
    }

private:
    struct Part {
        plat::Bitmap *bitmap;
        int x, y;
        plat::BitmapData data;
        uint8_t coverage(const uint8_t *in, int column) const {
            switch (data.Format) {
                case plat::PixelFormat1bppIndexed: return in[column >> 3] & (0x80 >> (column & 7)) ? kFullAlpha : 0;
                case plat::PixelFormat8bppIndexed: return in[column];
                default: return kFullAlpha;
            }
        }
    };
    void add(plat::Bitmap *bitmap, int x, int y) {
        Part p{bitmap, x, y, {}};
        if (bitmap->LockBits(nullptr, plat::ImageLockModeRead, bitmap->GetPixelFormat(), &p.data) != plat::Ok) {
            ok = false;
            return;
        }
        parts.push_back(std::move(p));
    }
    std::vector<Part> parts;
    std::vector<uint8_t> row;
    int width = 1, height = 1, current = -1;
    bool ok = true;
};

// Slivers a mask reaches less than this far into a pixel (at its far
// edges: right and bottom) leave the pixel out, as the reference does.
constexpr double kCoverSliver = 0.0015;

// The corners P0 (the image's top-left sample), P1 (top-right), P2
// (bottom-left) and P3 of an image along the axes, moved out to every
// pixel row and column it reaches into, at least one of each.
void CoveringCorners(const double *m, plat::Point *P) {
    const double e = m[4], f = m[5];
    const double x[3] = {e, e + m[0], e + m[2]}, y[3] = {f, f + m[1], f + m[3]};
    const double xlo = std::min({x[0], x[1], x[2]}), xhi = std::max({x[0], x[1], x[2]});
    const double ylo = std::min({y[0], y[1], y[2]}), yhi = std::max({y[0], y[1], y[2]});
    const int left = int(std::floor(xlo)), right = std::max(left + 1, int(std::ceil(xhi - kCoverSliver)));
    const int top = int(std::floor(ylo)), bottom = std::max(top + 1, int(std::ceil(yhi - kCoverSliver)));
    // Each corner's coordinate is one of the two edges.
    auto fitX = [&](double v) { return v - xlo <= xhi - v ? left : right; };
    auto fitY = [&](double v) { return v - ylo <= yhi - v ? top : bottom; };
    for (int i = 0; i < 3; ++i) P[i] = {fitX(x[i]), fitY(y[i])};
    P[3] = {P[1].X + P[2].X - P[0].X, P[1].Y + P[2].Y - P[0].Y};
}

}  // namespace

bool GdiplsCanvas::imageParallelogram(const double *m, plat::Point *points, plat::Rect *clipped, bool coverAll) const {
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5];
    if (std::fabs(a * d - b * c) < kMinDeterminant) return false;
    // Corners beyond the layer's reach would overflow the integer points.
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(m[i]) || std::fabs(m[i]) > plat::Bitmap::kMaxSide * 4.0) return false;
    if (coverAll && ((b == 0 && c == 0) || (a == 0 && d == 0))) {
        plat::Point P[4];
        CoveringCorners(m, P);
        return finishParallelogram(P, points, clipped);
    }
    const bool flat = std::fabs(b) <= std::fabs(a);
    double u, r, v, s;
    if (flat) {
        u = a;
        r = b / a;
        v = d - b * c / a;
        s = c / v;
    } else {
        u = -b;
        r = -(a / b);
        v = c - a * d / b;
        s = -(d / v);
    }
    int x0 = RoundHalfUp(e), y0 = RoundHalfUp(f);
    int W = Sign(u) * std::abs(RoundHalfUp(e + u) - x0);
    int H = Sign(v) * std::abs(RoundHalfUp(f + v) - y0);
    // An image narrower or lower than a pixel still covers the one pixel
    // row or column its middle lies in, as on the raster device, rather
    // than vanishing. W runs along x (flat) or up, H along y or x.
    if (W == 0) {
        W = Sign(u);
        const int cell = int(std::floor(flat ? e + u / 2 : f - u / 2));
        if (flat)
            x0 = W > 0 ? cell : cell + 1;
        else
            y0 = W > 0 ? cell + 1 : cell;
    }
    if (H == 0) {
        H = Sign(v);
        const int cell = int(std::floor((flat ? f : e) + v / 2));
        (flat ? y0 : x0) = H > 0 ? cell : cell + 1;
    }
    const int p = RoundHalfUp(W * r), q = RoundHalfUp(s * H);
    plat::Point P[4];
    P[0] = {x0, y0};
    if (flat) {
        P[1] = {x0 + W, y0 + p};
        P[2] = {x0 + q, y0 + RoundHalfUp(q * r) + H};
        P[3] = {x0 + q + W, y0 + RoundHalfUp((q + W) * r) + H};
    } else {
        P[1] = {x0 + p, y0 - W};
        P[2] = {x0 + RoundHalfUp(q * r) + H, y0 - q};
        P[3] = {x0 + RoundHalfUp((q + W) * r) + H, y0 - (q + W)};
    }
    return finishParallelogram(P, points, clipped);
}

bool GdiplsCanvas::finishParallelogram(const plat::Point *P, plat::Point *points, plat::Rect *clipped) const {
    const plat::Rect bounds = PointsBoundingRect(P);
    if (clipped) {
        const int left = std::clamp(bounds.X, 0, width), top = std::clamp(bounds.Y, 0, height);
        *clipped = plat::Rect{left, top, std::clamp(bounds.X + bounds.Width, 0, width) - left,
                              std::clamp(bounds.Y + bounds.Height, 0, height) - top};
    }
    if (graphics && !graphics->IsVisible(bounds)) return false;
    if (points) std::copy(P, P + 3, points);
    return true;
}

bool GdiplsCanvas::planImage(int w, int h, const double *m, const plat::ARGB *key, bool masked, double opacity,
                             tavro::ImageDrawPlan *plan) {
    if (!graphics || !imageParallelogram(m, plan->P, &plan->clipped)) return false;
    const bool ownImage = ownBitmap && ownBitmap->getImage();
    const GdiplsBlendFunc blend = state->blendFunction;
    // Printers with a region list get what they cannot draw as a bitmap
    // later.
    if (printing && !ownImage && regionList &&
        ((mode == GdiplsTargetMode::PostScriptPrinter && (blend || key || opacity < 1 || masked)) ||
         (mode == GdiplsTargetMode::OtherPrinter && (blend || masked)))) {
        regionList->push_back(plan->clipped);
        return false;
    }
    // A knockout group merges only the part the image covers.
    noteDrawn(plan->clipped);
    if (printing && mode != GdiplsTargetMode::PrintAsImage && !ownImage) opacity = std::max(opacity, kMinPrintOpacity);
    uint32_t alpha = opacity >= 1 ? kFullAlpha : uint32_t(opacity * kFullAlpha);
    if (printing && (w <= kThinBitmapSide || h <= kThinBitmapSide)) {
        alpha = kFullAlpha;
        opacity = 1;
    }
    if (key) {
        plan->callerKey = plan->keyed = true;
        for (int i = 0; i < 2; ++i) plan->key[i] = (key[i] & kColourBits) | alpha << kAlphaShift;
    }
    plan->opacity = opacity;
    plan->target = graphics;
    // Blended against the own bitmap, or against the pixels of a lent
    // target that can be read (screens, and printing as one image).
    if (blend && (ownImage || !printing || mode == GdiplsTargetMode::PrintAsImage)) {
        plan->layer = std::make_unique<GdiplsBlendLayer>(this, plan->clipped);
        if (plan->layer->getGraphics())
            plan->target = plan->layer->getGraphics();
        else
            plan->layer.reset();
    }
    if (blend && !plan->layer) ApproximateBlend(plan, graphics);
    plan->enlarged = IsEnlarged(m, w, h);
    return true;
}

int GdiplsCanvas::drawPlanned(const tavro::ImageDrawPlan &plan, plat::Bitmap *bitmap, const plat::Point *P) {
    plat::Graphics *g = plan.target;
    const plat::RectF whole = WholeOf(bitmap);
    plat::PointF points[3];
    ToPointsF(P, points);
    const plat::InterpolationMode interpolation = g->GetInterpolationMode();
    if (plan.enlarged) g->SetInterpolationMode(plat::InterpolationModeNearestNeighbor);
    int status;
    if (plan.keyed || plan.opacity < 1) {
        plat::ImageAttributes attributes;
        if (plan.opacity < 1) SetAlphaColorMatrix(&attributes, float(plan.opacity));
        if (plan.keyed) attributes.SetColorKey(plan.key[0], plan.key[1]);
        status = printing && mode > GdiplsTargetMode::PrintAsImage
                     ? DrawImageBanded(g, bitmap, P, &attributes)
                     : g->DrawImage(bitmap, points, 3, whole, &attributes);
    } else if (printing) {
        status = mode < GdiplsTargetMode::PostScriptPrinter ? g->DrawImage(bitmap, points, 3, whole)
                                                            : DrawImageBanded(g, bitmap, P, nullptr);
    } else if (P[1].Y == P[0].Y && P[2].X == P[0].X) {
        // Neither rotated nor sheared (mirrored images get negative sides).
        const plat::RectF dest{float(P[0].X), float(P[0].Y), float(P[1].X - P[0].X), float(P[2].Y - P[0].Y)};
        status = g->DrawImage(bitmap, dest, whole);
    } else {
        status = g->DrawImage(bitmap, points, 3, whole);
    }
    g->SetInterpolationMode(interpolation);
    return status;
}

int GdiplsCanvas::drawBitmap(plat::Bitmap *bitmap, int w, int h, const double *m, const plat::ARGB *key, bool masked,
                             double opacity) {
    if (!bitmap || !graphics) return plat::InvalidParameter;
    tavro::ImageDrawPlan plan;
    if (!planImage(w, h, m, key, masked, opacity, &plan)) return plat::Ok;
    int status = drawPlanned(plan, bitmap, plan.P);
    if (plan.layer && !plan.layer->apply()) {
        ApproximateBlend(&plan, graphics);
        status = drawPlanned(plan, bitmap, plan.P);
    }
    return status;
}

int GdiplsCanvas::drawTiledBitmap(int columns, int rows, plat::Bitmap *const *tiles, int w, int h, const double *m,
                                  const plat::ARGB *key, bool masked, double opacity) {
    if (!tiles || columns < 1 || rows < 1 || !graphics) return plat::InvalidParameter;
    tavro::ImageDrawPlan plan;
    if (!planImage(w, h, m, key, masked, opacity, &plan)) return plat::Ok;
    auto drawTiles = [&] {
        int status = plat::Ok;
        for (int j = 0; j < rows; ++j) {
            for (int k = 0; k < columns; ++k) {
                plat::Bitmap *tile = tiles[size_t(j) * columns + k];
                if (!tile) continue;
                plat::Point corners[4];
                tavro::GridCellCorners(plan.P, j, k, columns, rows, corners);
                if (!plan.target->IsVisible(PointsBoundingRect(corners))) continue;
                status = drawPlanned(plan, tile, corners);
            }
        }
        return status;
    };
    int status = drawTiles();
    if (plan.layer && !plan.layer->apply()) {
        ApproximateBlend(&plan, graphics);
        status = drawTiles();
    }
    return status;
}

int GdiplsCanvas::drawCachedImage(GdiplsImageCache *cache, const std::string &name, int w, int h, const double *m,
                                  const plat::ARGB *key, bool masked) {
    if (!imageParallelogram(m, nullptr, nullptr)) return plat::Ok;
    if (!cache) return kStatusNotCached;
    // Held for the whole draw: another thread's eviction cannot take the
    // entry meanwhile.
    std::lock_guard<std::recursive_mutex> hold(cache->getLock());
    GdiplsImageCacheEntry *entry = cache->lookup(name);
    if (!entry) return kStatusNotCached;
    const double opacity = state->fillOpacity;
    if (entry->bitmap) {
        drawBitmap(entry->bitmap.get(), w, h, m, key, masked, opacity);
    } else {
        const std::vector<plat::Bitmap *> tiles = TileBitmaps(*entry);
        if (!tiles.empty())
            drawTiledBitmap(entry->tileColumns, entry->tileRows, tiles.data(), w, h, m, key, masked, opacity);
    }
    return plat::Ok;
}

void GdiplsCanvas::drawImageDirect(GdiplsImageSource *source, int w, int h, const double *m, const plat::ARGB *key,
                                   GdiplsImageCache *cache, const std::string &name) {
    if (!source || !source->colorLookup || w <= 0 || h <= 0 || !imageParallelogram(m, nullptr, nullptr)) return;
    int outW, outH;
    LimitedSize(w, h, &outW, &outH);
    const int comps = source->colorLookup->getComponentCount(), bits = source->colorLookup->getBits();
    // One-component images of 1, 4 or 8 bits keep their packed samples,
    // coloured through a palette.
    const bool indexed = comps == 1 && source->rawStream && source->indexTable && outW == w && outH == h &&
                         plat::IsIndexedPixelFormat(tavro::PackedSampleFormat(bits));
    const plat::PixelFormat format = indexed ? tavro::PackedSampleFormat(bits) : plat::PixelFormat24bppRGB;
    std::unique_ptr<plat::Bitmap> bitmap = CreateGdipBitmap(outW, outH, format);
    plat::BitmapData data;
    if (!bitmap || bitmap->LockBits(nullptr, plat::ImageLockModeWrite, format, &data) != plat::Ok) return;
    std::unique_ptr<plat::ColorPalette> palette;
    if (indexed) {
        const int rowBytes = int((int64_t(w) * bits + 7) / 8);
        for (int y = 0; y < h; ++y)
            if (tavro::ReadFully(source->rawStream, data.Scan0 + size_t(y) * data.Stride, rowBytes) < rowBytes) break;
        palette = std::make_unique<plat::ColorPalette>();
        const int entries = 1 << bits;
        for (int i = 0; i < entries; ++i) {
            uint8_t rgb[3];
            ToRGB(source->indexTable + size_t(i) * ChannelsOf(source->colorMode), source->colorMode, rgb);
            if (source->transfer)
                for (int k = 0; k < 3; ++k) rgb[k] = source->transfer[k][rgb[k]];
            palette->Entries.push_back(plat::MakeARGB(kFullAlpha, rgb[0], rgb[1], rgb[2]));
        }
    } else {
        SourceRows rows(source, w);
        if (!rows.isOk()) {
            bitmap->UnlockBits(&data);
            return;
        }
        const std::vector<int> xs = tavro::NearestSampleMap(w, outW);
        for (int y = 0; y < outH; ++y) {
            const uint8_t *line = rows.row(int(int64_t(y) * h / outH));
            // Rows past the data stay black.
            if (!line) break;
            uint8_t *out = data.Scan0 + size_t(y) * data.Stride;
            for (int x = 0; x < outW; ++x) {
                uint8_t rgb[3];
                rows.rgb(line, xs[size_t(x)], rgb);
                uint8_t *o = out + 3 * size_t(x);
                o[0] = rgb[2];
                o[1] = rgb[1];
                o[2] = rgb[0];
            }
        }
    }
    bitmap->UnlockBits(&data);
    if (palette) bitmap->SetPalette(*palette);
    drawBitmap(bitmap.get(), w, h, m, key, false, state->fillOpacity);
    if (cache && !name.empty() && !source->transfer && (w > kThumbnailSide || h > kThumbnailSide) &&
        FitsCacheEntry(bitmap.get()))
        cache->addImage(name, std::move(bitmap), std::move(palette));
}

void GdiplsCanvas::drawMaskedImageDirect(GdiplsImageSource *source, int w, int h, const double *m,
                                         GdiplsImageCache *cache, const std::string &maskName, const uint8_t *matte) {
    if (!source || !cache || w <= 0 || h <= 0 || !imageParallelogram(m, nullptr, nullptr)) return;
    std::lock_guard<std::recursive_mutex> hold(cache->getLock());
    GdiplsImageCacheEntry *entry = cache->lookup(maskName);
    if (!entry) return;
    CachedMaskRows mask(*entry);
    if (!mask.isOk()) return;
    // The larger of the two grids, each sampled at its nearest point.
    int outW, outH;
    LimitedSize(std::max(w, mask.getWidth()), std::max(h, mask.getHeight()), &outW, &outH);
    const std::vector<int> imageX = tavro::NearestSampleMap(w, outW),
                           maskX = tavro::NearestSampleMap(mask.getWidth(), outW);
    std::unique_ptr<plat::Bitmap> bitmap = CreateGdipBitmap(outW, outH, plat::PixelFormat32bppARGB);
    plat::BitmapData data;
    if (!bitmap || bitmap->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat32bppARGB, &data) != plat::Ok)
        return;
    SourceRows rows(source, w);
    if (!rows.isOk()) {
        bitmap->UnlockBits(&data);
        return;
    }
    for (int y = 0; y < outH; ++y) {
        // Rows past the data are black.
        const uint8_t *line = rows.row(int(int64_t(y) * h / outH));
        const uint8_t *cov = mask.coverageRow(int(int64_t(y) * mask.getHeight() / outH));
        auto *out = reinterpret_cast<plat::ARGB *>(data.Scan0 + size_t(y) * data.Stride);
        for (int x = 0; x < outW; ++x) {
            const uint32_t alpha = cov[maskX[size_t(x)]];
            uint8_t rgb[3];
            rows.rgb(line, imageX[size_t(x)], rgb);
            if (matte) {
                // Colours were stored premultiplied towards the matte.
                for (int i = 0; i < 3; ++i) rgb[i] = alpha == 0 ? 0 : tavro::Unmatte(rgb[i], matte[i], int(alpha));
            }
            out[x] = plat::MakeARGB(uint8_t(alpha), rgb[0], rgb[1], rgb[2]);
        }
    }
    bitmap->UnlockBits(&data);
    drawBitmap(bitmap.get(), w, h, m, nullptr, true, state->fillOpacity);
    // Colours through a transfer function are this drawing's alone.
    if (!source->transfer && FitsCacheEntry(bitmap.get()))
        cache->addImage(maskName.substr(0, kMaxComposedNameBase) + GdiplsImageCache::kComposedSuffix, std::move(bitmap),
                        nullptr);
}

void GdiplsCanvas::drawImageMask(MaskRowSource *rows, int w, int h, const double *m) {
    plat::Point P[3];
    plat::Rect clipped;
    if (!rows || !graphics || w <= 0 || h <= 0 || !imageParallelogram(m, P, &clipped, true)) return;
    const plat::ARGB colour = state->makeColor(state->fillColor, state->fillOpacity, state->fillColorSpaceKind);
    std::unique_ptr<plat::Bitmap> bitmap = CreateGdipBitmap(w, h, plat::PixelFormat1bppIndexed);
    plat::BitmapData data;
    if (!bitmap || bitmap->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat1bppIndexed, &data) != plat::Ok)
        return;
    // w is within the bitmap's side limit here.
    std::vector<uint8_t> row(static_cast<size_t>(w));
    for (int y = 0; y < h && rows->readRow(row.data()); ++y) {
        uint8_t *out = data.Scan0 + size_t(y) * data.Stride;
        for (int x = 0; x < w; ++x)
            if (row[size_t(x)]) out[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    bitmap->UnlockBits(&data);
    maskPalette.Entries = {kTransparentWhite, colour};
    bitmap->SetPalette(maskPalette);
    drawMaskBitmap(bitmap.get(), w, h, m, P, clipped, colour);
}

void GdiplsCanvas::drawMaskBitmap(plat::Bitmap *mask, int w, int h, const double *m, const plat::Point *P,
                                  const plat::Rect &clipped, plat::ARGB colour) {
    const SavedModes saved(graphics);
    if (!SetMaskModes(graphics, w, h, printing) && IsEnlarged(m, w, h))
        graphics->SetInterpolationMode(plat::InterpolationModeNearestNeighbor);
    // Painted into the page bitmap itself only while no soft-mask or
    // knockout layer gathers the drawing.
    plat::Bitmap *page = ownBitmap ? ownBitmap->getImage() : nullptr;
    if (softwareMasks && !printing && page && graphics == ownGraphics.get() &&
        mask->GetPixelFormat() == plat::PixelFormat1bppIndexed && w > 1 && h > 1 &&
        tavro::RasterizeMask(page, *graphics, mask, m, colour, clipped))
        return;
    plat::PointF points[3];
    ToPointsF(P, points);
    graphics->DrawImage(mask, points, 3, WholeOf(mask));
}

int GdiplsCanvas::drawCachedMask(GdiplsImageCache *cache, const std::string &name, int w, int h, const double *m) {
    plat::Point P[3];
    plat::Rect clipped;
    if (!graphics || !imageParallelogram(m, P, &clipped, true)) return plat::Ok;
    if (!cache) return kStatusNotCached;
    std::lock_guard<std::recursive_mutex> hold(cache->getLock());
    GdiplsImageCacheEntry *entry = cache->lookup(name);
    if (!entry) return kStatusNotCached;
    const double opacity = state->fillOpacity;
    // Printers take the opacity through the bitmap drawing, so the palette
    // stays opaque there.
    const plat::ARGB colour = state->makeColor(state->fillColor, printing ? 1.0 : opacity, state->fillColorSpaceKind);
    plat::ColorPalette palette = maskPalette;
    if (entry->bitsPerPixel == 8) {
        palette.Entries.clear();
        for (uint32_t i = 0; i <= kFullAlpha; ++i)
            palette.Entries.push_back((colour & kColourBits) | (i * (colour >> kAlphaShift) / kFullAlpha)
                                                                   << kAlphaShift);
    } else {
        palette.Entries = {kTransparentWhite, colour};
    }
    const std::vector<plat::Bitmap *> tiles = TileBitmaps(*entry);
    for (plat::Bitmap *tile : tiles)
        if (tile) tile->SetPalette(palette);
    if (entry->bitmap) entry->bitmap->SetPalette(palette);
    if (!tiles.empty()) {
        plat::Bitmap *page = ownBitmap ? ownBitmap->getImage() : nullptr;
        const bool painted = softwareMasks && !printing && page && graphics == ownGraphics.get() &&
                             entry->bitsPerPixel == 1 && w > 1 && h > 1 &&
                             tavro::RasterizeTiledMask(page, *graphics, entry->tileColumns, entry->tileRows,
                                                       tiles.data(), entry->width, entry->height, m, colour, clipped);
        if (!painted) {
            const SavedModes saved(graphics);
            SetMaskModes(graphics, w, h, printing);
            drawTiledBitmap(entry->tileColumns, entry->tileRows, tiles.data(), w, h, m, nullptr, true,
                            printing ? opacity : 1);
        }
    } else if (entry->bitmap && printing) {
        drawBitmap(entry->bitmap.get(), w, h, m, nullptr, true, opacity);
    } else if (entry->bitmap) {
        drawMaskBitmap(entry->bitmap.get(), w, h, m, P, clipped, colour);
    }
    // The cached mask serves the next colour with its own palette.
    const plat::ColorPalette none;
    for (plat::Bitmap *tile : tiles)
        if (tile) tile->SetPalette(none);
    if (entry->bitmap) entry->bitmap->SetPalette(none);
    return plat::Ok;
}
