#include "panes/PaneBook.h"

#include "book/BookServices.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/UndoStack.h"

namespace tavro {

COutlineEditor *OutlineEditorOf(CPDFBook *book) {
    if (!book || !book->IsOpen() || !book->m_editing) return nullptr;
    return book->m_editing->OutlineEditor();
}

bool UndoRecording(CPDFBook *book) {
    return book && book->m_undoStack && book->m_undoStack->GetState() == CUndoStack::kRecording;
}

void BeginUndoGroup(CPDFBook *book, int page) {
    if (book && book->m_undoStack) book->m_undoStack->BeginGroup(page);
}

void EndUndoGroup(CPDFBook *book) {
    if (book && book->m_undoStack) book->m_undoStack->EndGroup();
}

bool OutlineEditable(CPDFBook *book) {
    return book && book->IsOpen() && book->CanModify() && book->m_renderer && !book->m_renderer->GetSecurityHandler();
}

void PostToBookView(CPDFBook *book, uint32_t code, intptr_t lParam) {
    if (book && book->m_bookView) book->m_bookView->PostEvent(int(code), lParam);
}

}  // namespace tavro
