// Appearances that are pure geometry: text markups per quadrilateral,
// squares and circles, lines with their endings, polylines, polygons, ink.
#include <cmath>

#include "core/DynString.h"
#include "document/AnnotAppearanceBuild.h"
#include "document/AnnotValues.h"

namespace tavro {
namespace {

constexpr int kQuadGroup = 8;
constexpr double kMarkupWidth = 0.0634375;  // of the quadrilateral's height
constexpr double kUnderlineLift = 0.1;      // of the left and right edges
constexpr double kSquiggleLow = 0.00484375, kSquiggleHigh = 0.13171875, kSquiggleStep = 0.126875;
constexpr double kRoundNear = 0.2357, kRoundFar = 0.7643;
// The smallest squiggle step: a quadrilateral of no height draws a line.
constexpr double kMinSquiggleStep = 1e-3;
// Segments of all squiggles of one annotation: many flat quadrilaterals
// would otherwise turn a few megabytes of numbers into gigabytes of content.
constexpr int kMaxSquiggleSegments = 1 << 20;

struct Point {
    double x, y;
};

Point Lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

double Distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Distance from p to the segment a b (to the nearer end outside it).
double SegmentDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    if (len2 == 0) return Distance(p, a);
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    if (t <= 0) return Distance(p, a);
    if (t >= 1) return Distance(p, b);
    return Distance(p, {a.x + t * dx, a.y + t * dy});
}

void MoveTo(DynString *out, Point p) { out->appendFormat("{0:.3g} {1:.3g} m\n", p.x, p.y); }
void LineTo(DynString *out, Point p) { out->appendFormat("{0:.3g} {1:.3g} l\n", p.x, p.y); }

// The rounded end of a highlight from s over a length and angle.
void RoundEnd(AppearanceBuild &build, Point s, double length, double angle, Point end) {
    const double c = std::cos(angle), sn = std::sin(angle);
    auto at = [&](double u, double v) { return Point{s.x + c * u - sn * v, s.y + sn * u + c * v}; };
    Point c1 = at(kRoundNear * length, -kRoundNear * length), c2 = at(kRoundFar * length, -kRoundNear * length);
    build.out()->appendFormat("{0:.3g} {1:.3g} {2:.3g} {3:.3g} {4:.3g} {5:.3g} c\n", c1.x, c1.y, c2.x, c2.y, end.x,
                              end.y);
    build.point(c1.x, c1.y);
    build.point(c2.x, c2.y);
}

std::vector<Point> Points(const std::vector<double> &numbers) {
    std::vector<Point> points;
    for (size_t i = 0; i + 1 < numbers.size(); i += 2) points.push_back({numbers[i], numbers[i + 1]});
    return points;
}

void StrokeColor(AppearanceBuild &build) {
    build.out()->appendFormat("{0:.3g} {1:.3g} {2:.3g} RG\n", build.r, build.g, build.b);
}

// IC as the fill colour, C as the border and stroke colour (shapes and poly lines).
void FillAndStroke(AppearanceBuild &build) {
    ScopedValue ic, c;
    if (HasColorArray(build.dict, "IC", &ic)) {
        build.annot->appendColorOp(&ic.get(), true, 0);
        build.fill = true;
    }
    if (HasColorArray(build.dict, "C", &c)) {
        build.annot->appendBorderStyle();
        StrokeColor(build);
        build.stroke = true;
    }
}

const char *PaintOp(const AppearanceBuild &build) {
    if (build.fill && build.stroke) return "b\n";
    return build.stroke ? "s\n" : "f\n";
}

void GrowRect(PageAnnotation *annot, double by) {
    annot->rect[0] -= by;
    annot->rect[1] -= by;
    annot->rect[2] += by;
    annot->rect[3] += by;
}

std::string LineEnding(const PDFValue &endings, int i) {
    ScopedValue name;
    endings.arrayGetResolved(i, &name);
    return name->isName() ? name->getName() : std::string();
}

}  // namespace

