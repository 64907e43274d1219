// Drawing of the models from their cached appearance, the cached appearance
// itself, and the base hit test, outline and handles.
#include <algorithm>
#include <cmath>

#include "annotations/model/AnnotDrawing.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/ViewerSettings.h"
#include "gdiplus/GpGraphics.h"

namespace {

constexpr double kPointsPerInch = 72;
// Cached appearances stay within this many pixels a side and, below that,
// about this many pixels in all.
constexpr double kMaxImageSide = 10240;
constexpr double kMaxImagePixels = 1048576;
// The pop-up snapshot is drawn at this opacity.
constexpr float kPopupAlpha = 0.8f;
constexpr int kBaseDpi = 96;
// Outlines stand this far outside the model.
constexpr int kOutlineMargin = 3;

double ScreenDpi() { return tavro::ViewSettings().DeviceResolution.load(); }

}  // namespace

namespace tavro {

double RendererResolution(CPDFBook *book) {
    return book && book->m_renderer ? book->m_renderer->m_resolution.load() : kPointsPerInch;
}

int ViewRotation(CPDFBook *book) {
    const int r = book && book->m_renderer ? book->m_renderer->m_rotation.load() : 0;
    return ((r % 360) + 360) % 360;
}

int RoundPixels(double v) {
    if (!std::isfinite(v)) return 0;
    return int(std::clamp(v + 0.5, -kMaxPixelExtent, kMaxPixelExtent));
}

int CurrentScreenZoom(CPDFBook *book) { return int(RendererResolution(book) * 100 / ScreenDpi() + 0.5); }

std::unique_ptr<plat::Bitmap> CopyBitmap(plat::Bitmap *source) {
    if (!source) return nullptr;
    plat::BitmapData data;
    if (source->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &data) != plat::Ok)
        return nullptr;
    std::unique_ptr<plat::Bitmap> copy =
        plat::Bitmap::CreateFromScan0(data.Width, data.Height, data.Stride, plat::PixelFormat32bppARGB, data.Scan0);
    source->UnlockBits(&data);
    return copy;
}

void RotateWorld(plat::Graphics *g, double degrees) {
    const double a = degrees * M_PI / 180;
    double c = std::cos(a), s = std::sin(a);
    // Quarter turns exactly.
    if (std::fmod(degrees, 90) == 0) {
        c = std::round(c);
        s = std::round(s);
    }
    g->MultiplyTransform(plat::Matrix(c, s, -s, c, 0, 0), plat::MatrixOrderPrepend);
}

void TranslateWorld(plat::Graphics *g, double x, double y) {
    g->MultiplyTransform(plat::Matrix(1, 0, 0, 1, x, y), plat::MatrixOrderPrepend);
}

void TransformPageImageToView(plat::Graphics *g, CPDFBook *book, int page) {
    if (!g || !book) return;
    const BookPoint scroll = book->m_bookView ? book->m_bookView->GetScrollPos() : BookPoint{};
    const plat::ui::Rect layout = book->GetPageLayoutRect(page).offset(-scroll.x, -scroll.y);
    const int rotation = ViewRotation(book);
    switch (rotation) {
        case 90: TranslateWorld(g, layout.right, layout.top); break;
        case 180: TranslateWorld(g, layout.right, layout.bottom); break;
        case 270: TranslateWorld(g, layout.left, layout.bottom); break;
        default: TranslateWorld(g, layout.left, layout.top); break;
    }
    if (rotation == 90 || rotation == 180 || rotation == 270) RotateWorld(g, rotation);
}

void DrawWithOpacity(plat::Graphics *g, plat::Bitmap *image, const plat::ui::Rect &r, int opacity) {
    const plat::RectF src{0, 0, float(image->GetWidth()), float(image->GetHeight())};
    if (opacity >= 100) {
        g->DrawImage(image, plat::RectF{float(r.left), float(r.top), float(r.width()), float(r.height())}, src);
        return;
    }
    plat::ImageAttributes attributes;
    plat::ColorMatrix m;
    m.m[3][3] = float(opacity) / 100;
    attributes.SetColorMatrix(m);
    const plat::PointF dest[3] = {
        {float(r.left), float(r.top)}, {float(r.right), float(r.top)}, {float(r.left), float(r.bottom)}};
    g->DrawImage(image, dest, 3, src, &attributes);
}

void BitmapSize(plat::Bitmap *bitmap, int *width, int *height) {
    *width = bitmap ? bitmap->GetWidth() : 0;
    *height = bitmap ? bitmap->GetHeight() : 0;
}

bool ClipBox(AnnotDC *dc, plat::ui::Rect *box) {
    if (!dc || !dc->graphics) return false;
    plat::Rect clip;
    dc->graphics->GetClipBounds(&clip);
    *box = {clip.X, clip.Y, clip.X + clip.Width, clip.Y + clip.Height};
    return true;
}

}  // namespace tavro

