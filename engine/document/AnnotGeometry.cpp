// The geometry operations of PageAnnotation: which entry holds the shape of
// each subtype (QuadPoints, Vertices, L, InkList or the rectangle) and how
// Rect follows the shape when it is moved or fitted to a box.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/XRefTable.h"
#include "document/AnnotValues.h"
#include "document/MediaAction.h"
#include "document/PageAnnotation.h"

using tavro::ScopedValue;

namespace {

constexpr int kQuad = 8;
constexpr int kPair = 2;
constexpr int kLineValues = 4;
constexpr int kRDLength = 4;
// Kinds without a shape entry keep this much around their box.
constexpr double kPlainMargin = 0.75;
constexpr int kMinPolyValues = 4;
constexpr int kMinRedactQuadPoints = 4;

enum class Kind { quads, poly, line, ink, box, blind, other };

Kind KindOf(const PageAnnotation *a) {
    for (const char *n : {"Highlight", "Underline", "Squiggly", "StrikeOut", "Link", "Screen"})
        if (a->isSubtype(n)) return Kind::quads;
    if (a->isSubtype("Polygon") || a->isSubtype("PolyLine")) return Kind::poly;
    if (a->isSubtype("Line")) return Kind::line;
    if (a->isSubtype("Ink")) return Kind::ink;
    for (const char *n : {"Circle", "Square", "FreeText", "RectScrap"})
        if (a->isSubtype(n)) return Kind::box;
    if (a->isSubtype("Blind")) return Kind::blind;
    return Kind::other;
}

struct Box {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool empty = true;
    void add(double x, double y) {
        if (empty) {
            x1 = x2 = x;
            y1 = y2 = y;
            empty = false;
            return;
        }
        x1 = std::min(x1, x);
        x2 = std::max(x2, x);
        y1 = std::min(y1, y);
        y2 = std::max(y2, y);
    }
};

// The points of the subtitle areas on the annotation's own page of a
// Screen annotation whose main action is a rendition; empty otherwise.
std::vector<double> ScreenAreaPoints(const PageAnnotation *a) {
    std::vector<double> pts;
    const PDFValue *action = a->isSubtype("Screen") ? a->getAction(nullptr) : nullptr;
    if (!action || !action->isDict()) return pts;
    tavro::LinkActionPtr parsed = LinkAction::Parse(a->doc, action, action, &a->ref, a->pageNumber);
    if (!parsed) return pts;
    if (parsed->GetKind() == actionRendition) {
        const auto *rendition = static_cast<const LinkRendition *>(parsed.get());
        for (int i = 0; i < rendition->GetAreaCount(); ++i) {
            const MediaSubtitleInfo *area = rendition->GetArea(i);
            if (area->pageNum != a->pageNumber) continue;
            for (const MediaPoint &p : area->points) {
                pts.push_back(p.x);
                pts.push_back(p.y);
            }
        }
    }
    return pts;
}

Box BoxOf(const std::vector<double> &pts) {
    Box b;
    for (size_t i = 0; i + 1 < pts.size(); i += kPair) b.add(pts[i], pts[i + 1]);
    return b;
}

// Maps the points from their box onto the target box (a side of length 0
// keeps its scale of 1).
void ScaleInto(std::vector<double> *pts, const Box &from, const double *target) {
    const double w = target[2] - target[0], h = target[3] - target[1];
    const double fw = from.x2 - from.x1, fh = from.y2 - from.y1;
    const double sx = fw == 0 ? 1 : w / fw, sy = fh == 0 ? 1 : h / fh;
    for (size_t i = 0; i + 1 < pts->size(); i += kPair) {
        (*pts)[i] = target[0] + ((*pts)[i] - from.x1) * sx;
        (*pts)[i + 1] = target[1] + ((*pts)[i + 1] - from.y1) * sy;
    }
}

void Move(std::vector<double> *pts, double dx, double dy) {
    for (size_t i = 0; i + 1 < pts->size(); i += kPair) {
        (*pts)[i] += dx;
        (*pts)[i + 1] += dy;
    }
}

void SetArray(PDFDict *dict, const char *key, const std::vector<double> &pts) {
    dict->set(key, tavro::MakeRealArray(dict->getXRef(), pts.data(), int(pts.size())));
}

PDFValue Entry(const PDFDict *dict, const char *key) {
    PDFValue v;
    dict->getResolved(key, &v);
    return v;
}

// Bounding box of the number pairs of an array; a coordinate that is not a
// number is skipped.
void AddPairs(const PDFValue &array, Box *b) {
    const int n = array.arrayGetLength() / kPair * kPair;
    for (int i = 0; i < n; i += kPair) {
        ScopedValue x, y;
        array.arrayGetResolved(i, &x);
        array.arrayGetResolved(i + 1, &y);
        if (b->empty) {
            b->x1 = b->x2 = x->isNumber() ? x->getNum() : 0;
            b->y1 = b->y2 = y->isNumber() ? y->getNum() : 0;
            b->empty = false;
            continue;
        }
        if (x->isNumber()) {
            b->x1 = std::min(b->x1, x->getNum());
            b->x2 = std::max(b->x2, x->getNum());
        }
        if (y->isNumber()) {
            b->y1 = std::min(b->y1, y->getNum());
            b->y2 = std::max(b->y2, y->getNum());
        }
    }
}

}  // namespace

