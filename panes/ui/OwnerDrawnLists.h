#pragma once
// The owner-drawn lists and tree the side panes place and fill: the
// coloured bookmark list, the two search result lists with the match in
// blue and bold headings, and the tree whose labels hold several lines.
// Each is a standard view whose delegate draws its items.
#include <QListView>
#include <QPixmap>
#include <QStringList>
#include <QTreeView>
#include <cstdint>
#include <functional>
#include <vector>

class QHeaderView;
class QStandardItemModel;

namespace tavro {

// Roles of the lists' items.
enum OwnerDrawnRole : int {
    kRoleColumn1Text = Qt::UserRole + 1,  // the second column's text
    kRolePage,                            // a bookmark tag's page (1-based)
    kRoleTagColor,                        // its colour, 0x00BBGGRR
    // A result row's own drawing data, when its model keeps them (else
    // the list's arrays): span and widths as MatchSpan packs them.
    kRoleMatchSpan,
    kRoleMatchWidths,
    kRoleRightToLeft,
};

// A report-style list: rows of columns of stated widths, drawn by a delegate,
// under a header of the columns' titles once they are given.
class OwnerDrawnList : public QListView {
public:
    explicit OwnerDrawnList(QWidget *parent = nullptr);
    QStandardItemModel *rows() const { return model_; }
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    int rowHeight() const;
    // The header's titles; a drag of its dividers sets the widths.
    void setColumnTitles(const QStringList &titles);
    QHeaderView *header() const { return header_; }

protected:
    void updateGeometries() override;

private:
    QStandardItemModel *model_;
    std::vector<int> widths_;
    QHeaderView *header_ = nullptr;
    QStandardItemModel *titles_ = nullptr;
};

class CColoredBookmarkListCtrl : public OwnerDrawnList {
public:
    explicit CColoredBookmarkListCtrl(QWidget *parent = nullptr);
    // Adds a tag's row: title in column 0, the page drawn in column 1.
    int addTag(const QString &title, int page, uint32_t color);
    // Opens the row's title in the list's line editor.
    void editTitle(int row);
    // Closes an open title edit as cancelled.
    void cancelTitleEdit();
    // An edit of a row's title ended: the text, or null when cancelled.
    std::function<void(int row, const QString *text)> titleEditEnded;

protected:
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    int editRow_ = -1;
    bool committed_ = false;
    QString committedText_;
};

class CSearchResultListCtrl : public OwnerDrawnList {
public:
    explicit CSearchResultListCtrl(QWidget *parent = nullptr);
    int addRow(const QString &column0, const QString &column1);

    int m_columnCount = 2;
    std::vector<uint32_t> m_matchSpans;
    std::vector<uint32_t> m_matchWidths;
    std::vector<uint32_t> m_rightToLeft;
    // The small image list; image 0 marks heading rows.
    std::vector<QPixmap> m_smallImages;
};

// The redaction pane's result list: the same design.
class CRedactSearchResultListCtrl : public CSearchResultListCtrl {
public:
    using CSearchResultListCtrl::CSearchResultListCtrl;
};

// A tree whose item labels hold lines separated by CR LF.
class CTreeCtrlEx : public QTreeView {
public:
    explicit CTreeCtrlEx(QWidget *parent = nullptr);
    QStandardItemModel *items() const { return model_; }

private:
    QStandardItemModel *model_;
};

}  // namespace tavro
