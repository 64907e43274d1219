#include "view/CToolTextSelect.h"

#include <algorithm>

#include "book/BookLayout.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "text/PDFTextExtractor.h"
#include "view/CLayerText.h"
#include "view/TextRangeTracker.h"

namespace {

constexpr int kTextEnd = 2147483647;
// The book's selection made from a result list (search hits, marks).
constexpr int kResultListSelection = 1;

struct KeyStep {
    unsigned key;
    int dx, dy;
};
// Ctrl doubles a horizontal step: a word instead of a character.
constexpr KeyStep kKeySteps[] = {{tavro::VK_LEFT, -1, 0}, {'4', -1, 0}, {tavro::VK_RIGHT, 1, 0}, {'6', 1, 0},
                                 {tavro::VK_UP, 0, -1},   {'8', 0, -1}, {tavro::VK_DOWN, 0, 1},  {'2', 0, 1}};

void CopyLine(const double *from, double *to) { std::copy(from, from + 4, to); }

}  // namespace

CToolTextSelect::CToolTextSelect(CPDFBook *book, plat::Window *view, unsigned, CLayerText *layer)
    : CToolBase(book, view, unsigned(tavro::kToolTextSelect)), m_textLayer(layer) {
    m_cursor = kCursor;
}

bool CToolTextSelect::HasDocument() const { return m_book && m_book->IsOpen(); }

void CToolTextSelect::OnView(const std::function<void()> &draw) {
    if (m_feedback)
        m_feedback->XorFeedback(draw);
    else
        draw();
}

void CToolTextSelect::Activate() {
    if (!m_textLayer || m_textLayer->caretVisible) return;
    m_textLayer->caretVisible = true;
    m_textLayer->DrawCaret(nullptr);
}

void CToolTextSelect::Deactivate() {
    if (!m_textLayer || !m_textLayer->caretVisible) return;
    if (HasDocument()) m_textLayer->DrawCaret(nullptr);
    m_textLayer->caretVisible = false;
}

bool CToolTextSelect::OnLButtonDown(unsigned, tavro::BookPoint point) {
    if (!HasDocument() || !m_textLayer) return true;
    CLayerText &layer = *m_textLayer;
    // The caret goes while the drag draws its own.
    if (layer.caretVisible) layer.DrawCaret(nullptr);
    layer.caretVisible = true;
    const bool shift = m_feedback && (m_feedback->FeedbackModifiers() & tavro::kModShift);
    tavro::TextPoint anchor;
    if (shift) anchor = {layer.anchorPage, layer.anchorPos[0], layer.anchorPos[1]};
    const bool resultList = m_book->m_selectionMode == kResultListSelection;
    tavro::CTextRangeSelectTracker tracker(m_feedback, m_book, anchor, 0, point.x, point.y);
    tracker.TrackRubberBand(point);

    OnView([&] { m_book->XorSelections(); });
    const tavro::TextPoint &a = tracker.m_anchor, &c = tracker.m_current;
    const bool newAnchor = a.page != layer.anchorPage || a.word != layer.anchorPos[0] || a.caret != layer.anchorPos[1];
    layer.anchorPage = a.page;
    layer.anchorPos[0] = a.word;
    layer.anchorPos[1] = a.caret;
    layer.caretPage = c.page;
    layer.caretPos[0] = c.word;
    layer.caretPos[1] = c.caret;
    if (tracker.CaretShown()) {
        CopyLine(tracker.m_caretLine, layer.caretLine);
        if (newAnchor && a == c) CopyLine(tracker.m_caretLine, layer.anchorLine);
    } else {
        // Nothing was hit: the caret stays at the anchor, drawn again.
        CopyLine(layer.anchorLine, layer.caretLine);
        layer.DrawCaret(nullptr);
    }
    CopyLine(layer.caretLine, layer.referenceLine);
    if (a == c) {
        m_book->ClearTextSelection();
    } else {
        const int from[2] = {a.word, a.caret}, to[2] = {c.word, c.caret};
        m_book->SelectTextRange(a.page, from, c.page, to, 0);
        if (m_bookView) m_bookView->SendEvent(DOC_EVENT_TEXT_CLICK, 1);
    }
    OnView([&] { m_book->XorSelections(); });
    // The press cleared search hits the book painted itself: everything is
    // painted again from what is now selected.
    if (resultList && m_feedback) m_feedback->Repaint(m_feedback->FeedbackClient());
    return true;
}

