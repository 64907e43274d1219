#include "panes/ui/CPaneContents.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QToolButton>
#include <vector>

#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "commands/CommandIds.h"
#include "core/PtrList.h"
#include "document/OutlineTree.h"
#include "panes/OutlineFind.h"
#include "panes/OutlineText.h"
#include "panes/PaneBook.h"
#include "panes/ui/OutlineTreeView.h"
#include "shell/ShellModules.h"
#include "shell/ShellStrings.h"
#include "ui/core/ModuleLoader.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "writer/update/OutlineEditor.h"

namespace tavro {
namespace {

constexpr int kCmdOutlineAdd = 33105;
constexpr int kCmdOutlineDelete = 33106;
constexpr int kCmdCurrentPageItems = 1094;
constexpr uint32_t kOutlineGoTo = 6;
constexpr int kTextCurrentPageItems = 48;
constexpr int kTextDeleteQuestion = 49;
constexpr int kEditTocApplied = 2;
// After the last kid.
constexpr int kAppendPosition = 10000;
constexpr const char16_t *kUntitled = u"Untitled";
// The drop mark: the label's left edge moves this far left over the icon.
constexpr int kIconShift = 20;

// Menu 510 "Outline".
const PaneMenu kOutlineMenu = {{kCmdOutlineAdd, 5101}, {kCmdOutlineDelete, 5102}, {0, 0}, {kCmdEditContents, 5103}};

CPaneContents *gCurrent = nullptr;

// Drawn once: every item shows it.
QIcon DrawEntryIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QColor(70, 100, 150));
    p.setBrush(QColor(230, 238, 250));
    p.drawRect(3, 1, 10, 13);
    for (int y : {4, 7, 10}) p.drawLine(5, y, 11, y);
    return QIcon(pixmap);
}

const QIcon &EntryIcon() {
    static const QIcon icon = DrawEntryIcon();
    return icon;
}

PtrList *TopLevel(CPDFBook *book) {
    COutlineEditor *editor = OutlineEditorOf(book);
    return editor && editor->GetTree() ? editor->GetTree()->getItems() : nullptr;
}

OutlineEntry *At(PtrList *list, int i) { return static_cast<OutlineEntry *>(list->get(i)); }

QString Text(const std::u16string &s) { return QString::fromStdU16String(s); }

// The tree as the page descent walks it.
class ItemWalk : public OutlineWalk {
public:
    ItemWalk(CPaneContents &pane, CPDFBook *book) : pane_(pane), book_(book) {}
    QStandardItem *item(intptr_t handle) const {
        return handle ? reinterpret_cast<QStandardItem *>(handle) : pane_.tree()->items()->invisibleRootItem();
    }
    void expand(intptr_t handle) override { pane_.ExpandItemEntries(item(handle)); }
    std::vector<intptr_t> children(intptr_t handle) override {
        std::vector<intptr_t> kids;
        QStandardItem *parent = item(handle);
        for (int i = 0; i < parent->rowCount(); ++i)
            if (CPaneContents::EntryOf(parent->child(i))) kids.push_back(reinterpret_cast<intptr_t>(parent->child(i)));
        return kids;
    }
    int page(intptr_t handle) override {
        return handle ? GetOutlineEntryPage(book_, CPaneContents::EntryOf(item(handle))) : 0;
    }

private:
    CPaneContents &pane_;
    CPDFBook *book_;
};

void DumpItem(const QTreeView *tree, const QStandardItem *item, int depth, std::string *out) {
    for (int i = 0; i < item->rowCount(); ++i) {
        const QStandardItem *child = item->child(i);
        out->append(size_t(depth), '\t');
        *out += child->text().toStdString();
        *out += DumpMarks(tree->currentIndex() == child->index(), false, false);
        if (child->hasChildren() && !tree->isExpanded(child->index())) *out += " {closed}";
        *out += '\n';
        if (tree->isExpanded(child->index())) DumpItem(tree, child, depth + 1, out);
    }
}

}  // namespace

