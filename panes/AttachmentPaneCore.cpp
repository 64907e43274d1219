#include "panes/AttachmentPaneCore.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "annotations/model/CTavroAnnotManager.h"
#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "bookscripts/BookImageObjects.h"
#include "panes/AttachmentUndo.h"
#include "panes/PaneBook.h"
#include "shell/DocInfoTexts.h"
#include "shell/ShellStrings.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/ViewConstants.h"
#include "view/attach/CLayerEmbeddedFile.h"
#include "view/creators/CreatorServices.h"
#include "writer/update/EmbeddedFileStore.h"
#include "writer/update/EmbeddedFileTree.h"

namespace tavro {
namespace {

constexpr int kTextDeleteCaption = 429;  // "Confirm delete EmbeddedFile"
constexpr int kTextDeleteQuestion = 430;
// DOC_EVENT_ANNOTS_CHANGED: the annotation layer takes the annotation.
constexpr int kAnnotsDeleteAsked = 0xB0;

}  // namespace

std::string FormatAttachmentSize(int32_t size) {
    char text[32];
    // Taken as a single-precision value first.
    const float value = float(size);
    if (size < 1024)
        snprintf(text, sizeof text, "%d Byte", int(size));
    else if (size < 1048576)
        snprintf(text, sizeof text, "%0.1f KB", double(value / 1024));
    else
        snprintf(text, sizeof text, "%0.2f MB", double(value / 1048576));
    return text;
}

bool AttachmentsChangeable(CPDFBook *book) {
    return book && book->IsOpen() && book->m_renderer && book->m_renderer->OkToChange() && !book->m_locked &&
           !book->m_renderer->GetSecurityHandler();
}

void AttachmentPaneCore::SetBook(CPDFBook *book) {
    book_ = book;
    Refill();
}

void AttachmentPaneCore::Refill() {
    rows_.clear();
    CEmbeddedFileStore *store = book_ && book_->IsOpen() ? book_->m_embeddedFiles.get() : nullptr;
    // An annotation deleted (or brought back) takes its file with it.
    if (store && book_->m_renderer) {
        std::lock_guard<std::recursive_mutex> doc(book_->m_renderer->m_docLock);
        store->SyncAnnotationFiles(book_->m_renderer->m_doc.get());
    }
    for (int i = 0; store && i < store->GetCount(); ++i) {
        CEmbeddedFileItem *item = store->GetItem(i);
        if (!item) continue;
        AttachmentRow row;
        row.item = item;
        row.name = item->fileName.empty() ? item->name : item->fileName;
        if (item->fromAnnotation) row.page = std::to_string(item->page);
        row.modified = FormatPdfDate(plat::Utf16ToUtf8(item->modDate));
        row.size = FormatAttachmentSize(item->size);
        rows_.push_back(std::move(row));
    }
    host_->showRows(rows_);
}

CEmbeddedFileItem *AttachmentPaneCore::ItemOf(int row) const {
    return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)].item : nullptr;
}

int AttachmentPaneCore::AnnotModelIndex(const CEmbeddedFileItem &item) const {
    CTavroAnnotManager *manager = BookAnnotManager(book_);
    const int index = manager ? manager->FindByObjNum(item.objNum) : -1;
    return index >= 0 ? index : -1;
}

