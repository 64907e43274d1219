// Offscreen bitmaps reaching the canvas: compositing with opacity and a
// blend mode against the own bitmap (or a lent target's pixels), the
// soft-mask layer whose alpha the mask multiplies when it ends, and the
// object layers of knockout groups.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "gdiplus/GdiplsCanvas.h"
#include "gdiplus/GdiplsImageDraw.h"
#include "gdiplus/GdiplsSplit.h"
#include "gdiplus/GpImageAttributes.h"
#include "gdiplus/GpRegion.h"

namespace {

// A graphics on image, a layer whose pixel (0, 0) lies at device (x, y) of
// target: the target's quality settings, world transform and clip, so that
// drawing with unchanged world coordinates lands in the layer.
std::unique_ptr<plat::Graphics> LayerGraphics(plat::Bitmap *image, const plat::Graphics &target, int x, int y) {
    std::unique_ptr<plat::Graphics> graphics = image ? plat::Graphics::FromImage(image) : nullptr;
    if (!graphics) return nullptr;
    graphics->SetPageUnit(plat::UnitWorld);
    graphics->SetSmoothingMode(target.GetSmoothingMode());
    graphics->SetInterpolationMode(target.GetInterpolationMode());
    graphics->SetPixelOffsetMode(target.GetPixelOffsetMode());
    graphics->SetTextRenderingHint(target.GetTextRenderingHint());
    plat::Matrix m = target.GetTransform();
    m.Translate(-x, -y, plat::MatrixOrderAppend);
    graphics->SetTransform(m);
    plat::Region clip;
    target.GetClip(&clip);
    if (!clip.IsInfinite()) {
        plat::Region moved;
        const plat::Matrix shift(1, 0, 0, 1, -x, -y);
        for (plat::GraphicsPath path : clip.GetPaths()) {
            path.Transform(shift);
            moved.Intersect(path);
        }
        graphics->SetClip(moved, plat::CombineModeReplace);
    }
    return graphics;
}

}  // namespace

// Drawing under a soft mask: a 32-bit layer of the mask's size at the
// mask's device position, with the target's clip. A mask whose value
// beyond its bitmap is not 0 takes a layer of the whole canvas instead.
class GdiplsMaskLayer {
public:
    GdiplsMaskLayer(plat::Graphics *targetA, GdiplsBitmap *maskA, int xA, int yA, int outsideA, int canvasWidth,
                    int canvasHeight)
        : target(targetA), mask(maskA), x(xA), y(yA), outside(outsideA) {
        area = outside ? plat::Rect{0, 0, canvasWidth, canvasHeight} : plat::Rect{x, y, mask->width, mask->height};
        image = CreateGdipBitmap(area.Width, area.Height, plat::PixelFormat32bppARGB);
        graphics = LayerGraphics(image.get(), *target, area.X, area.Y);
    }
    plat::Graphics *getGraphics() const { return graphics.get(); }
    // Multiplies the layer's alpha by the mask and draws it onto the target.
    plat::Graphics *apply() {
        plat::Bitmap *maskImage = mask->getImage();
        if (!graphics || !maskImage) return target;
        graphics.reset();
        if (!multiplyAlpha(maskImage)) return target;
        target->DrawImage(image.get(), plat::RectF{float(area.X), float(area.Y), float(area.Width), float(area.Height)},
                          plat::RectF{0, 0, float(area.Width), float(area.Height)});
        return target;
    }

private:
    // Multiplies the layer's alpha by the mask's values (outside beyond
    // it); false when either bitmap cannot be locked.
    bool multiplyAlpha(plat::Bitmap *maskImage) {
        const GdiplsLockedBits maskLock(maskImage, nullptr, plat::ImageLockModeRead, plat::PixelFormat8bppIndexed);
        if (!maskLock.ok) return false;
        const GdiplsLockedBits layerLock(image.get(), nullptr, plat::ImageLockModeRead | plat::ImageLockModeWrite,
                                         plat::PixelFormat32bppARGB);
        if (!layerLock.ok) return false;
        const plat::BitmapData &m = maskLock.data, &l = layerLock.data;
        // Layer pixel (col, row) lies on mask pixel (col - mx, row - my).
        const int mx = x - area.X, my = y - area.Y;
        for (int row = 0; row < l.Height; ++row) {
            const bool maskRow = row >= my && row < my + m.Height;
            const uint8_t *mr = maskRow ? m.Scan0 + size_t(row - my) * m.Stride : nullptr;
            uint8_t *lr = l.Scan0 + size_t(row) * l.Stride;
            for (int col = 0; col < l.Width; ++col) {
                const int value = mr && col >= mx && col < mx + m.Width ? mr[col - mx] : outside;
                lr[4 * col + 3] = uint8_t(lr[4 * col + 3] * value / 255);
            }
        }
        return true;
    }

