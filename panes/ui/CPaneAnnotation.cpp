#include "panes/ui/CPaneAnnotation.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "annotations/model/CTavroAnnotation.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "commands/CommandIds.h"
#include "panes/ui/AnnotTreeModel.h"
#include "shell/ShellStrings.h"

namespace tavro {

namespace {

constexpr int kViewText = 1118;
constexpr int kIconSide = 16;

// Menu 513: the grouping modes.
const PaneMenu kSortMenu = {{33129, 5131}, {33130, 5132}, {33131, 5133}, {33132, 5134}};
// Menu 514: what the view does for all annotations: show and hide them,
// the filters by reviewer and by kind (the Annotations tab's), the notes,
// the exchange with files, Delete All, the user information and Flatten.
PaneMenu TypeFilterItems() {
    PaneMenu items = {{kCmdAllTypes, kCmdAllTypes}, {0, 0}};
    // The kinds' commands carry their names as their texts.
    for (int id = kCmdFirstTypeFilter; id <= kCmdLastTypeFilter; ++id) items.push_back({id, id});
    return items;
}
const PaneMenu kOptionMenu = {{kCmdShowAllAnnots, 5144},
                              {kCmdHideAllAnnots, 5145},
                              {0,
                               5146,
                               {{kCmdAllAuthors, 5148},
                                {kCmdOnlyMine, 5149},
                                {0, 0},
                                {kCmdFirstAuthorFilter, kCmdFirstAuthorFilter},
                                {kCmdLastAuthorFilter, kCmdLastAuthorFilter}}},
                              {0, 5147, TypeFilterItems()},
                              {0, 0},
                              {33033, 5141},
                              {33032, 5142},
                              {0, 0},
                              {kCmdExportAllAnnots, 5150},
                              {kCmdExportSelectedAnnots, 5151},
                              {kCmdImportAnnots, 5152},
                              {0, 0},
                              {kCmdDeleteAllAnnots, 5153},
                              {kCmdReviewer, kCmdReviewer},
                              {0, 0},
                              {kCmdFlattenAnnots, 5143}};
// Menu 533: a reply item's.
const PaneMenu kReplyMenu = {
    {kCmdAnnotOpenReply, 5331}, {kCmdAnnotCloseReply, 5332}, {kCmdAnnotAddReply, 5333}, {kCmdAnnotDeleteReply, 5334}};
// Menu 534: an annotation item's.
const PaneMenu kAnnotMenu = {{kCmdAnnotOpenPopupNote, 5341}, {kCmdAnnotClosePopupNote, 5342},
                             {kCmdAnnotAddReply, 5343},      {kCmdAnnotDeleteAnnot, 5344},
                             {kCmdAnnotProperties, 5345},    {kCmdAnnotFlattenSelected, 5346}};

ReplyEditorMaker &EditorMaker() {
    static ReplyEditorMaker maker;
    return maker;
}

plat::ui::Rect ScreenRect(QWidget *widget, const QRect &r) {
    const QPoint at = widget->mapToGlobal(r.topLeft());
    return {at.x(), at.y(), at.x() + r.width(), at.y() + r.height()};
}

QString Text(int id) {
    const std::string text = ShellString(id);
    return QString::fromStdString(text.substr(0, text.find('\n')));
}

}  // namespace

CPaneAnnotation::CPaneAnnotation(QWidget *parent)
    : CPaneBase(parent), core_(*this), tree_(new QTreeView(body())), model_(new AnnotTreeModel(core_.tree(), this)),
      viewButton_(nullptr) {
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    AddOptionButton(row, kOptionMenu);
    viewButton_ = new QToolButton(body());
    viewButton_->setObjectName(QStringLiteral("view"));
    viewButton_->setText(Text(kViewText));
    viewButton_->setIconSize(QSize(kIconSide, kIconSide));
    viewButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    viewButton_->setAutoRaise(true);
    connect(viewButton_, &QToolButton::clicked, this, [this] {
        core_.DropViewSelection();
        ShowContextMenu(kSortMenu, viewButton_->mapToGlobal(viewButton_->rect().bottomLeft()));
    });
    row->addWidget(viewButton_);
    row->addStretch(1);
    column()->addLayout(row);
    ShowModeIcon();

    tree_->setObjectName(QStringLiteral("annotTree"));
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setIconSize(QSize(kIconSide, kIconSide));
    // Multi-line labels take their height from the delegate's size hint.
    tree_->setUniformRowHeights(false);
    tree_->setWordWrap(false);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree_->header()->setStretchLastSection(false);
    tree_->viewport()->installEventFilter(this);
    column()->addWidget(tree_, 1);
    model_->afterChange = [this](AnnotTreeItem *item) { ShowExpansion(item); };
    connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex &i) {
        if (AnnotTreeItem *item = model_->itemOf(i)) item->expanded = true;
    });
    connect(tree_, &QTreeView::collapsed, this, [this](const QModelIndex &i) {
        if (AnnotTreeItem *item = model_->itemOf(i)) item->expanded = false;
    });
    connect(tree_, &QTreeView::doubleClicked, this, [this](const QModelIndex &) { postCommand(kCmdAnnotOpenReply); });
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](QPoint at) { TreeContextMenu(at); });
}

CPaneAnnotation::~CPaneAnnotation() {
    replyEditor_.reset();
    core_.SetBook(nullptr);
}

