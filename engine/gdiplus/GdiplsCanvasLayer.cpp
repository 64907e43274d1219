// Offscreen bitmaps reaching the canvas: compositing with opacity and a
// blend mode against the own bitmap, and the soft-mask layer whose alpha
// the mask multiplies when it ends.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "gdiplus/GdiplsCanvas.h"
#include "gdiplus/GdiplsSplit.h"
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

constexpr double kMinPrintOpacity = 0.1;
constexpr int kPrintOwnBitmap = 2;
constexpr int kOpaqueByte = 255;
// Blends onto a target whose pixels cannot be read are drawn at this share
// of their opacity, their near-white pixels (from this level up) left out.
constexpr double kUnreadableBlendFade = 0.6;
constexpr uint8_t kNearWhiteKey = 0xF0;

// Blends the source pixels of rect (at dx, dy on the backdrop) in place:
// where both have alpha, the colour becomes the blend of the two. The
// backdrop of a non-isolated group is its bitmap over what lies under it
// (under, at the same device position, may be null); a null backdrop is
// transparent, so that only what lies under counts.
void BlendInPlace(GdiplsBlendFunc blend, plat::Bitmap *source, const plat::Rect &rect, plat::Bitmap *backdrop, int dx,
                  int dy, const GdiplsBackdrop &under) {
    plat::BitmapData s, b, u;
    if (!backdrop && !under.bitmap) return;
    if (source->LockBits(&rect, plat::ImageLockModeRead | plat::ImageLockModeWrite, plat::PixelFormat32bppARGB, &s) !=
        plat::Ok)
        return;
    const plat::Rect back{dx, dy, rect.Width, rect.Height};
    if (backdrop && backdrop->LockBits(&back, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &b) != plat::Ok) {
        source->UnlockBits(&s);
        return;
    }
    // What lies under may cover only part of rect (a group at the page's
    // edge starts a pixel beyond it): the part inside its bitmap is read.
    plat::Rect below{dx + under.x, dy + under.y, rect.Width, rect.Height};
    if (under.bitmap) {
        const int left = std::max(below.X, 0), top = std::max(below.Y, 0);
        const int right = std::min(below.X + below.Width, under.bitmap->GetWidth());
        const int bottom = std::min(below.Y + below.Height, under.bitmap->GetHeight());
        below = plat::Rect{left, top, right - left, bottom - top};
    }
    const int ux = below.X - (dx + under.x), uy = below.Y - (dy + under.y);
    const bool withUnder =
        under.bitmap && below.Width > 0 && below.Height > 0 &&
        under.bitmap->LockBits(&below, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &u) == plat::Ok;
    for (int row = 0; row < s.Height; ++row) {
        uint8_t *sr = s.Scan0 + size_t(row) * s.Stride;
        const uint8_t *br = backdrop ? b.Scan0 + size_t(row) * b.Stride : nullptr;
        const bool underRow = withUnder && row >= uy && row < uy + u.Height;
        const uint8_t *ur = underRow ? u.Scan0 + size_t(row - uy) * u.Stride : nullptr;
        for (int col = 0; col < s.Width; ++col) {
            uint8_t *sp = sr + 4 * col;
            uint8_t bp[4] = {0, 0, 0, 0};
            if (br) memcpy(bp, br + 4 * col, 4);
            if (ur && col >= ux && col < ux + u.Width && bp[3] < kOpaqueByte) {
                const uint8_t *up = ur + 4 * (col - ux);
                for (int i = 0; i < 3; ++i)
                    bp[i] = uint8_t((bp[i] * bp[3] + up[i] * (kOpaqueByte - bp[3])) / kOpaqueByte);
                bp[3] = std::max(bp[3], up[3]);
            }
            if (sp[3] == 0 || bp[3] == 0) continue;
            // Over a backdrop that is partly transparent the blend counts
            // by its alpha: (1 - ab) s + ab B(b, s).
            uint8_t r[3];
            blend(sp, bp, r, 3);
            for (int i = 0; i < 3; ++i) sp[i] = uint8_t((sp[i] * (kOpaqueByte - bp[3]) + r[i] * bp[3]) / kOpaqueByte);
        }
    }
    if (withUnder) under.bitmap->UnlockBits(&u);
    if (backdrop) backdrop->UnlockBits(&b);
    source->UnlockBits(&s);
}

