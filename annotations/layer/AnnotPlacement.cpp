#include "annotations/layer/AnnotPlacement.h"

#include <algorithm>

namespace tavro {

AnnotBox AnnotBox::Normalised(const double *rect) {
    return {std::min(rect[0], rect[2]), std::min(rect[1], rect[3]), std::max(rect[0], rect[2]),
            std::max(rect[1], rect[3])};
}

namespace {

// One axis: the far edge is tried first so that the near edge (left,
// bottom) wins when the annotation is larger than the box.
double ClampAxis(double lo, double hi, double boxLo, double boxHi, double d) {
    if (hi + d > boxHi) d -= hi + d - boxHi;
    if (lo + d < boxLo) d += boxLo - (lo + d);
    return d;
}

}  // namespace

PageOffset ClampMoveToBox(const AnnotBox &rect, const AnnotBox &cropBox, PageOffset offset) {
    return {ClampAxis(rect.x0, rect.x1, cropBox.x0, cropBox.x1, offset.dx),
            ClampAxis(rect.y0, rect.y1, cropBox.y0, cropBox.y1, offset.dy)};
}

int NormalisedRotation(int degrees) { return ((degrees % 360) + 360) % 360; }

PageEdge PageEdgeAt(int side, int rotation) {
    using E = PageEdge;
    // Rows by side on the screen, columns by rotation 0, 90, 180, 270.
    static constexpr E kEdges[4][4] = {
        {E::Left, E::Bottom, E::Right, E::Top},
        {E::Right, E::Top, E::Left, E::Bottom},
        {E::Top, E::Left, E::Bottom, E::Right},
        {E::Bottom, E::Right, E::Top, E::Left},
    };
    const int r = NormalisedRotation(rotation);
    if (side < kScreenLeft || side > kScreenBottom || r % 90 != 0) return E::None;
    return kEdges[side][r / 90];
}

PageOffset AlignOffset(const AnnotBox &reference, const AnnotBox &box, int side, int rotation) {
    switch (PageEdgeAt(side, rotation)) {
        case PageEdge::Left: return {reference.x0 - box.x0, 0};
        case PageEdge::Right: return {reference.x1 - box.x1, 0};
        case PageEdge::Top: return {0, reference.y1 - box.y1};
        case PageEdge::Bottom: return {0, reference.y0 - box.y0};
        case PageEdge::None: break;
    }
    return {};
}

AnnotBox MatchBoxSize(const AnnotBox &box, double width, double height, bool matchWidth, bool matchHeight,
                      int rotation) {
    AnnotBox b = box;
    switch (NormalisedRotation(rotation)) {
        case 0:
            if (matchWidth) b.x1 = b.x0 + width;
            if (matchHeight) b.y0 = b.y1 - height;
            break;
        case 90:
            if (matchWidth) b.y1 = b.y0 + height;
            if (matchHeight) b.x1 = b.x0 + width;
            break;
        case 180:
            if (matchWidth) b.x0 = b.x1 - width;
            if (matchHeight) b.y1 = b.y0 + height;
            break;
        case 270:
            if (matchWidth) b.y0 = b.y1 - height;
            if (matchHeight) b.x0 = b.x1 - width;
            break;
        default: break;
    }
    return b;
}

}  // namespace tavro
