#pragma once
// The annotation canvas over the view's pixels by exact XOR: the models'
// outlines and handles drawn twice leave the pixels as they were. The pen
// is the selection's hatched 3-pixel pen over its background colour, a
// one-pixel white pen (inverting) or none; the brush none, white
// (inverting), black (no change) or a solid colour XORed in.
#include <cstdint>

#include "annotations/model/AnnotCanvas.h"
#include "book/BookGeometry.h"
#include "book/BookPaint.h"
#include "view/XorFigures.h"

namespace tavro {

// The selection's pen is the figures' kSelectionPenWidth over
// kShapeTrackerColor.
// The primary selection's handles (0x00BBGGRR).
constexpr uint32_t kPrimaryHandleColor = 0x00FFFF00;

class XorAnnotCanvas : public AnnotCanvas {
public:
    enum class Pen { None, Hatched, White };
    enum class Brush { None, White, Black, Solid };

    explicit XorAnnotCanvas(const PixelBuffer &pixels, BookPoint origin = {}) : pixels_(pixels), origin_(origin) {}

    void SetPen(Pen pen) { pen_ = pen; }
    // colorRef: for Brush::Solid.
    void SetBrush(Brush brush, uint32_t colorRef = 0) {
        brush_ = brush;
        brushColor_ = colorRef;
    }
    // Figures are drawn moved by the origin (a move drag's offset).
    void SetOrigin(BookPoint origin) { origin_ = origin; }

    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Line(int x1, int y1, int x2, int y2) override;
    void Polyline(const std::vector<CanvasPoint> &points) override;
    void Polygon(const std::vector<CanvasPoint> &points) override;
    // The dotted focus frame of a rectangle.
    void FocusRect(const plat::ui::Rect &rect);

    // Every pixel changed so far lies inside.
    const plat::ui::Rect &changed() const { return changed_; }

private:
    void Note(const plat::ui::Rect &r);
    plat::ui::Rect Moved(int left, int top, int right, int bottom) const;

    PixelBuffer pixels_;
    BookPoint origin_;
    Pen pen_ = Pen::Hatched;
    Brush brush_ = Brush::None;
    uint32_t brushColor_ = 0;
    plat::ui::Rect changed_;
};

}  // namespace tavro