CPaneContents *CPaneContents::Current() { return gCurrent; }

OutlineEntry *CPaneContents::EntryOf(const QStandardItem *item) {
    return item ? reinterpret_cast<OutlineEntry *>(item->data(kOutlineEntryRole).value<quintptr>()) : nullptr;
}

CPaneContents::CPaneContents(QWidget *parent) : CPaneBase(parent), tree_(new OutlineTreeView(body())) {
    auto *row = new QHBoxLayout;
    AddOptionButton(row, kOutlineMenu);
    auto *current = new QToolButton(body());
    current->setObjectName(QStringLiteral("currentPageItems"));
    current->setToolTip(QString::fromStdString(ShellString(kTextCurrentPageItems)));
    current->hide();
    connect(current, &QToolButton::clicked, this, [this] { RunCommand(kCmdCurrentPageItems); });
    row->addWidget(current);
    row->addStretch();
    column()->addLayout(row);
    tree_->setObjectName(QStringLiteral("outlineTree"));
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    column()->addWidget(tree_);
    connect(tree_, &QTreeView::clicked, this, [this](const QModelIndex &i) { ItemClicked(i); });
    connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex &i) { ItemExpanded(i, true); });
    connect(tree_, &QTreeView::collapsed, this, [this](const QModelIndex &i) { ItemExpanded(i, false); });
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        const OutlineHit hit = tree_->hitTest(at);
        if (hit.item && (hit.onIcon || hit.onLabel)) Select(hit.item);
        ShowContextMenu(kOutlineMenu, tree_->viewport()->mapToGlobal(at));
    });
    tree_->setHandlers({
        [this](QStandardItem *item) { BeginDrag(item); },
        [this](QPoint at) { DragMove(at); },
        [this](QPoint at) { DragEnd(at); },
        [this](QStandardItem *item, const QString *text) { EndLabelEdit(item, text); },
        [this](QKeyEvent *event) { return TreeKey(event); },
    });
    gCurrent = this;
}

CPaneContents::~CPaneContents() {
    if (gCurrent == this) gCurrent = nullptr;
}

// --- the tree

void CPaneContents::SetBook(CPDFBook *book) {
    book_ = book;
    quiet_ = true;
    tree_->items()->clear();
    if (PtrList *top = book && book->IsOpen() ? TopLevel(book) : nullptr) {
        QStandardItem *root = tree_->items()->invisibleRootItem();
        for (int i = 0; i < top->getLength(); ++i) AddEntryItems(root, At(top, i), root->rowCount());
    }
    quiet_ = false;
}

int CPaneContents::AddEntryItems(QStandardItem *parent, OutlineEntry *entry, int row) {
    auto *item = new QStandardItem(EntryIcon(), Text(OutlineEntryLabel(entry)));
    item->setData(QVariant::fromValue(quintptr(entry)), kOutlineEntryRole);
    parent->insertRow(row, item);
    int added = 1;
    if (!entry->hasKids()) return added;
    if (entry->isOpen()) {
        if (!entry->getKids()) {
            std::lock_guard<std::recursive_mutex> lock(book_->m_renderer->m_docLock);
            entry->openKids();
        }
        PtrList *kids = entry->getKids();
        for (int i = 0; kids && i < kids->getLength(); ++i) added += AddEntryItems(item, At(kids, i), item->rowCount());
        if (item->hasChildren()) ExpandQuietly(item);
    } else {
        auto *placeholder = new QStandardItem(QStringLiteral("..."));
        placeholder->setEditable(false);
        item->appendRow(placeholder);
    }
    return added;
}

void CPaneContents::ExpandQuietly(QStandardItem *item) {
    const bool was = quiet_;
    quiet_ = true;
    tree_->expand(item->index());
    quiet_ = was;
}