void DrawMarkupAppearance(AppearanceBuild &build) {
    PageAnnotation *annot = build.annot;
    DynString *out = build.out();
    const std::vector<double> numbers = NumberGroups(build.dict, "QuadPoints", kQuadGroup, kMaxAppearancePoints);
    const bool highlight = annot->isSubtype("Highlight");
    const bool toggle = (annot->flags & AnnotToggleLayer) != 0;
    const bool rectangular = toggle || DictName(build.dict, "IT") == "RectangleHighlight";
    build.startRect();
    int squiggleBudget = kMaxSquiggleSegments;
    for (size_t q = 0; q + kQuadGroup <= numbers.size(); q += kQuadGroup) {
        const Point p0{numbers[q], numbers[q + 1]}, p1{numbers[q + 2], numbers[q + 3]};
        const Point p2{numbers[q + 4], numbers[q + 5]}, p3{numbers[q + 6], numbers[q + 7]};
        for (Point p : {p0, p1, p2, p3}) build.point(p.x, p.y);
        const double h = SegmentDistance(p2, p0, p1);
        if (highlight) {
            out->appendFormat("{0:.3g} {1:.3g} {2:.3g} rg\n", build.r, build.g, build.b);
            MoveTo(out, p0);
            if (rectangular) {
                LineTo(out, p2);
                LineTo(out, p3);
                LineTo(out, p1);
            } else {
                RoundEnd(build, p0, Distance(p0, p2), std::atan2(p2.y - p0.y, p2.x - p0.x), p2);
                LineTo(out, p3);
                RoundEnd(build, p3, Distance(p3, p1), std::atan2(p1.y - p3.y, p1.x - p3.x), p1);
            }
            out->appendCStr("f\n");
        } else if (annot->isSubtype("Underline") || annot->isSubtype("StrikeOut")) {
            StrokeColor(build);
            out->appendFormat("{0:.2g} w\n", h * kMarkupWidth);
            const bool under = annot->isSubtype("Underline");
            MoveTo(out, under ? Lerp(p2, p0, kUnderlineLift) : Lerp(p0, p2, 0.5));
            LineTo(out, under ? Lerp(p3, p1, kUnderlineLift) : Lerp(p3, p1, 0.5));
            out->appendCStr("S\n");
        } else {  // Squiggly
            StrokeColor(build);
            out->appendFormat("{0:.2g} w\n", h * kMarkupWidth / 3);
            const Point v{p0.x - p2.x, p0.y - p2.y}, d{p3.x - p2.x, p3.y - p2.y};
            const Point low{p2.x + kSquiggleLow * v.x, p2.y + kSquiggleLow * v.y};
            const Point high{p2.x + kSquiggleHigh * v.x, p2.y + kSquiggleHigh * v.y};
            const double length = std::hypot(d.x, d.y);
            out->appendCStr("1 j 1 J\n");
            MoveTo(out, low);
            if (length > 0) {
                // A flat quadrilateral would make no progress: the step has a floor.
                const double step = std::fmax(kSquiggleStep * h / length, kMinSquiggleStep);
                for (double t = 0; t < 1 && squiggleBudget > 0; squiggleBudget -= 2) {
                    t += step;
                    LineTo(out, {high.x + t * d.x, high.y + t * d.y});
                    t += step;
                    LineTo(out, {low.x + t * d.x, low.y + t * d.y});
                }
            }
            out->appendCStr("S\n");
        }
    }
    if (highlight && !toggle) {
        build.blendState.initDict(annot->xref);
        PDFValue flag;
        build.blendState.getDict()->set("AIS", *flag.initBool(false));
        build.blendState.getDict()->set("BM", NameValue("Multiply"));
        build.blendState.getDict()->set("Type", NameValue("ExtGState"));
    }
}

void DrawShapeAppearance(AppearanceBuild &build) {
    FillAndStroke(build);
    if (!build.fill && !build.stroke) return;
    double inset[4] = {build.width / 2, build.width / 2, build.width / 2, build.width / 2};
    ScopedValue rd;
    build.dict->getResolved("RD", &rd);
    if (rd->isArray())
        for (int i = 0; i < 4 && i < rd->arrayGetLength(); ++i) inset[i] += ArrayNumberAt(rd.get(), i, 0);
    const double *r = build.annot->rect;
    const double x1 = r[0] + inset[0], y1 = r[1] + inset[1], x2 = r[2] - inset[2], y2 = r[3] - inset[3];
    if (build.annot->isSubtype("Circle"))
        build.annot->appendEllipse((x1 + x2) / 2, (y1 + y2) / 2, (x2 - x1) / 2, (y2 - y1) / 2, false);
    else
        build.out()->appendFormat("{0:.3g} {1:.3g} {2:.3g} {3:.3g} re\n", x1, y1, x2 - x1, y2 - y1);
    build.out()->appendCStr(PaintOp(build));
}

void DrawLineAppearance(AppearanceBuild &build) {
    PageAnnotation *annot = build.annot;
    ScopedValue c;
    if (!HasColorArray(build.dict, "C", &c)) return;
    annot->appendBorderStyle();
    StrokeColor(build);
    ScopedValue l;
    build.dict->getResolved("L", &l);
    if (!l->isArray() || l->arrayGetLength() != 4) return;
    Point p1{ArrayNumberAt(l.get(), 0, 0), ArrayNumberAt(l.get(), 1, 0)};
    Point p2{ArrayNumberAt(l.get(), 2, 0), ArrayNumberAt(l.get(), 3, 0)};
    build.startRect();
    build.point(p1.x, p1.y);
    build.point(p2.x, p2.y);
    const double w = build.width;
    ScopedValue le;
    build.dict->getResolved("LE", &le);
    DynString *out = build.out();
    if (le->isArray() && le->arrayGetLength() == 2) {
        ScopedValue ic;
        bool fillEnds = false;
        if (HasColorArray(build.dict, "IC", &ic)) {
            annot->appendColorOp(&ic.get(), true, 0);
            fillEnds = true;
        }
        const std::string first = LineEnding(le.get(), 0), second = LineEnding(le.get(), 1);
        const Point a = p1, b = p2;
        if (ShortensLine(first)) {
            const double len = Distance(a, b);
            if (len > 0) {
                if (b.x > a.x) p1.x += w * (b.x - a.x) / len;
                if (b.y > a.y) p1.y += w * (b.y - a.y) / len;
            }
        }
        if (ShortensLine(second)) {
            const double len = Distance(a, b);
            if (len > 0) {
                if (b.x > a.x) p2.x -= w * (b.x - a.x) / len;
                if (b.y > a.y) p2.y -= w * (b.y - a.y) / len;
            }
        }
        MoveTo(out, p1);
        LineTo(out, p2);
        out->appendCStr("S\n");
        annot->appendLineEnding(p1.x, p1.y, p2.x, p2.y, first.c_str(), fillEnds, w);
        annot->appendLineEnding(p2.x, p2.y, p1.x, p1.y, second.c_str(), fillEnds, w);
    } else {
        MoveTo(out, p1);
        LineTo(out, p2);
        out->appendCStr("S\n");
    }
    GrowRect(annot, w);
}

