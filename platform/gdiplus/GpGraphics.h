#pragma once
// Drawing onto a bitmap of the layer, or onto premultiplied 32-bit pixels
// that the caller lends (a window's image), through Cairo.
//
// World coordinates map through the world transform onto pixels; the
// pixel offset mode says where pixel centres lie (see GpTypes.h). Every
// operation answers a Status, which is also kept as the last status; a
// failed operation draws nothing and the graphics stays usable.
//
// A call log can be attached for tests: every drawing, clipping and state
// operation then appends one line describing it, with coordinates as given
// (world units) and colours as 8 hexadecimal digits AARRGGBB:
//   "Clear ff ffffff"-style lines are written as "Clear ffffffff";
//   "FillPath <brush> <winding|alternate> <path>", "DrawPath <pen> <path>",
//   "FillRectangle <brush> (x, y, w, h)", "DrawLine <pen> (x1, y1)-(x2, y2)",
//   "SetClipPath <replace|intersect> <winding|alternate> <path>",
//   "SetClipRect <replace|intersect> (x, y, w, h)", "SetClipRegion <mode>",
//   "ResetClip", "Save <token>", "Restore <token>", "SetTransform [a b c d e f]",
//   "DrawImage <w>x<h> (x, y, w, h) src (x, y, w, h)" for rectangles and
//   "DrawImage <w>x<h> (x0, y0) (x1, y1) (x2, y2) src (x, y, w, h)" for
//   parallelograms, either followed by " attributes" when attributes apply
//   and " interpolation=<mode number>" when the mode is not Bilinear.
// A brush is "solid(AARRGGBB)" or "linear(AARRGGBB-AARRGGBB)"; a pen is
// "pen(AARRGGBB w=<width> dash=[..] offset=<o> join=<j> miter=<m> caps=<s>,<e>,<d>)"
// (dash only when set); a path is its points "M x,y L x,y C x,y x,y x,y Z".
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpImageAttributes.h"
#include "gdiplus/GpMatrix.h"
#include "gdiplus/GpPath.h"
#include "gdiplus/GpPen.h"
#include "gdiplus/GpRegion.h"
#include "gdiplus/GpTypes.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;
typedef struct _cairo_surface cairo_surface_t;

namespace plat {

class TextFaces;
struct FontProgram;
struct GlyphPosition;

typedef unsigned GraphicsState;

// World coordinates go through the world transform to page coordinates;
// pages are measured in pixels, so device coordinates equal page ones.
enum CoordinateSpace : int { CoordinateSpaceWorld = 0, CoordinateSpacePage = 1, CoordinateSpaceDevice = 2 };

class Graphics {
public:
    // Drawing on a direct-colour bitmap (null for indexed bitmaps, as the
    // original platform refuses them). The bitmap must outlive the
    // graphics.
    static std::unique_ptr<Graphics> FromImage(Bitmap *bitmap);
    // Drawing on lent premultiplied ARGB32 pixels (stride bytes a row).
    static std::unique_ptr<Graphics> FromPixels(uint8_t *pixels, int width, int height, int stride);
    // Drawing on any Cairo surface (a PDF page: vectors kept) whose user
    // space at the identity is width x height pixels. The graphics holds its
    // own reference to the surface.
    static std::unique_ptr<Graphics> FromSurface(cairo_surface_t *surface, int width, int height);
    ~Graphics();
    Graphics(const Graphics &) = delete;
    Graphics &operator=(const Graphics &) = delete;

    void SetCallLog(std::vector<std::string> *log) { callLog = log; }
    Status GetLastStatus() const { return lastStatus; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

    // --- state
    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return cur.smoothing; }
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return cur.interpolation; }
    Status SetPixelOffsetMode(PixelOffsetMode mode);
    PixelOffsetMode GetPixelOffsetMode() const { return cur.pixelOffset; }
    Status SetTextRenderingHint(TextRenderingHint hint);
    TextRenderingHint GetTextRenderingHint() const { return cur.textHint; }
    // Only world units (one unit a pixel) are drawn; other units are
    // refused with NotImplemented.
    Status SetPageUnit(Unit unit);
    Status SetTransform(const Matrix &m);
    Matrix GetTransform() const { return cur.world; }
    Status MultiplyTransform(const Matrix &m, MatrixOrder order = MatrixOrderPrepend);
    Status ResetTransform() { return SetTransform(Matrix()); }
    // Maps points from one space to another (integer points are rounded
    // to the nearest).
    Status TransformPoints(CoordinateSpace dest, CoordinateSpace src, PointF *points, int count) const;
    Status TransformPoints(CoordinateSpace dest, CoordinateSpace src, Point *points, int count) const;
    // Save returns a token; Restore goes back to the state saved under it
    // and drops every later save (an unknown token changes nothing).
    GraphicsState Save();
    Status Restore(GraphicsState token);

