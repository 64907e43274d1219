#include "panes/ui/CThumbnailListCtrl.h"

#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "ui/qt/QtColor.h"
#include "ui/qt/TrackerDriver.h"
#include "view/XorFigures.h"

namespace tavro {
namespace {

// The style's menu-bar height, measured once.
int MenuBarHeight() {
    static const int height = [] {
        QMenuBar bar;
        bar.addAction(QStringLiteral("M"));
        return bar.sizeHint().height();
    }();
    return height;
}

QRect ToQRect(const plat::ui::Rect &r) { return QRect(r.left, r.top, r.width(), r.height()); }

}  // namespace

CThumbnailListCtrl::CThumbnailListCtrl(QWidget *parent) : QAbstractScrollArea(parent), core_(this) {
    setObjectName(QStringLiteral("thumbnailList"));
    setWindowTitle(QStringLiteral("Tavro_TumbnailList"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    core_.SetMetrics(logicalDpiX(), MenuBarHeight());
}

CThumbnailListCtrl::~CThumbnailListCtrl() = default;

plat::ui::Size CThumbnailListCtrl::clientSize() const { return {viewport()->width(), viewport()->height()}; }

plat::ui::Point CThumbnailListCtrl::scrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CThumbnailListCtrl::setScrollSizes(plat::ui::Size total, plat::ui::Size page, plat::ui::Size line) {
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, total.width - client.width()));
    horizontalScrollBar()->setPageStep(std::max(1, page.width));
    horizontalScrollBar()->setSingleStep(std::max(1, line.width));
    verticalScrollBar()->setRange(0, std::max(0, total.height - client.height()));
    verticalScrollBar()->setPageStep(std::max(1, page.height));
    verticalScrollBar()->setSingleStep(std::max(1, line.height));
}

void CThumbnailListCtrl::scrollToY(int y) { verticalScrollBar()->setValue(y); }

bool CThumbnailListCtrl::FitBuffer() {
    const QSize size = viewport()->size();
    if (size.isEmpty()) return false;
    if (buffer_.width() == size.width() && buffer_.height() == size.height() && !image_.isNull()) return true;
    if (!buffer_.Resize(size.width(), size.height())) {
        image_ = QImage();
        return false;
    }
    const PixelBuffer p = buffer_.pixels();
    image_ = QImage(p.pixels, p.width, p.height, p.stride, QImage::Format_ARGB32_Premultiplied);
    pending_ = QRect(QPoint(0, 0), size);
    return true;
}

PixelBuffer CThumbnailListCtrl::pixels() { return image_.isNull() ? PixelBuffer{} : buffer_.pixels(); }

void CThumbnailListCtrl::invalidate(const plat::ui::Rect &area) {
    if (area.isEmpty()) return;
    pending_ += ToQRect(area);
    viewport()->update(ToQRect(area));
}

void CThumbnailListCtrl::showPixels(const plat::ui::Rect &area) {
    if (!area.isEmpty()) viewport()->update(ToQRect(area));
}

void CThumbnailListCtrl::drawLabel(const PixelBuffer &pixels, const plat::ui::Rect &rect, const std::u16string &text,
                                   uint32_t textColor, const uint32_t *backColor) {
    if (!pixels || image_.isNull()) return;
    QPainter painter(&image_);
    const QRect r = ToQRect(rect);
    painter.setClipRect(r);
    if (backColor) painter.fillRect(r, plat::ToQColor(*backColor));
    painter.setFont(QApplication::font());
    painter.setPen(plat::ToQColor(textColor));
    painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdU16String(text));
}

uint32_t CThumbnailListCtrl::backgroundColor() const { return plat::ToColorRef(palette().color(QPalette::Base)); }

void CThumbnailListCtrl::hideFloatingPopup() {
    if (onHideFloatingPopup) onHideFloatingPopup();
}

void CThumbnailListCtrl::paintEvent(QPaintEvent *event) {
    if (!FitBuffer()) return;
    if (!pending_.isEmpty()) {
        const QRect r = pending_.boundingRect() & QRect(QPoint(0, 0), viewport()->size());
        pending_ = QRegion();
        core_.Paint({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
    QPainter painter(viewport());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect r = event->rect();
    painter.drawImage(r.topLeft(), image_, r);
}

void CThumbnailListCtrl::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    FitBuffer();
    core_.Layout();
    invalidate({0, 0, viewport()->width(), viewport()->height()});
}

void CThumbnailListCtrl::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    // Thumbnails finished while hidden: the paint draws them from the cache.
    invalidate({0, 0, viewport()->width(), viewport()->height()});
}

void CThumbnailListCtrl::scrollContentsBy(int, int) { invalidate({0, 0, viewport()->width(), viewport()->height()}); }

bool CThumbnailListCtrl::TrackBand(QPoint start, plat::ui::Rect *band) {
    plat::RubberBand tracker(false);
    // The band's dotted frame is XORed onto the buffer: drawn again, it is gone.
    auto xorBand = [this](const plat::ui::Rect &r) {
        const PixelBuffer p = pixels();
        if (!p || r.isEmpty()) return;
        const plat::ui::Rect changed = XorDottedFrame(p, r);
        showPixels(changed.inflated(1));
    };
    tracker.onChangedRect = [&](const plat::ui::Rect &previous) {
        xorBand(previous.normalized());
        xorBand(tracker.normalised());
    };
    const bool ended = plat::TrackMouse(viewport(), tracker, {start.x(), start.y()});
    xorBand(tracker.normalised());
    *band = tracker.normalised();
    return ended;
}

void CThumbnailListCtrl::mousePressEvent(QMouseEvent *event) {
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        if (onContextMenu) onContextMenu(viewport()->mapToGlobal(at));
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // A paint still owed comes first: the frames are XORed on what shows.
    if (!pending_.isEmpty()) viewport()->repaint();
    const Qt::KeyboardModifiers mods = event->modifiers();
    core_.Press({at.x(), at.y()}, mods & Qt::ShiftModifier, mods & Qt::ControlModifier,
                [this, at](plat::ui::Rect *band) { return TrackBand(at, band); });
}

}  // namespace tavro
