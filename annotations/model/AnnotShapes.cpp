#include "annotations/model/AnnotShapes.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "annotations/model/AnnotDrawing.h"
#include "annotations/model/AnnotXml.h"
#include "book/CPDFBook.h"

namespace {

constexpr uint32_t kRed = 0x0000FF;
constexpr double kPointsPerInch = 72;
// Line widths at or below this become 1 point.
constexpr double kMinLineWidth = 0.1;
// A shape's border is hit this far beyond its line.
constexpr int kLineReach = 10;
constexpr int kStringSubjectBase = 3500;

void ShapeDefaults(CTavroAnnotation *m, int type) {
    m->type = type;
    m->color = kRed;
    m->opacity = 100;
    m->subject = AnnotString(kStringSubjectBase + type);
}

// The bounds of points; false without any.
bool Bounds(const std::vector<std::vector<TFPoint>> &lists, double *out) {
    bool any = false;
    for (const auto &list : lists)
        for (const TFPoint &p : list) {
            if (!any) {
                out[0] = out[2] = p.x;
                out[1] = out[3] = p.y;
                any = true;
                continue;
            }
            out[0] = std::min(out[0], p.x);
            out[1] = std::min(out[1], p.y);
            out[2] = std::max(out[2], p.x);
            out[3] = std::max(out[3], p.y);
        }
    if (!any) std::fill(out, out + 4, 0.0);
    return any;
}

tavro::CanvasPoint Device(CPDFBook *book, int page, double x, double y) {
    const tavro::BookPoint p = book ? book->PagePointToDevice(page, float(x), float(y)) : tavro::BookPoint{};
    return {p.x, p.y};
}

// Points read from XML: "x" and "y" of each "Point" child, up to the cap.
void ReadPoints(xmlNodePtr parent, std::vector<TFPoint> *out, size_t *budget) {
    for (xmlNodePtr p : tavro::XmlChildren(parent, "Point")) {
        if (*budget == 0) break;
        TFPoint pt;
        tavro::XmlReadDouble(p, "x", &pt.x);
        tavro::XmlReadDouble(p, "y", &pt.y);
        out->push_back(pt);
        --*budget;
    }
}

void WritePoints(xmlDocPtr doc, xmlNodePtr parent, const std::vector<TFPoint> &points) {
    for (const TFPoint &p : points) {
        xmlNodePtr e = tavro::XmlAppendChild(doc, parent, "Point");
        tavro::XmlSetDouble(e, "x", p.x);
        tavro::XmlSetDouble(e, "y", p.y);
    }
}

}  // namespace

// --- rectangle

CTavroBoxShapeAnnot::CTavroBoxShapeAnnot(double width, double x1, double y1, double x2, double y2)
    : shape{x1, y1, x2, y2}, lineWidth(width) {
    NormalizedRect(shape, rect);
}

CTavroRectangleAnnot::CTavroRectangleAnnot(double width, double x1, double y1, double x2, double y2)
    : CTavroBoxShapeAnnot(width <= kMinLineWidth ? 1.0 : width, x1, y1, x2, y2) {
    ShapeDefaults(this, kAnnotRectangle);
}

void CTavroBoxShapeAnnot::SetShapeRect(double x0, double y0, double x1, double y1) {
    shape[0] = x0;
    shape[1] = y0;
    shape[2] = x1;
    shape[3] = y1;
}

void CTavroBoxShapeAnnot::GetShapeRect(double *out) const { std::copy(shape, shape + 4, out); }

bool CTavroBoxShapeAnnot::MoveBy(double dx, double dy) {
    if (!CTavroAnnotation::MoveBy(dx, dy)) return false;
    shape[0] += dx;
    shape[2] += dx;
    shape[1] += dy;
    shape[3] += dy;
    return true;
}

int CTavroBoxShapeAnnot::BoxHitTest(CPDFBook *book, int x, int y, int filledAnswer) {
    if (!tavro::RectContains(DeviceRectOf(book, rect).inflated(kHandleReach), x, y)) return kHitNone;
    const plat::ui::Rect s = DeviceRectOf(book, shape);
    const int half = LineWidthPixels(book, lineWidth) / 2;
    const plat::ui::Rect outer = s.inflated(half + kHandleReach), inner = s.inflated(-(half + kLineReach));
    const bool banded = outer.width() >= kHandleReach && outer.height() >= kHandleReach &&
                        inner.width() >= kHandleReach && inner.height() >= kHandleReach;
    const bool onBand = tavro::RectContains(outer, x, y) && !tavro::RectContains(inner, x, y);
    if (banded && !onBand) return filledAnswer;
    const int h = HitTestHandles(s.left, s.top, s.right, s.bottom, x, y);
    return h < 0 ? kHitBody : h;
}