int AttachmentPaneCore::AddFiles(const std::vector<std::string> &paths) {
    if (!AttachmentsChangeable(book_)) return 0;
    std::vector<int32_t> added;
    // A file the book refuses is passed over.
    for (const std::string &path : paths)
        if (const int32_t num = AttachFile(*book_, path); num > 0) added.push_back(num);
    if (added.empty()) return 0;
    CEmbeddedFileStore *store = book_->m_embeddedFiles.get();
    CEmbeddedFileTree tree;
    if (store && BookAttachmentTree(book_, &tree)) {
        std::lock_guard<std::recursive_mutex> doc(book_->m_renderer->m_docLock);
        store->LoadDocumentFiles(tree);
    }
    BeginUndoGroup(book_, 0);
    for (int32_t num : added) {
        const int index = store ? store->FindDocumentFile(num) : -1;
        if (index >= 0 && UndoRecording(book_))
            book_->m_undoStack->Push(std::make_unique<CUndoAttachmentCreate>(book_, *store->GetItem(index)));
    }
    EndUndoGroup(book_);
    PostToBookView(book_, DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(kAttachListAdded, -1));
    book_->m_modified = 1;
    // The notice refills the list again through the frame; it shows now.
    Refill();
    return int(added.size());
}

bool AttachmentPaneCore::DeleteRows(std::vector<int> rows) {
    if (!AttachmentsChangeable(book_) || rows.empty()) return false;
    plat::Prompt *prompt = plat::services().prompt;
    plat::MessageBoxRequest ask;
    ask.text = ShellString(kTextDeleteQuestion);
    ask.caption = ShellString(kTextDeleteCaption);
    ask.buttons = plat::Buttons::YesNo;
    ask.icon = plat::Icon::Information;
    if (!prompt || prompt->messageBox(ask) != plat::Answer::Yes) return false;
    std::sort(rows.begin(), rows.end());
    BeginUndoGroup(book_, book_->m_currentPage);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        CEmbeddedFileItem *item = ItemOf(*it);
        if (!item) continue;
        if (item->fromAnnotation) {
            // The annotation's file goes with its annotation, not from here.
            if (book_->m_bookView)
                book_->m_bookView->SendEvent(DOC_EVENT_ANNOTS_CHANGED,
                                             PackDocEventArg(kAnnotsDeleteAsked, AnnotModelIndex(*item)));
            continue;
        }
        // Recorded only once it is gone: a failed removal leaves no step.
        auto record = std::make_unique<CUndoAttachmentRemove>(book_, *item);
        if (RemoveAttachmentEntry(book_, item->objNum) && UndoRecording(book_))
            book_->m_undoStack->Push(std::move(record));
    }
    EndUndoGroup(book_);
    CEmbeddedFileTree tree;
    if (book_->m_embeddedFiles && BookAttachmentTree(book_, &tree)) {
        std::lock_guard<std::recursive_mutex> doc(book_->m_renderer->m_docLock);
        book_->m_embeddedFiles->LoadDocumentFiles(tree);
    }
    PostToBookView(book_, DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(kAttachListRemoved, -1));
    book_->m_modified = 1;
    // The rows may point at items that are gone: the list comes again now.
    Refill();
    return true;
}

bool AttachmentPaneCore::OpenRow(int row) {
    if (!ItemOf(row)) return false;
    PostToBookView(book_, DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(kAttachOpen, row));
    return true;
}

bool AttachmentPaneCore::SaveRow(int row) {
    if (!ItemOf(row)) return false;
    PostToBookView(book_, DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(kAttachSave, row));
    return true;
}

void AttachmentPaneCore::RowClicked(int row) {
    CEmbeddedFileItem *item = ItemOf(row);
    if (!item || !item->fromAnnotation || !book_->m_bookView) return;
    book_->m_bookView->SendEvent(DOC_EVENT_ANNOTS_CHANGED,
                                 PackDocEventArg(kAnnotsSelectAndShow, AnnotModelIndex(*item)));
}

intptr_t AttachmentPaneCore::OnAttachmentsChanged(intptr_t lParam) {
    if (!book_) return 0;
    const int kind = int((lParam & kDocEventKindMask) >> 16);
    const int index = int(lParam & kDocEventIndexMask);
    if (kind == kAttachListAdded || kind == kAttachListRemoved) {
        Refill();
    } else if (kind == kAttachSelected) {
        host_->selectRow(index == kDocEventAllItems ? -1 : index);
    }
    return 1;
}

}  // namespace tavro
