#pragma once
// Where outlines and handles of annotation models are drawn: a few shapes in
// device pixels with the canvas's current pen and brush. The view's exact
// XOR canvas comes with the annotation layer; this one draws through a
// graphics, and tests record the calls.
#include <cstdint>
#include <vector>

// Only declared here: the drawing layer's headers stay out of the code that
// includes this one.
namespace plat {
class Graphics;
class GraphicsPath;
}  // namespace plat

namespace tavro {

struct CanvasPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CanvasPoint &o) const = default;
};

class AnnotCanvas {
public:
    virtual ~AnnotCanvas() = default;
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    virtual void Line(int x1, int y1, int x2, int y2) = 0;
    virtual void Polyline(const std::vector<CanvasPoint> &points) = 0;
    virtual void Polygon(const std::vector<CanvasPoint> &points) = 0;
};

// Strokes (and, with a brush, fills) the shapes on a graphics.
class GraphicsCanvas : public AnnotCanvas {
public:
    // The graphics must outlive the canvas; the pen is one pixel black.
    explicit GraphicsCanvas(plat::Graphics *graphics);
    void SetPen(uint32_t color, float width);
    // A brush of alpha 0 leaves shapes unfilled.
    void SetBrush(uint32_t color);

    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Line(int x1, int y1, int x2, int y2) override;
    void Polyline(const std::vector<CanvasPoint> &points) override;
    void Polygon(const std::vector<CanvasPoint> &points) override;

private:
    void Draw(const plat::GraphicsPath &path, bool closed);

    plat::Graphics *graphics;
    uint32_t penColor = 0xFF000000;
    float penWidth = 1;
    uint32_t brushColor = 0;
};

// A device context of the view: a graphics over its back buffer (the clip
// box is the graphics' clip bounds) and the canvas of its outlines.
struct AnnotDC {
    plat::Graphics *graphics = nullptr;
    AnnotCanvas *canvas = nullptr;
};

}  // namespace tavro
