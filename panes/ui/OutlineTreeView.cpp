#include "panes/ui/OutlineTreeView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>

namespace tavro {
namespace {

// Room after the label's text that still counts as the label.
constexpr int kLabelPad = 6;

}  // namespace

OutlineTreeView::OutlineTreeView(QWidget *parent) : QTreeView(parent), model_(new QStandardItemModel(this)) {
    setModel(model_);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new OutlineLabelDelegate(this));
    setIconSize(QSize(16, 16));
}

QRect OutlineTreeView::labelRect(QStandardItem *item) const {
    if (!item) return {};
    const QRect row = visualRect(item->index());
    const int iconRight = row.left() + iconSize().width() + 4;
    const int text = fontMetrics().horizontalAdvance(item->text()) + kLabelPad;
    return QRect(iconRight, row.top(), text, row.height());
}

OutlineHit OutlineTreeView::hitTest(QPoint at) const {
    OutlineHit hit;
    const QModelIndex index = indexAt(at);
    if (!index.isValid()) return hit;
    hit.item = model_->itemFromIndex(index);
    const QRect label = labelRect(hit.item);
    const QRect row = visualRect(index);
    hit.onIcon = at.x() >= row.left() && at.x() < label.left();
    hit.onLabel = label.contains(at);
    return hit;
}

void OutlineTreeView::setFeedback(const QLine &line, const QRect &square) {
    clearFeedback();
    line_ = line;
    square_ = square;
    viewport()->update(QRect(line.p1(), line.p2()).normalized().united(square).adjusted(-2, -2, 2, 2));
}

void OutlineTreeView::clearFeedback() {
    if (square_.isNull()) return;
    viewport()->update(QRect(line_.p1(), line_.p2()).normalized().united(square_).adjusted(-2, -2, 2, 2));
    line_ = {};
    square_ = {};
}

void OutlineTreeView::mousePressEvent(QMouseEvent *event) {
    pressAt_ = event->position().toPoint();
    const OutlineHit hit = hitTest(pressAt_);
    pressed_ = event->button() == Qt::LeftButton && (hit.onIcon || hit.onLabel) ? hit.item : nullptr;
    QTreeView::mousePressEvent(event);
}

void OutlineTreeView::mouseMoveEvent(QMouseEvent *event) {
    const QPoint at = event->position().toPoint();
    if (dragging_) {
        if (handlers_.dragMove) handlers_.dragMove(at);
        return;
    }
    if (pressed_ && (event->buttons() & Qt::LeftButton) &&
        (at - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        QStandardItem *item = pressed_;
        pressed_ = nullptr;
        if (handlers_.beginDrag) handlers_.beginDrag(item);
        if (dragging_ && handlers_.dragMove) handlers_.dragMove(at);
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void OutlineTreeView::mouseReleaseEvent(QMouseEvent *event) {
    pressed_ = nullptr;
    if (dragging_) {
        if (handlers_.dragEnd) handlers_.dragEnd(event->position().toPoint());
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void OutlineTreeView::keyPressEvent(QKeyEvent *event) {
    if (handlers_.key && handlers_.key(event)) return;
    QTreeView::keyPressEvent(event);
}

void OutlineTreeView::paintEvent(QPaintEvent *event) {
    QTreeView::paintEvent(event);
    if (square_.isNull()) return;
    // The drop mark in the inverse of what lies under it.
    QPainter p(viewport());
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(Qt::white);
    p.drawLine(line_);
    p.fillRect(square_, Qt::white);
}

OutlineLabelDelegate::OutlineLabelDelegate(OutlineTreeView *tree) : QStyledItemDelegate(tree), tree_(tree) {
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget *, QAbstractItemDelegate::EndEditHint) {
        QStandardItem *item = item_;
        const bool committed = committed_;
        const QString text = text_;
        committed_ = false;
        item_ = nullptr;
        if (!tree_->handlers_.labelEdited) return;
        if (!item) item = tree_->model_->itemFromIndex(tree_->currentIndex());
        tree_->handlers_.labelEdited(item, committed ? &text : nullptr);
    });
}

void OutlineLabelDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const {
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        committed_ = true;
        text_ = line->text();
        item_ = tree_->model_->itemFromIndex(index);
    }
}

}  // namespace tavro