    plat::Graphics *target;
    GdiplsBitmap *mask;
    int x, y;
    int outside;
    plat::Rect area;  // the layer's place on the target, device pixels
    std::unique_ptr<plat::Bitmap> image;
    std::unique_ptr<plat::Graphics> graphics;
};

namespace {

constexpr double kMinPrintOpacity = 0.1;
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
    if (!backdrop && !under.bitmap) return;
    const GdiplsLockedBits sourceLock(source, &rect, plat::ImageLockModeRead | plat::ImageLockModeWrite,
                                      plat::PixelFormat32bppARGB);
    if (!sourceLock.ok) return;
    const plat::Rect back{dx, dy, rect.Width, rect.Height};
    const GdiplsLockedBits backLock(backdrop, &back, plat::ImageLockModeRead, plat::PixelFormat32bppARGB);
    if (backdrop && !backLock.ok) return;
    // What lies under may cover only part of rect (a group at the page's
    // edge starts a pixel beyond it): the part inside its bitmap is read.
    const plat::Rect wanted{dx + under.x, dy + under.y, rect.Width, rect.Height};
    plat::Rect below;
    const bool underMeets =
        under.bitmap &&
        plat::Rect::Intersect(below, wanted, plat::Rect{0, 0, under.bitmap->GetWidth(), under.bitmap->GetHeight()});
    const GdiplsLockedBits underLock(underMeets ? under.bitmap : nullptr, &below, plat::ImageLockModeRead,
                                     plat::PixelFormat32bppARGB);
    const bool withUnder = underLock.ok;
    const plat::BitmapData &s = sourceLock.data, &b = backLock.data, &u = underLock.data;
    const int ux = below.X - wanted.X, uy = below.Y - wanted.Y;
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
}

// The highest alpha of layer in area (0 when it cannot be read).
int PeakAlpha(plat::Bitmap *layer, const plat::Rect &area) {
    const GdiplsLockedBits lock(layer, &area, plat::ImageLockModeRead, plat::PixelFormat32bppPARGB);
    if (!lock.ok) return 0;
    int peak = 0;
    for (int row = 0; row < lock.data.Height; ++row) {
        const uint8_t *p = lock.data.Scan0 + size_t(row) * lock.data.Stride;
        for (int col = 0; col < lock.data.Width; ++col) peak = std::max<int>(peak, p[4 * col + 3]);
    }
    return peak;
}

