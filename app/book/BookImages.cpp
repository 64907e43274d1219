#include "book/BookImages.h"

#include <memory>
#include <mutex>

#include "gdiplus/GpImageAttributes.h"
#include "gdiplus/GpPath.h"
#include "gdiplus/GpPen.h"

namespace {

constexpr int kGradientSize = 64;
// The dark part of the gradient and its fade, in pixels.
constexpr float kGradientDarkWidth = 21, kGradientFadeWidth = 43;
// The rows left out at the top and bottom when the shadow is drawn.
constexpr float kGradientTrim = 20;
constexpr plat::ARGB kShadowDark = 0x50000000, kShadowMid = 0x23000000, kShadowClear = 0x00000000;

// Handle images: an arrow on the colour key.
constexpr int kHandleSize = 32;
constexpr plat::ARGB kColorKey = 0xFF00FF00;
constexpr plat::ARGB kArrowFill = 0xFF404040, kArrowEdge = 0xFFFFFFFF;

struct BookImages {
    std::mutex lock;
    std::unique_ptr<plat::Bitmap> gradient;
    std::unique_ptr<plat::ImageAttributes> handleAttributes;
    std::unique_ptr<plat::Bitmap> handles[4];
    SkinImageSource skin;
};

BookImages &Images() {
    static BookImages *images = new BookImages;  // lives to the end of the process
    return *images;
}

int HandleSlot(int id) {
    switch (id) {
        case kPageTurnHandleNext: return 0;
        case kPageTurnHandlePrev: return 1;
        case kPageTurnHandlePrevV: return 2;
        case kPageTurnHandleNextV: return 3;
        default: return -1;
    }
}

// Our own artwork: a triangle pointing right, left, up or down.
std::unique_ptr<plat::Bitmap> DrawHandle(int slot) {
    std::unique_ptr<plat::Bitmap> image = plat::Bitmap::Create(kHandleSize, kHandleSize, plat::PixelFormat32bppARGB);
    if (!image) return nullptr;
    std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(image.get());
    g->Clear(kColorKey);
    g->SetSmoothingMode(plat::SmoothingModeAntiAlias);
    const float lo = 6, mid = kHandleSize / 2.f, hi = kHandleSize - 6;
    const plat::PointF shapes[4][3] = {
        {{lo, lo}, {hi, mid}, {lo, hi}},  // next: right
        {{hi, lo}, {lo, mid}, {hi, hi}},  // previous: left
        {{lo, hi}, {mid, lo}, {hi, hi}},  // previous, vertical: up
        {{lo, lo}, {mid, hi}, {hi, lo}},  // next, vertical: down
    };
    plat::GraphicsPath path;
    const plat::PointF *p = shapes[slot];
    path.AddLine(p[0].X, p[0].Y, p[1].X, p[1].Y);
    path.AddLine(p[1].X, p[1].Y, p[2].X, p[2].Y);
    path.CloseFigure();
    g->FillPath(plat::SolidBrush(kArrowFill), path);
    g->DrawPath(plat::Pen(kArrowEdge, 1.5f), path);
    return image;
}

}  // namespace

void SetFastGraphicsModes(plat::Graphics *graphics) {
    graphics->SetSmoothingMode(plat::SmoothingModeHighSpeed);
    graphics->SetInterpolationMode(plat::InterpolationModeLowQuality);
    graphics->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
}

plat::Status DrawImageRotated(plat::Graphics *graphics, plat::Bitmap *image, int angle, const plat::RectF *sourceRect,
                              float x, float y, float w, float h) {
    if (!graphics || !image) return plat::InvalidParameter;
    const plat::RectF src =
        sourceRect ? *sourceRect : plat::RectF{0, 0, float(image->GetWidth()), float(image->GetHeight())};
    if (angle % 360 == 0) return graphics->DrawImage(image, plat::RectF{x, y, w, h}, src);
    const int q = ((angle / 90) % 4 + 4) % 4;
    // The destination's images of the source's upper-left, upper-right and
    // lower-left corners.
    plat::PointF d[3];
    switch (q) {
        case 1: d[0] = {x + w, y}, d[1] = {x + w, y + h}, d[2] = {x, y}; break;
        case 2: d[0] = {x + w, y + h}, d[1] = {x, y + h}, d[2] = {x + w, y}; break;
        case 3: d[0] = {x, y + h}, d[1] = {x, y}, d[2] = {x + w, y + h}; break;
        default: d[0] = {x, y}, d[1] = {x + w, y}, d[2] = {x, y + h}; break;
    }
    return graphics->DrawImage(image, d, 3, src);
}

