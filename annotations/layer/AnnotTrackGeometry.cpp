#include "annotations/layer/AnnotTrackGeometry.h"

#include <cstdlib>

namespace tavro {

bool ResizeDragStarted(int dx, int dy) {
    return std::abs(dx) > kResizeStartDistance || std::abs(dy) > kResizeStartDistance;
}

bool MoveDragStarted(int dx, int dy) { return std::abs(dx) > kMoveStartDistance || std::abs(dy) > kMoveStartDistance; }

BookPoint MoveDragOffset(int dx, int dy, bool shift) {
    if (shift) return {dx, dy};
    return {std::abs(dx) <= kMoveStartDistance ? 0 : dx, std::abs(dy) <= kMoveStartDistance ? 0 : dy};
}

namespace {

bool IsCorner(int handle) { return handle >= kHandleTopLeft && handle <= kHandleBottomLeft; }

// Makes the other axis follow the one that changed more, in proportion to
// the start; dx or dy become the amounts that axis's edge moved, so that
// a centred resize mirrors them.
void KeepProportions(const plat::ui::Rect &start, int handle, plat::ui::Rect *r, int *dx, int *dy) {
    const int w0 = start.width(), h0 = start.height();
    if (w0 == 0 || h0 == 0) return;  // no proportion to keep
    const double rw = double(r->width()) / w0, rh = double(r->height()) / h0;
    if (std::abs(rw - 1) > std::abs(rh - 1)) {
        const int u = int(h0 * rw - h0);
        if (handle == kHandleTopLeft || handle == kHandleTopRight) {
            r->top = start.top - u;
            *dy = -u;
        } else {
            r->bottom = start.bottom + u;
            *dy = u;
        }
    } else {
        const int l = int(w0 * rh - w0);
        if (handle == kHandleTopLeft || handle == kHandleBottomLeft) {
            r->left = start.left - l;
            *dx = -l;
        } else {
            r->right = start.right + l;
            *dx = l;
        }
    }
}

}  // namespace

plat::ui::Rect ResizedHandleRect(const plat::ui::Rect &start, int handle, int dx, int dy, bool keepProportions,
                                 bool aboutCentre) {
    plat::ui::Rect r = start;
    switch (handle) {
        case kHandleTopLeft: r.left += dx, r.top += dy; break;
        case kHandleTopRight: r.right += dx, r.top += dy; break;
        case kHandleBottomRight: r.right += dx, r.bottom += dy; break;
        case kHandleBottomLeft: r.left += dx, r.bottom += dy; break;
        case kHandleTop: r.top += dy; break;
        case kHandleRight: r.right += dx; break;
        case kHandleBottom: r.bottom += dy; break;
        case kHandleLeft: r.left += dx; break;
        default: return start;
    }
    if (keepProportions && IsCorner(handle)) KeepProportions(start, handle, &r, &dx, &dy);
    if (!aboutCentre) return r;
    switch (handle) {
        case kHandleTopLeft: r.right -= dx, r.bottom -= dy; break;
        case kHandleTopRight: r.left -= dx, r.bottom -= dy; break;
        case kHandleBottomRight: r.left -= dx, r.top -= dy; break;
        case kHandleBottomLeft: r.right -= dx, r.top -= dy; break;
        case kHandleTop: r.bottom -= dy; break;
        case kHandleRight: r.left -= dx; break;
        case kHandleBottom: r.top -= dy; break;
        default: r.right -= dx; break;
    }
    return r;
}

}  // namespace tavro
