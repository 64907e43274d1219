#include "ui/qt/RibbonGallery.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace plat {
namespace {

constexpr int kSpacing = 2;
constexpr int kHeadingHeight = 20;
constexpr int kDefaultColumns = 8;

}  // namespace

RibbonGallery::RibbonGallery(int id, QSize itemSize, QWidget *parent) : QWidget(parent), id_(id), itemSize_(itemSize) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

void RibbonGallery::setItems(std::vector<GalleryItem> items) {
    items_ = std::move(items);
    selected_ = -1;
    hot_ = -1;
    layoutItems();
    updateGeometry();
    update();
}

void RibbonGallery::setColumns(int columns) {
    columns_ = std::max(0, columns);
    layoutItems();
    updateGeometry();
}

void RibbonGallery::setHeadingsShown(bool shown) {
    headingsShown_ = shown;
    layoutItems();
    updateGeometry();
    update();
}

void RibbonGallery::setSelected(int index) {
    if (index >= 0 && (index >= int(items_.size()) || items_[size_t(index)].kind == GalleryItem::Kind::Heading))
        index = -1;
    selected_ = index;
    update();
}

int RibbonGallery::columns() const {
    if (columns_ > 0) return columns_;
    const int fit = (width() - kSpacing) / (itemSize_.width() + kSpacing);
    return fit > 0 ? fit : kDefaultColumns;
}

void RibbonGallery::layoutItems() {
    rects_.assign(items_.size(), QRect());
    const int cols = columns();
    const int rowWidth = cols * (itemSize_.width() + kSpacing) - kSpacing;
    int x = 0, y = kSpacing, column = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].kind == GalleryItem::Kind::Heading) {
            if (!headingsShown_) continue;  // its rectangle stays empty
            if (column != 0) y += itemSize_.height() + kSpacing;
            rects_[i] = QRect(kSpacing, y, std::max(rowWidth, width() - 2 * kSpacing), kHeadingHeight);
            y += kHeadingHeight + kSpacing;
            column = 0;
            continue;
        }
        x = kSpacing + column * (itemSize_.width() + kSpacing);
        rects_[i] = QRect(QPoint(x, y), itemSize_);
        if (++column == cols) {
            column = 0;
            y += itemSize_.height() + kSpacing;
        }
    }
}

QRect RibbonGallery::itemRect(int index) const {
    if (index < 0 || index >= int(rects_.size()) || items_[size_t(index)].kind == GalleryItem::Kind::Heading) return {};
    return rects_[size_t(index)];
}

QSize RibbonGallery::sizeHint() const {
    const int cols = columns_ > 0 ? columns_ : kDefaultColumns;
    int bottom = 0;
    // Laid out for the hinted width: count rows as layoutItems does.
    int column = 0, y = kSpacing;
    for (const GalleryItem &item : items_) {
        if (item.kind == GalleryItem::Kind::Heading) {
            if (!headingsShown_) continue;
            if (column != 0) y += itemSize_.height() + kSpacing;
            y += kHeadingHeight + kSpacing;
            column = 0;
            continue;
        }
        bottom = y + itemSize_.height();
        if (++column == cols) {
            column = 0;
            y += itemSize_.height() + kSpacing;
        }
    }
    return QSize(kSpacing + cols * (itemSize_.width() + kSpacing), std::max(bottom, y) + kSpacing);
}

int RibbonGallery::hit(const QPoint &p) const {
    for (size_t i = 0; i < rects_.size(); ++i)
        if (items_[i].kind == GalleryItem::Kind::Item && rects_[i].contains(p)) return int(i);
    return -1;
}

void RibbonGallery::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    for (size_t i = 0; i < items_.size(); ++i) {
        const GalleryItem &item = items_[i];
        const QRect r = rects_[i];
        const bool selected = int(i) == selected_, hot = int(i) == hot_;
        if (item.kind == GalleryItem::Kind::Heading) {
            if (r.isEmpty()) continue;
            p.fillRect(r, palette().window());
            QFont bold = font();
            bold.setBold(true);
            p.setFont(bold);
            p.setPen(palette().windowText().color());
            p.drawText(r.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, item.text);
            p.setFont(font());
            continue;
        }
        if (painter_) {
            painter_(p, r, int(i), selected, hot);
            continue;
        }
        if (hot || selected) p.fillRect(r, selected ? palette().highlight() : palette().alternateBase());
        if (item.color.isValid()) {
            p.fillRect(r.adjusted(2, 2, -2, -2), item.color);
            p.setPen(QColor(128, 128, 128));
            p.drawRect(r.adjusted(2, 2, -3, -3));
        } else {
            p.setFont(item.useFont ? item.font : font());
            p.setPen(selected ? palette().highlightedText().color() : palette().text().color());
            p.drawText(r.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, item.text);
            p.setFont(font());
        }
        if (hot) {
            p.setPen(palette().highlight().color());
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
}

void RibbonGallery::mouseMoveEvent(QMouseEvent *e) {
    const int h = hit(e->position().toPoint());
    if (h != hot_) setHot(h);
}

void RibbonGallery::leaveEvent(QEvent *) {
    if (hot_ != -1) setHot(-1);
}

void RibbonGallery::setHot(int index) {
    hot_ = index;
    update();
    if (onHotChanged) onHotChanged(index);
}

void RibbonGallery::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return;
    const int h = hit(e->position().toPoint());
    if (h < 0) return;
    setSelected(h);
    if (onPicked) onPicked(h);
}

bool RibbonGallery::event(QEvent *e) {
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const int h = hit(help->pos());
        if (h >= 0 && !items_[size_t(h)].text.isEmpty())
            QToolTip::showText(help->globalPos(), items_[size_t(h)].text, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

}  // namespace plat