void DrawPolyAppearance(AppearanceBuild &build) {
    PageAnnotation *annot = build.annot;
    const bool polygon = annot->isSubtype("Polygon");
    FillAndStroke(build);
    if (!build.stroke && (!polygon || !build.fill)) return;
    const std::vector<Point> points = Points(NumberGroups(build.dict, "Vertices", 2, kMaxAppearancePoints));
    if (points.size() < 2) return;
    build.startRect();
    DynString *out = build.out();
    for (size_t i = 0; i < points.size(); ++i) {
        build.point(points[i].x, points[i].y);
        if (i == 0)
            MoveTo(out, points[i]);
        else
            LineTo(out, points[i]);
    }
    const double w = build.width;
    if (polygon) {
        out->appendCStr(build.fill ? "b\n" : "s\n");
    } else {
        out->appendCStr("S\n");
        ScopedValue le;
        build.dict->getResolved("LE", &le);
        if (le->isArray() && le->arrayGetLength() == 2) {
            const Point a = points[0], b = points[1];
            const Point y = points[points.size() - 1], z = points[points.size() - 2];
            annot->appendLineEnding(a.x, a.y, b.x, b.y, LineEnding(le.get(), 0).c_str(), build.fill, w);
            annot->appendLineEnding(y.x, y.y, z.x, z.y, LineEnding(le.get(), 1).c_str(), build.fill, w);
        }
    }
    GrowRect(annot, 2 * w);
}

namespace {

std::vector<std::vector<Point>> InkStrokes(const PDFDict *dict) {
    ScopedValue list;
    const_cast<PDFDict *>(dict)->getResolved("InkList", &list);
    std::vector<std::vector<Point>> strokes;
    if (list->isArray()) {
        const int n = std::min(list->arrayGetLength(), kMaxInkStrokes);
        for (int i = 0; i < n; ++i) {
            ScopedValue stroke;
            list->arrayGetResolved(i, &stroke);
            if (!stroke->isArray()) continue;
            std::vector<double> numbers = ReadNumberRun(stroke.get(), 2);
            if (numbers.size() > size_t(kMaxAppearancePoints)) numbers.resize(size_t(kMaxAppearancePoints));
            strokes.push_back(Points(numbers));
        }
    }
    return strokes;
}

}  // namespace

void WidenRectToInk(PageAnnotation *annot, const PDFDict *dict) {
    const double reach = (annot->border && annot->border->width > 0 ? annot->border->width : 1.0) * 2;
    for (const auto &stroke : InkStrokes(dict))
        for (Point p : stroke) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            annot->extendRect(p.x - reach, p.y - reach);
            annot->extendRect(p.x + reach, p.y + reach);
        }
}

void DrawInkAppearance(AppearanceBuild &build) {
    PageAnnotation *annot = build.annot;
    annot->appendBorderStyle();
    StrokeColor(build);
    const std::vector<std::vector<Point>> strokes = InkStrokes(build.dict);
    if (build.updateGeometry) {
        build.startRect();
        for (const auto &stroke : strokes)
            for (Point p : stroke) build.point(p.x, p.y);
    }
    DynString *out = build.out();
    out->appendCStr("1 j 1 J ");
    for (const auto &stroke : strokes) {
        if (stroke.empty()) continue;
        Point previous = stroke[0], mid = stroke[0];
        out->appendFormat("{0:.1g} {1:.1g} m\n", previous.x, previous.y);
        for (size_t i = 1; i < stroke.size(); ++i) {
            const Point p = stroke[i];
            if (stroke.size() > 2) {
                const Point next{(previous.x + p.x) / 2, (previous.y + p.y) / 2};
                out->appendFormat("{0:.1g} {1:.1g} {2:.1g} {3:.1g} {4:.1g} {5:.1g} c\n", (2 * previous.x + mid.x) / 3,
                                  (2 * previous.y + mid.y) / 3, (2 * previous.x + next.x) / 3,
                                  (2 * previous.y + next.y) / 3, next.x, next.y);
                mid = next;
            }
            previous = p;
        }
        out->appendFormat("{0:.1g} {1:.1g} l\n", previous.x, previous.y);
    }
    out->appendCStr("S\n");
    if (build.updateGeometry) GrowRect(annot, 2 * build.width);
}

}  // namespace tavro