// Writes a knockout object's layer over the group's pixels (both
// premultiplied) in area: where the object has shape f (its alpha over
// its opacity's alpha), the group keeps 1 - f of what it had and gains
// the object; the layer is cleared for the next object.
void KnockOut(plat::Bitmap *layer, plat::Bitmap *group, const plat::Rect &area, int objectAlpha) {
    plat::BitmapData l, g;
    const int rw = plat::ImageLockModeRead | plat::ImageLockModeWrite;
    if (layer->LockBits(&area, rw, plat::PixelFormat32bppPARGB, &l) != plat::Ok) return;
    if (group->LockBits(&area, rw, plat::PixelFormat32bppPARGB, &g) != plat::Ok) {
        layer->UnlockBits(&l);
        return;
    }
    for (int row = 0; row < l.Height; ++row) {
        uint8_t *lr = l.Scan0 + size_t(row) * l.Stride;
        uint8_t *gr = g.Scan0 + size_t(row) * g.Stride;
        for (int col = 0; col < l.Width; ++col) {
            uint8_t *lp = lr + 4 * col, *gp = gr + 4 * col;
            if (lp[3] == 0) continue;
            const int kept = objectAlpha - std::min<int>(lp[3], objectAlpha);
            for (int i = 0; i < 4; ++i) gp[i] = uint8_t(std::min(kOpaqueByte, gp[i] * kept / objectAlpha + lp[i]));
            memset(lp, 0, 4);
        }
    }
    group->UnlockBits(&g);
    layer->UnlockBits(&l);
}

}  // namespace

void GdiplsCanvas::compositeBitmap(GdiplsBitmap *bitmap, int x, int y, int w, int h, int sx, int sy, bool unclipped) {
    plat::Bitmap *image = bitmap ? bitmap->getImage() : nullptr;
    if (!image || !graphics || sx < 1 || sy < 1) return;
    plat::Rect d{x, y, w * sx, h * sy};
    int ox = 0, oy = 0;
    if (!unclipped) {
        d.Width = std::min(d.Width, image->GetWidth() * sx);
        d.Height = std::min(d.Height, image->GetHeight() * sy);
        const int left = std::max(d.X, 0), top = std::max(d.Y, 0);
        const int right = std::min(d.X + d.Width, width), bottom = std::min(d.Y + d.Height, height);
        if (right <= left || bottom <= top) return;
        ox = left - d.X;
        oy = top - d.Y;
        d = plat::Rect{left, top, right - left, bottom - top};
    }
    // Printers get the content pieces between wide clear bands only.
    std::vector<plat::Rect> pieces;
    if (!unclipped && printing) {
        const plat::Rect area{ox / sx, oy / sy, std::min(d.Width / sx, image->GetWidth() - ox / sx),
                              std::min(d.Height / sy, image->GetHeight() - oy / sy)};
        plat::BitmapData data;
        if (area.Width > 0 && area.Height > 0 &&
            image->LockBits(&area, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &data) == plat::Ok) {
            // The locked window starts at the area's corner.
            const plat::Rect tight = tavro::ContentBounds(data, plat::Rect{0, 0, area.Width, area.Height});
            tavro::SplitByClearBands(data, 1, &pieces, tight);
            image->UnlockBits(&data);
            for (plat::Rect &p : pieces) {
                p.X += area.X;
                p.Y += area.Y;
            }
            ox = (tight.X + area.X) * sx;
            oy = (tight.Y + area.Y) * sy;
            d = plat::Rect{x + ox, y + oy, tight.Width * sx, tight.Height * sy};
        }
    }
    // A piece in image pixels, in destination units.
    auto placed = [&](const plat::Rect &p) {
        return plat::Rect{sx * p.X + x, sy * p.Y + y, sx * p.Width, sy * p.Height};
    };
    double opacity = state->fillOpacity;
    const bool ownImage = ownBitmap && ownBitmap->getImage();
    if (printing && mode != kPrintOwnBitmap && !ownImage) opacity = std::max(opacity, kMinPrintOpacity);
    if (printing && !ownImage && regionList &&
        ((sx != 1 && sy != 1) || mode == 3 || (mode == 4 && state->blendFunction))) {
        if (pieces.empty()) regionList->push_back(d);
        for (const plat::Rect &p : pieces) regionList->push_back(placed(p));
        return;
    }
    const plat::RectF source{float(ox) / sx, float(oy) / sy, float(d.Width) / sx, float(d.Height) / sy};
    bool keyed = false;
    if (state->blendFunction) {
        // Printers have no readable backdrop; other targets are blended
        // against their pixels.
        if ((ownImage || !printing) && compositeBlended(image, source, d, opacity)) return;
        if (!ownImage) {
            // The blend is approximated: fainter, with near-white left out.
            opacity = std::max(opacity * kUnreadableBlendFade, kMinPrintOpacity);
            keyed = true;
        }
    }
    plat::ImageAttributes attributes;
    if (opacity < 1) {
        plat::ColorMatrix cm;
        cm.m[3][3] = float(opacity);
        attributes.SetColorMatrix(cm);
    }
    if (keyed) {
        const uint8_t alpha = opacity >= 1 ? kOpaqueByte : uint8_t(opacity * kOpaqueByte);
        attributes.SetColorKey(plat::MakeARGB(alpha, kNearWhiteKey, kNearWhiteKey, kNearWhiteKey), 0xFFFFFFFFu);
    }
    const plat::ImageAttributes *faded = opacity < 1 || keyed ? &attributes : nullptr;
    for (const plat::Rect &p : pieces) {
        const plat::Rect to = placed(p);
        graphics->DrawImage(image, plat::RectF{float(to.X), float(to.Y), float(to.Width), float(to.Height)},
                            plat::RectF{float(p.X), float(p.Y), float(p.Width), float(p.Height)}, faded);
    }
    if (!pieces.empty()) return;
    const plat::RectF dest{float(d.X), float(d.Y), float(d.Width), float(d.Height)};
    if (!faded && !printing && sx == 1 && sy == 1 && ox == 0 && oy == 0 && d.Width == image->GetWidth() &&
        d.Height == image->GetHeight()) {
        graphics->DrawImage(image, float(d.X), float(d.Y));
        return;
    }
    graphics->DrawImage(image, dest, source, faded);
}