void CPaneContents::ExpandItemEntries(QStandardItem *item) {
    OutlineEntry *entry = EntryOf(item);
    if (!item || !entry || !item->hasChildren()) return;
    if (COutlineEditor *editor = OutlineEditorOf(book_)) editor->ExpandItem(entry);
    if (EntryOf(item->child(0))) return;
    item->removeRows(0, item->rowCount());
    PtrList *kids = entry->getKids();
    for (int i = 0; kids && i < kids->getLength(); ++i) AddEntryItems(item, At(kids, i), item->rowCount());
    ExpandQuietly(item);
}

void CPaneContents::ItemExpanded(const QModelIndex &index, bool expanded) {
    if (quiet_) return;
    QStandardItem *item = tree_->items()->itemFromIndex(index);
    if (expanded) {
        ExpandItemEntries(item);
    } else if (item && item->hasChildren()) {
        if (COutlineEditor *editor = OutlineEditorOf(book_)) editor->CollapseItem(EntryOf(item));
    }
}

QStandardItem *CPaneContents::FindItemOfEntry(OutlineEntry *entry) const {
    if (!entry) return nullptr;
    std::vector<QStandardItem *> work{tree_->items()->invisibleRootItem()};
    while (!work.empty()) {
        QStandardItem *item = work.back();
        work.pop_back();
        for (int i = item->rowCount() - 1; i >= 0; --i) {
            QStandardItem *child = item->child(i);
            if (EntryOf(child) == entry) return child;
            work.push_back(child);
        }
    }
    return nullptr;
}

QStandardItem *CPaneContents::FindItemForPage(int page, bool exact) {
    if (!book_ || !book_->IsOpen() || tree_->items()->rowCount() == 0) return nullptr;
    ItemWalk walk(*this, book_);
    return reinterpret_cast<QStandardItem *>(tavro::FindItemForPage(walk, page, exact));
}

void CPaneContents::SelectItemForPage(int page, bool exact) {
    navigating_ = true;
    if (QStandardItem *item = FindItemForPage(page, exact)) {
        Select(item);
        tree_->expand(item->index());
    }
    PumpPendingMessages();
    navigating_ = false;
}

void CPaneContents::RemoveItem(QStandardItem *item) {
    (item->parent() ? item->parent() : tree_->items()->invisibleRootItem())->removeRow(item->row());
}

void CPaneContents::Select(QStandardItem *item) {
    if (!item) return;
    tree_->scrollTo(item->index());
    tree_->setCurrentIndex(item->index());
}

std::string CPaneContents::dumpRows() const {
    std::string out;
    DumpItem(tree_, tree_->items()->invisibleRootItem(), 0, &out);
    return out;
}

// --- following

void CPaneContents::ItemClicked(const QModelIndex &index) {
    const OutlineHit hit = tree_->hitTest(tree_->visualRect(index).center());
    if (!hit.item || !EntryOf(hit.item)) return;
    if (link_.hideFloatingPopup) link_.hideFloatingPopup();
    postEvent(kOutlineGoTo, reinterpret_cast<intptr_t>(this));
}

intptr_t CPaneContents::OnDocEvent(uint32_t code, intptr_t lParam) {
    if (code != kOutlineGoTo || lParam != reinterpret_cast<intptr_t>(this)) return 0;
    if (navigating_ || !isVisible() || !book_ || !book_->IsOpen()) return 0;
    OutlineEntry *entry = EntryOf(tree_->items()->itemFromIndex(tree_->currentIndex()));
    if (entry && entry->getAction()) book_->ExecuteAction(entry->getAction(), nullptr, nullptr, nullptr);
    return 1;
}

// --- commands

bool CPaneContents::CommandState(int id, bool *enabled, bool *) {
    switch (id) {
        case kCmdOutlineAdd: *enabled = OutlineEditable(book_); return true;
        case kCmdOutlineDelete: *enabled = OutlineEditable(book_) && tree_->currentIndex().isValid(); return true;
        // The text dialog is the editor module's: without it, no Edit TOC.
        case kCmdEditContents: *enabled = OutlineEditable(book_) && EditTocDialog(); return true;
        default: return false;
    }
}