double PageAnnotation::borderWidth() const { return border ? border->width : 1; }

void PageAnnotation::setRectValues(PDFDict *dict, const double *box) {
    memcpy(rect, box, sizeof(rect));
    dict->set("Rect", tavro::MakeRealArray(xref, rect, kRDLength));
}

namespace {

// Margins [left bottom right top] of a box kind: half the border width plus
// the RD element (as far as RD has numbers, up to four; or only an RD of
// exactly four when exactFour).
void BoxMargins(const PageAnnotation *a, const PDFDict *dict, double width, bool exactFour, double *m) {
    if (width <= 0) width = a->isSubtype("FreeText") ? 0 : 1;
    PDFValue rd = Entry(dict, "RD");
    const std::vector<double> run = tavro::ReadNumberRun(rd, 1);
    const bool use = !exactFour || (rd.isArray() && rd.arrayGetLength() == kRDLength);
    for (int i = 0; i < kRDLength; ++i) m[i] = width / 2 + ((use && size_t(i) < run.size()) ? run[size_t(i)] : 0);
    rd.clear();
}

double TwiceWidth(double width) { return 2 * (width <= 0 ? 1 : width); }

}  // namespace

int PageAnnotation::translate(PDFDict *dict, double dx, double dy) {
    const Kind kind = KindOf(this);
    auto moveQuads = [&](bool linkCopy) {
        PDFValue qp = Entry(dict, "QuadPoints");
        if (qp.isArray() && (kind == Kind::quads || qp.arrayGetLength() >= kQuad)) {
            std::vector<double> pts = tavro::ReadNumberRun(qp, kQuad);
            Move(&pts, dx, dy);
            SetArray(dict, "QuadPoints", pts);
            const int quads = int(pts.size()) / kQuad;
            if (linkCopy && quads == qp.arrayGetLength() / kQuad && border->quadCount == quads && quads > 0)
                memcpy(border->quads, pts.data(), sizeof(double) * pts.size());
        }
        qp.clear();
    };
    if (kind == Kind::quads) {
        moveQuads(isSubtype("Link"));
    } else if (kind == Kind::poly || kind == Kind::line) {
        const char *key = kind == Kind::poly ? "Vertices" : "L";
        PDFValue v = Entry(dict, key);
        std::vector<double> pts = tavro::ReadNumberRun(v, kPair);
        if (v.isArray() && (kind == Kind::poly || (v.arrayGetLength() == kLineValues && pts.size() == kLineValues))) {
            Move(&pts, dx, dy);
            SetArray(dict, key, pts);
        }
        v.clear();
    } else if (kind == Kind::ink) {
        PDFValue ink = Entry(dict, "InkList");
        if (ink.isArray()) {
            PDFValue out;
            out.initArray(xref);
            for (int i = 0; i < ink.arrayGetLength(); ++i) {
                ScopedValue stroke;
                ink.arrayGetResolved(i, &stroke);
                if (!stroke->isArray()) continue;
                std::vector<double> pts = tavro::ReadNumberRun(stroke.get(), kPair);
                Move(&pts, dx, dy);
                out.arrayAppend(tavro::MakeRealArray(xref, pts.data(), int(pts.size())));
            }
            dict->set("InkList", out);
        }
        ink.clear();
    } else if (kind != Kind::blind && kind != Kind::box) {
        moveQuads(false);
    }
    const double moved[4] = {rect[0] + dx, rect[1] + dy, rect[2] + dx, rect[3] + dy};
    setRectValues(dict, moved);
    return 1;
}