std::unique_ptr<plat::Bitmap> GdiplsCanvas::captureTarget(const plat::Rect &d) const {
    // Only a target drawn in whole device pixels maps d onto its pixels.
    const plat::Matrix m = graphics->GetTransform();
    if (m.m11 != 1 || m.m12 != 0 || m.m21 != 0 || m.m22 != 1) return nullptr;
    plat::Point corner{d.X, d.Y};
    if (graphics->TransformPoints(plat::CoordinateSpaceDevice, plat::CoordinateSpaceWorld, &corner, 1) != plat::Ok)
        return nullptr;
    std::unique_ptr<plat::Bitmap> copy = CreateGdipBitmap(d.Width, d.Height, plat::PixelFormat32bppARGB);
    if (!copy || graphics->CopyPixels(plat::Rect{corner.X, corner.Y, d.Width, d.Height}, copy.get()) != plat::Ok)
        return nullptr;
    return copy;
}

bool GdiplsCanvas::blendLayer(plat::Bitmap *layer, const plat::Rect &d) {
    if (ownBitmap && ownBitmap->getImage()) {
        BlendInPlace(state->blendFunction, layer, plat::Rect{0, 0, d.Width, d.Height}, blendBackdrop(), d.X, d.Y,
                     underBackdrop);
        return true;
    }
    std::unique_ptr<plat::Bitmap> backdrop = captureTarget(d);
    if (!backdrop) return false;
    BlendInPlace(state->blendFunction, layer, plat::Rect{0, 0, d.Width, d.Height}, backdrop.get(), 0, 0,
                 GdiplsBackdrop{});
    return true;
}

bool GdiplsCanvas::compositeBlended(plat::Bitmap *image, const plat::RectF &source, const plat::Rect &d,
                                    double opacity) {
    // The source goes through a copy, scaled and faded: a pattern cell is
    // composited many times and must stay as it is.
    std::unique_ptr<plat::Bitmap> layer = CreateGdipBitmap(d.Width, d.Height, plat::PixelFormat32bppARGB);
    std::unique_ptr<plat::Graphics> g = layer ? plat::Graphics::FromImage(layer.get()) : nullptr;
    if (!g) return false;
    g->SetInterpolationMode(graphics->GetInterpolationMode());
    g->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    plat::ImageAttributes attributes;
    if (opacity < 1) {
        plat::ColorMatrix cm;
        cm.m[3][3] = float(opacity);
        attributes.SetColorMatrix(cm);
    }
    g->DrawImage(image, plat::RectF{0, 0, float(d.Width), float(d.Height)}, source,
                 opacity < 1 ? &attributes : nullptr);
    g.reset();
    if (!blendLayer(layer.get(), d)) return false;
    graphics->DrawImage(layer.get(), float(d.X), float(d.Y));
    return true;
}

