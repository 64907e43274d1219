// Offscreen bitmaps (pattern cells, transparency groups) onto the canvas.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gdiplus/GdiplsCanvas.h"
#include "gdiplus/GdiplsClearBands.h"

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

// Source pixels blended with the backdrop under them, in place: the blend
// results keep the source's alpha and are then drawn normally over the
// backdrop.
void BlendWithBackdrop(plat::BitmapData &src, const plat::BitmapData &backdrop, GdiplsBlendFunc blend) {
    for (int y = 0; y < src.Height && y < backdrop.Height; ++y) {
        uint8_t *s = src.Scan0 + size_t(y) * src.Stride;
        const uint8_t *b = backdrop.Scan0 + size_t(y) * backdrop.Stride;
        for (int x = 0; x < src.Width && x < backdrop.Width; ++x) {
            uint8_t r[3];
            blend(s + 4 * x, b + 4 * x, r, 3);
            memcpy(s + 4 * x, r, 3);
        }
    }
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
            std::unique_ptr<plat::Bitmap> backdrop = CreateGdipBitmap(d.Width, d.Height, plat::PixelFormat32bppARGB);
            if (!layer || !backdrop) continue;
            {
                std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(layer.get());
                const plat::Rect s = PieceSource(d, x, y, sx, sy);
                g->DrawImage(image, plat::RectF{0, 0, float(d.Width), float(d.Height)}, ToRectF(s),
                             opacity < 1 ? &alpha : nullptr);
            }
            graphics->CopyPixels(d, backdrop.get());
            plat::BitmapData s, b;
            if (layer->LockBits(nullptr, plat::ImageLockModeRead | plat::ImageLockModeWrite, plat::PixelFormat32bppARGB,
                                &s) != plat::Ok)
                continue;
            if (backdrop->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &b) == plat::Ok) {
                BlendWithBackdrop(s, b, state->blendFunction);
                backdrop->UnlockBits(&b);
            }
            layer->UnlockBits(&s);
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