int CTavroRectangleAnnot::HitTest(CPDFBook *book, int x, int y) {
    // An unfilled rectangle is hit only near its border.
    return BoxHitTest(book, x, y, (fillColor != -1 || brem) ? kHitBody : kHitNone);
}

void CTavroBoxShapeAnnot::DrawShapeOutline(CPDFBook *book, tavro::AnnotCanvas *canvas, const plat::ui::Rect *given) {
    if (!canvas) return;
    if (given) canvas->Rectangle(given->left, given->top, given->right, given->bottom);
    const plat::ui::Rect s = DeviceRectOf(book, shape);
    canvas->Rectangle(s.left, s.top, s.right, s.bottom);
}

void CTavroBoxShapeAnnot::DrawShapeHandles(CPDFBook *book, tavro::AnnotCanvas *canvas) {
    const plat::ui::Rect s = DeviceRectOf(book, shape);
    DrawHandles(canvas, s.left, s.top, s.right, s.bottom);
}

void CTavroBoxShapeAnnot::WriteBoxAttributes(xmlNodePtr child) const {
    tavro::XmlSetDouble(child, "linewidth", lineWidth);
    tavro::XmlSetDouble(child, "x1", shape[0]);
    tavro::XmlSetDouble(child, "y1", shape[1]);
    tavro::XmlSetDouble(child, "x2", shape[2]);
    tavro::XmlSetDouble(child, "y2", shape[3]);
}

void CTavroBoxShapeAnnot::ReadBoxAttributes(xmlNodePtr child) {
    tavro::XmlReadDouble(child, "linewidth", &lineWidth);
    tavro::XmlReadDouble(child, "x1", &shape[0]);
    tavro::XmlReadDouble(child, "y1", &shape[1]);
    tavro::XmlReadDouble(child, "x2", &shape[2]);
    tavro::XmlReadDouble(child, "y2", &shape[3]);
    NormalizedRect(shape, rect);
}

int CTavroRectangleAnnot::WriteXml(xmlDocPtr doc, xmlNodePtr e) {
    CTavroAnnotation::WriteXml(doc, e);
    WriteBoxAttributes(tavro::XmlAppendChild(doc, e, ChildName()));
    return 1;
}

int CTavroRectangleAnnot::ReadXml(xmlNodePtr e) {
    const int result = CTavroAnnotation::ReadXml(e);
    const double bbox[4] = {rect[0], rect[1], rect[2], rect[3]};
    if (xmlNodePtr child = tavro::XmlFirstChild(e, ChildName())) {
        ReadBoxAttributes(child);
        TakePictureRect(bbox);
    }
    return result;
}

// --- ellipse

CTavroEllipseAnnot::CTavroEllipseAnnot(double width, double x1, double y1, double x2, double y2)
    : CTavroRectangleAnnot(width, x1, y1, x2, y2) {
    ShapeDefaults(this, kAnnotEllipse);
}

int CTavroEllipseAnnot::HitTest(CPDFBook *book, int x, int y) {
    if (!tavro::RectContains(DeviceRectOf(book, rect).inflated(kHandleReach), x, y)) return kHitNone;
    const plat::ui::Rect s = DeviceRectOf(book, shape);
    const int W = s.width(), H = s.height();
    const auto handles = [&] {
        const int h = HitTestHandles(s.left, s.top, s.right, s.bottom, x, y);
        return h < 0 ? kHitBody : h;
    };
    // A flat ellipse is all outline.
    if (W <= 0 || H <= 0) return handles();
    const double kx = H > W ? 1 : double(W) / H, ky = H < W ? 1 : double(H) / W;
    const double r = W * 0.5 / kx;
    const int cx = (s.left + s.right) / 2, cy = (s.top + s.bottom) / 2;
    const double d = std::sqrt(std::pow((x - cx) / kx, 2) + std::pow((y - cy) / ky, 2));
    if (LineWidthPixels(book, lineWidth) / 2 + kHandleReach >= std::fabs(r - d)) return handles();
    return fillColor != -1 && d < r ? kHitBody : kHitNone;
}

