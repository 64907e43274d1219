#include "panes/ui/CPaneBlackmark.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "panes/PaneBook.h"
#include "panes/RedactPatterns.h"
#include "panes/ui/AnnotTreeModel.h"
#include "panes/ui/CRedactionOptionsDlg.h"
#include "panes/ui/OwnerDrawnLists.h"
#include "shell/OwnerDrawnRows.h"
#include "shell/ShellStrings.h"
#include "talk/Talk.h"
#include "view/creators/CreatorServices.h"

namespace tavro {

// The pane's rows as the result list shows them.
class BlackmarkRowsModel : public QAbstractListModel {
public:
    BlackmarkRowsModel(const BlackmarkPaneCore *core, QObject *parent) : QAbstractListModel(parent), core_(core) {}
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
        if (count <= 0) return;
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
    const BlackmarkPaneCore *core_;
    int shown_ = 0;
};

namespace {

constexpr int kCmdShowResults = 33152, kCmdShowMarks = 33153;
constexpr int kCmdClearResults = 33159, kCmdAddRedactSelected = 33160, kCmdAddRedactAll = 33161;
constexpr int kCmdMarkForRedaction = 263, kCmdRedactApply = 264, kCmdRedactApplyButton = 6017;
constexpr int kCmdCaseSensitive = 33164, kCmdWholeWords = 33165;
// The view's deselect command.
constexpr int kCmdDeselect = 57632;
// Kind 0x60 of DOC_EVENT_ANNOTS_CHANGED: select the mark in the view.
constexpr intptr_t kSelectMark = 0x600000;
constexpr int kAllIndex = 0xFFFF;
constexpr int kKindAdded = 0x10, kKindRemoved = 0x20;

constexpr int kTextPattern = 4740, kTextRegex = 4741, kTextSortText = 4742, kTextView = 1118;
constexpr int kTextResultsView = 411, kTextMarksView = 412;
constexpr int kIconSide = 16;

// Menu 535 (View), 539 (Option and the list's context menu), 450 (Start).
const PaneMenu kViewMenu = {{kCmdShowResults, 4750}, {kCmdShowMarks, 4751}};
const PaneMenu kOptionMenu = {
    {kCmdClearResults, 4752},     {0, 0}, {kCmdAddRedactAll, 4753}, {kCmdAddRedactSelected, 4754}, {0, 0},
    {kCmdMarkForRedaction, 4743}, {0, 0}, {kCmdRedactApply, 4755}};
const PaneMenu kStartMenu = {{kCmdCaseSensitive, 4501}, {kCmdWholeWords, 4502}};

QString Text(int id) { return QString::fromStdString(ShellString(id)); }

QToolButton *Button(QWidget *parent, const char *name, int text) {
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(Text(text));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QCheckBox *Box(QWidget *parent, const char *name, int text, bool checked) {
    auto *b = new QCheckBox(Text(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setChecked(checked);
    return b;
}

}  // namespace

CPaneBlackmark::CPaneBlackmark(QWidget *parent)
    : CPaneBase(parent), query_(new QLineEdit(body())), pattern_(Box(body(), "pattern", kTextPattern, false)),
      regex_(Box(body(), "regex", kTextRegex, false)), sort_(Box(body(), "sortText", kTextSortText, true)),
      patterns_(new QComboBox(body())), queryLabel_(new QLabel(Text(kTextQueryLabel), body())),
      description_(new QLabel(body())), status_(new QLabel(Text(kTextNoneFound), body())),
      start_(Button(body(), "start", kTextStartSearch)), stop_(Button(body(), "stop", kTextStopSearch)),
      viewButton_(nullptr), list_(new CRedactSearchResultListCtrl(body())),
      rowsModel_(new BlackmarkRowsModel(&core_, this)), treeView_(new QTreeView(body())), treeModel_(nullptr),
      core_(this) {
    setWindowTitle(Text(368));
    tree_.setTypeFilter(kAnnotRedact);
    treeModel_ = new AnnotTreeModel(tree_, this);
    auto *top = new QHBoxLayout;
    top->addWidget(queryLabel_, 1);
    top->addWidget(pattern_);
    column()->addLayout(top);
    patterns_->setObjectName(QStringLiteral("patterns"));
    for (int i = 0; i < kRedactPatternCount; ++i) patterns_->addItem(Text(RedactPatternNameId(i)));
    column()->addWidget(patterns_);
    description_->setObjectName(QStringLiteral("description"));
    description_->setWordWrap(true);
    column()->addWidget(description_);
    query_->setObjectName(QStringLiteral("query"));
    column()->addWidget(query_);
    column()->addWidget(regex_);
    column()->addWidget(sort_);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addWidget(stop_);
    status_->setObjectName(QStringLiteral("status"));
    buttons->addWidget(status_, 1);
    column()->addLayout(buttons);
    auto *options = new QHBoxLayout;
    options->setSpacing(4);
    AddOptionButton(options, kOptionMenu);
    viewButton_ = new QToolButton(body());
    viewButton_->setObjectName(QStringLiteral("view"));
    viewButton_->setText(Text(kTextView));
    viewButton_->setIconSize(QSize(kIconSide, kIconSide));
    viewButton_->setIcon(AnnotTreeIcons()[size_t(kAnnotImagePage)]);
    viewButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    viewButton_->setAutoRaise(true);
    connect(viewButton_, &QToolButton::clicked, this,
            [this] { ShowContextMenu(kViewMenu, viewButton_->mapToGlobal(viewButton_->rect().bottomLeft())); });
    options->addWidget(viewButton_);
    options->addStretch(1);
    column()->addLayout(options);

    list_->setObjectName(QStringLiteral("results"));
    list_->setModel(rowsModel_);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setColumnTitles({Text(kTextPageTitle), QString()});
    column()->addWidget(list_, 1);
    treeView_->setObjectName(QStringLiteral("marks"));
    treeView_->setModel(treeModel_);
    treeView_->setHeaderHidden(true);
    treeView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeView_->setIconSize(QSize(kIconSide, kIconSide));
    treeView_->setUniformRowHeights(false);
    treeView_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    treeView_->header()->setStretchLastSection(false);
    column()->addWidget(treeView_, 1);
    treeModel_->afterChange = [this](AnnotTreeItem *) { ExpandAll(); };

    stop_->hide();
    stop_->setEnabled(false);
    auto *startMenu = new QMenu(start_);
    for (const PaneMenuItem &item : kStartMenu)
        startMenu->addAction(QString::fromStdString(ShellString(item.text)))->setData(item.command);
    connect(startMenu, &QMenu::aboutToShow, this, [this, startMenu] {
        UpdatePopupMenuCmdUI(startMenu, [this](int id, bool *e, bool *c) { return CommandState(id, e, c); });
    });
    connect(startMenu, &QMenu::triggered, this, [this](QAction *a) { RunCommand(a->data().toInt()); });
    start_->setMenu(startMenu);
    start_->setPopupMode(QToolButton::MenuButtonPopup);
    const auto start = [this] {
        ReadBoxes();
        core_.Start(query_->text().toStdU16String());
    };
    connect(start_, &QToolButton::clicked, this, start);
    connect(query_, &QLineEdit::returnPressed, this, start);
    connect(stop_, &QToolButton::clicked, this, [this] { core_.Stop(); });
    for (QCheckBox *box : {pattern_, regex_, sort_}) connect(box, &QCheckBox::clicked, this, [this] { OnClear(); });
    connect(patterns_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ShowDescription(); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex &i) { core_.RowClicked(i.row()); });
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { ShowContextMenu(kOptionMenu, list_->viewport()->mapToGlobal(at)); });
    connect(treeView_, &QTreeView::clicked, this, [this](const QModelIndex &i) { OnMarkClick(i); });
    setFocusProxy(query_);
    patterns_->setCurrentIndex(0);
    ShowDescription();
    ShowPatternMode();
    SetViewMode(0);
    Relayout();
}

CPaneBlackmark::~CPaneBlackmark() {
    core_.SetBook(nullptr);
    tree_.setListener(nullptr);
}

bool CPaneBlackmark::DocumentOpen() const { return book_ && book_->IsOpen(); }

void CPaneBlackmark::SetBook(CPDFBook *book) {
    if (book_) OnClear();
    book_ = book;
    core_.SetBook(book);
    RebuildMarkTree();
}

void CPaneBlackmark::ReadBoxes() {
    BlackmarkOptions &o = core_.options();
    o.patternMode = pattern_->isChecked();
    o.pattern = std::max(patterns_->currentIndex(), 0);
    o.regexBox = regex_->isChecked();
    o.sortBox = sort_->isChecked();
}

void CPaneBlackmark::optionsChanged() { sort_->setChecked(core_.options().sortBox); }

void CPaneBlackmark::OnClear() {
    ReadBoxes();
    core_.Clear();
    ShowPatternMode();
}

void CPaneBlackmark::ShowPatternMode() {
    const bool patternMode = pattern_->isChecked();
    query_->setVisible(!patternMode);
    regex_->setVisible(!patternMode);
    sort_->setVisible(!patternMode);
    patterns_->setVisible(patternMode);
    description_->setVisible(patternMode);
}

void CPaneBlackmark::ShowDescription() {
    description_->setText(Text(RedactPatternDescriptionId(patterns_->currentIndex())));
}

void CPaneBlackmark::SetViewMode(int mode) {
    viewMode_ = mode == 1 ? 1 : 0;
    list_->setVisible(viewMode_ == 0);
    treeView_->setVisible(viewMode_ == 1);
    viewButton_->setText(Text(viewMode_ == 0 ? kTextResultsView : kTextMarksView));
}

void CPaneBlackmark::ExpandAll() {
    for (const auto &group : tree_.root()->children) treeView_->setExpanded(treeModel_->indexOf(group.get()), true);
}

void CPaneBlackmark::RebuildMarkTree() {
    tree_.Clear();
    if (!DocumentOpen()) return;
    tree_.Build(book_, kAnnotGroupPage);
    ExpandAll();
}

void CPaneBlackmark::setStatus(const std::u16string &text) { status_->setText(QString::fromStdU16String(text)); }

void CPaneBlackmark::showSearching(bool searching) {
    start_->setVisible(!searching);
    start_->setEnabled(!searching);
    stop_->setVisible(searching);
    stop_->setEnabled(searching);
    status_->repaint();
}

void CPaneBlackmark::rowsAppended(int first, int count) { rowsModel_->Appended(first, count); }

void CPaneBlackmark::rowsCleared() { rowsModel_->Cleared(); }

void CPaneBlackmark::focusQuery() {
    query_->setFocus();
    query_->selectAll();
}

void CPaneBlackmark::postRelayout() { postEvent(DOC_EVENT_RELAYOUT, 0); }

int CPaneBlackmark::textWidth(const std::u16string &text) {
    return list_->fontMetrics().horizontalAdvance(QString::fromStdU16String(text));
}

void CPaneBlackmark::deselectInView() {
    if (link_.viewCommand) link_.viewCommand(kCmdDeselect);
}

void CPaneBlackmark::showPane() {
    show();
    raise();
}

void CPaneBlackmark::Relayout() {
    const QFontMetrics m = list_->fontMetrics();
    firstColumnMinimum_ =
        std::max(m.horizontalAdvance(Text(kTextPageTitle)), m.horizontalAdvance(QStringLiteral("M 9999 "))) + 2;
    const int first = std::max(list_->columnWidth(0), firstColumnMinimum_);
    list_->setColumnWidth(0, first);
    list_->setColumnWidth(1, std::max(list_->viewport()->width() - first, 0));
}

void CPaneBlackmark::resizeEvent(QResizeEvent *event) {
    CPaneBase::resizeEvent(event);
    postRelayout();
}

void CPaneBlackmark::focusInEvent(QFocusEvent *) { query_->setFocus(); }

// The pane stays: closing it is the frame's toggle, not the window's.
void CPaneBlackmark::closeEvent(QCloseEvent *event) { event->ignore(); }

std::vector<int> CPaneBlackmark::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex &i : list_->selectionModel()->selectedIndexes()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void CPaneBlackmark::OnMarkClick(const QModelIndex &index) {
    AnnotTreeItem *item = treeModel_->itemOf(index);
    CTavroAnnotManager *manager = BookAnnotManager(book_);
    if (!item || !item->talk || !DocumentOpen() || !manager || !BookTalkClient(book_)) return;
    const CTalk *top = item->talk;
    while (top->parent) top = top->parent;
    int found = kAllIndex;
    {
        std::lock_guard<std::recursive_mutex> hold(manager->m_lock);
        for (int i = 0; i < manager->GetCount(); ++i)
            if (CTavroAnnotation *m = manager->GetAnnotation(i); m && m->name == top->talkId) {
                found = i;
                break;
            }
    }
    PostToBookView(book_, DOC_EVENT_ANNOTS_CHANGED, kSelectMark + found);
}

void CPaneBlackmark::OpenRedactionOptions() {
    if (!book_) return;
    if (core_.searching()) core_.Stop();
    deselectInView();
    {
        CRedactionOptionsDlg dialog(book_, this);
        dialog.exec();
    }
    OnClear();
}

intptr_t CPaneBlackmark::OnDocEvent(uint32_t code, intptr_t lParam) {
    if (code == uint32_t(DOC_EVENT_RELAYOUT)) {
        Relayout();
        return 1;
    }
    if (code != uint32_t(DOC_EVENT_REDACTIONS_CHANGED)) return 0;
    if (!DocumentOpen() || !BookAnnotManager(book_) || !BookTalkClient(book_)) return 0;
    const int kind = int(lParam >> 16 & 0xFFFF), index = int(lParam & 0xFFFF);
    if ((kind == kKindAdded || kind == kKindRemoved) && index == kAllIndex) {
        RebuildMarkTree();
    } else if (CTavroAnnotManager *manager = BookAnnotManager(book_)) {
        CTavroAnnotation *model = manager->GetAnnotation(index);
        if (kind == kKindAdded && model) tree_.AddAnnotItem(book_, model, kAnnotGroupPage);
        if (kind == kKindRemoved && model) tree_.RemoveAnnotItem(model);
        ExpandAll();
    }
    return 1;
}

bool CPaneBlackmark::CommandState(int id, bool *enabled, bool *checked) {
    const bool open = DocumentOpen();
    switch (id) {
        case kCmdShowResults:
        case kCmdShowMarks:
            *enabled = true;
            *checked = viewMode_ == (id == kCmdShowMarks ? 1 : 0);
            return true;
        case kCmdClearResults: *enabled = open && isVisible(); return true;
        case kCmdAddRedactAll: *enabled = open && !core_.rows().empty() && isVisible(); return true;
        case kCmdAddRedactSelected: *enabled = open && !SelectedRows().empty() && isVisible(); return true;
        case kCmdMarkForRedaction: {
            // The redaction-area tool is the view's: enabled as it says.
            bool viewEnabled = false, viewChecked = false;
            *enabled = open && link_.viewCommandState &&
                       link_.viewCommandState(kCmdMarkForRedaction, &viewEnabled, &viewChecked) && viewEnabled;
            return true;
        }
        case kCmdRedactApply:
        case kCmdRedactApplyButton: *enabled = open; return true;
        case kCmdCaseSensitive:
            *enabled = true;
            *checked = core_.options().caseSensitive;
            return true;
        case kCmdWholeWords:
            *enabled = true;
            *checked = core_.options().wholeWords;
            return true;
        default: return false;
    }
}

bool CPaneBlackmark::OnCommand(int id) {
    switch (id) {
        case kCmdShowResults: SetViewMode(0); return true;
        case kCmdShowMarks: SetViewMode(1); return true;
        case kCmdClearResults: OnClear(); return true;
        case kCmdAddRedactAll: core_.AddRedactAll(); return true;
        case kCmdAddRedactSelected: core_.AddRedactSelected(SelectedRows()); return true;
        case kCmdMarkForRedaction: return link_.viewCommand && link_.viewCommand(kCmdMarkForRedaction);
        case kCmdRedactApply:
        case kCmdRedactApplyButton: OpenRedactionOptions(); return true;
        case kCmdCaseSensitive: core_.options().caseSensitive = !core_.options().caseSensitive; return true;
        case kCmdWholeWords: core_.options().wholeWords = !core_.options().wholeWords; return true;
        default: return false;
    }
}

std::string CPaneBlackmark::dumpRows() const {
    if (!book_) return {};
    std::string out = "status: " + status_->text().toStdString() + "\n";
    if (viewMode_ == 1) return out + DumpAnnotTree(tree_);
    for (const SearchRow &row : core_.rows()) {
        if (row.hit < 0) {
            out += plat::Utf16ToUtf8(row.column0) + "\t" + plat::Utf16ToUtf8(row.column1) + "\n";
            continue;
        }
        std::u16string text = row.column1;
        if (row.length > 0) {
            text.insert(size_t(row.before + row.length), u"]");
            text.insert(size_t(row.before), u"[");
        }
        out += "\t" + plat::Utf16ToUtf8(text) + "\n";
    }
    return out;
}

}  // namespace tavro
