#include "panes/ui/CPaneLayer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QTreeView>
#include <functional>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"

namespace tavro {
namespace {

constexpr int kCmdResetLayers = 33221;
constexpr int kCmdExpandLayers = 33222;
constexpr int kCmdCollapseLayers = 33223;
constexpr int kRowRole = Qt::UserRole + 1;
constexpr int kIconSide = 16;

// Menu 557.
const PaneMenu kLayerMenu = {{kCmdResetLayers, 5571}, {kCmdExpandLayers, 5572}, {kCmdCollapseLayers, 5573}};

// The four state images: off, on, and both greyed.
QIcon DrawStateIcon(int state) {
    QPixmap pixmap(kIconSide, kIconSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const bool greyed = state == kLayerOffGreyed || state == kLayerOnGreyed;
    const bool on = state == kLayerOn || state == kLayerOnGreyed;
    const QColor ink = greyed ? QColor(170, 170, 170) : QColor(40, 40, 40);
    p.setPen(QPen(ink, 1));
    p.setBrush(greyed ? QColor(235, 235, 235) : Qt::white);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    if (on) {
        p.setPen(QPen(greyed ? ink : QColor(20, 110, 40), 2));
        p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 11), QPointF(12, 5)}));
    }
    return QIcon(pixmap);
}

const QIcon &StateIcon(int state) {
    static const QIcon icons[] = {QIcon(), DrawStateIcon(1), DrawStateIcon(2), DrawStateIcon(3), DrawStateIcon(4)};
    return icons[state >= 0 && state <= 4 ? state : 0];
}

}  // namespace

CPaneLayer::CPaneLayer(QWidget *parent)
    : CPaneBase(parent), tree_(new QTreeView(body())), model_(new QStandardItemModel(this)) {
    tree_->setObjectName(QStringLiteral("layerTree"));
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setIconSize(QSize(kIconSide, kIconSide));
    tree_->viewport()->installEventFilter(this);
    tree_->installEventFilter(this);
    column()->addWidget(tree_);
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { ShowContextMenu(kLayerMenu, tree_->viewport()->mapToGlobal(at)); });
}

void CPaneLayer::SetBook(CPDFBook *book) {
    book_ = book;
    model_->clear();
    items_.clear();
    layers_.Build(book);
    for (const LayerRow &row : layers_.rows()) {
        auto *item = new QStandardItem(QString::fromStdU16String(row.label));
        item->setData(int(items_.size()), kRowRole);
        QStandardItem *parent = row.parent < 0 ? model_->invisibleRootItem() : items_[size_t(row.parent)];
        parent->appendRow(item);
        items_.push_back(item);
    }
    ShowStates();
}

void CPaneLayer::ShowStates() {
    for (size_t i = 0; i < items_.size(); ++i) items_[i]->setIcon(StateIcon(layers_.rows()[i].state));
}

int CPaneLayer::RowOf(const QModelIndex &index) const {
    QStandardItem *item = model_->itemFromIndex(index);
    return item ? item->data(kRowRole).toInt() : -1;
}

bool CPaneLayer::ToggleRow(int row) {
    if (!book_ || !layers_.Toggle(book_, row)) return false;
    ShowStates();
    return true;
}

bool CPaneLayer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        const QModelIndex index = tree_->indexAt(at);
        const QRect row = tree_->visualRect(index);
        // Only a press on the state icon switches; the label selects.
        if (index.isValid() && mouse->button() == Qt::LeftButton && at.x() >= row.left() &&
            at.x() < row.left() + kIconSide + 4)
            ToggleRow(RowOf(index));
    }
    if (watched == tree_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        ToggleRow(RowOf(tree_->currentIndex()));
        return true;
    }
    return CPaneBase::eventFilter(watched, event);
}

intptr_t CPaneLayer::OnDocEvent(uint32_t code, intptr_t) {
    if (code != uint32_t(DOC_EVENT_LAYERS_CHANGED) || !book_ || !book_->IsOpen()) return 0;
    layers_.SetStates(book_);
    ShowStates();
    return 1;
}

bool CPaneLayer::CommandState(int id, bool *enabled, bool *) {
    if (id != kCmdResetLayers && id != kCmdExpandLayers && id != kCmdCollapseLayers) return false;
    *enabled = book_ && book_->IsOpen() && !items_.empty();
    return true;
}

void CPaneLayer::ExpandAll(bool expand) {
    QModelIndex start = tree_->currentIndex();
    if (!start.isValid()) start = model_->index(0, 0);
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &index) {
        tree_->setExpanded(index, expand);
        for (int i = 0; i < model_->rowCount(index); ++i) walk(model_->index(i, 0, index));
    };
    if (start.isValid()) walk(start);
}

bool CPaneLayer::OnCommand(int id) {
    switch (id) {
        case kCmdResetLayers:
            layers_.Reset(book_);
            ShowStates();
            if (book_ && book_->m_bookView) book_->m_bookView->Invalidate();
            return true;
        case kCmdExpandLayers: ExpandAll(true); return true;
        case kCmdCollapseLayers: ExpandAll(false); return true;
        default: return false;
    }
}

std::string CPaneLayer::dumpRows() const {
    std::string out;
    for (size_t i = 0; i < items_.size(); ++i) {
        int depth = 0;
        for (int p = layers_.rows()[i].parent; p >= 0; p = layers_.rows()[size_t(p)].parent) ++depth;
        const int state = layers_.rows()[i].state;
        out += std::string(size_t(depth), '\t') + items_[i]->text().toStdString();
        out += DumpMarks(tree_->currentIndex() == items_[i]->index(), state == kLayerOn || state == kLayerOnGreyed,
                         state == kLayerOffGreyed || state == kLayerOnGreyed);
        out += '\n';
    }
    return out;
}

}  // namespace tavro
