#include "view/CLayerBase.h"

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"

CLayerBase::CLayerBase(const char16_t *name, CPDFBook *book, plat::Window *view)
    : m_name(name ? name : u""), m_book(book), m_bookView(book ? book->m_bookView.get() : nullptr), m_view(view) {}

void CLayerBase::Attach(CPDFBook *book, plat::Window *view) {
    m_book = book;
    m_view = view;
    m_bookView = book ? book->m_bookView.get() : nullptr;
}
