#include "panes/ui/CPaneSearch.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStandardItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/Utf16.h"
#include "book/DocEvents.h"
#include "panes/ui/CPaneContents.h"
#include "panes/ui/OwnerDrawnLists.h"
#include "shell/OwnerDrawnRows.h"
#include "shell/ShellStrings.h"
#include "text/TextFindTool.h"

namespace tavro {

// The pane's rows as the result list shows them, without a copy: the
// count grows by one insertion a batch.
class SearchRowsModel : public QAbstractListModel {
public:
    SearchRowsModel(const SearchPaneCore *core, QObject *parent) : QAbstractListModel(parent), core_(core) {}
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : shown_; }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || index.row() >= shown_) return {};
        const SearchRow &row = core_->rows()[size_t(index.row())];
        switch (role) {
            case Qt::DisplayRole: return QString::fromStdU16String(row.column0);
            case kRoleColumn1Text: return QString::fromStdU16String(row.column1);
            case kRoleMatchSpan: return row.length ? MatchSpan(row.before, row.length) : 0u;
            case kRoleMatchWidths: return row.length ? MatchSpan(row.beforeWidth, row.matchWidth) : 0u;
            case kRoleRightToLeft: return row.rightToLeft ? 1u : 0u;
            default: return {};
        }
    }
    void Appended(int first, int count) {
        beginInsertRows(QModelIndex(), first, first + count - 1);
        shown_ = first + count;
        endInsertRows();
    }
    void Cleared() {
        beginResetModel();
        shown_ = 0;
        endResetModel();
    }

private:
    const SearchPaneCore *core_;
    int shown_ = 0;
};