bool CPaneContents::OnCommand(int id) {
    switch (id) {
        case kCmdOutlineAdd: OnAdd(); return true;
        case kCmdOutlineDelete: OnDelete(); return true;
        case kCmdEditContents: OnEditToc(); return true;
        case kCmdCurrentPageItems:
            if (book_) SelectItemForPage(book_->m_currentPage, false);
            return true;
        default: return false;
    }
}

bool CPaneContents::TreeKey(QKeyEvent *event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (event->key() == Qt::Key_Z && (mods & Qt::ControlModifier)) {
        if (link_.viewCommand) link_.viewCommand(mods & Qt::ShiftModifier ? kCmdRedo : kCmdUndo);
        return true;
    }
    if (event->key() == Qt::Key_Y && mods == Qt::ControlModifier) {
        if (link_.viewCommand) link_.viewCommand(kCmdRedo);
        return true;
    }
    if (event->key() == Qt::Key_Delete && !mods && !tree_->editing()) {
        RunCommand(kCmdOutlineDelete);
        return true;
    }
    // Enter leaves the pane as it is.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return true;
    return false;
}

void CPaneContents::OnAdd() {
    COutlineEditor *editor = OutlineEditorOf(book_);
    if (!editor || pendingAdd_) return;
    QStandardItem *anchor = tree_->items()->itemFromIndex(tree_->currentIndex());
    if (anchor && !EntryOf(anchor)) anchor = anchor->parent();  // a placeholder
    QStandardItem *parent = anchor && anchor->parent() ? anchor->parent() : tree_->items()->invisibleRootItem();
    OutlineEntry *parentEntry = anchor ? EntryOf(anchor)->getParent() : nullptr;
    const int position = anchor ? anchor->row() + 1 : 0;
    OutlineEntry *entry = editor->AddItem(parentEntry, position, kUntitled, book_->m_currentPage);
    if (!entry) return;
    AddEntryItems(parent, entry, position);
    QStandardItem *item = parent->child(position);
    Select(item);
    book_->m_modified = 1;
    BeginUndoGroup(book_, 0);
    pendingAdd_ = true;
    tree_->setFocus();
    tree_->edit(item->index());
    // An editor that did not open ends the Add at once.
    if (!tree_->editing()) EndLabelEdit(item, nullptr);
}

void CPaneContents::EndLabelEdit(QStandardItem *item, const QString *text) {
    OutlineEntry *entry = EntryOf(item);
    const bool recording = pendingAdd_ && UndoRecording(book_);
    pendingAdd_ = false;
    COutlineEditor *editor = OutlineEditorOf(book_);
    if (entry && editor && text && !text->isEmpty() && *text != item->text()) {
        const std::u16string oldTitle = item->text().toStdU16String(), newTitle = text->toStdU16String();
        if (editor->SetTitle(entry, newTitle.c_str()) > 0) {
            item->setText(*text);
            book_->m_modified = 1;
            if (!recording) {
                BeginUndoGroup(book_, 0);
                book_->m_undoStack->Push(
                    std::make_unique<CUndoOutlineItemText>(book_, this, entry, oldTitle, newTitle));
                EndUndoGroup(book_);
            }
        }
    }
    if (recording) {
        // One Add is one step, pushed once with its final title.
        book_->m_undoStack->Push(std::make_unique<CUndoOutlineItemAdd>(book_, this, entry));
        EndUndoGroup(book_);
    }
}

