// The list editor's hit test, mouse, keys, repeat timers and selection.
#include <algorithm>
#include <cmath>

#include "annotations/fieldedit/CAnnotTextList.h"
#include "annotations/fieldedit/DrawRotatedFieldFrame.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "book/DocEvents.h"
#include "ui/core/Services.h"
#include "ui/core/Window.h"

// --- hit test

bool CAnnotTextList::BarPosition(tavro::BookPoint p, double *along, double *across) const {
    const tavro::TurnedBox box = tavro::TurnBox(m_innerRect, m_barSide);
    plat::Matrix inverse = box.toView;
    if (inverse.Invert() != plat::Ok) return false;
    double x = p.x + 0.5, y = p.y + 0.5;
    inverse.TransformPoint(&x, &y);
    *along = y;
    *across = x;
    return x >= box.width - kBarWidth && x < box.width && y >= 0 && y < box.height;
}

int CAnnotTextList::HitTest(tavro::BookPoint p) const {
    const bool dragging = m_tracking && !m_thumbDrag;
    if (!m_innerRect.contains(p.x, p.y) && !dragging) return kHitNone;
    if (!dragging && !AllRowsFit()) {
        if (m_upRect.contains(p.x, p.y)) return kHitUp;
        if (m_downRect.contains(p.x, p.y)) return kHitDown;
        double along = 0, across = 0;
        if (BarPosition(p, &along, &across)) {
            int start = 0, length = 0;
            ThumbSpan(&start, &length);
            if (along < start) return kHitPageUp;
            if (along >= start + length) return kHitPageDown;
            return kHitThumb;
        }
    }
    const bool vertical = m_barSide % 2 == 0;
    const int c = vertical ? p.y : p.x;
    // The visible rows first: the usual answer without a walk of all.
    auto spans = [&](int i) {
        const plat::ui::Rect &r = m_itemClientRects[size_t(i)];
        return vertical ? c >= r.top && c < r.bottom : c >= r.left && c < r.right;
    };
    const int n = int(m_itemClientRects.size());
    for (int i = std::max(0, m_topIndex); i < std::min(n, m_topIndex + m_visibleRows + 1); ++i)
        if (spans(i)) return i;
    for (int i = 0; i < n; ++i)
        if (spans(i)) return i;
    if (!dragging || n == 0) return kHitNone;
    auto centre = [&](int i) {
        const plat::ui::Rect &r = m_itemClientRects[size_t(i)];
        return vertical ? (r.top + r.bottom) / 2.0 : (r.left + r.right) / 2.0;
    };
    return std::abs(c - centre(0)) <= std::abs(c - centre(n - 1)) ? 0 : n - 1;
}

// --- scrolling

bool CAnnotTextList::ScrollTo(int top) {
    top = std::clamp(top, 0, MaxTop());
    if (top == m_topIndex) return false;
    m_topIndex = top;
    Relayout();
    return true;
}

bool CAnnotTextList::ScrollBy(int rows) { return ScrollTo(m_topIndex + rows); }

void CAnnotTextList::StartRepeat(int id) {
    StopRepeat();
    plat::Timers *timers = plat::services().timers;
    if (!timers) return;
    m_repeatTimer = id;
    m_timerId = timers->start(kRepeatPeriod, [this] { OnRepeat(); });
}

void CAnnotTextList::StopRepeat() {
    plat::Timers *timers = plat::services().timers;
    if (timers && m_timerId) timers->stop(m_timerId);
    m_timerId = 0;
    m_repeatTimer = 0;
}

void CAnnotTextList::OnRepeat() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    bool moved = false;
    switch (m_repeatTimer) {
        case kTimerRowBack: moved = ScrollBy(-1); break;
        case kTimerRowForward: moved = ScrollBy(1); break;
        case kTimerPageBack: moved = ScrollBy(-m_visibleRows); break;
        case kTimerPageForward: moved = ScrollBy(m_visibleRows); break;
        default: break;
    }
    const bool more =
        m_repeatTimer == kTimerRowBack || m_repeatTimer == kTimerPageBack ? m_topIndex > 0 : m_topIndex < MaxTop();
    if (!moved || !more) StopRepeat();
}

