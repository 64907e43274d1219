#pragma once
// Pens and brushes of the layer. A pen's width is in world units (the
// graphics' transform applies to it); its dash lengths and dash offset are
// multiples of the pen width.
#include <utility>
#include <vector>

#include "gdiplus/GpMatrix.h"
#include "gdiplus/GpTypes.h"

namespace plat {

class Bitmap;

class Pen {
public:
    Pen(ARGB colorA, float widthA) : color(colorA), width(widthA) {}

    ARGB GetColor() const { return color; }
    void SetColor(ARGB c) { color = c; }
    float GetWidth() const { return width; }
    void SetWidth(float w) { width = w; }
    // InvalidParameter for an empty array or a length that is not positive.
    Status SetDashArray(const float *lengths, int count);
    const std::vector<float> &GetDashArray() const { return dashes; }
    Status SetDashStyle(DashStyle style);
    DashStyle GetDashStyle() const { return dashStyle; }
    void SetDashOffset(float offset) { dashOffset = offset; }
    float GetDashOffset() const { return dashOffset; }
    void SetLineJoin(LineJoin join) { lineJoin = join; }
    LineJoin GetLineJoin() const { return lineJoin; }
    // Limits below 1 are raised to 1.
    void SetMiterLimit(float limit) { miterLimit = limit < 1 ? 1 : limit; }
    float GetMiterLimit() const { return miterLimit; }
    void SetLineCap(LineCap start, LineCap end, DashCap dash) {
        startCap = start;
        endCap = end;
        dashCap = dash;
    }
    LineCap GetStartCap() const { return startCap; }
    LineCap GetEndCap() const { return endCap; }
    DashCap GetDashCap() const { return dashCap; }

private:
    ARGB color;
    float width;
    std::vector<float> dashes;
    DashStyle dashStyle = DashStyleSolid;
    float dashOffset = 0;
    LineJoin lineJoin = LineJoinMiter;
    float miterLimit = 10;
    LineCap startCap = LineCapFlat, endCap = LineCapFlat;
    DashCap dashCap = DashCapFlat;
};

class Brush {
public:
    enum Kind { solid, linearGradient, meshGradient, radialGradient, texture };
    virtual ~Brush() = default;
    virtual Kind GetKind() const = 0;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(ARGB colorA) : color(colorA) {}
    Kind GetKind() const override { return solid; }
    ARGB GetColor() const { return color; }
    void SetColor(ARGB c) { color = c; }

private:
    ARGB color;
};

// Colours change linearly from point1 (color1) to point2 (color2) along
// the line through them and stay constant across it.
class LinearGradientBrush : public Brush {
public:
    LinearGradientBrush(PointF point1A, PointF point2A, ARGB color1A, ARGB color2A)
        : point1(point1A), point2(point2A), color1(color1A), color2(color2A) {}
    Kind GetKind() const override { return linearGradient; }
    void SetWrapMode(WrapMode mode) { wrap = mode; }
    WrapMode GetWrapMode() const { return wrap; }

    PointF point1, point2;
    ARGB color1, color2;
    // Colours between the ends, at offsets 0 to 1 from point1 to point2 in
    // rising order: when given, they replace color1 and color2.
    std::vector<std::pair<float, ARGB>> stops;

private:
    WrapMode wrap = WrapModeTile;
};

// Colours change from the circle (center0, radius0) to the circle
// (center1, radius1), both in the brush's own space, which transform maps
// to world units; beyond the two circles the end colours go on when
// extend is set, and nothing is painted otherwise. A PDF page keeps it as a
// shading.
class RadialGradientBrush : public Brush {
public:
    Kind GetKind() const override { return radialGradient; }
    PointF center0, center1;
    float radius0 = 0, radius1 = 0;
    bool extend = false;
    Matrix transform;
    // At offsets 0 to 1 from the first circle to the second, rising.
    std::vector<std::pair<float, ARGB>> stops;
};

// Gouraud triangles and tensor-product patches: across each, the colour
// blends from its corners'; outside them nothing is painted. A PDF page
// keeps them as a shading.
class MeshGradientBrush : public Brush {
public:
    struct Triangle {
        PointF corners[3];
        ARGB colors[3];
    };
    // A tensor-product patch: points[i][j] is the control point p(i, j)
    // of PDF's numbering (p00, p03, p33 and p30 its corners); colors are
    // those of p00, p03, p33 and p30.
    struct Patch {
        PointF points[4][4];
        ARGB colors[4];
    };
    Kind GetKind() const override { return meshGradient; }
    std::vector<Triangle> triangles;
    std::vector<Patch> patches;
};

// A bitmap repeated over the whole plane in both directions: transform maps
// its pixels (the corner of pixel (0, 0) at the origin) to world units.
// With nearest, each pixel takes the bitmap pixel it falls in (for copies on
// whole pixels); otherwise neighbours are blended. The opacity multiplies
// the bitmap's alpha. The bitmap must outlive the brush.
class TextureBrush : public Brush {
public:
    explicit TextureBrush(Bitmap *imageA) : image(imageA) {}
    Kind GetKind() const override { return texture; }
    Bitmap *image;
    Matrix transform;
    bool nearest = false;
    float opacity = 1;
};

}  // namespace plat
