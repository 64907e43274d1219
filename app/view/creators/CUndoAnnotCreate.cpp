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

int CUndoAnnotCreate::Undo() {
    CTavroAnnotManager *manager = tavro::BookAnnotManager(m_book);
    CTalkClient *talks = tavro::BookTalkClient(m_book);
    if (!manager || !talks) return 0;
    // The pop-up note and the in-place editor close first.
    Send(*m_book, DOC_EVENT_ANNOT_LIST_RESET, 0);
    const int index = manager->FindByObjNum(m_annotNumber);
    CTavroAnnotation *model = manager->GetAnnotation(index);
    if (!model) return 0;
    if (!model->name.empty()) {
        if (CTalk *talk = talks->FindTalk(model->name)) talks->DeleteTalk(talk);
        model->SetName(std::u16string());
    }
    const bool attachment = model->type == kAnnotFileAttach;
    Send(*m_book, DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsRemoved, index));
    if (tavro::AnnotEditingService *service = m_book->m_annotEditing.get()) {
        service->SelectPage(model->page);
        service->RemoveAnnot(m_annotNumber);
        service->ReleasePage();
    }
    manager->RemoveAnnotation(index, 0);
    m_book->FlushAnnotChanges();
    if (m_book->m_bookView) m_book->m_bookView->Invalidate();
    Send(*m_book, DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsRemoved, -1));
    if (attachment) Send(*m_book, DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(kAnnotsRemoved, -1));
    return 1;
}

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
