#pragma once
// The trackers of a quiz click: the pair-line tracker draws a hatched XOR
// line from the widget's centre to the pointer, snapping to the centre of
// the destination under it, with the destinations ringed meanwhile; the
// spot tracker only follows whether the pointer is inside the spot. Both
// draw no tracking frame.
#include <vector>

#include "book/BookGeometry.h"
#include "view/ViewTrackers.h"

namespace tavro {

class CPairLineWidget;
class CSpotDifferenceWidget;
class QuizBook;

// Inverts a one-pixel ellipse outline inside rect; a second call restores
// the pixels. The pixels changed as a rectangle.
plat::ui::Rect XorEllipseOutline(const PixelBuffer &buffer, const plat::ui::Rect &rect);

class CPairLineTracker : public CRectTracker {
public:
    CPairLineTracker(ViewFeedback *view, QuizBook *book, CPairLineWidget *widget, int x, int y);
    // Rings every destination (a second call erases them).
    void DrawTargets();
    // Nothing when the points are equal; drawing twice erases the line.
    void DrawRubberLine(BookPoint from, BookPoint to);

    QuizBook *m_book;
    BookPoint m_start;
    BookPoint m_press;
    BookPoint m_end;
    plat::ui::Rect m_widgetRect;
    plat::ui::Rect m_unionRect;
    bool m_moved = false;
    std::vector<plat::ui::Rect> m_destinations;
    int m_target = -1;

protected:
    void OnChangedRect(const plat::ui::Rect &before) override;
    void DrawTrackerRect(const plat::ui::Rect &) override {}
};

class CSpotDifferenceTracker : public CRectTracker {
public:
    CSpotDifferenceTracker(ViewFeedback *view, QuizBook *book, CSpotDifferenceWidget *widget, int x, int y);

    plat::ui::Rect m_widgetRect;
    bool m_inside = false;
    QuizBook *m_book;

protected:
    void OnChangedRect(const plat::ui::Rect &before) override;
    void DrawTrackerRect(const plat::ui::Rect &) override {}
};

}  // namespace tavro
