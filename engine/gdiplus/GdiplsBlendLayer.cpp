// The blend layer: drawing gathered in a layer (or an area of a source
// image) blended pixel by pixel with a readable backdrop, then drawn
// source-over onto its target.
#include "gdiplus/GdiplsBlendLayer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kOpaqueByte = 255;
constexpr int kColourBytes = 3;
constexpr int kPixelBytes = 4;
constexpr int kAlphaByte = 3;

// The intersection of r with (0, 0, width, height).
plat::Rect CutTo(const plat::Rect &r, int width, int height) {
    const int64_t left = std::max<int64_t>(r.X, 0), top = std::max<int64_t>(r.Y, 0);
    const int64_t right = std::max(left, std::min<int64_t>(int64_t(r.X) + r.Width, width));
    const int64_t bottom = std::max(top, std::min<int64_t>(int64_t(r.Y) + r.Height, height));
    return plat::Rect{int(left), int(top), int(right - left), int(bottom - top)};
}

// The device point of a world point of graphics.
plat::Point DevicePoint(const plat::Graphics &graphics, int x, int y) {
    plat::Point p{x, y};
    graphics.TransformPoints(plat::CoordinateSpaceDevice, plat::CoordinateSpaceWorld, &p, 1);
    return p;
}

}  // namespace

GdiplsBlendLayer::GdiplsBlendLayer(GdiplsBlendFunc blendA, plat::Graphics *targetA, plat::Bitmap *backdropA,
                                   const plat::Rect &destA)
    : blend(blendA), target(targetA), backdrop(backdropA), dest(destA), backdropRect(destA) {
    if (!target || dest.Width <= 0 || dest.Height <= 0) return;
    image = CreateGdipBitmap(dest.Width, dest.Height, plat::PixelFormat32bppARGB);
    graphics = image ? plat::Graphics::FromImage(image.get()) : nullptr;
    if (!graphics) return;
    graphics->SetPageUnit(plat::UnitWorld);
    // Drawn with the target's modes, the drawing lands where it would have
    // on the target.
    graphics->SetSmoothingMode(target->GetSmoothingMode());
    graphics->SetInterpolationMode(target->GetInterpolationMode());
    graphics->SetPixelOffsetMode(target->GetPixelOffsetMode());
    if (!backdrop) {
        graphics->SetSmoothingMode(plat::SmoothingModeNone);
        graphics->SetInterpolationMode(plat::InterpolationModeLowQuality);
        graphics->SetTextRenderingHint(plat::TextRenderingHintSingleBitPerPixel);
        graphics->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    }
    const plat::Point corner = DevicePoint(*target, dest.X, dest.Y);
    plat::Matrix m = target->GetTransform();
    m.Translate(float(-corner.X), float(-corner.Y), plat::MatrixOrderAppend);
    graphics->SetTransform(m);
    source = image.get();
    sourceRect = plat::Rect{0, 0, dest.Width, dest.Height};
    valid = true;
}

GdiplsBlendLayer::GdiplsBlendLayer(GdiplsBlendFunc blendA, plat::Bitmap *sourceA, plat::Bitmap *backdropA,
                                   const plat::Rect &sourceRectA, const plat::Rect &destA)
    : blend(blendA), source(sourceA), backdrop(backdropA), dest(destA), sourceRect(sourceRectA) {
    if (!source || !backdrop) return;
    // The source cut to its image moves and cuts the destination alike,
    // and the destination cut to the backdrop cuts the source.
    plat::Rect s = CutTo(sourceRect, source->GetWidth(), source->GetHeight());
    plat::Rect d{dest.X + s.X - sourceRect.X, dest.Y + s.Y - sourceRect.Y, s.Width, s.Height};
    const plat::Rect cut = CutTo(d, backdrop->GetWidth(), backdrop->GetHeight());
    s = plat::Rect{s.X + cut.X - d.X, s.Y + cut.Y - d.Y, cut.Width, cut.Height};
    sourceRect = s;
    dest = backdropRect = cut;
    valid = s.Width > 0 && s.Height > 0;
}