bool CToolTextSelect::OnKeyDown(unsigned key) {
    if (!HasDocument() || !m_textLayer) return false;
    const auto step =
        std::find_if(std::begin(kKeySteps), std::end(kKeySteps), [key](const KeyStep &s) { return s.key == key; });
    if (step == std::end(kKeySteps)) return false;
    if (!m_book->GetTextPage()) return false;
    const unsigned modifiers = m_feedback ? m_feedback->FeedbackModifiers() : 0;
    const int dx = (modifiers & tavro::kModCtrl) ? step->dx * 2 : step->dx;
    MoveCaret(dx, step->dy, (modifiers & tavro::kModShift) != 0);
    return true;
}

int CToolTextSelect::MoveCaret(int dx, int dy, bool shift) {
    CLayerText &layer = *m_textLayer;
    CPDFTextExtractor *text = m_book->GetTextPage();
    const bool continuous = tavro::IsContinuousMode(m_book->m_viewMode);
    const bool shown = layer.caretVisible;
    // The caret is taken off while it moves and drawn where it ends.
    if (shown) layer.DrawCaret(nullptr);
    const auto startAt = [&](int page) {
        layer.caretPage = page;
        TextPosition start{0, 0};
        double line[4] = {0, 0, 0, 0};
        text->GetCharRect(page, &start, line);
        layer.caretPos[0] = start.word;
        layer.caretPos[1] = start.caret;
        CopyLine(line, layer.caretLine);
        CopyLine(line, layer.referenceLine);
        layer.anchorPage = page;
        layer.anchorPos[0] = start.word;
        layer.anchorPos[1] = start.caret;
        CopyLine(line, layer.anchorLine);
    };
    if (continuous) {
        if (layer.caretPage <= 0) {
            layer.caretPage = m_book->m_currentPage;
            layer.caretPos[0] = -1;
        }
        if (layer.caretPos[0] < 0) startAt(layer.caretPage);
        if (layer.caretPage != m_book->m_currentPage) m_book->SetCurrentPage(layer.caretPage, false);
    } else if (layer.caretPos[0] < 0 || layer.caretPage != m_book->m_currentPage) {
        startAt(m_book->m_currentPage);
    }

    double line[4];
    CopyLine(dx != 0 ? layer.caretLine : layer.referenceLine, line);
    int page = layer.caretPage;
    TextPosition pos{layer.caretPos[0], layer.caretPos[1]};
    int r = text->GetCharPositionRect(page, &pos, line, dx, dy);
    // Past either end of a page the caret goes on to the pages around it,
    // over pages without text.
    const auto turn = [&](int delta, TextPosition from, bool again(int)) {
        while (again(r)) {
            const int before = m_book->m_currentPage;
            if (continuous)
                m_book->SetCurrentPage(before + delta, false);
            else
                m_book->GoToPage(before + delta);
            if (m_book->m_currentPage == before) break;
            page = m_book->m_currentPage;
            pos = from;
            r = text->GetCharPositionRect(page, &pos, line, 0, 0);
        }
    };
    if (r < 0)
        turn(-1, {kTextEnd, kTextEnd}, [](int v) { return v < 0 || v == kTextEnd; });
    else if (r == kTextEnd)
        turn(1, {-1, 0}, [](int v) { return v == kTextEnd; });

    const bool moved = r >= 1 && r < kTextEnd;
    if (moved) {
        OnView([&] { m_book->XorSelections(); });
        layer.caretPage = page;
        layer.caretPos[0] = pos.word;
        layer.caretPos[1] = pos.caret;
        CopyLine(line, layer.caretLine);
        if (dx != 0) CopyLine(line, layer.referenceLine);
        if (!shift || layer.anchorPos[0] < 0) {
            layer.anchorPage = page;
            layer.anchorPos[0] = pos.word;
            layer.anchorPos[1] = pos.caret;
            CopyLine(line, layer.anchorLine);
        }
        // Anchor and caret together select nothing.
        const int from[2] = {layer.anchorPos[0], layer.anchorPos[1]}, to[2] = {pos.word, pos.caret};
        m_book->SelectTextRange(layer.anchorPage, from, page, to, 0);
        OnView([&] { m_book->XorSelections(); });
    }
    if (shown) layer.DrawCaret(nullptr);
    if (moved && m_bookView) {
        double rect[4] = {std::min(line[0], line[2]), std::min(line[1], line[3]), std::max(line[0], line[2]),
                          std::max(line[1], line[3])};
        m_bookView->SendEvent(DOC_EVENT_SHOW_RECT, reinterpret_cast<intptr_t>(rect));
    }
    return moved ? 1 : 0;
}
