// Images on the GDI+ canvas: the integer parallelogram of an image matrix
// and bitmaps drawn into it with opacity and a colour key.
#include <algorithm>
#include <cmath>

#include "gdiplus/GdiplsCanvas.h"
#include "gdiplus/GpImageAttributes.h"

namespace {

constexpr double kMinDeterminant = 1e-6;
// Printers without an own bitmap lose fainter images altogether.
constexpr double kMinPrintOpacity = 0.1;
// Bitmaps this thin are printed opaque.
constexpr int kThinBitmapSide = 3;
constexpr int kPrintOwnBitmap = 2;
constexpr int kPostScriptPrinter = 3;
constexpr int kOtherPrinter = 4;
// Images drawn at least this close to one sample a pixel count as enlarged.
constexpr double kEnlargeSlack = 0.5;

int Sign(double v) { return v < 0 ? -1 : 1; }

}  // namespace

bool GdiplsCanvas::imageParallelogram(const double *m, plat::Point *points, plat::Rect *clipped) const {
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5];
    if (std::fabs(a * d - b * c) < kMinDeterminant) return false;
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(m[i]) || std::fabs(m[i]) > plat::Bitmap::kMaxSide * 4.0) return false;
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
    const int x0 = RoundHalfUp(e), y0 = RoundHalfUp(f);
    const int W = Sign(u) * std::abs(RoundHalfUp(e + u) - x0);
    const int H = Sign(v) * std::abs(RoundHalfUp(f + v) - y0);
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
    int minX = P[0].X, maxX = P[0].X, minY = P[0].Y, maxY = P[0].Y;
    for (const plat::Point &pt : P) {
        minX = std::min(minX, pt.X);
        maxX = std::max(maxX, pt.X);
        minY = std::min(minY, pt.Y);
        maxY = std::max(maxY, pt.Y);
    }
    if (clipped) {
        const int left = std::clamp(minX, 0, width), top = std::clamp(minY, 0, height);
        *clipped = plat::Rect{left, top, std::clamp(maxX, 0, width) - left, std::clamp(maxY, 0, height) - top};
    }
    if (graphics && !graphics->IsVisible(plat::Rect{minX, minY, maxX - minX, maxY - minY})) return false;
    if (points) std::copy(P, P + 3, points);
    return true;
}

int GdiplsCanvas::drawBitmap(plat::Bitmap *bitmap, const double *m, const plat::ARGB *key, bool masked,
                             double opacity) {
    if (!bitmap || !graphics) return plat::InvalidParameter;
    plat::Point P[3];
    plat::Rect clipped;
    if (!imageParallelogram(m, P, &clipped)) return plat::Ok;
    const bool normal = state->blendFunction == nullptr;
    if (printing && !ownBitmap && regionList) {
        if ((mode == kPostScriptPrinter && (!normal || key || opacity < 1 || masked)) ||
            (mode == kOtherPrinter && (!normal || masked))) {
            regionList->push_back(clipped);
            return plat::Ok;
        }
    }
    if (printing && mode != kPrintOwnBitmap && !ownBitmap) opacity = std::max(opacity, kMinPrintOpacity);
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    if (printing && (w <= kThinBitmapSide || h <= kThinBitmapSide)) opacity = 1;
    const uint32_t alpha = opacity >= 1 ? 255 : uint32_t(opacity * 255);
    // Enlarged samples keep their edges, as the reference draws them.
    const double across = std::hypot(m[0], m[1]), down = std::hypot(m[2], m[3]);
    const bool enlarged = across >= w - kEnlargeSlack && down >= h - kEnlargeSlack;
    const plat::InterpolationMode interpolation = graphics->GetInterpolationMode();
    if (enlarged) graphics->SetInterpolationMode(plat::InterpolationModeNearestNeighbor);
    const int status = drawInto(bitmap, P, key, alpha, opacity);
    graphics->SetInterpolationMode(interpolation);
    return status;
}

int GdiplsCanvas::drawInto(plat::Bitmap *bitmap, const plat::Point *P, const plat::ARGB *key, uint32_t alpha,
                           double opacity) {
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    const plat::RectF source{0, 0, float(w), float(h)};
    if (key || opacity < 1) {
        plat::ImageAttributes attributes;
        if (opacity < 1) {
            plat::ColorMatrix cm;
            cm.m[3][3] = float(opacity);
            attributes.SetColorMatrix(cm);
        }
        if (key) attributes.SetColorKey((key[0] & 0x00FFFFFF) | alpha << 24, (key[1] & 0x00FFFFFF) | alpha << 24);
        const plat::PointF points[3] = {
            {float(P[0].X), float(P[0].Y)}, {float(P[1].X), float(P[1].Y)}, {float(P[2].X), float(P[2].Y)}};
        return graphics->DrawImage(bitmap, points, 3, source, &attributes);
    }
    if (!printing && P[1].Y == P[0].Y && P[2].X == P[0].X) {
        const plat::RectF dest{float(P[0].X), float(P[0].Y), float(P[1].X - P[0].X), float(P[2].Y - P[0].Y)};
        return graphics->DrawImage(bitmap, dest, source);
    }
    const plat::PointF points[3] = {
        {float(P[0].X), float(P[0].Y)}, {float(P[1].X), float(P[1].Y)}, {float(P[2].X), float(P[2].Y)}};
    return graphics->DrawImage(bitmap, points, 3, source);
}
