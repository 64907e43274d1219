// Offscreen bitmaps reaching the canvas: compositing with opacity and a
// blend mode against the own bitmap, and the soft-mask layer whose alpha
// the mask multiplies when it ends.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "gdiplus/GdiplsCanvas.h"
#include "gdiplus/GdiplsClearBands.h"
#include "gdiplus/GpImageAttributes.h"
#include "gdiplus/GpRegion.h"

// Drawing under a soft mask: a 32-bit layer of the mask's size at the
// mask's device position, with the target's clip.
class GdiplsMaskLayer {
public:
    GdiplsMaskLayer(plat::Graphics *targetA, GdiplsBitmap *maskA, int xA, int yA)
        : target(targetA), mask(maskA), x(xA), y(yA) {
        image = CreateGdipBitmap(mask->width, mask->height, plat::PixelFormat32bppARGB);
        if (!image) return;
        graphics = plat::Graphics::FromImage(image.get());
        if (!graphics) return;
        graphics->SetPageUnit(plat::UnitWorld);
        graphics->SetSmoothingMode(target->GetSmoothingMode());
        graphics->SetInterpolationMode(target->GetInterpolationMode());
        graphics->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
        plat::Matrix m = target->GetTransform();
        m.Translate(-x, -y, plat::MatrixOrderAppend);
        graphics->SetTransform(m);
        plat::Region clip;
        target->GetClip(&clip);
        if (!clip.IsInfinite()) {
            plat::Region moved;
            const plat::Matrix shift(1, 0, 0, 1, -x, -y);
            for (plat::GraphicsPath path : clip.GetPaths()) {
                path.Transform(shift);
                moved.Intersect(path);
            }
            graphics->SetClip(moved, plat::CombineModeReplace);
        }
    }
    plat::Graphics *getGraphics() const { return graphics.get(); }
    // Multiplies the layer's alpha by the mask and draws it onto the target.
    plat::Graphics *apply() {
        plat::Bitmap *maskImage = mask->getImage();
        if (!graphics || !maskImage) return target;
        graphics.reset();
        plat::BitmapData m, l;
        if (maskImage->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat8bppIndexed, &m) != plat::Ok)
            return target;
        if (image->LockBits(nullptr, plat::ImageLockModeRead | plat::ImageLockModeWrite, plat::PixelFormat32bppARGB,
                            &l) != plat::Ok) {
            maskImage->UnlockBits(&m);
            return target;
        }
        for (int row = 0; row < l.Height && row < m.Height; ++row) {
            const uint8_t *mr = m.Scan0 + size_t(row) * m.Stride;
            uint8_t *lr = l.Scan0 + size_t(row) * l.Stride;
            for (int col = 0; col < l.Width && col < m.Width; ++col)
                lr[4 * col + 3] = uint8_t(lr[4 * col + 3] * mr[col] / 255);
        }
        image->UnlockBits(&l);
        maskImage->UnlockBits(&m);
        target->DrawImage(image.get(), plat::RectF{float(x), float(y), float(mask->width), float(mask->height)},
                          plat::RectF{0, 0, float(mask->width), float(mask->height)});
        return target;
    }

private:
    plat::Graphics *target;
    GdiplsBitmap *mask;
    int x, y;
    std::unique_ptr<plat::Bitmap> image;
    std::unique_ptr<plat::Graphics> graphics;
};