namespace {

constexpr int kCmdMatchCase = 33164;
constexpr int kCmdWholeWord = 33165;
constexpr int kTextClear = 4575;

// Menu 450, the drop-down of "Start".
const PaneMenu kStartMenu = {{kCmdMatchCase, 4501}, {kCmdWholeWord, 4502}};

QString Text(int id) { return QString::fromStdString(ShellString(id)); }

QToolButton *Button(QWidget *parent, const char *name, int text) {
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(Text(text));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

}  // namespace

CPaneSearch::CPaneSearch(QWidget *parent)
    : CPaneBase(parent), query_(new QLineEdit(body())), start_(Button(body(), "start", kTextStartSearch)),
      stop_(Button(body(), "stop", kTextStopSearch)), clear_(Button(body(), "clear", kTextClear)),
      progress_(new QLabel(Text(kTextNoneFound), body())), list_(new CSearchResultListCtrl(body())),
      model_(new SearchRowsModel(&core_, this)), core_(this) {
    auto *label = new QLabel(Text(kTextQueryLabel), body());
    column()->addWidget(label);
    auto *row = new QHBoxLayout;
    query_->setObjectName(QStringLiteral("query"));
    row->addWidget(query_, 1);
    row->addWidget(start_);
    row->addWidget(stop_);
    row->addWidget(clear_);
    column()->addLayout(row);
    progress_->setObjectName(QStringLiteral("progress"));
    column()->addWidget(progress_);
    list_->setObjectName(QStringLiteral("results"));
    list_->setModel(model_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    column()->addWidget(list_, 1);
    stop_->hide();
    clear_->hide();
    // A split button: the arrow drops the options.
    auto *options = new QMenu(start_);
    for (const PaneMenuItem &item : kStartMenu) {
        QAction *action = options->addAction(QString::fromStdString(ShellString(item.text)));
        action->setData(item.command);
    }
    connect(options, &QMenu::aboutToShow, this, [this, options] {
        UpdatePopupMenuCmdUI(options, [this](int id, bool *e, bool *c) { return CommandState(id, e, c); });
    });
    connect(options, &QMenu::triggered, this, [this](QAction *a) { RunCommand(a->data().toInt()); });
    start_->setMenu(options);
    start_->setPopupMode(QToolButton::MenuButtonPopup);
    connect(start_, &QToolButton::clicked, this, [this] { core_.Start(query_->text().toStdU16String()); });
    connect(query_, &QLineEdit::returnPressed, this, [this] { core_.Start(query_->text().toStdU16String()); });
    connect(stop_, &QToolButton::clicked, this, [this] { core_.Stop(); });
    connect(clear_, &QToolButton::clicked, this, [this] { core_.Clear(); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex &i) { core_.RowClicked(i.row()); });
    setFocusProxy(query_);
    core_.settings().Load();
    list_->setColumnTitles(
        {QString::fromStdU16String(core_.settings().title0), QString::fromStdU16String(core_.settings().title1)});
    Relayout();
}

CPaneSearch::~CPaneSearch() = default;

void CPaneSearch::SetBook(CPDFBook *book) {
    book_ = book;
    core_.SetBook(book);
}

void CPaneSearch::setProgress(const std::u16string &text) { progress_->setText(QString::fromStdU16String(text)); }

void CPaneSearch::showSearching(bool searching) {
    start_->setVisible(!searching);
    start_->setEnabled(!searching);
    stop_->setVisible(searching);
    stop_->setEnabled(searching);
}

void CPaneSearch::rowsAppended(int first, int count) { model_->Appended(first, count); }

void CPaneSearch::rowsCleared() { model_->Cleared(); }

void CPaneSearch::focusQuery() {
    query_->setFocus();
    query_->selectAll();
}

void CPaneSearch::postRelayout() { postEvent(DOC_EVENT_RELAYOUT, 0); }

bool CPaneSearch::outlineTitle(int page, bool exact, std::u16string *title) {
    CPaneContents *outline = CPaneContents::Current();
    if (!outline) return false;
    QStandardItem *item = outline->FindItemForPage(page, exact);
    *title = item ? item->text().toStdU16String() : std::u16string();
    return true;
}

void CPaneSearch::selectOutlineItem(int page, bool exact) {
    if (CPaneContents *outline = CPaneContents::Current()) outline->SelectItemForPage(page, exact);
}

int CPaneSearch::textWidth(const std::u16string &text) {
    return list_->fontMetrics().horizontalAdvance(QString::fromStdU16String(text));
}

int CPaneSearch::MinimumFirstColumn() const {
    const QFontMetrics m = list_->fontMetrics();
    const SearchViewSettings &s = core_.settings();
    return std::max({m.horizontalAdvance(QString::fromStdU16String(s.title0)),
                     m.horizontalAdvance(QStringLiteral("M 9999 ")), s.width0}) +
           2;
}

void CPaneSearch::Relayout() {
    const int first = std::max(list_->columnWidth(0), MinimumFirstColumn());
    const int rest = list_->viewport()->width() - first;
    list_->setColumnWidth(0, first);
    list_->setColumnWidth(1, std::max(rest, core_.settings().width1));
}

void CPaneSearch::resizeEvent(QResizeEvent *event) {
    CPaneBase::resizeEvent(event);
    postRelayout();
}

void CPaneSearch::focusInEvent(QFocusEvent *) { query_->setFocus(); }

intptr_t CPaneSearch::OnDocEvent(uint32_t code, intptr_t) {
    if (code != uint32_t(DOC_EVENT_RELAYOUT)) return 0;
    Relayout();
    return 1;
}

bool CPaneSearch::CommandState(int id, bool *enabled, bool *checked) {
    if (id != kCmdMatchCase && id != kCmdWholeWord) return false;
    CTextFindTool *tool = core_.tool();
    *enabled = tool != nullptr;
    *checked = tool && (id == kCmdMatchCase ? tool->matchCase : tool->wholeWord);
    return true;
}

bool CPaneSearch::OnCommand(int id) {
    if (id == kCmdMatchCase) return core_.ToggleMatchCase();
    if (id == kCmdWholeWord) return core_.ToggleWholeWord();
    return false;
}

std::string CPaneSearch::dumpRows() const {
    if (!book_) return {};
    std::string out = "progress: " + progress_->text().toStdString() + "\n";
    for (const SearchRow &row : core_.rows()) {
        if (row.hit < 0) {
            out += plat::Utf16ToUtf8(row.column0) + "\t" + plat::Utf16ToUtf8(row.column1) + "\n";
            continue;
        }
        std::u16string text = row.column1;
        // The hit in brackets, where the list draws it blue.
        if (row.length > 0) {
            text.insert(size_t(row.before + row.length), u"]");
            text.insert(size_t(row.before), u"[");
        }
        out += "\t" + plat::Utf16ToUtf8(text) + (row.rightToLeft ? " {rtl}" : "") + "\n";
    }
    return out;
}

}  // namespace tavro