int GdiplsCanvas::fillBlended(const plat::GraphicsPath &path, plat::ARGB colour, const plat::Rect &bounds) {
    const int left = std::max(bounds.X - 1, 0), top = std::max(bounds.Y - 1, 0);
    const int right = std::min(bounds.X + bounds.Width + 1, width),
              bottom = std::min(bounds.Y + bounds.Height + 1, height);
    if (right <= left || bottom <= top) return plat::Ok;
    const plat::Rect d{left, top, right - left, bottom - top};
    std::unique_ptr<plat::Bitmap> layer = CreateGdipBitmap(d.Width, d.Height, plat::PixelFormat32bppARGB);
    std::unique_ptr<plat::Graphics> g = layer ? plat::Graphics::FromImage(layer.get()) : nullptr;
    if (!g) return plat::OutOfMemory;
    g->SetSmoothingMode(graphics->GetSmoothingMode());
    g->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    g->SetTransform(plat::Matrix(1, 0, 0, 1, -left, -top));
    g->FillPath(plat::SolidBrush(colour), path);
    g.reset();
    // A target that cannot be read gets the fill unblended.
    if (!blendLayer(layer.get(), d)) return graphics->FillPath(plat::SolidBrush(colour), path);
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

plat::Bitmap *GdiplsCanvas::blendBackdrop() const {
    return knockoutAlpha ? nullptr : ownBitmap ? ownBitmap->getImage() : nullptr;
}

void GdiplsCanvas::beginKnockoutObject(bool stroke) {
    if (!knockout || knockoutDepth++ > 0) return;
    knockoutAlpha = 0;
    // Under a soft mask the object goes into the mask's layer as usual.
    if (!ownBitmap || !ownBitmap->getImage() || !graphics || graphics != ownGraphics.get()) return;
    // An opaque object in Normal blend covers by its shape alone, which is
    // what compositing it does already.
    const double opacity = stroke ? state->strokeOpacity : state->fillOpacity;
    const int alpha = opacity >= 1 ? kOpaqueByte : opacity > 0 ? int(opacity * kOpaqueByte) : 0;
    if (alpha == kOpaqueByte && !state->blendFunction) return;
    if (alpha == 0) return;
    plat::Rect clip;
    graphics->GetClipBounds(&clip);
    const int left = std::max(clip.X - 1, 0), top = std::max(clip.Y - 1, 0);
    const int right = std::min(clip.X + clip.Width + 1, width), bottom = std::min(clip.Y + clip.Height + 1, height);
    if (right <= left || bottom <= top) return;
    if (!knockoutImage) {
        // Made once for the group and cleared behind each object.
        knockoutImage = CreateGdipBitmap(width, height, plat::PixelFormat32bppARGB);
        if (!knockoutImage) return;
    }
    knockoutGraphics = plat::Graphics::FromImage(knockoutImage.get());
    if (!knockoutGraphics) return;
    knockoutGraphics->SetPageUnit(plat::UnitWorld);
    knockoutGraphics->SetSmoothingMode(graphics->GetSmoothingMode());
    knockoutGraphics->SetInterpolationMode(graphics->GetInterpolationMode());
    knockoutGraphics->SetPixelOffsetMode(graphics->GetPixelOffsetMode());
    knockoutGraphics->SetTextRenderingHint(graphics->GetTextRenderingHint());
    knockoutGraphics->SetTransform(graphics->GetTransform());
    plat::Region region;
    graphics->GetClip(&region);
    knockoutGraphics->SetClip(region, plat::CombineModeReplace);
    knockoutArea = plat::Rect{left, top, right - left, bottom - top};
    knockoutAlpha = alpha;
    graphics = knockoutGraphics.get();
}

void GdiplsCanvas::endKnockoutObject() {
    if (knockoutDepth == 0 || --knockoutDepth > 0 || !knockoutAlpha) return;
    const int alpha = knockoutAlpha;
    knockoutAlpha = 0;
    graphics = ownGraphics.get();
    knockoutGraphics.reset();
    KnockOut(knockoutImage.get(), ownBitmap->getImage(), knockoutArea, alpha);
}