void CPaneContents::OnDelete() {
    QStandardItem *item = tree_->items()->itemFromIndex(tree_->currentIndex());
    OutlineEntry *entry = EntryOf(item);
    COutlineEditor *editor = OutlineEditorOf(book_);
    plat::Prompt *prompt = plat::services().prompt;
    if (!entry || !editor || !prompt) return;
    const std::string caption = ShellString(kCmdOutlineDelete);
    const std::string question = FormatShellString(ShellString(kTextDeleteQuestion), item->text().toStdString());
    plat::MessageBoxRequest request{question, caption.substr(caption.find('\n') + 1), plat::Buttons::YesNo,
                                    plat::Icon::Question, 0};
    if (prompt->messageBox(request) != plat::Answer::Yes) return;
    BeginUndoGroup(book_, 0);
    const bool recording = UndoRecording(book_);
    std::unique_ptr<CUndoOutlineItemRemove> record;
    if (recording) record = std::make_unique<CUndoOutlineItemRemove>(book_, this, entry);
    const int done = editor->DeleteItem(entry, !recording);
    if (done >= 1 && record) book_->m_undoStack->Push(std::move(record));
    if (done < 1) record.reset();
    EndUndoGroup(book_);
    if (done < 1) return;
    RemoveItem(item);
    book_->m_modified = 1;
    PostToBookView(book_, DOC_EVENT_DOC_CHANGED, 0);
}

// --- the text form

ShowInputBMExInputString CPaneContents::EditTocDialog() {
    if (!moduleLooked_) {
        moduleLooked_ = true;
        editorModule_ = LoadEditorModule();
    }
    return editorModule_ ? reinterpret_cast<ShowInputBMExInputString>(editorModule_->symbol(kShowInputBMExport))
                         : nullptr;
}

void CPaneContents::DeleteAllEntries() {
    COutlineEditor *editor = OutlineEditorOf(book_);
    if (!editor || editor->DeleteAll(!UndoRecording(book_)) <= 0) return;
    if (tree_->items()->rowCount() > 0) {
        tree_->items()->clear();
        book_->m_modified = 1;
    }
}

bool CPaneContents::RebuildOutlineFromText(const std::u16string &text) {
    COutlineEditor *editor = OutlineEditorOf(book_);
    if (!editor) return false;
    std::vector<QStandardItem *> items;
    QStandardItem *root = tree_->items()->invisibleRootItem();
    return ParseOutlineText(text, [&](int parent, const std::u16string &title, int page) {
        QStandardItem *under = parent < 0 ? root : items[size_t(parent)];
        OutlineEntry *entry = editor->AddItem(EntryOf(under), kAppendPosition, title.c_str(), page);
        if (!entry) return -1;
        if (under != root) ExpandQuietly(under);
        AddEntryItems(under, entry, under->rowCount());
        Select(under->child(under->rowCount() - 1));
        book_->m_modified = 1;
        items.push_back(under->child(under->rowCount() - 1));
        return int(items.size() - 1);
    });
}

void CPaneContents::OnEditToc() {
    ShowInputBMExInputString dialog = EditTocDialog();
    COutlineEditor *editor = OutlineEditorOf(book_);
    if (!dialog || !editor) return;
    const std::u16string text = BuildOutlineText(book_, nullptr, 0);
    std::u16string edited;
    if (dialog(u"", &edited, book_, &text) != kEditTocApplied) return;
    BeginUndoGroup(book_, 0);
    // The old outline is kept for undo while the group records.
    OutlineTree *kept = nullptr;
    const bool recording = UndoRecording(book_);
    if (editor->DeleteAll(!recording, recording ? &kept : nullptr) > 0) {
        tree_->items()->clear();
        book_->m_modified = 1;
    }
    RebuildOutlineFromText(edited);
    if (recording && kept) book_->m_undoStack->Push(std::make_unique<CUndoOutlineEdit>(book_, this, kept));
    EndUndoGroup(book_);
    PostToBookView(book_, DOC_EVENT_DOC_CHANGED, 0);
}

// --- moving by drag

void CPaneContents::BeginDrag(QStandardItem *item) {
    if (!EntryOf(item) || !OutlineEditable(book_)) return;
    dragged_ = item;
    target_ = nullptr;
    tree_->setDragging(true);
}