void CPaneAnnotation::SetBook(CPDFBook *book) {
    book_ = book;
    core_.SetBook(book);
}

void CPaneAnnotation::ShowModeIcon() {
    const std::vector<QIcon> &icons = AnnotTreeIcons();
    const int image = core_.mode() == kAnnotGroupType ? AnnotTypeImage(kAnnotFreeText) : core_.mode();
    viewButton_->setIcon(icons[size_t(image)]);
}

void CPaneAnnotation::ShowExpansion(AnnotTreeItem *from) {
    // Only into open items: the cost follows what shows, not the tree.
    std::vector<AnnotTreeItem *> work{from};
    while (!work.empty()) {
        AnnotTreeItem *item = work.back();
        work.pop_back();
        if (item != core_.tree().root()) {
            if (!item->expanded) continue;
            tree_->setExpanded(model_->indexOf(item), true);
        }
        for (const auto &child : item->children)
            if (child->expanded) work.push_back(child.get());
    }
}

AnnotTreeItem *CPaneAnnotation::selectedItem() const { return model_->itemOf(tree_->currentIndex()); }

void CPaneAnnotation::selectItem(AnnotTreeItem *item) {
    const QModelIndex at = model_->indexOf(item);
    if (!at.isValid()) return;
    tree_->setCurrentIndex(at);
    tree_->scrollTo(at);
}

void CPaneAnnotation::expandItem(AnnotTreeItem *item) {
    if (!item) return;
    item->expanded = true;
    tree_->setExpanded(model_->indexOf(item), true);
}

void CPaneAnnotation::focusView() {
    if (link_.focusView) link_.focusView();
}

void CPaneAnnotation::closeReplyEditor() {
    if (!replyEditor_) return;
    std::unique_ptr<ReplyEditorWindow> editor = std::move(replyEditor_);
    editor->Commit();
}

void CPaneAnnotation::repaint() { tree_->viewport()->update(); }

void CPaneAnnotation::waitCursor(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

intptr_t CPaneAnnotation::OnDocEvent(uint32_t code, intptr_t lParam) { return core_.OnDocEvent(code, lParam); }

bool CPaneAnnotation::CommandState(int id, bool *enabled, bool *checked) {
    return core_.CommandState(id, enabled, checked, replyEditor_ != nullptr);
}

bool CPaneAnnotation::OnCommand(int id) {
    if (id >= kCmdAnnotSortFirst && id <= kCmdAnnotSortLast) {
        core_.SetMode(id - kCmdAnnotSortFirst + 1);
        ShowModeIcon();
        return true;
    }
    switch (id) {
        case kCmdAnnotOpenReply:
        case kCmdAnnotOpenPopupNote: OpenReplyEditor(); return true;
        case kCmdAnnotCloseReply: closeReplyEditor(); return true;
        case kCmdAnnotAddReply: return core_.AddReply();
        case kCmdAnnotDeleteReply: return core_.DeleteReply();
        case kCmdAnnotDeleteAnnot:
        case kCmdAnnotProperties: return core_.RunAnnotCommand(id);
        default: return false;
    }
}

void SetReplyEditorMaker(ReplyEditorMaker maker) { EditorMaker() = std::move(maker); }

void CPaneAnnotation::OpenReplyEditor() {
    closeReplyEditor();
    AnnotTreeItem *item = selectedItem();
    CTavroAnnotation *model = item ? core_.ModelOf(item) : nullptr;
    if (!model || !item->talk || !EditorMaker()) return;
    ReplyEditorRequest request;
    request.owner = this;
    request.book = core_.book();
    request.model = model;
    request.entry = item->talk;
    request.close = [this] { postCommand(kCmdAnnotCloseReply); };
    replyEditor_ = EditorMaker()(request);
    QWidget *editor = replyEditor_ ? replyEditor_->widget() : nullptr;
    if (!editor) {
        replyEditor_.reset();
        return;
    }
    const plat::ui::Rect place = PlaceReplyEditor(
        ScreenRect(tree_, tree_->rect()), ScreenRect(tree_->viewport(), tree_->visualRect(model_->indexOf(item))));
    editor->setGeometry(place.left, place.top, place.width(), place.height());
    editor->show();
}

void CPaneAnnotation::TreeContextMenu(QPoint at) {
    closeReplyEditor();
    const AnnotTreeItem *item = selectedItem();
    const QPoint global = tree_->viewport()->mapToGlobal(at);
    if (core_.book() && core_.book()->IsOpen() && item && item->talk)
        ShowContextMenu(item->kind == AnnotTreeItem::kReply ? kReplyMenu : kAnnotMenu, global);
    else
        ShowContextMenu(kOptionMenu, global);
}

bool CPaneAnnotation::eventFilter(QObject *watched, QEvent *event) {
    if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        core_.DropViewSelection();
        const QModelIndex at = tree_->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        // A press on an item (its icon or label) selects it in the view once
        // the tree has taken it as current; empty space does not.
        if (at.isValid()) postEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectInPane, -1));
    }
    return CPaneBase::eventFilter(watched, event);
}

void CPaneAnnotation::mousePressEvent(QMouseEvent *event) {
    core_.DropViewSelection();
    CPaneBase::mousePressEvent(event);
}

std::string CPaneAnnotation::dumpRows() const { return DumpAnnotTree(core_.tree(), selectedItem()); }

}  // namespace tavro