// --- selection

void CAnnotTextList::SelectRange(int a, int b, bool on, bool exclusive) {
    if (exclusive) std::fill(m_selected.begin(), m_selected.end(), 0);
    if (b < 0) return;
    if (a < 0) a = b;
    const int lo = std::clamp(std::min(a, b), 0, m_count - 1), hi = std::clamp(std::max(a, b), 0, m_count - 1);
    for (int i = lo; i <= hi; ++i) m_selected[size_t(i)] = on ? 1 : 0;
}

void CAnnotTextList::SetCurSel(int index) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_annot) return;
    std::fill(m_selected.begin(), m_selected.end(), 0);
    if (index >= 0 && index < m_count) m_selected[size_t(index)] = 1;
    int top = m_topIndex;
    if (!AllRowsFit() && (index < m_topIndex || index >= m_topIndex + m_visibleRows))
        top = std::min(std::max(index, 0), MaxTop());
    if (!ScrollTo(top)) Repaint();
}

void CAnnotTextList::MoveFocus(int focus, bool ctrl, bool shift) {
    m_focusIndex = focus;
    int top = m_topIndex;
    if (!AllRowsFit()) {
        if (focus < top) top = focus;
        if (focus >= top + m_visibleRows) top = focus - m_visibleRows + 1;
    }
    if (m_multiSelect) {
        if (!(shift && m_anchorIndex >= 0)) m_anchorIndex = focus;
        if (!ctrl) SelectRange(m_anchorIndex, focus, true, true);
    } else {
        SelectRange(focus, focus, true, true);
    }
    if (!ScrollTo(top)) Repaint();
}

// --- mouse

void CAnnotTextList::OnLButtonDown(unsigned flags, tavro::BookPoint point) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_annot || !m_visible) return;
    if (!m_owner && !m_focused) OnSetFocus();
    const int hit = HitTest(point);
    switch (hit) {
        case kHitThumb: {
            double along = 0, across = 0;
            BarPosition(point, &along, &across);
            int start = 0, length = 0;
            ThumbSpan(&start, &length);
            m_thumbDrag = m_tracking = true;
            m_thumbGrab = along - start;
            return;
        }
        case kHitPageDown:
            ScrollBy(m_visibleRows);
            StartRepeat(kTimerPageForward);
            return;
        case kHitPageUp:
            ScrollBy(-m_visibleRows);
            StartRepeat(kTimerPageBack);
            return;
        case kHitDown:
            ScrollBy(1);
            StartRepeat(kTimerRowForward);
            return;
        case kHitUp:
            ScrollBy(-1);
            StartRepeat(kTimerRowBack);
            return;
        default: break;
    }
    if (m_owner) {
        // A press on no item closes the list and chooses nothing.
        if (hit >= 0) PostToOwner(DOC_EVENT_LIST_PICK, hit);
        Show(false);
        return;
    }
    const std::vector<uint8_t> before = m_selected;
    const int focusBefore = m_focusIndex;
    const bool shift = flags & tavro::MK_SHIFT, ctrl = flags & tavro::MK_CONTROL;
    m_tracking = true;
    m_trackState = 1;
    if (m_multiSelect && ctrl) {
        // Ctrl on no item leaves the selection as it is.
        if (hit >= 0) {
            m_focusIndex = hit;
            if (!(shift && m_anchorIndex >= 0)) m_anchorIndex = hit;
            m_trackState = IsSelected(hit) ? -1 : 1;
            SelectRange(m_anchorIndex, hit, m_trackState > 0, false);
        }
    } else {
        m_focusIndex = hit;
        if (!(m_multiSelect && shift && m_anchorIndex >= 0)) m_anchorIndex = hit;
        SelectRange(m_multiSelect ? m_anchorIndex : hit, hit, true, true);
    }
    if (before != m_selected || focusBefore != m_focusIndex) Repaint();
}

