#include "view/CLayerBase.h"

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "view/CToolBase.h"

CLayerBase::CLayerBase(const char16_t *name, CPDFBook *book, plat::Window *view)
    : m_name(name ? name : u""), m_book(book), m_bookView(book ? book->m_bookView.get() : nullptr), m_view(view) {}

void CLayerBase::Attach(CPDFBook *book, plat::Window *view) {
    m_book = book;
    m_view = view;
    m_bookView = book ? book->m_bookView.get() : nullptr;
}

void CLayerBase::HandOverTool(std::unique_ptr<CToolBase> tool) {
    if (auto *taker = dynamic_cast<tavro::ToolTaker *>(m_feedback)) taker->TakeTool(std::move(tool));
}
