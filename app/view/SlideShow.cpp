#include "view/SlideShow.h"

#include "book/BookLayout.h"
#include "book/CPDFBook.h"
#include "book/ViewerSettings.h"

namespace tavro {

bool SlideShowStep(CPDFBook &book) {
    if (book.m_viewMode != kViewModeNone && book.CanGoNextPage()) {
        book.GoNextPage();
        return true;
    }
    if (!ViewSettings().SlideShowRepeat) return false;
    book.GoFirstPage();
    return true;
}

}  // namespace tavro
