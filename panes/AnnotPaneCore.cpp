#include "panes/AnnotPaneCore.h"

#include <algorithm>

#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "panes/AnnotReplies.h"
#include "talk/Talk.h"
#include "view/ViewConstants.h"
#include "view/creators/CreatorServices.h"

namespace tavro {

namespace {

int KindOf(intptr_t lParam) { return int((lParam & kDocEventKindMask) >> 16); }
int IndexOf(intptr_t lParam) { return int(lParam & kDocEventIndexMask); }

// A redaction mark's notice also goes to the redaction marks pane.
constexpr int kKindAnnotsStyleKept = 0x40;

bool UndoBusy(CPDFBook *book) {
    const CUndoStack *undo = book ? book->m_undoStack.get() : nullptr;
    return undo && (undo->GetState() == CUndoStack::kUndoing || undo->GetState() == CUndoStack::kRedoing);
}

}  // namespace

void AnnotPaneCore::SetBook(CPDFBook *book) {
    host_.waitCursor(true);
    ready_ = false;
    host_.closeReplyEditor();
    book_ = book;
    tree_.Clear();
    if (book_ && book_->IsOpen()) BuildAnnotTree(book_, mode_, tree_);
    ready_ = true;
    listComplete_ = book_ && book_->IsOpen();
    missedDuringUndo_ = false;
    host_.waitCursor(false);
}

void AnnotPaneCore::SetMode(int mode) {
    if (mode < kAnnotGroupPage || mode > kAnnotGroupType) return;
    mode_ = mode;
    SetBook(book_);
}

void AnnotPaneCore::SendToView(uint32_t code, intptr_t lParam) {
    if (book_ && book_->m_bookView) book_->m_bookView->SendEvent(int(code), lParam);
}

bool AnnotPaneCore::Editable() const {
    return book_ && book_->IsOpen() && book_->m_renderer && book_->m_renderer->OkToEditAnnots() && !book_->m_locked;
}

CTavroAnnotation *AnnotPaneCore::ModelOf(const AnnotTreeItem *item) const {
    while (item && item->kind == AnnotTreeItem::kReply) item = item->parent;
    if (item && item->kind == AnnotTreeItem::kAnnot) return item->model;
    return nullptr;
}

intptr_t AnnotPaneCore::OnDocEvent(uint32_t code, intptr_t lParam) {
    CTavroAnnotManager *manager = BookAnnotManager(book_);
    if (!book_ || !manager || !BookTalkClient(book_)) return 0;
    if (code == uint32_t(DOC_EVENT_UNDO_END)) {
        // A step whose adds and removes were ignored while it ran.
        if (missedDuringUndo_) SetBook(book_);
        missedDuringUndo_ = false;
        return 1;
    }
    if (code != uint32_t(DOC_EVENT_ANNOTS_CHANGED)) return 1;
    const int kind = KindOf(lParam), index = IndexOf(lParam);
    if (UndoBusy(book_)) {
        if (kind == kAnnotsAdded || kind == kAnnotsRemoved) {
            missedDuringUndo_ = true;
            return 1;
        }
        if (kind != kAnnotsAddReplyAsked && kind != kAnnotsRepliesChanged && kind != 0x5 && kind != kAnnotsChanged)
            return 1;
    }
    OnAnnotsChanged(kind, index);
    return 1;
}

void AnnotPaneCore::OnAnnotsChanged(int kind, int index) {
    CTavroAnnotManager *manager = BookAnnotManager(book_);
    const intptr_t lParam = PackDocEventArg(kind, index);
    const bool all = index == int(kDocEventAllItems);
    switch (kind) {
        case kAnnotsAdded:
        case kAnnotsRemoved:
            if (all) {
                SetBook(book_);
                SendToView(DOC_EVENT_REDACTIONS_CHANGED, PackDocEventArg(kind, -1));
                return;
            }
            if (CTavroAnnotation *model = manager->GetAnnotation(index)) {
                ready_ = false;
                if (kind == kAnnotsAdded)
                    tree_.AddAnnotItem(book_, model, mode_);
                else
                    tree_.RemoveAnnotItem(model);
                ready_ = true;
            }
            // The removed model has no item left: the common path stops.
            CommonPath(kind, index, lParam);
            return;
        case 0x06:
        case 0x07:
        case 0x08:
        case 0x09:
        case kAnnotsSelectAndShow: return;
        case kAnnotsModelLoading:
            if (all) {
                ready_ = false;
                for (int i = 0; i < manager->GetCount(); ++i)
                    tree_.AddAnnotItem(book_, manager->GetAnnotation(i), mode_);
                ready_ = true;
            } else if (index == 1) {
                listComplete_ = true;
            } else if (index == 0 && !listComplete_ && host_.paneVisible() && book_->m_pageCount > 0 &&
                       book_->m_bitmaps) {
                book_->m_bitmaps->RequestAnnotLoad(book_->m_pageCount);
            }
            host_.repaint();
            return;
        case kAnnotsSelectInPane:
            SyncSelectionToView();
            host_.focusView();
            return;
        default:
            if (!all) CommonPath(kind, index, lParam);
            return;
    }
}

void AnnotPaneCore::CommonPath(int kind, int index, intptr_t lParam) {
    CTavroAnnotManager *manager = BookAnnotManager(book_);
    CTavroAnnotation *model = manager ? manager->GetAnnotation(index) : nullptr;
    if (!model) return;
    ready_ = false;
    if (model->type == kAnnotRedact) SendToView(DOC_EVENT_REDACTIONS_CHANGED, lParam);
    AnnotTreeItem *item = tree_.FindTreeItemByData(ModelTalk(book_, model));
    if (!item) {
        ready_ = true;
        return;
    }
    switch (kind) {
        case kAnnotsAddReplyAsked:
            host_.expandItem(item);
            host_.postCommand(kCmdAnnotAddReply);
            host_.selectItem(item);
            break;
        case kAnnotsRepliesChanged: tree_.RefreshAnnotTreeItem(item, true); break;
        case kAnnotsChanged:
            tree_.RefreshAnnotTreeItem(item, false);
            host_.selectItem(item);
            break;
        case 0x50: {
            // A reply of this annotation stays selected.
            const AnnotTreeItem *selected = host_.selectedItem();
            if (!selected || ModelOf(selected) != model) host_.selectItem(item);
            break;
        }
        case kKindAnnotsStyleKept:
        default: host_.selectItem(item); break;
    }
    ready_ = true;
}

void AnnotPaneCore::SyncSelectionToView() {
    host_.closeReplyEditor();
    if (!ready_ || !host_.paneVisible() || !book_ || !book_->IsOpen()) return;
    CTavroAnnotManager *manager = BookAnnotManager(book_);
    const AnnotTreeItem *selected = host_.selectedItem();
    if (!manager || !selected || !selected->talk) return;
    const int index = manager->IndexOf(ModelOf(selected));
    if (book_->m_bookView) book_->m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(0x60, index));
}