void CTavroEllipseAnnot::DrawOutline(CPDFBook *book, tavro::AnnotCanvas *canvas, const plat::ui::Rect *given) {
    if (!canvas) return;
    if (given) canvas->Ellipse(given->left, given->top, given->right, given->bottom);
    const plat::ui::Rect s = DeviceRectOf(book, shape);
    canvas->Ellipse(s.left, s.top, s.right, s.bottom);
}

// --- line

CTavroLineAnnot::CTavroLineAnnot(double width, double x1, double y1, double x2, double y2)
    : points{x1, y1, x2, y2}, lineWidth(width <= kMinLineWidth ? 1.0 : width) {
    ShapeDefaults(this, kAnnotLine);
    NormalizedRect(points, rect);
}

void CTavroLineAnnot::SetShapeRect(double x0, double y0, double x1, double y1) {
    points[0] = x0;
    points[1] = y0;
    points[2] = x1;
    points[3] = y1;
}

void CTavroLineAnnot::GetShapeRect(double *out) const { std::copy(points, points + 4, out); }

bool CTavroLineAnnot::MoveBy(double dx, double dy) {
    if (!CTavroAnnotation::MoveBy(dx, dy)) return false;
    points[0] += dx;
    points[2] += dx;
    points[1] += dy;
    points[3] += dy;
    return true;
}

int CTavroLineAnnot::HitTest(CPDFBook *book, int x, int y) {
    if (!tavro::RectContains(DeviceRectOf(book, rect).inflated(kHandleReach), x, y)) return kHitNone;
    const tavro::CanvasPoint p1 = Device(book, page, points[0], points[1]);
    const tavro::CanvasPoint p2 = Device(book, page, points[2], points[3]);
    const double dist = TLineSeg(p1.x, p1.y, p2.x, p2.y).DistanceTo({double(x), double(y)});
    if (float(dist) > float(LineWidthPixels(book, lineWidth) + kLineReach)) return kHitNone;
    if (tavro::NearPoint(p1.x, p1.y, x, y)) return kHitPointBase + 1;
    if (tavro::NearPoint(p2.x, p2.y, x, y)) return kHitPointBase + 2;
    return kHitBody;
}

void CTavroLineAnnot::DrawOutline(CPDFBook *book, tavro::AnnotCanvas *canvas, const plat::ui::Rect *) {
    if (!canvas) return;
    const tavro::CanvasPoint p1 = Device(book, page, points[0], points[1]);
    const tavro::CanvasPoint p2 = Device(book, page, points[2], points[3]);
    canvas->Line(p1.x, p1.y, p2.x, p2.y);
}

void CTavroLineAnnot::DrawResizeHandles(CPDFBook *book, tavro::AnnotCanvas *canvas) {
    const tavro::CanvasPoint p1 = Device(book, page, points[0], points[1]);
    const tavro::CanvasPoint p2 = Device(book, page, points[2], points[3]);
    DrawHandle(canvas, p1.x, p1.y);
    DrawHandle(canvas, p2.x, p2.y);
}

int CTavroLineAnnot::WriteXml(xmlDocPtr doc, xmlNodePtr e) {
    CTavroAnnotation::WriteXml(doc, e);
    xmlNodePtr line = tavro::XmlAppendChild(doc, e, "Line");
    tavro::XmlSetDouble(line, "linewidth", lineWidth);
    WritePoints(doc, line, {{points[0], points[1]}, {points[2], points[3]}});
    return 1;
}

int CTavroLineAnnot::ReadXml(xmlNodePtr e) {
    const int result = CTavroAnnotation::ReadXml(e);
    xmlNodePtr line = tavro::XmlFirstChild(e, "Line");
    if (!line) return result;
    tavro::XmlReadDouble(line, "linewidth", &lineWidth);
    const std::vector<xmlNodePtr> pts = tavro::XmlChildren(line, "Point");
    for (size_t i = 0; i < 2 && i < pts.size(); ++i) {
        tavro::XmlReadDouble(pts[i], "x", &points[2 * i]);
        tavro::XmlReadDouble(pts[i], "y", &points[2 * i + 1]);
    }
    const double bbox[4] = {rect[0], rect[1], rect[2], rect[3]};
    TakePictureRect(bbox);
    return result;
}

