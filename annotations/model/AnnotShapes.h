#pragma once
// The drawn shapes: rectangles, ellipses, lines, polylines and ink. Each
// keeps its geometry and line width and hit-tests and outlines itself in
// view pixels; how it looks on the page is its appearance (the base's
// cached image).
#include <memory>
#include <vector>

#include "annotations/model/CTavroAnnotation.h"
#include "geometry/PlaneGeometry.h"

// The box kinds (rectangle, ellipse, stamp, redaction, free text) share a
// shape rectangle, a line width and the box hit test.
class CTavroBoxShapeAnnot : public CTavroAnnotation {
public:
    bool IsResizable() const override { return true; }
    void SetShapeRect(double x0, double y0, double x1, double y1) override;
    void GetShapeRect(double *out) const override;
    double GetLineWidth() const override { return lineWidth; }
    void SetLineWidth(double width) override { lineWidth = width; }
    bool MoveBy(double dx, double dy) override;

    double shape[4] = {0, 0, 0, 0};
    double lineWidth = 1.0;

protected:
    CTavroBoxShapeAnnot(double lineWidth, double x1, double y1, double x2, double y2);
    // filledAnswer: the answer inside or outside the border band of a box
    // large enough to have one.
    int BoxHitTest(CPDFBook *book, int x, int y, int filledAnswer);
    void DrawShapeOutline(CPDFBook *book, tavro::AnnotCanvas *canvas, const plat::ui::Rect *rect);
    void DrawShapeHandles(CPDFBook *book, tavro::AnnotCanvas *canvas);
    // "linewidth", "x1", "y1", "x2", "y2"; reading normalises the rectangle.
    void WriteBoxAttributes(xmlNodePtr child) const;
    void ReadBoxAttributes(xmlNodePtr child);
};

class CTavroRectangleAnnot : public CTavroBoxShapeAnnot {
public:
    CTavroRectangleAnnot(double lineWidth, double x1, double y1, double x2, double y2);

    int HitTest(CPDFBook *book, int x, int y) override;
    void DrawOutline(CPDFBook *book, tavro::AnnotCanvas *canvas, const plat::ui::Rect *given) override {
        DrawShapeOutline(book, canvas, given);
    }
    void DrawResizeHandles(CPDFBook *book, tavro::AnnotCanvas *canvas) override { DrawShapeHandles(book, canvas); }
    bool HasFillColor() const override { return true; }
    bool HasBorderWidth() const override { return true; }
    int WriteXml(xmlDocPtr doc, xmlNodePtr element) override;
    int ReadXml(xmlNodePtr element) override;

protected:
    // The element name of the kind's child.
    virtual const char *ChildName() const { return "Rectangle"; }
};

class CTavroEllipseAnnot : public CTavroRectangleAnnot {
public:
    CTavroEllipseAnnot(double lineWidth, double x1, double y1, double x2, double y2);
    int HitTest(CPDFBook *book, int x, int y) override;
    void DrawOutline(CPDFBook *book, tavro::AnnotCanvas *canvas, const plat::ui::Rect *rect) override;

protected:
    const char *ChildName() const override { return "Ellipse"; }
};

class CTavroLineAnnot : public CTavroAnnotation {
public:
    CTavroLineAnnot(double lineWidth, double x1, double y1, double x2, double y2);

    int HitTest(CPDFBook *book, int x, int y) override;
    void DrawOutline(CPDFBook *book, tavro::AnnotCanvas *canvas, const plat::ui::Rect *rect) override;
    void DrawResizeHandles(CPDFBook *book, tavro::AnnotCanvas *canvas) override;
    bool IsResizable() const override { return true; }
    bool CanResize() const override { return false; }
    void SetShapeRect(double x0, double y0, double x1, double y1) override;
    void GetShapeRect(double *out) const override;
    bool HasBorderWidth() const override { return true; }
    bool HasLineEndings() const override { return true; }
    bool HasLinePoints() const override { return true; }
    double GetLineWidth() const override { return lineWidth; }
    void SetLineWidth(double width) override { lineWidth = width; }
    bool MoveBy(double dx, double dy) override;
    int WriteXml(xmlDocPtr doc, xmlNodePtr element) override;
    int ReadXml(xmlNodePtr element) override;

    double points[4] = {0, 0, 0, 0};  // start x, y, end x, y
    double lineWidth = 1.0;
};

// The point kinds keep lists of points; their shape rectangle is the bounds.
class CTavroPointListAnnot : public CTavroAnnotation {
public:
    int HitTest(CPDFBook *book, int x, int y) override;
    void DrawOutline(CPDFBook *book, tavro::AnnotCanvas *canvas, const plat::ui::Rect *rect) override;
    bool IsResizable() const override { return true; }
    void SetShapeRect(double x0, double y0, double x1, double y1) override;
    void GetShapeRect(double *out) const override;
    bool HasBorderWidth() const override { return true; }
    double GetLineWidth() const override { return lineWidth; }
    void SetLineWidth(double width) override { lineWidth = width; }
    bool MoveBy(double dx, double dy) override;

    double lineWidth = 1.0;
    std::vector<std::vector<TFPoint>> lists;

protected:
    // Hit tests in page space (ink) or in device pixels (polyline).
    virtual bool HitsInPageSpace() const = 0;
    int PointCount() const;
};

class CTavroPolylineAnnot : public CTavroPointListAnnot {
public:
    CTavroPolylineAnnot(const TFPoint *points, int count);
    bool HasLineEndings() const override { return true; }
    int WriteXml(xmlDocPtr doc, xmlNodePtr element) override;
    int ReadXml(xmlNodePtr element) override;
    const std::vector<TFPoint> &Vertices() const { return lists.front(); }

protected:
    bool HitsInPageSpace() const override { return false; }
};

class CTavroInkAnnot : public CTavroPointListAnnot {
public:
    CTavroInkAnnot(const TFPoint *points, int count);
    void AddStroke(const TFPoint *points, int count);
    int WriteXml(xmlDocPtr doc, xmlNodePtr element) override;
    int ReadXml(xmlNodePtr element) override;

protected:
    bool HitsInPageSpace() const override { return true; }
    void UpdateBounds();
};

// Allocating factories: null when memory is short.
std::unique_ptr<CTavroRectangleAnnot> NewRectangleModel(double lineWidth, double x1, double y1, double x2, double y2);
std::unique_ptr<CTavroEllipseAnnot> NewEllipseModel(double lineWidth, double x1, double y1, double x2, double y2);
std::unique_ptr<CTavroLineAnnot> NewLineModel(double lineWidth, double x1, double y1, double x2, double y2);
