#include "book/AnnotRemoveUndo.h"

#include <memory>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"

namespace tavro {

void RefreshAfterAnnotEdit(CPDFBook &book, int page) {
    book.FlushAnnotChanges();
    book.MarkAnnotationsChanged();
    {
        std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
        if (book.m_renderer) book.m_renderer->ReleasePageLinks(page);
    }
    if (book.m_bookView && book.m_bookView->IsBound()) book.m_bookView->Invalidate();
}

}  // namespace tavro

namespace {

// The service's removal on page: the place the annotation had, -1 when none.
int RemoveOnPage(CPDFBook &book, int page, int objNum) {
    tavro::AnnotEditingService *service = book.m_annotEditing.get();
    if (!service) return -1;
    service->SelectPage(page);
    const int index = service->RemoveAnnot(objNum);
    service->ReleasePage();
    if (index >= 0) tavro::RefreshAfterAnnotEdit(book, page);
    return index;
}

}  // namespace

CUndoLinkRemove::CUndoLinkRemove(CPDFBook *book, int page, int objNum, int index)
    : m_page(page), m_objNum(objNum), m_index(index) {
    m_book = book;
}

int CUndoLinkRemove::Undo() {
    tavro::AnnotEditingService *service = m_book ? m_book->m_annotEditing.get() : nullptr;
    if (!service) return 0;
    service->SelectPage(m_page);
    const bool back = service->ReinsertAnnot(m_index, m_objNum);
    service->ReleasePage();
    if (!back) return 0;
    tavro::RefreshAfterAnnotEdit(*m_book, m_page);
    return 1;
}

int CUndoLinkRemove::Redo() { return m_book && RemoveOnPage(*m_book, m_page, m_objNum) >= 0 ? 1 : 0; }

namespace tavro {

int RemoveAnnotUndoable(CPDFBook &book, int page, int objNum) {
    const int index = RemoveOnPage(book, page, objNum);
    if (index < 0) return 0;
    // One step of its own, or a member of the group already open.
    CUndoStack *stack = book.m_undoStack.get();
    if (stack && stack->BeginGroup(page) > 0) {
        stack->Push(std::make_unique<CUndoLinkRemove>(&book, page, objNum, index));
        stack->EndGroup();
    }
    return 1;
}

}  // namespace tavro