void CAnnotTextList::OnMouseMove(unsigned flags, tavro::BookPoint point) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_annot || !m_visible) return;
    if (m_thumbDrag) {
        double along = 0, across = 0;
        BarPosition(point, &along, &across);
        int start = 0, length = 0;
        ThumbSpan(&start, &length);
        const tavro::TurnedBox box = tavro::TurnBox(m_innerRect, m_barSide);
        const int free = box.height - 2 * kBarWidth - length;
        if (free > 0) ScrollTo(int(std::lround((along - m_thumbGrab - kBarWidth) * MaxTop() / free)));
        return;
    }
    if (m_owner) {
        // The row under the pointer is the one highlighted.
        const int hit = HitTest(point);
        if (hit < 0 || (IsSelected(hit) && GetSelectedIndices(nullptr, 0) == 1)) return;
        SelectRange(hit, hit, true, true);
        Repaint();
        return;
    }
    if (!m_tracking || m_trackState == 0) return;
    const int hit = HitTest(point);
    if (hit < 0) return;
    StopRepeat();
    const std::vector<uint8_t> before = m_selected;
    int top = m_topIndex;
    if (hit < top) top = hit;
    if (hit >= top + m_visibleRows) top = hit - m_visibleRows + 1;
    m_focusIndex = hit;
    const bool ctrl = flags & tavro::MK_CONTROL;
    if (m_multiSelect && !ctrl)
        SelectRange(m_anchorIndex, hit, true, true);
    else if (m_multiSelect)
        SelectRange(m_anchorIndex, hit, m_trackState > 0, false);
    else
        SelectRange(hit, hit, true, true);
    if (!ScrollTo(top) && before != m_selected) Repaint();
}

void CAnnotTextList::OnLButtonUp(unsigned, tavro::BookPoint) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_tracking = m_thumbDrag = false;
    m_trackState = 0;
    StopRepeat();
}

void CAnnotTextList::OnLButtonDblClk(unsigned, tavro::BookPoint point) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const int hit = HitTest(point);
    if (hit == kHitUp) ScrollBy(-1);
    if (hit == kHitDown) ScrollBy(1);
}

// --- keys and focus

void CAnnotTextList::OnKeyDown(unsigned key, unsigned modifiers) {
    using namespace tavro;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_annot) return;
    const bool ctrl = modifiers & kModCtrl, shift = modifiers & kModShift;
    switch (key) {
        case VK_RETURN:
            StopRepeat();
            Show(false);
            SendToParent(DOC_EVENT_EDITOR_DONE, reinterpret_cast<intptr_t>(this));
            return;
        case VK_SPACE:
            if (!m_multiSelect || m_focusIndex < 0 || m_focusIndex >= m_count) return;
            if (ctrl)
                m_selected[size_t(m_focusIndex)] = m_selected[size_t(m_focusIndex)] ? 0 : 1;
            else
                SelectRange(m_focusIndex, m_focusIndex, true, true);
            Repaint();
            return;
        case VK_UP:
        case VK_DOWN: {
            if (m_count <= 0) return;
            const int before = m_focusIndex;
            int focus = m_focusIndex;
            if (focus < 0)
                for (int i = 0; i < m_count && focus < 0; ++i)
                    if (m_selected[size_t(i)]) focus = i;
            if (key == VK_UP)
                focus = focus >= 0 ? std::max(0, focus - 1) : m_count - 1;
            else
                focus = focus >= 0 ? std::min(m_count - 1, focus + 1) : 0;
            if (focus != before) MoveFocus(focus, ctrl, shift);
            return;
        }
        default: return;
    }
}

bool CAnnotTextList::PreTranslateMessage(const tavro::ViewMessage &msg) {
    using namespace tavro;
    if (!m_annot || msg.message != WM_KEYDOWN) return false;
    switch (msg.key) {
        case VK_BACK:
        case VK_RETURN:
        case VK_SPACE:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_INSERT:
        case VK_DELETE: OnKeyDown(msg.key, msg.modifiers); return true;
        default: return false;
    }
}

void CAnnotTextList::OnSetFocus() {
    m_focused = true;
    m_tracking = false;
}

void CAnnotTextList::OnKillFocus(bool keepsEditing) {
    StopRepeat();
    m_tracking = m_thumbDrag = false;
    if (keepsEditing) return;
    m_focused = false;
    if (m_annot) SendToParent(DOC_EVENT_EDITOR_DONE, reinterpret_cast<intptr_t>(this));
}
