#pragma once
// Turning the book's pages as the view's commands do: a spread at a time in
// two-page mode, a page otherwise; each lands on a valid page and shows it.
class CPDFBook;

namespace tavro {

bool CanGoPrevPage(const CPDFBook &book);
bool CanGoNextPage(const CPDFBook &book);
bool CanGoLastPage(const CPDFBook &book);
void GoPrevPage(CPDFBook &book);
void GoNextPage(CPDFBook &book);
void GoFirstPage(CPDFBook &book);
void GoLastPage(CPDFBook &book);
// The current page afterwards.
int GoToPage(CPDFBook &book, int page);

}  // namespace tavro
