#pragma once
// The two drags of the link selection tool: moving the selection, drawn at
// the offset as it goes, and resizing one link by a handle.
#include "book/BookGeometry.h"
#include "view/ViewTrackers.h"

class CToolLinkSel;

namespace tavro {

// Handle codes: corners 0 top-left, 1 top-right, 2 bottom-right, 3
// bottom-left; edges 4 top, 5 right, 6 bottom, 7 left; 8 inside.
enum LinkHandle { kHandleInside = 8, kHandleNone = -1 };

// The rectangle a handle drag by (dx, dy) makes of initial: Shift on a
// corner keeps the proportions, Ctrl moves the opposite sides the other
// way (about the centre).
plat::ui::Rect ScaledLinkRect(const plat::ui::Rect &initial, int handle, int dx, int dy, bool shift, bool ctrl);

}  // namespace tavro

class CLinkMoveTracker : public tavro::CRectTracker {
public:
    // Moves under this many pixels in both directions change nothing.
    static constexpr int kStartDistance = 4;
    CLinkMoveTracker(CToolLinkSel *tool, tavro::ViewFeedback *view);
    // True when the left button ended a drag that started.
    bool Track(tavro::BookPoint start);
    // Fed by Track, or by hand.
    void Follow(tavro::BookPoint pointer);

    tavro::BookPoint m_start;
    tavro::BookPoint m_current;
    int m_dx = 0;
    int m_dy = 0;
    bool m_started = false;

protected:
    void DrawTrackerRect(const plat::ui::Rect &) override {}

private:
    CToolLinkSel *m_tool;
};

class CLinkScaleTracker : public tavro::CRectTracker {
public:
    static constexpr int kStartDistance = 1;
    CLinkScaleTracker(CToolLinkSel *tool, tavro::ViewFeedback *view, const plat::ui::Rect &initial, int handle);
    bool Track(tavro::BookPoint start);
    void Follow(tavro::BookPoint pointer);

    plat::ui::Rect m_initial;
    plat::ui::Rect m_current;
    tavro::BookPoint m_start;
    bool m_started = false;
    int m_handle;

protected:
    void DrawTrackerRect(const plat::ui::Rect &) override {}

private:
    CToolLinkSel *m_tool;
};
