#pragma once
// Where moving, aligning and sizing put annotations, in page space (y
// upwards): the move that keeps an annotation inside the page's crop box,
// and the page edges that "left", "right", "top", "bottom" and "width" on
// the screen mean at each rotation as shown.
namespace tavro {

// A rectangle in page space, normalised (x0 <= x1, y0 <= y1).
struct AnnotBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // From x0, y0, x1, y1 in any order.
    static AnnotBox Normalised(const double *rect);
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
    bool operator==(const AnnotBox &) const = default;
};

struct PageOffset {
    double dx = 0, dy = 0;
    bool operator==(const PageOffset &) const = default;
};

// The offset that moves rect by (dx, dy) but no further than the crop
// box's edges; a rectangle wider (taller) than the box ends with its left
// (bottom) edge on the box's.
PageOffset ClampMoveToBox(const AnnotBox &rect, const AnnotBox &cropBox, PageOffset offset);

// The sides of alignment as seen on the screen, in command order.
enum ScreenSide : int { kScreenLeft = 0, kScreenRight = 1, kScreenTop = 2, kScreenBottom = 3 };
enum class PageEdge { Left, Right, Top, Bottom, None };

// The page edge shown at a side of the screen; None unless the rotation as
// shown is 0, 90, 180 or 270.
PageEdge PageEdgeAt(int side, int rotation);

// The offset that puts box's edge shown at side on the reference's.
PageOffset AlignOffset(const AnnotBox &reference, const AnnotBox &box, int side, int rotation);

// The box with the reference's on-screen width and/or height, keeping the
// corner shown at the top left; unchanged at other rotations.
AnnotBox MatchBoxSize(const AnnotBox &box, double width, double height, bool matchWidth, bool matchHeight,
                      int rotation);

// A rotation in degrees as 0..359.
int NormalisedRotation(int degrees);

}  // namespace tavro