plat::Bitmap *CreateShadowGradientImage() {
    BookImages &images = Images();
    std::lock_guard<std::mutex> hold(images.lock);
    if (!images.gradient) {
        images.gradient = plat::Bitmap::Create(kGradientSize, kGradientSize, plat::PixelFormat32bppARGB);
        if (!images.gradient) return nullptr;
        std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(images.gradient.get());
        SetFastGraphicsModes(g.get());
        const float end = kGradientDarkWidth + kGradientFadeWidth;
        g->FillRectangle(plat::LinearGradientBrush({0, 0}, {kGradientDarkWidth, 0}, kShadowDark, kShadowMid),
                         plat::RectF{0, 0, kGradientDarkWidth, kGradientSize});
        g->FillRectangle(plat::LinearGradientBrush({kGradientDarkWidth, 0}, {end, 0}, kShadowMid, kShadowClear),
                         plat::RectF{kGradientDarkWidth, 0, kGradientFadeWidth, kGradientSize});
    }
    return images.gradient.get();
}

void DrawShadowGradient(plat::Graphics *graphics, int quarterTurns, float x, float y, float w, float h) {
    plat::Bitmap *gradient = CreateShadowGradientImage();
    if (!gradient) return;
    const plat::RectF src{0, kGradientTrim, float(gradient->GetWidth()), gradient->GetHeight() - 2 * kGradientTrim};
    DrawImageRotated(graphics, gradient, quarterTurns * 90, &src, x, y, w, h);
}

void SetSkinImageSource(SkinImageSource source) {
    BookImages &images = Images();
    std::lock_guard<std::mutex> hold(images.lock);
    images.skin = std::move(source);
    for (auto &h : images.handles) h.reset();
}

plat::Bitmap *GetPageTurnHandleImage(int id) {
    static const char *const kSkinEntries[4] = {"Next", "Prev", "PrevV", "NextV"};
    const int slot = HandleSlot(id);
    if (slot < 0) return nullptr;
    GetPageTurnHandleAttributes();
    BookImages &images = Images();
    SkinImageSource skin;
    {
        std::lock_guard<std::mutex> hold(images.lock);
        if (images.handles[slot]) return images.handles[slot].get();
        skin = images.skin;
    }
    // The skin is read outside the lock: it reads files.
    std::unique_ptr<plat::Bitmap> image = skin ? skin("PageTurnHandle", kSkinEntries[slot]) : nullptr;
    if (!image) image = DrawHandle(slot);
    std::lock_guard<std::mutex> hold(images.lock);
    if (!images.handles[slot]) images.handles[slot] = std::move(image);
    return images.handles[slot].get();
}

const plat::ImageAttributes *GetPageTurnHandleAttributes() {
    BookImages &images = Images();
    std::lock_guard<std::mutex> hold(images.lock);
    if (!images.handleAttributes) {
        auto attributes = std::make_unique<plat::ImageAttributes>();
        attributes->SetColorKey(kColorKey, kColorKey);
        plat::ColorMatrix halfAlpha;
        halfAlpha.m[3][3] = 0.5f;
        attributes->SetColorMatrix(halfAlpha);
        images.handleAttributes = std::move(attributes);
    }
    return images.handleAttributes.get();
}

void ReleaseBookImages() {
    BookImages &images = Images();
    std::lock_guard<std::mutex> hold(images.lock);
    images.handleAttributes.reset();
    for (auto &h : images.handles) h.reset();
}

void ReleaseShadowGradientImage() {
    BookImages &images = Images();
    std::lock_guard<std::mutex> hold(images.lock);
    images.gradient.reset();
}
