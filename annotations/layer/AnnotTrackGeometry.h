#pragma once
// The geometry of the annotation drags in device pixels: where a resize
// handle puts the rectangle's edges (Shift keeps a corner drag's
// proportions, Ctrl grows the rectangle about its centre), when each drag
// counts as started, and the offset of a move drag.
#include "book/BookGeometry.h"

namespace tavro {

// Handle codes of HitTestHandles: the corners clockwise from the top left,
// then the edges top, right, bottom and left; the body is 8.
enum AnnotHandle : int {
    kHandleTopLeft = 0,
    kHandleTopRight = 1,
    kHandleBottomRight = 2,
    kHandleBottomLeft = 3,
    kHandleTop = 4,
    kHandleRight = 5,
    kHandleBottom = 6,
    kHandleLeft = 7,
};

// A resize starts once the pointer is more than this off the press point
// on an axis; a move drag once it is more than kMoveStartDistance off.
constexpr int kResizeStartDistance = 1;
constexpr int kMoveStartDistance = 4;

bool ResizeDragStarted(int dx, int dy);
bool MoveDragStarted(int dx, int dy);

// The rectangle a handle drag of (dx, dy) from start gives; start is the
// normalised device rectangle the drag began with.
plat::ui::Rect ResizedHandleRect(const plat::ui::Rect &start, int handle, int dx, int dy, bool keepProportions,
                                 bool aboutCentre);

// The offset a move drag of (dx, dy) shows: without Shift, an axis that
// moved kMoveStartDistance or less stays put.
BookPoint MoveDragOffset(int dx, int dy, bool shift);

}  // namespace tavro
