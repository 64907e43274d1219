#include "editormodule/stamps/ui/CWatermarkThumbView.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cstring>
#include <vector>

#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPath.h"
#include "gdiplus/GpPen.h"

namespace tavro::stamps {

namespace {

// The greys of the frames, the shade outside the image and the band.
constexpr plat::ARGB kImageFrame = plat::MakeARGB(100, 100, 100, 100);
constexpr plat::ARGB kClientFrame = plat::MakeARGB(200, 80, 80, 80);
constexpr plat::ARGB kBandEdge = plat::MakeARGB(128, 150, 150, 150);
constexpr plat::ARGB kBandBase = plat::MakeARGB(0, 255, 255, 255);
constexpr plat::ARGB kWhite = plat::MakeARGB(255, 255, 255, 255);

void Frame(plat::Graphics &g, plat::ARGB color, float x, float y, float w, float h) {
    const plat::Pen pen(color, 1);
    const float r = x + w - 1, b = y + h - 1;
    g.DrawLine(pen, x, y, r, y);
    g.DrawLine(pen, r, y, r, b);
    g.DrawLine(pen, r, b, x, b);
    g.DrawLine(pen, x, b, x, y);
}

void Fill(plat::Graphics &g, const plat::Brush &brush, float x, float y, float w, float h) {
    if (w > 0 && h > 0) g.FillRectangle(brush, plat::RectF{x, y, w, h});
}

QImage ToImage(plat::Bitmap &bitmap) {
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    QImage image(w, h, QImage::Format_ARGB32);
    std::vector<plat::ARGB> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        bitmap.readRow(y, 0, w, row.data());
        std::memcpy(image.scanLine(y), row.data(), row.size() * sizeof(plat::ARGB));
    }
    return image;
}

}  // namespace

CWatermarkThumbView::CWatermarkThumbView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("3079"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CWatermarkThumbView::~CWatermarkThumbView() = default;

void CWatermarkThumbView::SetImage(std::unique_ptr<plat::Bitmap> image) {
    if (image) {
        image_ = std::move(image);
        geometry_.SetImageSize(image_->GetWidth(), image_->GetHeight());
    }
    update();
}

void CWatermarkThumbView::RequestRender() {
    if (renderer_ && coalescer_.Request()) QTimer::singleShot(0, this, &CWatermarkThumbView::Render);
}

void CWatermarkThumbView::Render() {
    const bool again = coalescer_.Run([this] {
        ++rendersDone_;
        SetImage(renderer_());
    });
    if (again) QTimer::singleShot(0, this, &CWatermarkThumbView::Render);
}

void CWatermarkThumbView::SetEnlargement(int enlargement) {
    geometry_.SetEnlargement(enlargement);
    update();
}

int CWatermarkThumbView::RenderWidth() const { return geometry_.enlargement * width() - 2 * kThumbMargin; }
int CWatermarkThumbView::RenderHeight() const { return geometry_.enlargement * height() - 2 * kThumbMargin; }

void CWatermarkThumbView::ClearHighlight() {
    if (highlighted_ == kZoneNone) return;
    highlighted_ = kZoneNone;
    update();
}

void CWatermarkThumbView::resizeEvent(QResizeEvent *) { geometry_.SetClientSize(width(), height()); }

void CWatermarkThumbView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const int w = width(), h = height();
    if (!image_ || w <= 0 || h <= 0) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    std::unique_ptr<plat::Bitmap> buffer = plat::Bitmap::Create(w, h, plat::PixelFormat32bppARGB);
    std::unique_ptr<plat::Graphics> g = buffer ? plat::Graphics::FromImage(buffer.get()) : nullptr;
    if (!g) return;
    g->Clear(kWhite);
    const ThumbRect r = geometry_.ImageRect();
    g->DrawImage(image_.get(), float(r.x), float(r.y));
    Frame(*g, kImageFrame, float(r.x - 1), float(r.y - 1), float(r.w + 2), float(r.h + 2));
    // The shade around the image, then the control's frame.
    const plat::SolidBrush shade(kImageFrame);
    const float x0 = std::max(r.x - 1, 0), y0 = std::max(r.y - 1, 0);
    const float x1 = std::min(r.x + r.w + 1, w), y1 = std::min(r.y + r.h + 1, h);
    Fill(*g, shade, 0, 0, float(w), y0);
    Fill(*g, shade, 0, y1, float(w), float(h) - y1);
    Fill(*g, shade, 0, y0, x0, y1 - y0);
    Fill(*g, shade, x1, y0, float(w) - x1, y1 - y0);
    Frame(*g, kClientFrame, 0, 0, float(w), float(h));
    if (highlighted_ != kZoneNone && geometry_.CanMove(highlighted_)) {
        const ThumbBand band = geometry_.BandOf(highlighted_);
        plat::GraphicsPath path;
        for (int i = 0; i < 3; ++i) {
            const ThumbPoint &a = band.corners[i], &b = band.corners[(i + 1) % 3];
            path.AddLine(float(a.x), float(a.y), float(b.x), float(b.y));
        }
        path.CloseFigure();
        const plat::LinearGradientBrush brush({float(band.gradientFrom.x), float(band.gradientFrom.y)},
                                              {float(band.gradientTo.x), float(band.gradientTo.y)}, kBandEdge,
                                              kBandBase);
        g->FillPath(brush, path);
    }
    g.reset();
    painter.drawImage(0, 0, ToImage(*buffer));
}

void CWatermarkThumbView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    const int zone = geometry_.HitZone(int(event->position().x()), int(event->position().y()));
    if (!geometry_.Click(zone)) return;
    highlighted_ = zone;
    update();
}

void CWatermarkThumbView::mouseMoveEvent(QMouseEvent *event) {
    const int zone = geometry_.HitZone(int(event->position().x()), int(event->position().y()));
    if (zone == highlighted_) return;
    highlighted_ = zone;
    update();
}

}  // namespace tavro::stamps