namespace {

// Printers lose very faint images; they get at least this opacity.
constexpr float kMinPrinterOpacity = 0.1f;
// Printers cannot read back the page: blended bitmaps are drawn lighter
// instead, with near-white pixels keyed out.
constexpr float kPrinterBlendOpacity = 0.6f;
constexpr uint8_t kNearWhite = 0xF0;

plat::RectF ToRectF(const plat::Rect &r) {
    return plat::RectF{float(r.X), float(r.Y), float(r.Width), float(r.Height)};
}

// Attributes that scale the source alpha by opacity.
plat::ImageAttributes AlphaAttributes(float opacity) {
    plat::ImageAttributes attributes;
    plat::ColorMatrix m;
    m.m[3][3] = opacity;
    attributes.SetColorMatrix(m);
    return attributes;
}

// A piece (image pixels) on the destination.
plat::Rect PieceDest(const plat::Rect &p, int x, int y, int sx, int sy) {
    return plat::Rect{x + p.X * sx, y + p.Y * sy, p.Width * sx, p.Height * sy};
}

plat::Rect PieceSource(const plat::Rect &dest, int x, int y, int sx, int sy) {
    return plat::Rect{(dest.X - x) / sx, (dest.Y - y) / sy, dest.Width / sx, dest.Height / sy};
}

// Blends the source pixels of rect (at dx, dy on the backdrop) in place:
// where both have alpha, the colour becomes the blend of the two.
void BlendInPlace(GdiplsBlendFunc blend, plat::Bitmap *source, const plat::Rect &rect, plat::Bitmap *backdrop, int dx,
                  int dy) {
    plat::BitmapData s, b;
    if (source->LockBits(&rect, plat::ImageLockModeRead | plat::ImageLockModeWrite, plat::PixelFormat32bppARGB, &s) !=
        plat::Ok)
        return;
    const plat::Rect back{dx, dy, rect.Width, rect.Height};
    if (backdrop->LockBits(&back, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &b) != plat::Ok) {
        source->UnlockBits(&s);
        return;
    }
    for (int row = 0; row < s.Height; ++row) {
        uint8_t *sr = s.Scan0 + size_t(row) * s.Stride;
        const uint8_t *br = b.Scan0 + size_t(row) * b.Stride;
        for (int col = 0; col < s.Width; ++col) {
            uint8_t *sp = sr + 4 * col;
            const uint8_t *bp = br + 4 * col;
            if (sp[3] == 0 || bp[3] == 0) continue;
            uint8_t r[3];
            blend(sp, bp, r, 3);
            memcpy(sp, r, 3);
        }
    }
    backdrop->UnlockBits(&b);
    source->UnlockBits(&s);
}

}  // namespace

void GdiplsCanvas::compositeBitmap(GdiplsBitmap *bitmap, int x, int y, int w, int h, int sx, int sy, bool unclipped) {
    plat::Bitmap *image = bitmap ? bitmap->getImage() : nullptr;
    if (!image || !graphics || w <= 0 || h <= 0) return;
    sx = std::max(1, sx);
    sy = std::max(1, sy);
    plat::Rect dest{x, y, w * sx, h * sy};
    if (!unclipped) {
        dest.Width = std::min(dest.Width, image->GetWidth() * sx);
        dest.Height = std::min(dest.Height, image->GetHeight() * sy);
        const int x0 = std::max(dest.X, 0), y0 = std::max(dest.Y, 0);
        const int x1 = std::min(dest.X + dest.Width, width), y1 = std::min(dest.Y + dest.Height, height);
        if (x1 <= x0 || y1 <= y0) return;
        dest = plat::Rect{x0, y0, x1 - x0, y1 - y0};
    }

    // Pieces are in image pixels; a printer is sent only the parts of the
    // bitmap that hold something.
    GdiplsRectList pieces;
    if (!unclipped && printing) {
        plat::Rect src = PieceSource(dest, x, y, sx, sy);
        src.Width = std::min(src.Width, image->GetWidth() - src.X);
        src.Height = std::min(src.Height, image->GetHeight() - src.Y);
        plat::BitmapData data;
        if (src.Width > 0 && src.Height > 0 &&
            image->LockBits(&src, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &data) == plat::Ok) {
            const plat::Rect tight = ContentBounds(data, src);
            SplitByClearBands(data, 1, &pieces, tight);
            image->UnlockBits(&data);
            dest = PieceDest(tight, x, y, sx, sy);
        }
    }
    std::vector<plat::Rect> destinations;
    for (const plat::Rect &p : pieces) destinations.push_back(PieceDest(p, x, y, sx, sy));
    if (destinations.empty()) destinations.push_back(dest);

    const bool ownImage = ownBitmap && ownBitmap->getImage();
    if (printing && !ownImage && regionList &&
        ((sx != 1 && sy != 1) || mode == 3 || (mode == 4 && state->blendFunction))) {
        regionList->insert(regionList->end(), destinations.begin(), destinations.end());
        return;
    }

    float opacity = float(state->fillOpacity);
    if (printing && mode != 2 && !ownImage && opacity < kMinPrinterOpacity) opacity = kMinPrinterOpacity;
    const bool scaled = sx != 1 || sy != 1;

    if (state->blendFunction && ownImage) {
        // The source drawn (scaled, attenuated) into a layer over each
        // destination, blended with the page pixels under it.
        const plat::ImageAttributes alpha = AlphaAttributes(opacity);
        for (const plat::Rect &d : destinations) {
            std::unique_ptr<plat::Bitmap> layer = CreateGdipBitmap(d.Width, d.Height, plat::PixelFormat32bppARGB);
            std::unique_ptr<plat::Graphics> g = layer ? plat::Graphics::FromImage(layer.get()) : nullptr;
            if (!g) continue;
            g->DrawImage(image, plat::RectF{0, 0, float(d.Width), float(d.Height)},
                         ToRectF(PieceSource(d, x, y, sx, sy)), opacity < 1 ? &alpha : nullptr);
            g.reset();
            BlendInPlace(state->blendFunction, layer.get(), plat::Rect{0, 0, d.Width, d.Height}, ownBitmap->getImage(),
                         d.X, d.Y);
            graphics->DrawImage(layer.get(), float(d.X), float(d.Y));
        }
        return;
    }
    if (state->blendFunction) {
        // No backdrop to read: lighter, with near-white keyed out.
        opacity = std::max(kMinPrinterOpacity, opacity * kPrinterBlendOpacity);
        plat::ImageAttributes attributes = AlphaAttributes(opacity);
        const uint8_t alphaByte = opacity >= 1 ? 255 : uint8_t(opacity * 255);
        attributes.SetColorKey(plat::MakeARGB(alphaByte, kNearWhite, kNearWhite, kNearWhite), 0xFFFFFFFF);
        for (const plat::Rect &d : destinations)
            graphics->DrawImage(image, ToRectF(d), ToRectF(PieceSource(d, x, y, sx, sy)), &attributes);
        return;
    }

    const plat::ImageAttributes alpha = AlphaAttributes(opacity);
    const plat::ImageAttributes *attributes = opacity != 1 ? &alpha : nullptr;
    const plat::Rect whole{x, y, image->GetWidth(), image->GetHeight()};
    if (pieces.empty() && !scaled && !attributes && !printing && dest.X == whole.X && dest.Y == whole.Y &&
        dest.Width == whole.Width && dest.Height == whole.Height) {
        graphics->DrawImage(image, float(x), float(y));
        return;
    }
    for (const plat::Rect &d : destinations) {
        const plat::Rect s = PieceSource(d, x, y, sx, sy);
        if (scaled || attributes || printing)
            graphics->DrawImage(image, ToRectF(d), ToRectF(s), attributes);
        else
            graphics->DrawImage(image, float(d.X), float(d.Y), ToRectF(s));
    }
}

