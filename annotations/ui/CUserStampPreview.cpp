#include "annotations/ui/CUserStampPreview.h"

#include <QImage>
#include <QPainter>
#include <cstring>
#include <vector>

#include "gdiplus/GpPen.h"

namespace tavro {
namespace {

constexpr plat::ARGB kBackground = 0xFFC0C0C0;  // the light gray stock brush
constexpr plat::ARGB kVeil = 0x64646464;        // (100, 100, 100, 100)
constexpr plat::ARGB kOutline = 0xC8505050;     // (200, 80, 80, 80)
// A page image keeps this gap from its long side's edge; a fitted
// picture this margin on each side.
constexpr int kPageImageGap = 20;
constexpr int kFittedMargin = 10;

void Fill(plat::Graphics &g, plat::ARGB color, int x, int y, int w, int h) {
    if (w > 0 && h > 0) g.FillRectangle(plat::SolidBrush(color), plat::RectF{float(x), float(y), float(w), float(h)});
}

// A one-pixel frame just inside the rectangle.
void Frame(plat::Graphics &g, const plat::Rect &r, plat::ARGB color) {
    Fill(g, color, r.X, r.Y, r.Width, 1);
    Fill(g, color, r.X, r.Y + r.Height - 1, r.Width, 1);
    Fill(g, color, r.X, r.Y + 1, 1, r.Height - 2);
    Fill(g, color, r.X + r.Width - 1, r.Y + 1, 1, r.Height - 2);
}

// Fills the client area around the picture's rectangle.
void FillAround(plat::Graphics &g, const plat::Rect &client, const plat::Rect &picture, plat::ARGB color) {
    const int l = picture.X, t = picture.Y, r = picture.X + picture.Width, b = picture.Y + picture.Height;
    Fill(g, color, 0, 0, client.Width, t);
    Fill(g, color, 0, b, client.Width, client.Height - b);
    Fill(g, color, 0, t, l, b - t);
    Fill(g, color, r, t, client.Width - r, b - t);
}

}  // namespace

CUserStampPreview::CUserStampPreview(QWidget *parent) : QWidget(parent) {}

CUserStampPreview::~CUserStampPreview() = default;

void CUserStampPreview::SetImage(std::unique_ptr<plat::Bitmap> image) {
    m_image = std::move(image);
    update();
}

plat::Rect CUserStampPreview::PictureRect(int cw, int ch) const {
    if (!m_image) return {};
    const int w = int(m_image->GetWidth()), h = int(m_image->GetHeight());
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0) return {};
    if (m_mode == kPageImage) {
        if (double(w) / cw > double(h) / ch) return {kPageImageGap, (ch - h) / 2, w, h};
        return {(cw - w) / 2, kPageImageGap, w, h};
    }
    const int dx = w - cw, dy = h - ch;
    if (dx > 0 && dx > dy) {
        const double scale = double(cw - 2 * kFittedMargin) / w;
        const int sh = int(h * scale);
        return {kFittedMargin, (ch - sh) / 2, cw - 2 * kFittedMargin, sh};
    }
    if (dy > 0 && dy > dx) {
        const double scale = double(ch - 2 * kFittedMargin) / h;
        const int sw = int(w * scale);
        return {(cw - sw) / 2, kFittedMargin, sw, ch - 2 * kFittedMargin};
    }
    return {(cw - w) / 2, (ch - h) / 2, w, h};
}

void CUserStampPreview::paintEvent(QPaintEvent *) {
    const int cw = width(), ch = height();
    if (cw <= 0 || ch <= 0) return;
    // Drawn whole on a bitmap, then shown in one piece.
    std::unique_ptr<plat::Bitmap> canvas = plat::Bitmap::Create(cw, ch, plat::PixelFormat32bppARGB);
    if (!canvas) return;
    {
        std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(canvas.get());
        g->Clear(kBackground);
        const plat::Rect client{0, 0, cw, ch};
        const plat::Rect picture = PictureRect(cw, ch);
        if (picture.Width > 0 && picture.Height > 0) {
            const plat::RectF dest{float(picture.X), float(picture.Y), float(picture.Width), float(picture.Height)};
            const plat::RectF src{0, 0, float(m_image->GetWidth()), float(m_image->GetHeight())};
            g->DrawImage(m_image.get(), dest, src);
            Frame(*g, picture, kVeil);
            FillAround(*g, client, picture, kVeil);
        } else {
            Fill(*g, kVeil, 0, 0, cw, ch);
        }
        Frame(*g, client, kOutline);
    }
    QImage image(cw, ch, QImage::Format_ARGB32);
    std::vector<plat::ARGB> row(static_cast<size_t>(cw));
    for (int y = 0; y < ch; ++y) {
        canvas->readRow(y, 0, cw, row.data());
        std::memcpy(image.scanLine(y), row.data(), row.size() * sizeof(plat::ARGB));
    }
    QPainter(this).drawImage(0, 0, image);
}

}  // namespace tavro
