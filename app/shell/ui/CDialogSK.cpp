#include "shell/ui/CDialogSK.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPen.h"
#include "shell/ui/SkinPainting.h"
#include "ui/qt/WindowShape.h"

namespace {

constexpr double kAlphaScale = 255.0;

plat::RectF ToRectF(const tavro::SkinRect &r) {
    return {float(r.left), float(r.top), float(r.width()), float(r.height())};
}

Qt::Edges EdgesOf(tavro::SkinHitCode hit) {
    switch (hit) {
        case tavro::kHitLeft: return Qt::LeftEdge;
        case tavro::kHitRight: return Qt::RightEdge;
        case tavro::kHitTop: return Qt::TopEdge;
        case tavro::kHitBottom: return Qt::BottomEdge;
        case tavro::kHitTopLeft: return Qt::TopEdge | Qt::LeftEdge;
        case tavro::kHitTopRight: return Qt::TopEdge | Qt::RightEdge;
        case tavro::kHitBottomLeft: return Qt::BottomEdge | Qt::LeftEdge;
        case tavro::kHitBottomRight: return Qt::BottomEdge | Qt::RightEdge;
        default: return {};
    }
}

}  // namespace

CDialogSK::CDialogSK(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CDialogSK::~CDialogSK() = default;

int CDialogSK::SetBitmap(std::unique_ptr<plat::Bitmap> picture) {
    m_background.reset();
    m_bitmapWidth = m_bitmapHeight = 0;
    if (picture) {
        if (picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return 0;
        m_bitmapWidth = picture->GetWidth();
        m_bitmapHeight = picture->GetHeight();
        m_background = std::move(picture);
    }
    applyShape();
    update();
    return 1;
}

void CDialogSK::SetBitmapResource(int id) { SetBitmap(tavro::LoadBuiltInSkinPicture(id)); }

void CDialogSK::SetBackgroundColor(tavro::SkinColor color) {
    m_backgroundColor = color;
    update();
}

void CDialogSK::SetBackgroundMode(const tavro::SkinBackground &mode) {
    m_mode = mode;
    applyShape();
    update();
}

int CDialogSK::SetTransparency(uint8_t alpha, tavro::SkinColor colorKey, bool useColorKey) {
    m_transparency = tavro::SkinTransparencyFor(alpha, colorKey, useColorKey);
    applyShape();
    update();
    return 1;
}

void CDialogSK::applyShape() {
    if (m_transparency.colorKey)
        setMask(plat::RegionWithoutColor(RenderClient(), tavro::SkinQColor(*m_transparency.colorKey)));
    else
        clearMask();
    setWindowOpacity(m_transparency.alpha / kAlphaScale);
}

void CDialogSK::paintBackground(plat::Graphics &g, int width, int height) {
    if (!m_background) {
        if (m_backgroundColor != tavro::kNoSkinColor) {
            const QColor c = tavro::SkinQColor(m_backgroundColor);
            g.FillRectangle(
                plat::SolidBrush(plat::MakeARGB(255, uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()))),
                plat::RectF{0, 0, float(width), float(height)});
        }
        return;
    }
    // The slices are stretched pixel for pixel, as the system's block copies do.
    g.SetInterpolationMode(plat::InterpolationModeNearestNeighbor);
    for (const tavro::SkinBlit &blit : tavro::SkinBackgroundBlits(m_mode, m_bitmapWidth, m_bitmapHeight, width, height))
        g.DrawImage(m_background.get(), ToRectF(blit.dest), ToRectF(blit.source));
}

QImage CDialogSK::RenderClient() {
    QImage buffer(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    buffer.fill(palette().window().color());
    tavro::QtCaptionPainter captions(font(), palette().windowText().color());
    if (std::unique_ptr<plat::Graphics> g = plat::Graphics::FromPixels(buffer.bits(), buffer.width(), buffer.height(),
                                                                       static_cast<int>(buffer.bytesPerLine()))) {
        // Pixels cover whole squares, so copies land on the pixels they name.
        g->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
        paintBackground(*g, buffer.width(), buffer.height());
        PaintSkin(*g, captions);
        g->Flush();
    }
    FinishPaint(buffer);
    captions.paint(buffer);
    return buffer;
}

void CDialogSK::paintEvent(QPaintEvent *) {
    const QImage buffer = RenderClient();
    QPainter(this).drawImage(0, 0, buffer);
}

void CDialogSK::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    if (m_background || m_transparency.colorKey) applyShape();
    if (m_background) update();
}

void CDialogSK::SetImageMap(CImageCommandMap *map) {
    m_map = map;
    setMouseTracking(map != nullptr);
    update();
}

void CDialogSK::PaintSkin(plat::Graphics &g, tavro::QtCaptionPainter &text) {
    if (m_map) m_map->Draw(g, &text);
}

void CDialogSK::mousePressEvent(QMouseEvent *event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (m_map && m_map->OnLButtonDown(p.x(), p.y())) return;
        OnLButtonDown(p.x(), p.y());
    }
    QDialog::mousePressEvent(event);
}

void CDialogSK::mouseMoveEvent(QMouseEvent *event) {
    if (m_dragged) {
        const QPoint at = m_dragOrigin + event->globalPosition().toPoint() - m_dragGrab;
        tavro::SkinRect r{at.x(), at.y(), at.x() + m_dragged->width(), at.y() + m_dragged->height()};
        OnMoving(&r);
        m_dragged->move(r.left, r.top);
        return;
    }
    const QPoint p = event->position().toPoint();
    if (m_map && m_map->OnMouseMove(p.x(), p.y())) return;
    QDialog::mouseMoveEvent(event);
}

void CDialogSK::mouseReleaseEvent(QMouseEvent *event) {
    if (m_dragged && event->button() == Qt::LeftButton) {
        m_dragged = nullptr;
        return;
    }
    const QPoint p = event->position().toPoint();
    if (m_map && event->button() == Qt::LeftButton && m_map->OnLButtonUp(p.x(), p.y())) return;
    QDialog::mouseReleaseEvent(event);
}

void CDialogSK::leaveEvent(QEvent *event) {
    // The mouse left the window: a hot button goes normal.
    if (m_map && !m_map->pressed()) m_map->OnMouseMove(-1, -1);
    QDialog::leaveEvent(event);
}

void CDialogSK::OnLButtonDown(int x, int y) {
    tavro::SkinDragRules rules;
    rules.movable = m_movable;
    rules.moveParent = m_moveParent;
    rules.hasParent = parentWidget() != nullptr;
    rules.sizable = m_sizable;
    m_lastPress = tavro::SkinPressAt(rules, width(), height(), x, y);
    if (m_lastPress.target == tavro::SkinPress::Target::None) return;
    QWidget *moved = m_lastPress.target == tavro::SkinPress::Target::Parent ? parentWidget()->window() : this;
    QWindow *handle = moved->isWindow() ? moved->windowHandle() : nullptr;
    if (m_lastPress.hit == tavro::kHitCaption) {
        if (!handle || !handle->startSystemMove()) StartOwnDrag(moved, mapToGlobal(QPoint(x, y)));
        return;
    }
    // The window system sizes the window; platforms that cannot (the
    // offscreen one) leave it as it is.
    if (handle) handle->startSystemResize(EdgesOf(m_lastPress.hit));
}

void CDialogSK::StartOwnDrag(QWidget *moved, QPoint grab) {
    m_dragged = moved;
    m_dragGrab = grab;
    m_dragOrigin = moved->pos();
}
