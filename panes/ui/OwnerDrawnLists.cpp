#include "panes/ui/OwnerDrawnLists.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include "shell/OwnerDrawnRows.h"
#include "ui/qt/QtColor.h"

namespace tavro {

namespace {

constexpr int kDefaultColumnWidth = 100;
constexpr int kRowPadding = 4;
const QColor kMatchColor(0, 0, 255);  // colour reference 0xFF0000

QRect ToQRect(const plat::ui::Rect &r) { return QRect(r.left, r.top, r.width(), r.height()); }
plat::ui::Rect ToRect(const QRect &r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

struct ItemColors {
    QColor background, text;
};

ItemColors ColorsOf(const QStyleOptionViewItem &option, const QWidget *view) {
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = view && view->hasFocus();
    const QPalette &p = option.palette;
    switch (LookOfItem(selected, focused)) {
        case ItemLook::Selected:
            return {p.color(QPalette::Active, QPalette::Highlight),
                    p.color(QPalette::Active, QPalette::HighlightedText)};
        case ItemLook::SelectedWithoutFocus:
            return {p.color(QPalette::Inactive, QPalette::Highlight),
                    p.color(QPalette::Inactive, QPalette::WindowText)};
        case ItemLook::Normal: break;
    }
    return {p.color(QPalette::Base), p.color(QPalette::WindowText)};
}

void DrawFocus(QPainter &painter, const QStyleOptionViewItem &option, const QWidget *view) {
    if (!(option.state & QStyle::State_HasFocus) || !view || !view->hasFocus()) return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(option.palette.color(QPalette::WindowText), 1, Qt::DotLine));
    const QRect r = ToQRect(RowFocusRect(ToRect(option.rect)));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.restore();
}

// Single line, vertically centred, cut with an ellipsis at a word end.
void DrawCut(QPainter &painter, const QRect &r, const QString &text, Qt::Alignment align) {
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, r.width());
    painter.drawText(r, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

class BookmarkDelegate : public QStyledItemDelegate {
public:
    explicit BookmarkDelegate(OwnerDrawnList *list) : QStyledItemDelegate(list), list_(list) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const ItemColors c = ColorsOf(option, list_);
        painter->fillRect(option.rect, c.background);
        DrawFocus(*painter, option, list_);
        if (!index.isValid()) return;
        const BookmarkRowParts parts =
            BookmarkRowLayout(ToRect(option.rect), -option.rect.left(), list_->columnWidth(0), list_->columnWidth(1));
        const uint32_t color = index.data(kRoleTagColor).toUInt();
        painter->fillRect(ToQRect(parts.colorBox), plat::ToQColor(color));
        painter->setPen(c.text);
        DrawCut(*painter, ToQRect(parts.title), index.data(Qt::DisplayRole).toString(), Qt::AlignLeft);
        painter->drawText(ToQRect(parts.page), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QString::fromStdString(BookmarkPageText(index.data(kRolePage).toInt())));
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        return QSize(list_->columnWidth(0) + list_->columnWidth(1), list_->rowHeight());
    }

private:
    OwnerDrawnList *list_;
};

class ResultDelegate : public QStyledItemDelegate {
public:
    explicit ResultDelegate(CSearchResultListCtrl *list) : QStyledItemDelegate(list), list_(list) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const ItemColors c = ColorsOf(option, list_);
        painter->fillRect(option.rect, c.background);
        DrawFocus(*painter, option, list_);
        if (!index.isValid()) return;
        const int row = index.row();
        auto value = [&](int role, const std::vector<uint32_t> &values) {
            const QVariant own = index.data(role);
            return own.isValid() ? own.toUInt() : RowValue(values, row);
        };
        const uint32_t span = value(kRoleMatchSpan, list_->m_matchSpans);
        const uint32_t widths = value(kRoleMatchWidths, list_->m_matchWidths);
        const bool rtl = value(kRoleRightToLeft, list_->m_rightToLeft) != 0;
        const bool heading = IsHeadingRow(span, widths);
        painter->save();
        QFont font = list_->font();
        if (heading) font.setBold(true);
        painter->setFont(font);
        painter->setPen(c.text);
        int left = option.rect.left();
        for (int column = 0; column < list_->m_columnCount; ++column) {
            const QRect columnRect(left, option.rect.top(), list_->columnWidth(column), option.rect.height());
            left += list_->columnWidth(column);
            QRect text = columnRect.adjusted(2, 0, -2, 0);
            const QString content = index.data(column == 0 ? int(Qt::DisplayRole) : int(kRoleColumn1Text)).toString();
            if (heading) {
                if (column == 0 && !list_->m_smallImages.empty()) {
                    const QPixmap &icon = list_->m_smallImages.front();
                    painter->drawPixmap(columnRect.topLeft(), icon);
                    text.setLeft(columnRect.left() + icon.width() + 1);
                }
                DrawCut(*painter, text, content, Qt::AlignLeft);
                continue;
            }
            if (column != 1) continue;
            const MatchParts parts = SplitMatch(content.toStdU16String(), span);
            const int beforeWidth = int(widths & 0xFFFF), matchWidth = int(widths >> 16);
            // Absolute: a right-to-left painter would mirror a plain right.
            const Qt::Alignment align = rtl ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft;
            const QString before = QString::fromStdU16String(parts.before);
            const QString match = QString::fromStdU16String(parts.match);
            const QString after = QString::fromStdU16String(parts.after);
            painter->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            painter->drawText(text, int(align | Qt::AlignVCenter | Qt::TextSingleLine), before);
            if (rtl)
                text.setRight(text.right() - beforeWidth);
            else
                text.setLeft(text.left() + beforeWidth);
            painter->setPen(kMatchColor);
            painter->drawText(text, int(align | Qt::AlignVCenter | Qt::TextSingleLine), match);
            if (rtl)
                text.setRight(text.right() - matchWidth);
            else
                text.setLeft(text.left() + matchWidth);
            painter->setPen(c.text);
            DrawCut(*painter, text, after, align);
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        int width = 0;
        for (int c = 0; c < list_->m_columnCount; ++c) width += list_->columnWidth(c);
        return QSize(width, list_->rowHeight());
    }

private:
    CSearchResultListCtrl *list_;
};

class TreeLabelDelegate : public QStyledItemDelegate {
public:
    explicit TreeLabelDelegate(CTreeCtrlEx *tree) : QStyledItemDelegate(tree), tree_(tree) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const ItemColors c = ColorsOf(option, tree_);
        // The label rectangle: the item's text area.
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QRect label = tree_->style()->subElementRect(QStyle::SE_ItemViewItemText, &o, tree_);
        painter->fillRect(label, c.background);
        const std::vector<std::u16string> lines =
            TreeLabelLines(index.data(Qt::DisplayRole).toString().toStdU16String());
        // An item without a non-empty line shows its background only.
        const std::vector<plat::ui::Rect> bands = TreeLineBands(ToRect(label), int(lines.size()));
        painter->save();
        painter->setFont(tree_->font());
        painter->setPen(c.text);
        for (size_t i = 0; i < lines.size(); ++i)
            painter->drawText(ToQRect(bands[i]), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              QString::fromStdU16String(lines[i]));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const size_t lines =
            std::max<size_t>(1, TreeLabelLines(index.data(Qt::DisplayRole).toString().toStdU16String()).size());
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(int(lines) * (tree_->fontMetrics().height() + kRowPadding));
        return s;
    }

private:
    CTreeCtrlEx *tree_;
};

}  // namespace

