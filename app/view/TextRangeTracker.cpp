#include "view/TextRangeTracker.h"

#include <algorithm>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "text/PDFTextExtractor.h"

namespace tavro {

namespace {

// The book's selection made from a result list (search hits, marks).
constexpr int kResultListSelection = 1;

// Below 0 when a comes before b on one page's text.
int Compare(const TextPoint &a, const TextPoint &b) {
    return a.word != b.word ? (a.word < b.word ? -1 : 1) : (a.caret < b.caret ? -1 : a.caret > b.caret ? 1 : 0);
}

}  // namespace

CTextRangeSelectTracker::CTextRangeSelectTracker(ViewFeedback *view, CPDFBook *book, TextPoint anchor,
                                                 int selectionMode, int x, int y)
    : CRectTracker(view), m_anchor(anchor), m_current(anchor), book_(book), selectionMode_(selectionMode) {
    if (!book_ || !book_->IsOpen()) return;
    float px = 0, py = 0;
    int page = -1;
    if (!book_->DeviceToPagePoint(&px, &py, &page, x, y)) return;
    if (book_->m_selectionMode == kResultListSelection) {
        book_->ClearTextSelection();
        InvalidateWindow(book_->m_bookView ? book_->m_bookView->GetWindow() : nullptr, nullptr);
        cleared_ = true;
        return;
    }
    CPDFTextExtractor *text = book_->GetTextPage();
    TextPosition hit;
    if (!text || !text->HitTestChar(page, &hit, m_caretLine, px, py)) return;
    m_current = {page, hit.word, hit.caret};
    if (m_anchor.word < 0) {
        m_anchor = m_current;
        std::copy(m_caretLine, m_caretLine + 4, m_anchorLine);
    }
    const auto draw = [this] {
        book_->XorSelections();
        Select();
        book_->DrawXorLine(m_current.page, m_caretLine);
    };
    caretDrawn_ = true;
    if (m_view)
        m_view->XorFeedback(draw);
    else
        draw();
}

void CTextRangeSelectTracker::Select() {
    const int from[2] = {m_anchor.word, m_anchor.caret}, to[2] = {m_current.word, m_current.caret};
    book_->SelectTextRange(m_anchor.page, from, m_current.page, to, selectionMode_ != 0 ? 1 : 0);
    book_->XorSelections();
}

void CTextRangeSelectTracker::OnChangedRect(const plat::ui::Rect &) {
    if (!m_view || cleared_ || !book_ || !book_->IsOpen()) return;
    float px = 0, py = 0;
    int page = -1;
    if (!book_->DeviceToPagePoint(&px, &py, &page, m_rect.right, m_rect.bottom)) return;
    const int under = page;
    if (m_lowerBound.page > 0 && m_lowerBound.page > page) page = m_lowerBound.page;
    if (m_upperBound.page > 0 && m_upperBound.page < page) page = m_upperBound.page;
    CPDFTextExtractor *text = book_->GetTextPage();
    if (!text) return;
    TextPosition hit;
    double line[4] = {0, 0, 0, 0};
    TextPoint now;
    const auto clampTo = [&](const TextPoint &bound) {
        TextPosition pos{bound.word, bound.caret};
        now = {page, bound.word, bound.caret};
        if (text->GetCharRect(page, &pos, line)) now = {page, pos.word, pos.caret};
    };
    if (page != under) {
        // Over a page past the bounds' page: its end, or its start.
        const TextPoint &bound = under > page ? m_upperBound : m_lowerBound;
        TextPosition pos{bound.word, bound.caret};
        if (bound.word < 0 || !text->GetCharRect(page, &pos, line)) return;
        now = {page, pos.word, pos.caret};
    } else {
        if (!text->HitTestChar(page, &hit, line, px, py)) return;
        now = {page, hit.word, hit.caret};
        // The bounds compare positions only, not pages.
        if (m_upperBound.word >= 0 && Compare(now, m_upperBound) > 0) clampTo(m_upperBound);
        if (m_lowerBound.word >= 0 && Compare(now, m_lowerBound) < 0) clampTo(m_lowerBound);
    }
    if (now == m_current) return;
    m_view->XorFeedback([&] {
        if (caretDrawn_) book_->DrawXorLine(m_current.page, m_caretLine);
        book_->XorSelections();
        m_current = now;
        std::copy(line, line + 4, m_caretLine);
        if (m_anchor.word < 0) {
            m_anchor = m_current;
            std::copy(line, line + 4, m_anchorLine);
        }
        Select();
        book_->DrawXorLine(m_current.page, m_caretLine);
        caretDrawn_ = true;
    });
}

}  // namespace tavro
