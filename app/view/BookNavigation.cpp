#include "view/BookNavigation.h"

#include "book/BookLayout.h"
#include "book/CPDFBook.h"

namespace tavro {

namespace {

int Step(const CPDFBook &book) { return book.m_viewMode == kViewModeTwoPages ? 2 : 1; }

// The last page the shown spread holds.
int LastShown(const CPDFBook &book) {
    if (IsPageMode(book.m_viewMode)) {
        const int first = book.m_firstShownPage > 0 ? book.m_firstShownPage : book.m_currentPage;
        return book.m_viewMode == kViewModeTwoPages ? first + 1 : first;
    }
    return book.m_currentPage;
}

int FirstShown(const CPDFBook &book) {
    return IsPageMode(book.m_viewMode) && book.m_firstShownPage > 0 ? book.m_firstShownPage : book.m_currentPage;
}

}  // namespace

bool CanGoPrevPage(const CPDFBook &book) { return book.IsOpen() && FirstShown(book) > 1; }

bool CanGoNextPage(const CPDFBook &book) { return book.IsOpen() && LastShown(book) < book.m_pageCount; }

bool CanGoLastPage(const CPDFBook &book) { return CanGoNextPage(book); }

void GoPrevPage(CPDFBook &book) {
    if (CanGoPrevPage(book)) book.SetCurrentPage(FirstShown(book) - Step(book), true);
}

void GoNextPage(CPDFBook &book) {
    if (CanGoNextPage(book)) book.SetCurrentPage(FirstShown(book) + Step(book), true);
}

void GoFirstPage(CPDFBook &book) {
    if (book.IsOpen()) book.SetCurrentPage(1, true);
}

void GoLastPage(CPDFBook &book) {
    if (book.IsOpen()) book.SetCurrentPage(book.m_pageCount, true);
}

int GoToPage(CPDFBook &book, int page) {
    if (!book.IsOpen()) return -1;
    return book.SetCurrentPage(page, true);
}

}  // namespace tavro