bool PageAnnotation::fitToRect(PDFDict *dict, double x1, double y1, double x2, double y2) {
    const Kind kind = KindOf(this);
    if (kind == Kind::blind) return false;
    double target[4] = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    double old[4];
    memcpy(old, rect, sizeof(old));
    auto setRectFrom = [this](const Box &b, double grow) {
        rect[0] = b.x1 - grow;
        rect[1] = b.y1 - grow;
        rect[2] = b.x2 + grow;
        rect[3] = b.y2 + grow;
    };
    auto fitQuads = [&](bool linkCopy) {
        PDFValue qp = Entry(dict, "QuadPoints");
        std::vector<double> pts = tavro::ReadNumberRun(qp, kQuad);
        if (!pts.empty()) {
            ScaleInto(&pts, BoxOf(pts), target);
            SetArray(dict, "QuadPoints", pts);
            setRectFrom(BoxOf(pts), 0);
            const int quads = int(pts.size()) / kQuad;
            if (linkCopy && quads == qp.arrayGetLength() / kQuad && border->quadCount == quads)
                memcpy(border->quads, pts.data(), sizeof(double) * pts.size());
        } else if (qp.isArray()) {
            SetArray(dict, "QuadPoints", pts);
        }
        qp.clear();
    };
    const double grow = TwiceWidth(borderWidth());
    switch (kind) {
        case Kind::quads: fitQuads(isSubtype("Link")); break;
        case Kind::box: {
            double m[kRDLength];
            BoxMargins(this, dict, borderWidth(), false, m);
            rect[0] = target[0] - m[0];
            rect[1] = target[1] - m[1];
            rect[2] = target[2] + m[2];
            rect[3] = target[3] + m[3];
            break;
        }
        case Kind::poly: {
            PDFValue v = Entry(dict, "Vertices");
            std::vector<double> pts = tavro::ReadNumberRun(v, kPair);
            if (v.isArray() && v.arrayGetLength() >= kMinPolyValues && pts.size() >= size_t(kMinPolyValues)) {
                ScaleInto(&pts, BoxOf(pts), target);
                SetArray(dict, "Vertices", pts);
                setRectFrom(BoxOf(pts), grow);
            }
            v.clear();
            break;
        }
        case Kind::line: {
            PDFValue v = Entry(dict, "L");
            if (v.isArray() && v.arrayGetLength() == kLineValues) {
                std::vector<double> pts = tavro::ReadNumberRun(v, 1);
                pts.resize(kLineValues, 0);
                ScaleInto(&pts, BoxOf(pts), target);
                SetArray(dict, "L", pts);
                setRectFrom(BoxOf(pts), grow);
            }
            v.clear();
            break;
        }
        case Kind::ink: {
            PDFValue ink = Entry(dict, "InkList");
            if (ink.isArray()) {
                std::vector<std::vector<double>> strokes;
                Box all;
                for (int i = 0; i < ink.arrayGetLength(); ++i) {
                    ScopedValue stroke;
                    ink.arrayGetResolved(i, &stroke);
                    if (!stroke->isArray()) continue;
                    strokes.push_back(tavro::ReadNumberRun(stroke.get(), kPair));
                    const std::vector<double> &pts = strokes.back();
                    for (size_t k = 0; k + 1 < pts.size(); k += kPair) all.add(pts[k], pts[k + 1]);
                }
                PDFValue out;
                out.initArray(xref);
                Box fitted;
                for (std::vector<double> &pts : strokes) {
                    ScaleInto(&pts, all, target);
                    for (size_t k = 0; k + 1 < pts.size(); k += kPair) fitted.add(pts[k], pts[k + 1]);
                    out.arrayAppend(tavro::MakeRealArray(xref, pts.data(), int(pts.size())));
                }
                dict->set("InkList", out);
                if (!fitted.empty) setRectFrom(fitted, grow);
            }
            ink.clear();
            break;
        }
        default: {
            PDFValue qp = Entry(dict, "QuadPoints");
            const bool quads = qp.isArray() && qp.arrayGetLength() >= kQuad;
            qp.clear();
            if (quads) {
                fitQuads(false);
            } else {
                rect[0] = target[0] - kPlainMargin;
                rect[1] = target[1] - kPlainMargin;
                rect[2] = target[2] + kPlainMargin;
                rect[3] = target[3] + kPlainMargin;
            }
            break;
        }
    }
    if (memcmp(old, rect, sizeof(old)) != 0) setRectValues(dict, rect);
    return true;
}