GdiplsBlendLayer::~GdiplsBlendLayer() = default;

int GdiplsBlendLayer::apply(bool intoBackdrop) {
    // The layer's drawing is finished before its pixels are read.
    graphics.reset();
    if (blend) {
        if (!backdrop && target && image) {
            const plat::Point corner = DevicePoint(*target, dest.X, dest.Y);
            target->Flush();
            captured = CreateGdipBitmap(dest.Width, dest.Height, plat::PixelFormat32bppARGB);
            if (captured && target->CopyPixels(plat::Rect{corner.X, corner.Y, dest.Width, dest.Height},
                                               captured.get()) == plat::Ok) {
                backdrop = captured.get();
                backdropRect = plat::Rect{0, 0, dest.Width, dest.Height};
            }
        }
        if (source && backdrop && valid) blendPixels(intoBackdrop && !captured && !image);
    }
    if (image && target && valid)
        target->DrawImage(image.get(), plat::RectF{float(dest.X), float(dest.Y), float(dest.Width), float(dest.Height)},
                          plat::RectF{0, 0, float(dest.Width), float(dest.Height)});
    return 1;
}

void GdiplsBlendLayer::blendPixels(bool intoBackdrop) {
    const int readWrite = plat::ImageLockModeRead | plat::ImageLockModeWrite;
    plat::BitmapData s, b, u;
    if (source->LockBits(&sourceRect, intoBackdrop ? plat::ImageLockModeRead : readWrite, plat::PixelFormat32bppARGB,
                         &s) != plat::Ok)
        return;
    if (backdrop->LockBits(&backdropRect, intoBackdrop ? readWrite : plat::ImageLockModeRead,
                           plat::PixelFormat32bppARGB, &b) != plat::Ok) {
        source->UnlockBits(&s);
        return;
    }
    const int w = std::min(s.Width, b.Width), h = std::min(s.Height, b.Height);
    const plat::Rect below{backdropRect.X + under.x, backdropRect.Y + under.y, w, h};
    const bool withUnder =
        under.bitmap && below.X >= 0 && below.Y >= 0 && below.X + below.Width <= under.bitmap->GetWidth() &&
        below.Y + below.Height <= under.bitmap->GetHeight() &&
        under.bitmap->LockBits(&below, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &u) == plat::Ok;
    for (int row = 0; row < h; ++row) {
        uint8_t *sr = s.Scan0 + size_t(row) * s.Stride;
        uint8_t *br = b.Scan0 + size_t(row) * b.Stride;
        const uint8_t *ur = withUnder ? u.Scan0 + size_t(row) * u.Stride : nullptr;
        for (int col = 0; col < w; ++col) {
            uint8_t *sp = sr + kPixelBytes * col;
            uint8_t bp[kPixelBytes];
            memcpy(bp, br + kPixelBytes * col, kPixelBytes);
            // A backdrop that is not opaque shows what lies under it.
            if (ur && bp[kAlphaByte] < kOpaqueByte) {
                const uint8_t *up = ur + kPixelBytes * col;
                for (int i = 0; i < kColourBytes; ++i)
                    bp[i] = uint8_t((bp[i] * bp[kAlphaByte] + up[i] * (kOpaqueByte - bp[kAlphaByte])) / kOpaqueByte);
                bp[kAlphaByte] = std::max(bp[kAlphaByte], up[kAlphaByte]);
            }
            if (sp[kAlphaByte] == 0 || bp[kAlphaByte] == 0) continue;
            uint8_t r[kColourBytes];
            blend(sp, bp, r, kColourBytes);
            memcpy(intoBackdrop ? br + kPixelBytes * col : sp, r, kColourBytes);
        }
    }
    if (withUnder) under.bitmap->UnlockBits(&u);
    backdrop->UnlockBits(&b);
    source->UnlockBits(&s);
}