using plat::ui::Rect;

plat::ui::Rect CTavroAnnotation::DeviceRectOf(CPDFBook *book, const double *pageRect) {
    if (!book) return {};
    return book->PageRectToDevice(page, pageRect).normalized();
}

int CTavroAnnotation::LineWidthPixels(CPDFBook *book, double width) const {
    return int(float(width) / float(kPointsPerInch / tavro::RendererResolution(book)));
}

plat::ui::Rect CTavroAnnotation::DeviceRect(CPDFBook *book) {
    if (!book) return {};
    if (!IsNoZoom()) return DeviceRectOf(book, rect);
    const AnnotPointF anchor = GetAnchorPoint(book);
    const tavro::BookPoint p = book->PagePointToDevice(page, anchor.x, anchor.y);
    int w = 0, h = 0;
    GetPixelSize(book, &w, &h);
    const int r = tavro::ViewRotation(book);
    if (r == 0 || (flags & kAnnotFlagNoRotate)) return plat::ui::Rect{p.x, p.y, p.x + w, p.y + h}.normalized();
    switch (r) {
        case 90: return plat::ui::Rect{p.x - h, p.y, p.x, p.y + w}.normalized();
        case 180: return plat::ui::Rect{p.x - w, p.y - h, p.x, p.y}.normalized();
        case 270: return plat::ui::Rect{p.x, p.y - w, p.x + h, p.y}.normalized();
        default: return {};
    }
}

int CTavroAnnotation::HitTest(CPDFBook *book, int x, int y) {
    if (!brem && (flags & kAnnotFlagReadOnly) && (flags & kAnnotFlagLocked)) return kHitNone;
    return tavro::RectContains(DeviceRect(book).inflated(kHandleReach), x, y) ? kHitBody : kHitNone;
}

void CTavroAnnotation::DrawOutline(CPDFBook *book, tavro::AnnotCanvas *canvas, const plat::ui::Rect *given) {
    if (!canvas) return;
    const plat::ui::Rect r = given ? *given : DeviceRect(book).inflated(kOutlineMargin);
    canvas->Rectangle(r.left, r.top, r.right, r.bottom);
}

void CTavroAnnotation::DrawResizeHandles(CPDFBook *book, tavro::AnnotCanvas *canvas) {
    const plat::ui::Rect r = DeviceRectOf(book, rect);
    DrawHandles(canvas, r.left, r.top, r.right, r.bottom);
}

void CTavroAnnotation::DropCachedImage(CPDFBook *book) {
    cachedImage.reset();
    cachedZoom = 0;
    if (book && annotNumber != 0 && book->m_bitmaps) book->m_bitmaps->InvalidateAnnotBitmaps(page, annotNumber);
}

void CTavroAnnotation::TakeCachedCopy(plat::Bitmap *found, int zoom) {
    std::unique_ptr<plat::Bitmap> copy = tavro::CopyBitmap(found);
    if (!copy) return;
    cachedImage = std::move(copy);
    cachedZoom = zoom;
}