int PageAnnotation::getGeometryBounds(const PDFDict *dict, double *x1, double *y1, double *x2, double *y2) const {
    const Kind kind = KindOf(this);
    if (kind == Kind::blind) return 0;
    const std::vector<double> areas = ScreenAreaPoints(this);
    if (!areas.empty()) {
        const Box box = BoxOf(areas);
        *x1 = box.x1;
        *y1 = box.y1;
        *x2 = box.x2;
        *y2 = box.y2;
        return 1;
    }
    Box b;
    auto fromPairs = [&](const char *key, int minLength) {
        PDFValue v = Entry(dict, key);
        if (v.isArray() && v.arrayGetLength() >= minLength) AddPairs(v, &b);
        v.clear();
        return !b.empty;
    };
    bool done = false;
    switch (kind) {
        case Kind::ink: {
            PDFValue ink = Entry(dict, "InkList");
            if (ink.isArray())
                for (int i = 0; i < ink.arrayGetLength(); ++i) {
                    ScopedValue stroke;
                    ink.arrayGetResolved(i, &stroke);
                    if (stroke->isArray()) AddPairs(stroke.get(), &b);
                }
            ink.clear();
            done = !b.empty;
            break;
        }
        case Kind::quads: done = fromPairs("QuadPoints", kPair); break;
        case Kind::line: done = fromPairs("L", kPair); break;
        case Kind::poly: done = fromPairs("Vertices", kPair); break;
        case Kind::box: {
            double m[kRDLength];
            BoxMargins(this, dict, borderWidth(), true, m);
            b.x1 = rect[0] + m[0];
            b.y1 = rect[1] + m[1];
            b.x2 = rect[2] - m[2];
            b.y2 = rect[3] - m[3];
            done = true;
            break;
        }
        default:
            done = fromPairs("QuadPoints", kQuad);
            if (!done) {
                b.x1 = rect[0] + kPlainMargin;
                b.y1 = rect[1] + kPlainMargin;
                b.x2 = rect[2] - kPlainMargin;
                b.y2 = rect[3] - kPlainMargin;
                done = true;
            }
            break;
    }
    if (done) {
        *x1 = b.x1;
        *y1 = b.y1;
        *x2 = b.x2;
        *y2 = b.y2;
    }
    return 1;
}

int PageAnnotation::getGeometryPoints(const PDFDict *dict, int stroke, double *out) const {
    const Kind kind = KindOf(this);
    const std::vector<double> areas = ScreenAreaPoints(this);
    if (!areas.empty()) {
        if (out) std::copy(areas.begin(), areas.end(), out);
        return int(areas.size()) / kPair;
    }
    PDFValue points;
    points.initNull();
    auto fixed = [out](double ax, double ay, double bx, double by) {
        if (out) {
            out[0] = ax;
            out[1] = ay;
            out[2] = bx;
            out[3] = by;
        }
        return 2;
    };
    if (kind == Kind::ink) {
        PDFValue ink = Entry(dict, "InkList");
        if (ink.isArray() && ink.arrayGetLength() > 0)
            ink.arrayGetResolved(std::clamp(stroke, 0, ink.arrayGetLength() - 1), &points);
        ink.clear();
    } else if (kind == Kind::quads || kind == Kind::blind || isSubtype("Redact")) {
        dict->getResolved("QuadPoints", &points);
    } else if (kind == Kind::line) {
        dict->getResolved("L", &points);
    } else if (kind == Kind::poly) {
        dict->getResolved("Vertices", &points);
    } else if (kind == Kind::box) {
        double m[kRDLength];
        BoxMargins(this, dict, borderWidth(), false, m);
        return fixed(rect[0] + m[0], rect[1] + m[1], rect[2] - m[2], rect[3] - m[3]);
    } else {
        dict->getResolved("QuadPoints", &points);
        if (!points.isArray() || points.arrayGetLength() < kQuad) {
            points.clear();
            return fixed(rect[0] + kPlainMargin, rect[1] + kPlainMargin, rect[2] - kPlainMargin,
                         rect[3] - kPlainMargin);
        }
    }
    int count = 0;
    if (points.isArray() && points.arrayGetLength() > 1) {
        count = points.arrayGetLength() / kPair;
        if (out)
            for (int i = 0; i < count * kPair; ++i) out[i] = tavro::ArrayNumberAt(points, i, 0);
    }
    points.clear();
    return count;
}

