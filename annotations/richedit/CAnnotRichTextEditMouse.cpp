// Positions under points, the mouse, and input-method composition.
#include <algorithm>
#include <cmath>

#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "ui/core/InputMethod.h"
#include "writer/RichTextDoc.h"

namespace {

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kSpace = u' ';

}  // namespace

// --- positions

int CAnnotRichTextEdit::LineOfPos(int position, bool preferPrevious) const {
    if (m_lineRanges.empty()) return -1;
    if (preferPrevious && position > 0) --position;
    if (position < 0) return 0;
    if (position > m_lineRanges.back()[1]) return int(m_lineRanges.size()) - 1;
    for (size_t i = 0; i < m_lineRanges.size(); ++i)
        if (position >= m_lineRanges[i][0] && position <= m_lineRanges[i][1]) return int(i);
    return -1;
}

int CAnnotRichTextEdit::LineFromY(double y) const {
    const int lines = int(m_lineRanges.size());
    if (lines == 0) return -1;
    for (int i = 0; i < lines; ++i) {
        if (y >= CellBox(m_lineRanges[size_t(i)][0])[1]) return i;
        if (i + 1 < lines && y > CellBox(m_lineRanges[size_t(i) + 1][0])[3]) return i;
    }
    return lines - 1;
}

int CAnnotRichTextEdit::PosInLine(int line, bool excludeFinalLineFeed, int *atLineEnd, double x) const {
    *atLineEnd = 0;
    if (line < 0 || line >= int(m_lineRanges.size())) return 0;
    const int first = m_lineRanges[size_t(line)][0], last = m_lineRanges[size_t(line)][1];
    if (first == last) return first;
    int end = last;
    if (excludeFinalLineFeed && last < CellCount() && m_doc->getCell(last).ch == kLineFeed) --end;
    const Box f = CellBox(first), e = CellBox(end);
    int result = -1;
    const Box &rf = m_cellBoxes[size_t(first)], &re = m_cellBoxes[size_t(end)];
    if (rf[0] <= re[2]) {
        if (x <= f[0])
            result = first;
        else if (x >= e[2])
            result = end;
    } else {
        if (x >= e[2])
            result = first;
        else if (x <= e[0])
            result = end;
    }
    for (int i = first; result < 0 && i <= end; ++i) {
        const Box b = CellBox(i);
        if (x >= b[0] && x <= b[2]) result = i;
    }
    if (result < 0) {
        double best = INFINITY;
        for (int i = first; i <= end; ++i) {
            const Box b = CellBox(i);
            const double d = std::abs((b[0] + b[2]) / 2 - x);
            if (d < best) best = d, result = i;
        }
    }
    if (result >= 0 && result < CellCount()) {
        const Box b = CellBox(result);
        if (std::abs(b[2] - x) <= std::abs(x - b[0])) ++result;
    }
    *atLineEnd = result == last + 1 ? 1 : 0;
    return result;
}

int CAnnotRichTextEdit::PosFromPoint(tavro::BookPoint point, int *atLineEnd) {
    *atLineEnd = 0;
    if (CellCount() <= 1) return 0;
    const TFPoint p = DeviceToText(point);
    const int line = LineFromY(p.y);
    return line < 0 ? 0 : PosInLine(line, true, atLineEnd, p.x);
}

int CAnnotRichTextEdit::SetCaretFromPoint(tavro::BookPoint point) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int atEnd = 0;
    const int pos = PosFromPoint(point, &atEnd);
    SetSelection(pos, pos, atEnd != 0);
    UpdateCaret(0);
    Repaint();
    return pos;
}

// --- mouse

void CAnnotRichTextEdit::OnLButtonDown(unsigned flags, tavro::BookPoint point) {
    if (!IsOpen()) return;
    if (!m_focused) OnSetFocus();
    const auto now = std::chrono::steady_clock::now();
    using Clock = std::chrono::steady_clock;
    if (m_lastClick != Clock::time_point{} && m_dblClick != Clock::time_point{}) {
        const auto between = m_dblClick - m_lastClick, since = now - m_dblClick;
        m_lastClick = m_dblClick = {};
        if (since * 10 <= between * 15) {
            SelectParagraphAt(point, flags & tavro::MK_SHIFT);
            return;
        }
    }
    m_lastClick = now;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (StartBoxDrag(point)) return;
    const int anchor = m_anchor, caret = m_caret;
    m_dragMode = 1;
    int atEnd = 0;
    const int pos = PosFromPoint(point, &atEnd);
    m_caretAtLineEnd = atEnd;
    if (!(flags & tavro::MK_SHIFT)) m_anchor = pos;
    m_caret = pos;
    FreePendingStyleUnlessAt();
    UpdateCaret(0);
    if (anchor != m_anchor || caret != m_caret) Repaint();
}

void CAnnotRichTextEdit::OnMouseMove(unsigned, tavro::BookPoint point) {
    if (!IsOpen()) return;
    if (m_dragMode == kFrameMove || m_dragMode == kFrameWiden) {
        BoxDragStep(point);
        return;
    }
    if (m_dragMode == 0 && m_annotIndex < 0) ShowFrameCursor(HitTestFrame(point));
    if (m_dragMode != 1) return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int atEnd = 0;
    const int pos = PosFromPoint(point, &atEnd);
    if (pos == m_caret) return;
    m_caret = pos;
    m_caretAtLineEnd = atEnd;
    FreePendingStyleUnlessAt();
    UpdateCaret(1);
    Repaint();
}