plat::Bitmap *CTavroAnnotation::GetCachedImage(CPDFBook *book, bool renderNow, int zoom, int, bool areaMode) {
    if (flags & kAnnotFlagHidden) return nullptr;
    if (!book || !book->m_bitmaps) return cachedImage.get();
    tavro::BookRenderer &bitmaps = *book->m_bitmaps;
    const double dpi = ScreenDpi();
    int E = IsNoZoom() ? 100 : zoom * tavro::CurrentScreenZoom(book) / 100;
    // The appearance fills the annotation's rectangle; only the page content
    // under the model is taken over its shape.
    double shape[4];
    if (areaMode)
        GetShapeRect(shape);
    else
        std::copy(rect, rect + 4, shape);
    if (!IsNoZoom()) {
        // Sizes in floating point: a huge rectangle must not overflow a
        // pixel count, and reductions must not round to no reduction.
        const auto sizeAt = [&](int e, double *w, double *h) {
            const double s = e / 100.0 * dpi / kPointsPerInch;
            *w = std::trunc((shape[2] - shape[0]) * s);
            *h = std::trunc((shape[3] - shape[1]) * s);
        };
        double w, h;
        sizeAt(E, &w, &h);
        if (!(w >= 1 && h >= 1)) return nullptr;
        if (std::max(w, h) > kMaxImageSide) {
            E = int(std::trunc(E / (std::max(w, h) / kMaxImageSide)));
            sizeAt(E, &w, &h);
        }
        // The area cap applies to what the side cap left.
        if (w * h > kMaxImagePixels) E = int(std::trunc(E / (w * h / kMaxImagePixels)));
        if (E < 1) return nullptr;
    }
    plat::ui::Rect area;
    tavro::CachedImage hit;
    const bool background = bitmaps.host() && bitmaps.host()->hasWindow();
    if (areaMode) {
        if (cachedImage && E == cachedZoom) return cachedImage.get();
        const plat::ui::Rect r = book->PageRectToImage(page, shape, dpi * E / 100).normalized();
        area = {r.left, r.top, r.right, r.bottom};
        hit = bitmaps.FindTileBitmap(page, E, area);
        if (!hit && (renderNow || !background)) hit = bitmaps.RenderTileBitmap(page, E, nullptr, nullptr, true, area);
        if (!hit) {
            if (background) bitmaps.RequestAreaBitmap(page, E, area);
            return cachedImage.get();
        }
    } else {
        if (cachedImage && (E == cachedZoom || IsNoZoom())) return cachedImage.get();
        if (IsNoZoom()) {
            int w = 0, h = 0;
            GetPixelSize(book, &w, &h);
            const double pw = rect[2] - rect[0], ph = rect[3] - rect[1];
            if (w < 1 || h < 1 || !(pw > 0) || !(ph > 0)) return cachedImage.get();
            const double s = std::min(w / pw, h / ph);
            E = int(std::trunc(s * kPointsPerInch * 100 / dpi));
            if (E < 1) return cachedImage.get();
            const int left = (int(std::trunc(pw * s)) - w) / 2, top = (int(std::trunc(ph * s)) - h) / 2;
            area = {left, top, left + w, top + h};
        } else {
            const plat::ui::Rect r = book->PageRectToImage(page, shape, dpi * E / 100).normalized();
            area = {0, 0, r.width(), r.height()};
        }
        hit = bitmaps.FindAnnotBitmap(page, annotNumber, E, true, &area);
        if (!hit && (renderNow || !background))
            hit = bitmaps.GetAnnotBitmap(page, annotNumber, E, true, false, nullptr, nullptr, true, &area, false);
        if (!hit) {
            if (background) bitmaps.RequestAnnotBitmap(page, annotNumber, E, true, &area);
            return cachedImage.get();
        }
    }
    // A lease: copy, then release.
    TakeCachedCopy(hit.get(), E);
    hit.release();
    return cachedImage.get();
}

void CTavroAnnotation::DrawOnPage(CPDFBook *book, plat::Graphics *g, double resolution) {
    if (opacity < 1 || !g || !book) return;
    if (resolution <= 0) resolution = tavro::RendererResolution(book);
    plat::Bitmap *image = GetCachedImage(book, true, 100, 0, false);
    if (!image) return;
    const int iw = image->GetWidth(), ih = image->GetHeight();
    if (IsNoZoom()) {
        int w = 0, h = 0;
        GetPixelSize(book, &w, &h);
        const AnnotPointF anchor = GetAnchorPoint(book);
        const tavro::BookPoint p = book->PagePointToImage(page, anchor.x, anchor.y, resolution);
        const int r = tavro::ViewRotation(book);
        if (r == 0 || !(flags & kAnnotFlagNoRotate)) {
            g->DrawImage(image, float(p.x + (w - iw) / 2), float(p.y + (h - ih) / 2));
            return;
        }
        const plat::Matrix saved = g->GetTransform();
        tavro::TranslateWorld(g, p.x, p.y);
        tavro::RotateWorld(g, 360 - r);
        g->DrawImage(image, float((w - iw) / 2), float((h - ih) / 2));
        g->SetTransform(saved);
        return;
    }
    plat::ui::Rect r = book->PageRectToImage(page, rect, resolution).normalized();
    if (cachedZoom == int(resolution * 100 / ScreenDpi() + 0.5)) {
        // At the zoom it was made for the image is placed unscaled.
        if (r.width() != iw) {
            r.left += (r.width() - iw) / 2;
            r.right = r.left + iw;
        }
        if (r.height() != ih) {
            r.top += (r.height() - ih) / 2;
            r.bottom = r.top + ih;
        }
    }
    const plat::InterpolationMode mode = g->GetInterpolationMode();
    g->SetInterpolationMode(plat::InterpolationModeHighQuality);
    tavro::DrawWithOpacity(g, image, r, opacity);
    g->SetInterpolationMode(mode);
}

namespace {

// The page's crop-box side along the target's width at its own rotation.
double PageWidthForRotation(CPDFBook *book, int page, bool turned) {
    double box[4] = {0, 0, 0, 0};
    if (!book->GetPageCropBox(page, box)) return 0;
    const int own = ((book->m_renderer->GetPageRotate(page) % 360) + 360) % 360;
    const bool sideways = own == 90 || own == 270;
    // The image shows the page at its true size.
    const double unit = book->m_renderer->GetPageUserUnit(page);
    return unit * ((sideways != turned) ? std::fabs(box[3] - box[1]) : std::fabs(box[2] - box[0]));
}

}  // namespace