    // --- clip
    Status SetClip(const GraphicsPath &path, CombineMode mode);
    Status SetClip(const Rect &rect, CombineMode mode);
    Status SetClip(const RectF &rect, CombineMode mode);
    Status SetClip(const Region &region, CombineMode mode);
    Status ResetClip();
    Status GetClip(Region *region) const;
    // The clip's box within the surface, in world units (integers: the
    // pixels it touches).
    Status GetClipBounds(RectF *bounds) const;
    Status GetClipBounds(Rect *bounds) const;
    bool IsClipEmpty() const;
    // Whether a world point, or any part of a world rectangle, is inside
    // the surface and the clip.
    bool IsVisible(int x, int y) const;
    bool IsVisible(const Rect &rect) const;

    // --- drawing
    // Fills the clipped surface with the colour (replacing, not blending).
    Status Clear(ARGB color);
    Status FillPath(const Brush &brush, const GraphicsPath &path);
    Status DrawPath(const Pen &pen, const GraphicsPath &path);
    Status FillRectangle(const Brush &brush, const RectF &rect);
    Status DrawLine(const Pen &pen, float x1, float y1, float x2, float y2);
    // Draws the source rectangle (pixels) of the image into a rectangle, or
    // into the parallelogram of three points (the images of the source's
    // top-left, top-right and bottom-left corners).
    Status DrawImage(Bitmap *image, const RectF &dest, const RectF &src, const ImageAttributes *attributes = nullptr);
    Status DrawImage(Bitmap *image, const PointF *destPoints, int count, const RectF &src,
                     const ImageAttributes *attributes = nullptr);
    // The whole image at (x, y), one pixel a world unit.
    Status DrawImage(Bitmap *image, float x, float y);
    // The source rectangle (pixels) of the image at (x, y), unscaled.
    Status DrawImage(Bitmap *image, float x, float y, const RectF &src);
    Status Flush();

    // --- text kept as text
    // With faces set (a PDF page; they outlive the graphics) ShowGlyphs
    // draws; elsewhere glyphs are the caller's to draw as paths or images.
    void SetTextFaces(TextFaces *faces) { textFaces = faces; }
    bool ShowsText() const { return textFaces != nullptr; }
    // Glyphs of a font program at world positions, filled in the colour;
    // fontMatrix maps the program's em square (y down) to world units, and
    // text is what the glyphs say (the surface keeps it for search and
    // copy; empty: the program's own character map tells). NotImplemented,
    // with nothing drawn, where no faces are set or the program or its
    // scale cannot be used.
    Status ShowGlyphs(const FontProgram &program, const Matrix &fontMatrix, const GlyphPosition *glyphs, int count,
                      std::u32string_view text, ARGB colour);
    // Copies the surface's pixels in the device rectangle (cut to the
    // surface) into dest at (0, 0), as a backdrop for blending; dest must
    // be a direct-colour bitmap at least as large.
    Status CopyPixels(const Rect &deviceRect, Bitmap *dest);

private:
    struct State {
        Matrix world;
        Region clip;
        SmoothingMode smoothing = SmoothingModeDefault;
        InterpolationMode interpolation = InterpolationModeBilinear;
        PixelOffsetMode pixelOffset = PixelOffsetModeDefault;
        TextRenderingHint textHint = TextRenderingHintSystemDefault;
        GraphicsState token = 0;
    };

    // Lets the factories make a Graphics with make_unique and no one else.
    struct Made {
        explicit Made() = default;
    };

public:
    explicit Graphics(Made) {}

private:
    Status done(Status s) {
        lastStatus = s;
        return s;
    }
    // Callers test callLog first, so that nothing is formatted without a log.
    void log(const std::string &line);
    // World to Cairo's device space: the world transform and the pixel
    // offset.
    Matrix deviceMatrix() const;
    void applyClip();
    // The path through m as Cairo's current path (the matrix set to m).
    void setPath(const GraphicsPath &path, const Matrix &m, bool forStroke = false);
    void setPen(const Pen &pen);
    bool setBrush(const Brush &brush);
    // Fills the current path with the source setBrush set, at the brush's
    // opacity.
    void fillWith(const Brush &brush);
    // Strokes a path that has points with the pen, through the world.
    Status strokePath(const Pen &pen, const GraphicsPath &path);
    void beginDraw();
    void endDraw();
    Status drawImageMapped(Bitmap *image, const PointF *dest, const RectF &src, const ImageAttributes *attributes);

    cairo_t *cr = nullptr;
    Bitmap *target = nullptr;
    int width = 0, height = 0;
    State cur;
    std::vector<State> saved;
    GraphicsState nextToken = 1;
    Status lastStatus = Ok;
    std::vector<std::string> *callLog = nullptr;
    TextFaces *textFaces = nullptr;
};

}  // namespace plat
