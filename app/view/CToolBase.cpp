#include "view/CToolBase.h"

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"

CToolBase::CToolBase(CPDFBook *book, plat::Window *view, unsigned toolId)
    : m_book(book), m_bookView(book ? book->m_bookView.get() : nullptr), m_view(view), m_toolId(toolId) {}
