#include "view/BookAreaPaint.h"

#include "book/BookLayout.h"
#include "book/CPDFBook.h"
#include "gdiplus/GpGraphics.h"
#include "view/CLayerBase.h"
#include "view/CToolBase.h"
#include "view/KeptRing.h"
#include "view/ViewDC.h"

namespace tavro {

void DrawBookArea(CPDFBook &book, plat::Graphics &g, const plat::ui::Rect &area, BookPoint scroll) {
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

void DrawWindowArea(CPDFBook &book, plat::Graphics &g, const PixelBuffer &buffer, const plat::ui::Rect &area,
                    BookPoint scroll, const std::vector<std::unique_ptr<CLayerBase>> &layers, CToolBase *tool) {
    const KeptRing ring(buffer, area);
    DrawBookArea(book, g, area, scroll);
    g.SetClip(plat::Rect{area.left, area.top, area.width(), area.height()}, plat::CombineModeReplace);
    ViewDC dc{&g, buffer, area};
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (*it) (*it)->Draw(&dc);
    if (tool) tool->Draw(&dc);
    g.Flush();
}

}  // namespace tavro