// Writes a knockout object's layer over the group's pixels (both
// premultiplied) in area: where the object has shape f (its alpha over
// its opacity's alpha), the group keeps 1 - f of what it had and gains
// the object; the layer is cleared for the next object.
void KnockOut(plat::Bitmap *layer, plat::Bitmap *group, const plat::Rect &area, int objectAlpha) {
    const int rw = plat::ImageLockModeRead | plat::ImageLockModeWrite;
    const GdiplsLockedBits layerLock(layer, &area, rw, plat::PixelFormat32bppPARGB);
    if (!layerLock.ok) return;
    // A group that cannot be locked loses the object; the layer is cleared
    // all the same.
    const GdiplsLockedBits groupLock(group, &area, rw, plat::PixelFormat32bppPARGB);
    const bool locked = groupLock.ok;
    const plat::BitmapData &l = layerLock.data, &g = groupLock.data;
    for (int row = 0; row < l.Height; ++row) {
        uint8_t *lr = l.Scan0 + size_t(row) * l.Stride;
        uint8_t *gr = locked ? g.Scan0 + size_t(row) * g.Stride : nullptr;
        for (int col = 0; col < l.Width; ++col) {
            uint8_t *lp = lr + 4 * col;
            if (lp[3] == 0) continue;
            if (gr) {
                uint8_t *gp = gr + 4 * col;
                const int kept = objectAlpha - std::min<int>(lp[3], objectAlpha);
                for (int i = 0; i < 4; ++i) gp[i] = uint8_t(std::min(kOpaqueByte, gp[i] * kept / objectAlpha + lp[i]));
            }
            memset(lp, 0, 4);
        }
    }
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
    noteDrawn(d);
    // A piece in image pixels, in destination units.
    auto placed = [&](const plat::Rect &p) {
        return plat::Rect{sx * p.X + x, sy * p.Y + y, sx * p.Width, sy * p.Height};
    };
    double opacity = state->fillOpacity;
    const bool ownImage = ownBitmap && ownBitmap->getImage();
    if (printing && mode != GdiplsTargetMode::PrintAsImage && !ownImage) opacity = std::max(opacity, kMinPrintOpacity);
    if (printing && !ownImage && regionList &&
        ((sx != 1 && sy != 1) || mode == GdiplsTargetMode::PostScriptPrinter ||
         (mode == GdiplsTargetMode::OtherPrinter && state->blendFunction))) {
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
    if (opacity < 1) SetAlphaColorMatrix(&attributes, float(opacity));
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
    // Without a blend function (Normal) the layer is composited as it is.
    if (!state->blendFunction) return true;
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

GdiplsBlendLayer::GdiplsBlendLayer(GdiplsCanvas *canvasA, const plat::Rect &destA) : canvas(canvasA), dest(destA) {
    plat::Graphics *target = canvas ? canvas->getGraphics() : nullptr;
    if (!target || dest.Width <= 0 || dest.Height <= 0) return;
    plat::Point corner{dest.X, dest.Y};
    if (target->TransformPoints(plat::CoordinateSpaceDevice, plat::CoordinateSpaceWorld, &corner, 1) != plat::Ok)
        return;
    image = CreateGdipBitmap(dest.Width, dest.Height, plat::PixelFormat32bppARGB);
    graphics = LayerGraphics(image.get(), *target, corner.X, corner.Y);
}

GdiplsBlendLayer::~GdiplsBlendLayer() = default;

bool GdiplsBlendLayer::apply() {
    if (!graphics) return false;
    graphics.reset();
    if (!canvas->blendLayer(image.get(), dest)) return false;
    canvas->getGraphics()->DrawImage(image.get(), float(dest.X), float(dest.Y));
    return true;
}

bool GdiplsCanvas::compositeBlended(plat::Bitmap *image, const plat::RectF &source, const plat::Rect &d,
                                    double opacity) {
    // The source goes through a copy, scaled and faded: a pattern cell is
    // composited many times and must stay as it is.
    GdiplsBlendLayer layer(this, d);
    if (!layer.getGraphics()) return false;
    plat::ImageAttributes attributes;
    if (opacity < 1) SetAlphaColorMatrix(&attributes, float(opacity));
    layer.getGraphics()->DrawImage(image, plat::RectF{float(d.X), float(d.Y), float(d.Width), float(d.Height)}, source,
                                   opacity < 1 ? &attributes : nullptr);
    return layer.apply();
}

bool GdiplsCanvas::drawBlended(const plat::Rect &bounds, const std::function<void(plat::Graphics &)> &draw) {
    if (!state->blendFunction || !graphics) return false;
    const bool ownImage = ownBitmap && ownBitmap->getImage();
    // Printers have no readable backdrop: drawn plainly.
    if (printing && !ownImage) return false;
    const plat::Rect area = grownOnCanvas(bounds);
    if (area.Width <= 0 || area.Height <= 0) return true;
    GdiplsBlendLayer layer(this, area);
    if (!layer.getGraphics()) return false;
    draw(*layer.getGraphics());
    return layer.apply();
}

// Here, where the mask layer is a complete type.
GdiplsCanvasState::GdiplsCanvasState() = default;
GdiplsCanvasState::~GdiplsCanvasState() = default;

void GdiplsCanvas::finishMaskLayer(GdiplsCanvasState *s) {
    if (!s->ownSoftMaskLayer) return;
    graphics = s->ownSoftMaskLayer->apply();
    s->ownSoftMaskLayer.reset();
    s->softMaskLayer = nullptr;
}

void GdiplsCanvas::setSoftMask(std::unique_ptr<GdiplsBitmap> mask, int x, int y, int outside) {
    finishMaskLayer(state.get());
    state->ownSoftMask = std::move(mask);
    state->softMask = state->ownSoftMask.get();
    state->softMaskX = x;
    state->softMaskY = y;
    state->softMaskLayer = nullptr;
    if (!state->softMask || !graphics) return;
    auto layer = std::make_unique<GdiplsMaskLayer>(graphics, state->softMask, x, y, outside, width, height);
    if (!layer->getGraphics()) return;
    graphics = layer->getGraphics();
    state->softMaskLayer = layer.get();
    state->ownSoftMaskLayer = std::move(layer);
}

std::unique_ptr<plat::Bitmap> GdiplsCanvas::composedWithUnder(const plat::Rect &area) const {
    plat::Bitmap *own = ownBitmap ? ownBitmap->getImage() : nullptr;
    if (!own || !underBackdrop.bitmap || area.Width <= 0 || area.Height <= 0) return nullptr;
    std::unique_ptr<plat::Bitmap> out = CreateGdipBitmap(area.Width, area.Height, plat::PixelFormat32bppARGB);
    if (!out) return nullptr;
    plat::BitmapData o;
    if (out->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat32bppPARGB, &o) != plat::Ok) return nullptr;
    for (int row = 0; row < o.Height; ++row) memset(o.Scan0 + size_t(row) * o.Stride, 0, size_t(o.Width) * 4);
    // Premultiplied: over = above + (1 - above alpha) below. The under
    // bitmap first, then the own pixels over it.
    const plat::Rect underArea{area.X + underBackdrop.x, area.Y + underBackdrop.y, area.Width, area.Height};
    const struct {
        plat::Bitmap *bitmap;
        plat::Rect wanted;
    } layers[2] = {{underBackdrop.bitmap, underArea}, {own, area}};
    for (const auto &layer : layers) {
        plat::Rect got;
        const plat::Rect whole{0, 0, layer.bitmap->GetWidth(), layer.bitmap->GetHeight()};
        if (!plat::Rect::Intersect(got, layer.wanted, whole)) continue;
        plat::BitmapData d;
        if (layer.bitmap->LockBits(&got, plat::ImageLockModeRead, plat::PixelFormat32bppPARGB, &d) != plat::Ok)
            continue;
        const int ox = got.X - layer.wanted.X, oy = got.Y - layer.wanted.Y;
        for (int row = 0; row < d.Height; ++row) {
            const uint8_t *src = d.Scan0 + size_t(row) * d.Stride;
            uint8_t *dst = o.Scan0 + size_t(row + oy) * o.Stride + size_t(ox) * 4;
            for (int col = 0; col < d.Width; ++col) {
                const uint8_t *s = src + 4 * col;
                uint8_t *t = dst + 4 * col;
                for (int i = 0; i < 4; ++i) t[i] = uint8_t(s[i] + t[i] * (kOpaqueByte - s[3]) / kOpaqueByte);
            }
        }
        layer.bitmap->UnlockBits(&d);
    }
    out->UnlockBits(&o);
    return out;
}

plat::Rect GdiplsCanvas::grownOnCanvas(const plat::Rect &r) const {
    plat::Rect c;
    plat::Rect::Intersect(c, plat::Rect{r.X - 1, r.Y - 1, r.Width + 2, r.Height + 2}, plat::Rect{0, 0, width, height});
    return c;
}

plat::Bitmap *GdiplsCanvas::blendBackdrop() const {
    return knockoutAlpha ? nullptr : ownBitmap ? ownBitmap->getImage() : nullptr;
}

void GdiplsCanvas::beginKnockoutObject(bool stroke, bool group) {
    if (!knockout || knockoutDepth++ > 0) return;
    knockoutAlpha = 0;
    knockoutGroupObject = group;
    // Under a soft mask the object goes into the mask's layer as usual.
    if (!ownBitmap || !ownBitmap->getImage() || !graphics || graphics != ownGraphics.get()) return;
    // An opaque object in Normal blend covers by its shape alone, which is
    // what compositing it does already (not so a group, whose pixels may be
    // translucent where its shape is whole).
    const double opacity = stroke ? state->strokeOpacity : state->fillOpacity;
    const int alpha = opacity >= 1 ? kOpaqueByte : opacity > 0 ? int(opacity * kOpaqueByte) : 0;
    if (alpha == kOpaqueByte && !state->blendFunction && !group) return;
    if (alpha == 0) return;
    plat::Rect clip;
    graphics->GetClipBounds(&clip);
    const plat::Rect area = grownOnCanvas(clip);
    if (area.Width <= 0 || area.Height <= 0) return;
    if (!knockoutImage) {
        // Made once for the group and cleared behind each object.
        knockoutImage = CreateGdipBitmap(width, height, plat::PixelFormat32bppARGB);
        if (!knockoutImage) return;
    }
    knockoutGraphics = LayerGraphics(knockoutImage.get(), *graphics, 0, 0);
    if (!knockoutGraphics) return;
    knockoutArea = area;
    knockoutNoted = false;
    knockoutAlpha = alpha;
    graphics = knockoutGraphics.get();
}

void GdiplsCanvas::endKnockoutObject() {
    if (knockoutDepth == 0 || --knockoutDepth > 0 || !knockoutAlpha) return;
    const int alpha = knockoutAlpha;
    knockoutAlpha = 0;
    graphics = ownGraphics.get();
    knockoutGraphics.reset();
    // Only what the object's drawing noted needs merging; drawing that
    // notes nothing merges the whole area.
    plat::Rect area = knockoutArea, drawn;
    if (knockoutNoted && plat::Rect::Intersect(drawn, area, grownOnCanvas(knockoutDrawn))) area = drawn;
    KnockOut(knockoutImage.get(), ownBitmap->getImage(), area,
             knockoutGroupObject ? std::max(1, PeakAlpha(knockoutImage.get(), area)) : alpha);
}

void GdiplsCanvas::noteDrawn(const plat::Rect &r) {
    if (!knockoutAlpha) return;
    if (knockoutNoted) {
        plat::Rect::Union(knockoutDrawn, knockoutDrawn, r);
    } else {
        knockoutDrawn = r;
        knockoutNoted = true;
    }
}
