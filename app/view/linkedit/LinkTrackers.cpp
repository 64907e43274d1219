#include "view/linkedit/LinkTrackers.h"

#include <cmath>
#include <cstdlib>

#include "view/ViewConstants.h"
#include "view/linkedit/CToolLinkSel.h"

namespace tavro {

plat::ui::Rect ScaledLinkRect(const plat::ui::Rect &initial, int handle, int dx, int dy, bool shift, bool ctrl) {
    plat::ui::Rect r = initial;
    switch (handle) {
        case 0: r.left += dx, r.top += dy; break;
        case 1: r.right += dx, r.top += dy; break;
        case 2: r.right += dx, r.bottom += dy; break;
        case 3: r.left += dx, r.bottom += dy; break;
        case 4: r.top += dy; break;
        case 5: r.right += dx; break;
        case 6: r.bottom += dy; break;
        case 7: r.left += dx; break;
        default: return r;
    }
    const int w0 = initial.width(), h0 = initial.height();
    if (shift && handle <= 3 && w0 != 0 && h0 != 0) {
        const double t = double(r.width()) / w0, u = double(r.height()) / h0;
        if (std::fabs(t - 1) > std::fabs(u - 1)) {
            const int v = int(h0 * t - h0);
            if (handle <= 1) {
                r.top = initial.top - v;
                dy = -v;
            } else {
                r.bottom = initial.bottom + v;
                dy = v;
            }
        } else {
            const int w = int(w0 * u - w0);
            if (handle == 0 || handle == 3) {
                r.left = initial.left - w;
                dx = -w;
            } else {
                r.right = initial.right + w;
                dx = w;
            }
        }
    }
    if (ctrl) {
        switch (handle) {
            case 0: r.right -= dx, r.bottom -= dy; break;
            case 1: r.left -= dx, r.bottom -= dy; break;
            case 2: r.left -= dx, r.top -= dy; break;
            case 3: r.right -= dx, r.top -= dy; break;
            case 4: r.bottom -= dy; break;
            case 5: r.left -= dx; break;
            case 6: r.top -= dy; break;
            case 7: r.right -= dx; break;
        }
    }
    return r;
}

}  // namespace tavro

using plat::ui::Rect;
using tavro::BookPoint;

// No minimum size: the class library's would push the tracked corner away
// from the pointer and add its size to the offset.
CLinkMoveTracker::CLinkMoveTracker(CToolLinkSel *tool, tavro::ViewFeedback *view) : CRectTracker(view), m_tool(tool) {}

bool CLinkMoveTracker::Track(BookPoint start) {
    m_start = m_current = start;
    if (!m_view) return false;
    const bool ended = m_view->TrackMouse(start, [this](const plat::ui::Rect &, const plat::ui::Rect &now) {
        Follow({now.right, now.bottom});
    });
    return ended && m_started;
}

void CLinkMoveTracker::Follow(BookPoint pointer) {
    m_current = pointer;
    if (!m_started &&
        (std::abs(pointer.x - m_start.x) > kStartDistance || std::abs(pointer.y - m_start.y) > kStartDistance))
        m_started = true;
    if (!m_started) return;
    const int dx = pointer.x - m_start.x, dy = pointer.y - m_start.y;
    if (dx == m_dx && dy == m_dy) return;
    m_tool->DrawSelection(m_dx, m_dy, nullptr);
    m_dx = dx;
    m_dy = dy;
    m_tool->DrawSelection(m_dx, m_dy, nullptr);
}

CLinkScaleTracker::CLinkScaleTracker(CToolLinkSel *tool, tavro::ViewFeedback *view, const plat::ui::Rect &initial,
                                     int handle)
    : CRectTracker(view), m_initial(initial), m_current(initial), m_handle(handle), m_tool(tool) {}

bool CLinkScaleTracker::Track(BookPoint start) {
    m_start = start;
    if (!m_view) return false;
    const bool ended = m_view->TrackMouse(start, [this](const plat::ui::Rect &, const plat::ui::Rect &now) {
        Follow({now.right, now.bottom});
    });
    return ended && m_started;
}

void CLinkScaleTracker::Follow(BookPoint pointer) {
    const int dx = pointer.x - m_start.x, dy = pointer.y - m_start.y;
    if (!m_started && (std::abs(dx) > kStartDistance || std::abs(dy) > kStartDistance)) m_started = true;
    if (!m_started) return;
    const unsigned mods = m_view ? m_view->FeedbackModifiers() : 0;
    const plat::ui::Rect next =
        tavro::ScaledLinkRect(m_initial, m_handle, dx, dy, mods & tavro::kModShift, mods & tavro::kModCtrl);
    m_tool->DrawSelection(0, 0, &m_current);
    m_current = next;
    m_tool->DrawSelection(0, 0, &m_current);
}