int PageAnnotation::setGeometryPoints(PDFDict *dict, const double *points, int count, bool replace) {
    const Kind kind = KindOf(this);
    if (count < 0) count = 0;
    std::vector<double> pts(points, points + size_t(count) * kPair);
    auto spanBox = [&](double grow, const double *m) {
        if (count < 2) return;
        const double box[4] = {
            std::min(pts[0], pts[2]) - (m ? m[0] : grow), std::min(pts[1], pts[3]) - (m ? m[1] : grow),
            std::max(pts[0], pts[2]) + (m ? m[2] : grow), std::max(pts[1], pts[3]) + (m ? m[3] : grow)};
        setRect(dict, box[0], box[1], box[2], box[3]);
    };
    if (kind == Kind::ink) {
        PDFValue ink = Entry(dict, "InkList");
        PDFValue stroke = tavro::MakeRealArray(xref, pts.data(), int(pts.size()));
        if (replace || !ink.isArray()) {
            PDFValue fresh;
            fresh.initArray(xref);
            fresh.arrayAppend(stroke);
            dict->set("InkList", fresh);
        } else {
            PDFValue grown = tavro::MakeRealArray(xref, nullptr, 0);
            for (int i = 0; i < ink.arrayGetLength(); ++i) {
                PDFValue item;
                ink.arrayGetRaw(i, &item);
                grown.arrayAppend(item);
            }
            grown.arrayAppend(stroke);
            dict->set("InkList", grown);
        }
        ink.clear();
        return 1;
    }
    if (kind == Kind::quads) {
        SetArray(dict, "QuadPoints", pts);
        const int quads = count / (kQuad / kPair);
        if (isSubtype("Link") && border && quads >= 1) border->setQuads(pts.data(), quads);
        return 1;
    }
    if (kind == Kind::line || kind == Kind::poly) {
        SetArray(dict, kind == Kind::line ? "L" : "Vertices", pts);
        return 1;
    }
    if (kind == Kind::box) {
        double m[kRDLength];
        BoxMargins(this, dict, borderWidth(), false, m);
        spanBox(0, m);
        return 1;
    }
    if (kind == Kind::blind || isSubtype("Redact")) {
        if (count >= kMinRedactQuadPoints)
            SetArray(dict, "QuadPoints", pts);
        else
            spanBox(kPlainMargin, nullptr);
        return 1;
    }
    return 0;
}

int PageAnnotation::hasShapeGeometry(const PDFDict *dict) const {
    const Kind kind = KindOf(this);
    if (kind == Kind::ink) {
        PDFValue ink = Entry(dict, "InkList");
        const int n = ink.isArray() ? ink.arrayGetLength() : 0;
        ink.clear();
        return n;
    }
    if (isSubtype("Link") || isSubtype("Screen")) {
        PDFValue qp = Entry(dict, "QuadPoints");
        const bool has = qp.isArray() && qp.arrayGetLength() >= kQuad;
        qp.clear();
        return has ? 1 : 0;
    }
    if (kind == Kind::quads || kind == Kind::line || kind == Kind::poly || kind == Kind::blind) return 1;
    for (const char *n : {"Square", "Circle", "Redact", "RectScrap"})
        if (isSubtype(n)) return 1;
    return 0;
}

int PageAnnotation::setRect(PDFDict *dict, double x1, double y1, double x2, double y2) {
    const double box[4] = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    setRectValues(dict, box);
    return 1;
}
