#include "view/creators/CUndoAnnotCreate.h"

#include <memory>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotLoader.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "talk/TalkClient.h"
#include "view/ViewConstants.h"
#include "view/creators/CreatorServices.h"

namespace {

// Sends to the book's window; nothing without one.
void Send(CPDFBook &book, int code, intptr_t arg) {
    if (book.m_bookView && book.m_bookView->IsBound()) book.m_bookView->SendEvent(code, arg);
}

}  // namespace

int CUndoAnnotCreate::Undo() { return tavro::RemoveAnnotAndModels(m_book, {m_annotNumber}, true); }

int CUndoAnnotCreate::Redo() {
    CTavroAnnotManager *manager = tavro::BookAnnotManager(m_book);
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    if (!manager || !editor) return 0;
    int pageIndex = -1;
    {
        tavro::AnnotPageSelection selection(*editor, m_page);
        if (!selection.locked()) return 0;
        if (editor->ReinsertAnnot(m_index, m_annotNumber) > 0) pageIndex = editor->FindAnnotByObjNum(m_annotNumber);
    }
    if (pageIndex < 0) return 0;
    m_book->FlushAnnotChanges();
    ReloadAnnot(*manager, editor, m_page, pageIndex);
    if (!m_book->m_bookView || !m_book->m_bookView->IsBound()) return 1;
    const int index = manager->FindByObjNum(m_annotNumber);
    const CTavroAnnotation *model = manager->GetAnnotation(index);
    Send(*m_book, DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsAdded, index));
    if (model && model->type == kAnnotFileAttach)
        Send(*m_book, DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(kAnnotsAdded, -1));
    // Selected again where it can be seen.
    if (m_book->IsPageVisible(m_page))
        Send(*m_book, DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectAndShow, index));
    m_book->m_bookView->Invalidate();
    return 1;
}

int RecordAnnotCreateUndo(CPDFBook *book, int page, int annotNumber, int index) {
    CUndoStack *stack = book ? book->m_undoStack.get() : nullptr;
    if (index < 0 || !stack || stack->GetState() != CUndoStack::kRecording) return 0;
    return stack->Push(std::make_unique<CUndoAnnotCreate>(page, annotNumber, index));
}

namespace tavro {

int RemoveAnnotAndModels(CPDFBook *book, const std::vector<int32_t> &numbers, bool dropTalks) {
    CTavroAnnotManager *manager = BookAnnotManager(book);
    CTalkClient *talks = BookTalkClient(book);
    if (!manager || numbers.empty() || (dropTalks && !talks)) return 0;
    Send(*book, DOC_EVENT_ANNOT_LIST_RESET, 0);
    const CTavroAnnotation *first = manager->GetAnnotation(manager->FindByObjNum(numbers.front()));
    if (!first) return 0;
    const int page = first->page;
    const bool attachment = first->type == kAnnotFileAttach;
    for (const int32_t number : numbers) {
        CTavroAnnotation *model = manager->GetAnnotation(manager->FindByObjNum(number));
        if (!model) continue;
        if (dropTalks && !model->name.empty()) {
            if (CTalk *talk = talks->FindTalk(model->name)) talks->DeleteTalk(talk);
            model->SetName(std::u16string());
        }
        Send(*book, DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsRemoved, manager->IndexOf(model)));
        manager->RemoveAnnotation(manager->IndexOf(model), 0);
    }
    if (AnnotEditingService *service = book->m_annotEditing.get()) {
        service->SelectPage(page);
        service->RemoveAnnot(numbers.front());
        service->ReleasePage();
    }
    book->FlushAnnotChanges();
    if (book->m_bookView) book->m_bookView->Invalidate();
    Send(*book, DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsRemoved, -1));
    if (attachment) Send(*book, DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(kAnnotsRemoved, -1));
    return 1;
}

}  // namespace tavro