void CTavroAnnotation::RenderToImage(CPDFBook *book, plat::Bitmap *pageImage) {
    if (!book || !pageImage || !book->m_renderer) return;
    const double pageWidth = PageWidthForRotation(book, page, false);
    if (!(pageWidth > 0)) return;
    const double resolution = pageImage->GetWidth() / pageWidth * kPointsPerInch;
    std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(pageImage);
    if (!g) return;
    g->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    g->SetSmoothingMode(plat::SmoothingModeAntiAlias);
    DrawOnPage(book, g.get(), resolution);
}

void CTavroAnnotation::DrawOnDC(CPDFBook *book, tavro::AnnotDC *dc, const plat::ui::Rect *pageRect, int rotation,
                                bool noAntialias) {
    if (!book || !dc || !dc->graphics || !book->m_renderer) return;
    rotation = ((rotation % 360) + 360) % 360;
    double resolution;
    plat::ui::Rect origin;
    if (pageRect) {
        const bool turned = rotation == 90 || rotation == 270;
        const double pageWidth = PageWidthForRotation(book, page, false);
        if (!(pageWidth > 0)) return;
        resolution = (turned ? pageRect->height() : pageRect->width()) / pageWidth * kPointsPerInch;
        origin = *pageRect;
    } else {
        if (!book->IsPageVisible(page)) return;
        plat::ui::Rect clip;
        if (!tavro::ClipBox(dc, &clip) || !DeviceRect(book).intersects(clip)) return;
        const tavro::BookPoint scroll = book->m_bookView ? book->m_bookView->GetScrollPos() : tavro::BookPoint{};
        origin = book->GetPageLayoutRect(page).offset(-scroll.x, -scroll.y);
        resolution = tavro::RendererResolution(book);
    }
    plat::Graphics *g = dc->graphics;
    const plat::GraphicsState state = g->Save();
    g->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    if (!noAntialias) g->SetSmoothingMode(plat::SmoothingModeAntiAlias);
    switch (rotation) {
        case 90: tavro::TranslateWorld(g, origin.right, origin.top); break;
        case 180: tavro::TranslateWorld(g, origin.right, origin.bottom); break;
        case 270: tavro::TranslateWorld(g, origin.left, origin.bottom); break;
        default: tavro::TranslateWorld(g, origin.left, origin.top); break;
    }
    if (rotation == 90 || rotation == 180 || rotation == 270) tavro::RotateWorld(g, rotation);
    DrawOnPage(book, g, resolution);
    g->Restore(state);
}

void CTavroAnnotation::DrawPopupSnapshot(CPDFBook *book, tavro::AnnotDC *dc, const plat::ui::Rect *pageRect,
                                         int rotation) {
    if (!popupBitmap || !book || !dc || !dc->graphics || !book->m_renderer) return;
    plat::ui::Rect target{0, 0, popupWidth, popupHeight};
    if (pageRect) {
        const bool turned = (((rotation % 360) + 360) % 360) == 90 || (((rotation % 360) + 360) % 360) == 270;
        const double pageWidth = PageWidthForRotation(book, page, false);
        if (!(pageWidth > 0)) return;
        const double resolution = (turned ? pageRect->height() : pageRect->width()) / pageWidth * kPointsPerInch;
        const tavro::BookPoint p = book->PagePointToImage(page, float(popupX), float(popupY), resolution);
        target = target.offset(p.x, p.y);
    } else {
        const int dpi = book->m_bookView ? book->m_bookView->GetDpi() : kBaseDpi;
        if (dpi > kBaseDpi) target = {0, 0, dpi * popupWidth / kBaseDpi, dpi * popupHeight / kBaseDpi};
        if (!book->IsPageVisible(page)) return;
        const tavro::BookPoint p = book->PagePointToDevice(page, float(popupX), float(popupY));
        target = target.offset(p.x, p.y);
        plat::ui::Rect clip;
        if (!tavro::ClipBox(dc, &clip) || !target.intersects(clip)) return;
    }
    plat::Graphics *g = dc->graphics;
    const plat::GraphicsState state = g->Save();
    g->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    plat::ImageAttributes attributes;
    plat::ColorMatrix m;
    m.m[3][3] = kPopupAlpha;
    attributes.SetColorMatrix(m);
    const plat::RectF src{0, 0, float(popupBitmap->GetWidth()), float(popupBitmap->GetHeight())};
    g->DrawImage(popupBitmap.get(),
                 plat::RectF{float(target.left), float(target.top), float(target.width()), float(target.height())}, src,
                 &attributes);
    g->Restore(state);
}