void CAnnotRichTextEdit::OnLButtonUp(unsigned flags, tavro::BookPoint point) {
    if (m_dragMode == 0) return;
    if (m_dragMode == 1) OnMouseMove(flags, point);
    if ((m_dragMode == kFrameMove || m_dragMode == kFrameWiden) && IsOpen()) EndBoxDrag(point);
    m_dragMode = 0;
    UpdateCaret(1);
}

void CAnnotRichTextEdit::OnLButtonDblClk(unsigned flags, tavro::BookPoint point) {
    if (!IsOpen()) return;
    m_dblClick = std::chrono::steady_clock::now();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int atEnd = 0;
    const int pos = PosFromPoint(point, &atEnd);
    const int anchor = flags & tavro::MK_SHIFT ? m_anchor : pos;
    int lo = std::min(anchor, pos), hi = std::max(anchor, pos);
    const int n = CellCount();
    auto separates = [&](int i) { return m_doc->getCell(i).ch == kSpace || m_doc->getCell(i).ch == kLineFeed; };
    while (lo > 0 && !separates(lo - 1)) --lo;
    while (hi < n && !separates(hi)) ++hi;
    const bool forward = pos >= anchor;
    m_anchor = forward ? lo : hi;
    m_caret = forward ? hi : lo;
    const int line = LineOfPos(m_caret, false);
    m_caretAtLineEnd = line >= 0 && m_lineRanges[size_t(line)][0] == m_caret && m_caret > m_anchor ? 1 : 0;
    FreePendingStyleUnlessAt();
    UpdateCaret(0);
    Repaint();
}

void CAnnotRichTextEdit::SelectParagraphAt(tavro::BookPoint point, bool shift) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int atEnd = 0;
    const int pos = PosFromPoint(point, &atEnd);
    const int anchor = shift ? m_anchor : pos;
    int lo = std::min(anchor, pos), hi = std::max(anchor, pos);
    const int n = CellCount();
    while (lo > 0 && m_doc->getCell(lo - 1).ch != kLineFeed) --lo;
    while (hi < n && m_doc->getCell(hi).ch != kLineFeed) ++hi;
    hi = std::min(hi + 1, n);
    m_anchor = lo;
    m_caret = hi;
    const int line = LineOfPos(m_caret, false);
    m_caretAtLineEnd = (line >= 0 && m_lineRanges[size_t(line)][0] == m_caret) || m_caret == n ? 1 : 0;
    FreePendingStyleUnlessAt();
    UpdateCaret(0);
    Repaint();
}

// --- input-method composition

int CAnnotRichTextEdit::OnImeMessage(ImeMessage message, int flags) {
    if (m_closing) return 0;
    if (message == ImeMessage::StartComposition) return 1;
    if (!IsOpen()) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (message == ImeMessage::EndComposition) {
        if (m_composing) {
            m_composing = 0;
            // The input method dropped its pre-edit: the composed text
            // stays as typed when asked to, else it goes.
            if (!(flags & plat::GCS_RESULTSTR)) {
                const int lo = std::min(m_anchor, m_caret);
                DeleteRange(m_anchor, m_caret);
                CollapseAt(lo);
            } else {
                CollapseAt(std::max(m_anchor, m_caret));
            }
            SetCells(nullptr, 0);
            if (m_currentUndo && m_currentUndo->snapshot.empty()) {
                if (flags & plat::GCS_RESULTSTR)
                    CommitUndo();
                else
                    DropEmptyUndo();
            }
            UpdatePlacement(0);
        }
        UpdateCaret(1);
        return 1;
    }
    bool changed = false, handled = false;
    if (flags & plat::GCS_RESULTSTR) {
        handled = true;
        if (!m_composing) PushUndo(nullptr);
        m_composing = 0;
        const std::unique_ptr<std::u16string> result = GetImeCompositionString(m_view, plat::GCS_RESULTSTR);
        const int n = result ? int(result->size()) : 0;
        if (n > 0) {
            if (n > 1 || !SelectionEmpty()) {
                const int lo = std::min(m_anchor, m_caret);
                ReplaceRange(m_anchor, m_caret, *result);
                m_anchor = m_caret = lo;
                SetCells(nullptr, 0);
                MoveCaret(n, 0, false);
            } else {
                InsertChar(m_caret, (*result)[0]);
                SetCells(nullptr, 0);
                MoveCaret(1, 0, false);
            }
            CommitUndo();
            changed = true;
        } else {
            // An empty result ends a composition the input method withdrew.
            if (!SelectionEmpty()) {
                const int lo = std::min(m_anchor, m_caret);
                DeleteRange(m_anchor, m_caret);
                CollapseAt(lo);
                SetCells(nullptr, 0);
                changed = true;
            }
            DropEmptyUndo();
        }
    }
    if (flags & plat::GCS_COMPSTR) {
        handled = true;
        if (!m_composing) {
            m_composing = 1;
            PushUndo(nullptr);
        }
        const std::unique_ptr<std::u16string> text = GetImeCompositionString(m_view, plat::GCS_COMPSTR);
        const int n = text ? int(text->size()) : 0;
        const int lo = std::min(m_anchor, m_caret);
        if (n > 0) {
            ReplaceRange(m_anchor, m_caret, *text);
            m_caret = lo;
            m_anchor = lo + n;
            m_caretAtLineEnd = 0;
            changed = true;
        } else if (!SelectionEmpty()) {
            DeleteRange(m_anchor, m_caret);
            CollapseAt(lo);
            changed = true;
        }
        if (changed) SetCells(nullptr, 0);
    }
    if (changed) {
        UpdatePlacement(0);
        UpdateCaret(1);
    }
    return handled ? 1 : 0;
}