void AnnotPaneCore::DropViewSelection() {
    SendToView(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectAndShow, -1));
    host_.closeReplyEditor();
}

bool AnnotPaneCore::CommandState(int id, bool *enabled, bool *checked, bool replyEditorOpen) const {
    const AnnotTreeItem *selected = host_.selectedItem();
    const bool withData = selected && selected->talk;
    const bool reply = withData && selected->kind == AnnotTreeItem::kReply;
    const bool annot = selected && selected->kind == AnnotTreeItem::kAnnot;
    if (id >= kCmdAnnotSortFirst && id <= kCmdAnnotSortLast) {
        *enabled = true;
        *checked = id - kCmdAnnotSortFirst + 1 == mode_;
        return true;
    }
    switch (id) {
        case kCmdAnnotOpenReply:
        case kCmdAnnotOpenPopupNote: *enabled = withData; return true;
        case kCmdAnnotCloseReply: *enabled = replyEditorOpen; return true;
        case kCmdAnnotAddReply: *enabled = Editable() && withData; return true;
        case kCmdAnnotDeleteReply: *enabled = Editable() && reply; return true;
        case kCmdAnnotDeleteAnnot:
        case kCmdAnnotProperties: *enabled = Editable() && annot; return true;
        default: return false;
    }
}

bool AnnotPaneCore::RunAnnotCommand(int id) {
    CTavroAnnotManager *manager = BookAnnotManager(book_);
    const AnnotTreeItem *selected = host_.selectedItem();
    if (!manager || !selected || selected->kind != AnnotTreeItem::kAnnot) return false;
    host_.closeReplyEditor();
    SendToView(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectAndShow, manager->IndexOf(selected->model)));
    host_.postCommand(id == kCmdAnnotDeleteAnnot ? kCmdViewDeleteSelection : kCmdViewAnnotProperties);
    return true;
}

bool AnnotPaneCore::AddReply() {
    host_.closeReplyEditor();
    AnnotTreeItem *item = host_.selectedItem();
    if (!Editable() || !item || !item->talk) return false;
    ready_ = false;
    CTalk *entry = AddAnnotReply(book_, item->talk);
    if (entry) {
        host_.selectItem(tree_.AddReplyItem(item, entry));
        host_.postCommand(kCmdAnnotOpenReply);
    }
    ready_ = true;
    return entry != nullptr;
}

bool AnnotPaneCore::DeleteReply() {
    host_.closeReplyEditor();
    AnnotTreeItem *item = host_.selectedItem();
    if (!Editable() || !item || item->kind != AnnotTreeItem::kReply || !item->talk) return false;
    ready_ = false;
    const bool done = DeleteAnnotReply(book_, item->talk, [this, item] { tree_.RemoveItem(item); });
    ready_ = true;
    return done;
}

plat::ui::Rect PlaceReplyEditor(const plat::ui::Rect &tree, const plat::ui::Rect &item) {
    if (tree.width() > tree.height()) {
        const int w = tree.width() / 2;
        const int x = std::min(item.right, tree.right - w);
        return {x, tree.top, x + w, tree.bottom};
    }
    const int h = tree.height() / 2;
    const int y = std::min(item.bottom, tree.bottom - h);
    return {tree.left, y, tree.right, y + h};
}

}  // namespace tavro