// --- point lists

int CTavroPointListAnnot::PointCount() const {
    size_t n = 0;
    for (const auto &l : lists) n += l.size();
    return int(n);
}

void CTavroPointListAnnot::GetShapeRect(double *out) const { Bounds(lists, out); }

void CTavroPointListAnnot::SetShapeRect(double x0, double y0, double x1, double y1) {
    double b[4];
    Bounds(lists, b);
    const double sx = b[2] != b[0] ? (x1 - x0) / (b[2] - b[0]) : 1;
    const double sy = b[3] != b[1] ? (y1 - y0) / (b[3] - b[1]) : 1;
    for (auto &l : lists)
        for (TFPoint &p : l) {
            p.x = (p.x - b[0]) * sx + x0;
            p.y = (p.y - b[1]) * sy + y0;
        }
}

bool CTavroPointListAnnot::MoveBy(double dx, double dy) {
    if (!CTavroAnnotation::MoveBy(dx, dy)) return false;
    for (auto &l : lists)
        for (TFPoint &p : l) {
            p.x += dx;
            p.y += dy;
        }
    return true;
}

int CTavroPointListAnnot::HitTest(CPDFBook *book, int x, int y) {
    const int w = LineWidthPixels(book, lineWidth);
    if (!tavro::RectContains(DeviceRectOf(book, rect).inflated(w + kHandleReach), x, y)) return kHitNone;
    if (!HitsInPageSpace()) {
        const std::vector<TFPoint> &v = lists.front();
        std::vector<tavro::CanvasPoint> d;
        d.reserve(v.size());
        for (const TFPoint &p : v) d.push_back(Device(book, page, p.x, p.y));
        for (size_t i = 0; i < d.size(); ++i)
            if (tavro::NearPoint(d[i].x, d[i].y, x, y)) return kHitPointBase + 1 + int(i);
        for (size_t i = 1; i < d.size(); ++i) {
            if (d[i - 1] == d[i]) continue;
            const double dist = TLineSeg(d[i - 1].x, d[i - 1].y, d[i].x, d[i].y).DistanceTo({double(x), double(y)});
            if (float(dist) <= float(w + kLineReach)) return kHitBody;
        }
        return kHitNone;
    }
    const float u = float(kPointsPerInch / tavro::RendererResolution(book)) * kHandleReach;
    float qx = 0, qy = 0;
    if (book) book->DeviceToPagePoint(&qx, &qy, nullptr, x, y);
    for (size_t s = 0; s < lists.size(); ++s)
        for (size_t i = 0; i < lists[s].size(); ++i) {
            const TFPoint &p = lists[s][i];
            if ((p.x - qx) * (p.x - qx) + (p.y - qy) * (p.y - qy) <= double(u) * u)
                return int(s + 1) * kHitPointBase + int(i + 1);
        }
    for (const auto &stroke : lists)
        for (size_t i = 1; i < stroke.size(); ++i)
            if (TLineSeg(stroke[i - 1], stroke[i]).DistanceTo({qx, qy}) <= 2.0 * u + lineWidth) return kHitBody;
    return kHitNone;
}

void CTavroPointListAnnot::DrawOutline(CPDFBook *book, tavro::AnnotCanvas *canvas, const plat::ui::Rect *given) {
    if (!canvas) return;
    double b[4];
    Bounds(lists, b);
    const plat::ui::Rect s = DeviceRectOf(book, b);
    const double sx = given && s.width() != 0 ? double(given->width()) / s.width() : 1;
    const double sy = given && s.height() != 0 ? double(given->height()) / s.height() : 1;
    for (const auto &list : lists) {
        std::vector<tavro::CanvasPoint> d;
        d.reserve(list.size());
        for (const TFPoint &p : list) {
            tavro::CanvasPoint q = Device(book, page, p.x, p.y);
            if (given) q = {int((q.x - s.left) * sx + given->left), int((q.y - s.top) * sy + given->top)};
            d.push_back(q);
        }
        canvas->Polyline(d);
    }
}

// --- polyline

CTavroPolylineAnnot::CTavroPolylineAnnot(const TFPoint *points, int count) {
    ShapeDefaults(this, kAnnotPolyline);
    lists.emplace_back();
    if (points && count > 0) {
        lists.front().assign(points, points + count);
        Bounds(lists, rect);
    }
}