int GdiplsCanvas::fillBlended(const plat::GraphicsPath &path, plat::ARGB colour, const plat::Rect &bounds) {
    const int left = std::max(bounds.X - 1, 0), top = std::max(bounds.Y - 1, 0);
    const int right = std::min(bounds.X + bounds.Width + 1, width),
              bottom = std::min(bounds.Y + bounds.Height + 1, height);
    if (right <= left || bottom <= top) return plat::Ok;
    std::unique_ptr<plat::Bitmap> layer = CreateGdipBitmap(right - left, bottom - top, plat::PixelFormat32bppARGB);
    std::unique_ptr<plat::Graphics> g = layer ? plat::Graphics::FromImage(layer.get()) : nullptr;
    if (!g) return plat::OutOfMemory;
    g->SetSmoothingMode(graphics->GetSmoothingMode());
    g->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    g->SetTransform(plat::Matrix(1, 0, 0, 1, -left, -top));
    g->FillPath(plat::SolidBrush(colour), path);
    g.reset();
    BlendInPlace(state->blendFunction, layer.get(), plat::Rect{0, 0, right - left, bottom - top}, ownBitmap->getImage(),
                 left, top);
    return graphics->DrawImage(layer.get(), float(left), float(top));
}

void GdiplsCanvas::finishMaskLayer(GdiplsCanvasState *s) {
    if (!s->softMaskOwned || !s->softMaskLayer) return;
    graphics = s->softMaskLayer->apply();
    delete s->softMaskLayer;
    s->softMaskLayer = nullptr;
}

void GdiplsCanvas::setSoftMask(std::unique_ptr<GdiplsBitmap> mask, int x, int y) {
    finishMaskLayer(state);
    if (state->softMaskOwned) delete state->softMask;
    state->softMask = mask.release();
    state->softMaskOwned = state->softMask != nullptr;
    state->softMaskX = x;
    state->softMaskY = y;
    state->softMaskLayer = nullptr;
    if (!state->softMask || !graphics) return;
    auto *layer = new GdiplsMaskLayer(graphics, state->softMask, x, y);
    if (!layer->getGraphics()) {
        delete layer;
        return;
    }
    state->softMaskLayer = layer;
    graphics = layer->getGraphics();
}