OwnerDrawnList::OwnerDrawnList(QWidget *parent) : QListView(parent), model_(new QStandardItemModel(this)) {
    setModel(model_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void OwnerDrawnList::setColumnWidth(int column, int width) {
    if (column < 0) return;
    if (size_t(column) >= widths_.size()) widths_.resize(size_t(column) + 1, kDefaultColumnWidth);
    widths_[size_t(column)] = width;
    if (header_ && column < header_->count() && header_->sectionSize(column) != width)
        header_->resizeSection(column, width);
    doItemsLayout();
    viewport()->update();
}

void OwnerDrawnList::setColumnTitles(const QStringList &titles) {
    if (!header_) {
        titles_ = new QStandardItemModel(this);
        header_ = new QHeaderView(Qt::Horizontal, this);
        header_->setModel(titles_);
        header_->setSectionsClickable(false);
        header_->setStretchLastSection(false);
        connect(header_, &QHeaderView::sectionResized, this,
                [this](int column, int, int size) { setColumnWidth(column, size); });
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, header_, &QHeaderView::setOffset);
    }
    titles_->setColumnCount(int(titles.size()));
    titles_->setHorizontalHeaderLabels(titles);
    for (int column = 0; column < int(titles.size()); ++column) header_->resizeSection(column, columnWidth(column));
    header_->show();
    updateGeometries();
}

void OwnerDrawnList::updateGeometries() {
    if (header_) {
        // The header sits above the rows, as a report view's does.
        const int height = header_->sizeHint().height();
        setViewportMargins(0, height, 0, 0);
        const QRect area = viewport()->geometry();
        header_->setGeometry(area.left(), area.top() - height, area.width(), height);
    }
    QListView::updateGeometries();
}

int OwnerDrawnList::columnWidth(int column) const {
    return column >= 0 && size_t(column) < widths_.size() ? widths_[size_t(column)] : kDefaultColumnWidth;
}

int OwnerDrawnList::rowHeight() const { return fontMetrics().height() + kRowPadding; }

CColoredBookmarkListCtrl::CColoredBookmarkListCtrl(QWidget *parent) : OwnerDrawnList(parent) {
    setItemDelegate(new BookmarkDelegate(this));
}

int CColoredBookmarkListCtrl::addTag(const QString &title, int page, uint32_t color) {
    auto *item = new QStandardItem(title);
    item->setData(page, kRolePage);
    item->setData(color, kRoleTagColor);
    rows()->appendRow(item);
    return rows()->rowCount() - 1;
}

void CColoredBookmarkListCtrl::editTitle(int row) {
    const QModelIndex index = rows()->index(row, 0);
    if (!index.isValid()) return;
    editRow_ = row;
    committed_ = false;
    edit(index);
}

void CColoredBookmarkListCtrl::cancelTitleEdit() {
    if (editRow_ < 0) return;
    if (QWidget *editor = indexWidget(rows()->index(editRow_, 0)))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void CColoredBookmarkListCtrl::commitData(QWidget *editor) {
    // The text is the pane's to apply (its undo step sets the row).
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        committed_ = true;
        committedText_ = line->text();
    }
}

void CColoredBookmarkListCtrl::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
    const int row = editRow_;
    const bool ended = committed_ && hint != QAbstractItemDelegate::RevertModelCache;
    const QString text = committedText_;
    editRow_ = -1;
    committed_ = false;
    // Tab ends the edit without opening the next row's.
    const bool revert = hint == QAbstractItemDelegate::RevertModelCache;
    QListView::closeEditor(editor, revert ? hint : QAbstractItemDelegate::NoHint);
    if (row >= 0 && titleEditEnded) titleEditEnded(row, ended ? &text : nullptr);
}

CSearchResultListCtrl::CSearchResultListCtrl(QWidget *parent) : OwnerDrawnList(parent) {
    setItemDelegate(new ResultDelegate(this));
}

int CSearchResultListCtrl::addRow(const QString &column0, const QString &column1) {
    auto *item = new QStandardItem(column0);
    item->setData(column1, kRoleColumn1Text);
    rows()->appendRow(item);
    return rows()->rowCount() - 1;
}

CTreeCtrlEx::CTreeCtrlEx(QWidget *parent) : QTreeView(parent), model_(new QStandardItemModel(this)) {
    setModel(model_);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new TreeLabelDelegate(this));
}

}  // namespace tavro
