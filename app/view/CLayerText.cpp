#include "view/CLayerText.h"

#include <algorithm>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"

CLayerText::CLayerText(CPDFBook *book, plat::Window *view) : CLayerBase(kTextLayerName, book, view) { ResetCaret(); }

void CLayerText::Attach(CPDFBook *book, plat::Window *view) {
    CLayerBase::Attach(book, view);
    ResetCaret();
}

void CLayerText::ResetCaret() {
    anchorPage = caretPage = -1;
    anchorPos[0] = anchorPos[1] = caretPos[0] = caretPos[1] = -1;
    std::fill(caretLine, caretLine + 4, 0.0);
    std::fill(anchorLine, anchorLine + 4, 0.0);
    std::fill(referenceLine, referenceLine + 4, 0.0);
    caretVisible = false;
}

bool CLayerText::HasDocument() const { return m_book && m_book->IsOpen(); }

void CLayerText::OnPixels(tavro::ViewDC *dc, const std::function<void()> &draw) {
    if (!m_bookView) return;
    if (!dc) {
        if (m_feedback)
            m_feedback->XorFeedback(draw);
        else
            draw();
        return;
    }
    // Only the part being painted was drawn afresh: the rest already shows
    // the inversion. The paint shows what changes.
    const tavro::PixelBuffer whole = dc->pixels;
    const plat::ui::Rect part = dc->clip.intersected({0, 0, whole.width, whole.height});
    if (part.isEmpty()) return;
    const tavro::PixelBuffer lent{whole.pixels + ptrdiff_t(part.top) * whole.stride + ptrdiff_t(part.left) * 4,
                                  part.width(), part.height(), whole.stride};
    m_bookView->LendPixels(lent, {part.left, part.top}, true);
    draw();
    m_bookView->LendPixels(whole);
}

void CLayerText::DrawCaret(tavro::ViewDC *dc) {
    if (!HasDocument() || caretPage <= 0 || caretPos[0] < 0 || !m_book->IsPageVisible(caretPage)) return;
    OnPixels(dc, [this] { m_book->DrawXorLine(caretPage, caretLine); });
}

void CLayerText::DrawTextSelection(tavro::ViewDC *dc) {
    if (!HasDocument()) return;
    OnPixels(dc, [this] { m_book->XorSelections(); });
}

void CLayerText::Draw(tavro::ViewDC *dc) {
    if (!HasDocument() || m_book->m_pageTurnTool) return;
    if (m_book->m_selectionMode == 0) DrawTextSelection(dc);
    if (caretVisible) DrawCaret(dc);
}

void CLayerText::Deselect() {
    if (!m_book) return;
    if (m_book->m_selectionMode == 0)
        DrawTextSelection(nullptr);
    else
        tavro::InvalidateWindow(m_view, nullptr);
    m_book->ClearTextSelection();
}
