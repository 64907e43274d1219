#include "view/BookAreaPaint.h"

#include "book/BookLayout.h"
#include "book/CPDFBook.h"
#include "gdiplus/GpGraphics.h"

namespace tavro {

void DrawBookArea(CPDFBook &book, plat::Graphics &g, const BookRect &area, BookPoint scroll) {
    if (IsPageMode(book.m_viewMode) && (scroll.x || scroll.y)) {
        plat::Matrix origin;
        origin.Translate(float(-scroll.x), float(-scroll.y));
        g.SetTransform(origin);
        book.Draw(&g, area.left + scroll.x, area.top + scroll.y, area.right + scroll.x, area.bottom + scroll.y);
        g.ResetTransform();
    } else {
        book.Draw(&g, area.left, area.top, area.right, area.bottom);
    }
}

}  // namespace tavro