QStandardItem *CPaneContents::DropTarget(QPoint at, bool *onIcon) const {
    const OutlineHit hit = tree_->hitTest(at);
    *onIcon = hit.onIcon;
    if (!hit.item || hit.item == dragged_ || !EntryOf(hit.item) || !(hit.onIcon || hit.onLabel)) return nullptr;
    for (QStandardItem *up = hit.item->parent(); up; up = up->parent())
        if (up == dragged_) return nullptr;
    // After the item just before it, or first under its own parent: no move.
    QStandardItem *siblings = dragged_->parent() ? dragged_->parent() : tree_->items()->invisibleRootItem();
    if (hit.onIcon && hit.item->parent() == dragged_->parent() && hit.item->row() + 1 == dragged_->row())
        return nullptr;
    if (!hit.onIcon && hit.item == dragged_->parent() && siblings->child(0) == dragged_) return nullptr;
    return hit.item;
}

void CPaneContents::DragMove(QPoint at) {
    if (!dragged_) return;
    bool onIcon = false;
    QStandardItem *target = DropTarget(at, &onIcon);
    if (target == target_ && onIcon == targetOnIcon_) return;
    target_ = target;
    targetOnIcon_ = onIcon;
    if (!target) {
        tree_->clearFeedback();
        return;
    }
    QRect label = tree_->labelRect(target);
    if (onIcon) label.setLeft(label.left() - kIconShift);
    const int bottom = label.bottom() + 1;
    tree_->setFeedback(QLine(label.left() + 4, bottom - 2, label.right() + 1, bottom - 2),
                       QRect(label.left(), bottom - 4, 4, 4));
}

void CPaneContents::DragEnd(QPoint at) {
    DragMove(at);
    tree_->clearFeedback();
    tree_->setDragging(false);
    QStandardItem *dragged = dragged_, *target = target_;
    dragged_ = target_ = nullptr;
    COutlineEditor *editor = OutlineEditorOf(book_);
    if (!dragged || !target || !editor) return;
    OutlineEntry *entry = EntryOf(dragged);
    OutlineEntry *oldParent = entry->getParent();
    const int oldPosition = OutlineEntryPosition(book_, entry);
    OutlineEntry *newParent = nullptr;
    int position = 0;
    if (!targetOnIcon_) {
        newParent = EntryOf(target);
        if (target->hasChildren() && !tree_->isExpanded(target->index())) {
            ExpandItemEntries(target);
            position = newParent->getKids() ? newParent->getKids()->getLength() : 0;
        }
    } else {
        newParent = target->parent() ? EntryOf(target->parent()) : nullptr;
        position = target->row() + 1;
    }
    if (editor->MoveItem(entry, newParent, position) <= 0) return;
    // The tree again from the outline: the moved branch keeps its open state.
    SetBook(book_);
    if (QStandardItem *parentItem = FindItemOfEntry(newParent)) tree_->expand(parentItem->index());
    if (QStandardItem *moved = FindItemOfEntry(entry)) {
        tree_->expand(moved->index());
        Select(moved);
    }
    book_->m_modified = 1;
    BeginUndoGroup(book_, 0);
    if (UndoRecording(book_))
        book_->m_undoStack->Push(
            std::make_unique<CUndoOutlineItemMove>(book_, this, entry, oldParent, newParent, oldPosition, position));
    EndUndoGroup(book_);
}

// --- what the undo records ask

void CPaneContents::selectEntry(OutlineEntry *entry) { Select(FindItemOfEntry(entry)); }

void CPaneContents::removeItemOf(OutlineEntry *entry) {
    if (QStandardItem *item = FindItemOfEntry(entry)) RemoveItem(item);
}

void CPaneContents::showEntryText(OutlineEntry *entry, const std::u16string &text) {
    if (QStandardItem *item = FindItemOfEntry(entry)) {
        item->setText(Text(text));
        Select(item);
    }
}

}  // namespace tavro