int CTavroPolylineAnnot::WriteXml(xmlDocPtr doc, xmlNodePtr e) {
    CTavroAnnotation::WriteXml(doc, e);
    xmlNodePtr child = tavro::XmlAppendChild(doc, e, "Polyline");
    tavro::XmlSetDouble(child, "linewidth", lineWidth);
    WritePoints(doc, child, lists.front());
    return 1;
}

int CTavroPolylineAnnot::ReadXml(xmlNodePtr e) {
    lists.assign(1, {});
    const int result = CTavroAnnotation::ReadXml(e);
    if (xmlNodePtr child = tavro::XmlFirstChild(e, "Polyline")) {
        tavro::XmlReadDouble(child, "linewidth", &lineWidth);
        size_t budget = tavro::kMaxXmlPoints;
        ReadPoints(child, &lists.front(), &budget);
    }
    return result;
}

// --- ink

CTavroInkAnnot::CTavroInkAnnot(const TFPoint *points, int count) {
    ShapeDefaults(this, kAnnotInk);
    version = 2;
    AddStroke(points, count);
}

void CTavroInkAnnot::UpdateBounds() { Bounds(lists, rect); }

void CTavroInkAnnot::AddStroke(const TFPoint *points, int count) {
    if (!points || count <= 0) return;
    lists.emplace_back(points, points + count);
    UpdateBounds();
}

int CTavroInkAnnot::WriteXml(xmlDocPtr doc, xmlNodePtr e) {
    if (version < 2 && lists.size() > 1) version = 2;
    CTavroAnnotation::WriteXml(doc, e);
    if (version < 2) {
        xmlNodePtr child = tavro::XmlAppendChild(doc, e, "Polyline");
        tavro::XmlSetDouble(child, "linewidth", lineWidth);
        if (!lists.empty()) WritePoints(doc, child, lists.front());
        return 1;
    }
    xmlNodePtr ink = tavro::XmlAppendChild(doc, e, "Ink");
    tavro::XmlSetDouble(ink, "linewidth", lineWidth);
    tavro::XmlSetInt(ink, "polylines", int64_t(lists.size()));
    for (const auto &stroke : lists) WritePoints(doc, tavro::XmlAppendChild(doc, ink, "Polyline"), stroke);
    return 1;
}

int CTavroInkAnnot::ReadXml(xmlNodePtr e) {
    lists.clear();
    const int result = CTavroAnnotation::ReadXml(e);
    type = kAnnotInk;
    size_t budget = tavro::kMaxXmlPoints;
    if (xmlNodePtr ink = tavro::XmlFirstChild(e, "Ink")) {
        tavro::XmlReadDouble(ink, "linewidth", &lineWidth);
        for (xmlNodePtr poly : tavro::XmlChildren(ink, "Polyline")) {
            if (lists.size() >= tavro::kMaxXmlStrokes) break;
            std::vector<TFPoint> stroke;
            ReadPoints(poly, &stroke, &budget);
            if (!stroke.empty()) lists.push_back(std::move(stroke));
        }
    } else if (xmlNodePtr poly = tavro::XmlFirstChild(e, "Polyline")) {
        tavro::XmlReadDouble(poly, "linewidth", &lineWidth);
        std::vector<TFPoint> stroke;
        ReadPoints(poly, &stroke, &budget);
        if (!stroke.empty()) lists.push_back(std::move(stroke));
    }
    return result;
}

// --- factories

std::unique_ptr<CTavroRectangleAnnot> NewRectangleModel(double lineWidth, double x1, double y1, double x2, double y2) {
    return std::unique_ptr<CTavroRectangleAnnot>(new (std::nothrow) CTavroRectangleAnnot(lineWidth, x1, y1, x2, y2));
}

std::unique_ptr<CTavroEllipseAnnot> NewEllipseModel(double lineWidth, double x1, double y1, double x2, double y2) {
    return std::unique_ptr<CTavroEllipseAnnot>(new (std::nothrow) CTavroEllipseAnnot(lineWidth, x1, y1, x2, y2));
}

std::unique_ptr<CTavroLineAnnot> NewLineModel(double lineWidth, double x1, double y1, double x2, double y2) {
    return std::unique_ptr<CTavroLineAnnot>(new (std::nothrow) CTavroLineAnnot(lineWidth, x1, y1, x2, y2));
}
