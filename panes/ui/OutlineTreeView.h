#pragma once
// The outline pane's tree: labels edited in place (a line edit, so Korean
// composes through the input method), items dragged to a new place with
// the drop feedback painted in the viewport, and the keys the pane takes
// before the tree.
#include <QLine>
#include <QRect>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <functional>

class QStandardItem;
class QStandardItemModel;

namespace tavro {

// The item's entry (an OutlineEntry), null for a placeholder.
constexpr int kOutlineEntryRole = Qt::UserRole + 1;

// Where a point lies on an item.
struct OutlineHit {
    QStandardItem *item = nullptr;
    bool onIcon = false;
    bool onLabel = false;
};

class OutlineTreeView : public QTreeView {
public:
    struct Handlers {
        std::function<void(QStandardItem *)> beginDrag;
        std::function<void(QPoint)> dragMove;
        std::function<void(QPoint)> dragEnd;
        // The label edit ended: the text, or null when cancelled.
        std::function<void(QStandardItem *, const QString *)> labelEdited;
        // A key before the tree sees it; true when taken.
        std::function<bool(QKeyEvent *)> key;
    };

    explicit OutlineTreeView(QWidget *parent);
    QStandardItemModel *items() const { return model_; }
    void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

    OutlineHit hitTest(QPoint at) const;
    // The label's rectangle (after the icon) in viewport coordinates.
    QRect labelRect(QStandardItem *item) const;
    // The drop mark under a target, or none.
    void setFeedback(const QLine &line, const QRect &square);
    void clearFeedback();
    bool hasFeedback() const { return !square_.isNull(); }
    bool dragging() const { return dragging_; }
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    void setDragging(bool on) { dragging_ = on; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class OutlineLabelDelegate;
    QStandardItemModel *model_;
    Handlers handlers_;
    QPoint pressAt_;
    QStandardItem *pressed_ = nullptr;
    bool dragging_ = false;
    QLine line_;
    QRect square_;
};

// Hands the edited text to the pane instead of the model.
class OutlineLabelDelegate : public QStyledItemDelegate {
public:
    explicit OutlineLabelDelegate(OutlineTreeView *tree);
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    OutlineTreeView *tree_;
    mutable bool committed_ = false;
    mutable QString text_;
    mutable QStandardItem *item_ = nullptr;
};

}  // namespace tavro
