#include "pageedit/BezierSeg.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "pageedit/PolygonEdge.h"

namespace {

// Subdivision length stops refining below this depth-limit (depth 11 takes
// the chord).
constexpr int kLengthMaxDepth = 10;
// Control points within this squared distance of the midpoint count as flat
// for measuring.
constexpr double kLengthFlatSquared = 4.0;
// Bulges are refined until a half's end lies this close to its midpoint.
constexpr double kBoxRefineDistance = 5.0;
// Intersection treats a cubic as straight below this flatness and chord.
constexpr int kIntersectFlatness = 10;
constexpr float kIntersectChord = 50.0f;
constexpr float kBoxMargin = 0.1f;
constexpr float kSharedEndDistance = 1.0f;
constexpr float kCoincidentEnds = 0.5f;
// Halving ends on well-formed input long before these depths; they bound the
// work for huge, NaN or degenerate coordinates (each level halves a piece,
// so 48 levels reach below a unit from 2^48 units).
constexpr int kMaxSearchDepth = 32;
constexpr int kMaxIntersectDepth = 32;
// Halving visits at most this many pieces per search or intersection, so
// that overlapping or huge curves, whose pieces never get flat or apart,
// still end promptly.
constexpr int kMaxPieces = 1 << 16;

bool IsFinite(const TBezierSeg &s) {
    for (const TFPoint &p : {s.p0, s.p1, s.p2, s.p3})
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

TFPoint Lerp(TFPoint a, TFPoint b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

double Distance(TFPoint a, TFPoint b) { return PointDistance(a.x, a.y, b.x, b.y); }

float DistanceF(TFPoint a, TFPoint b) { return static_cast<float>(Distance(a, b)); }

void GrowBox(TBox &b, double x, double y) {
    if (x < b.x0)
        b.x0 = x;
    else if (x > b.x1)
        b.x1 = x;
    if (y < b.y0)
        b.y0 = y;
    else if (y > b.y1)
        b.y1 = y;
}

bool InsideHalfOpen(const TBox &b, TFPoint p) { return b.x0 <= p.x && p.x < b.x1 && b.y0 <= p.y && p.y < b.y1; }

void ExtendBoxRec(const TBezierSeg &s, TBox &bounds, int depth, int &budget) {
    if (--budget < 0) return;
    if (InsideHalfOpen(bounds, s.p1) && InsideHalfOpen(bounds, s.p2)) return;
    TFPoint m = s.PointAt(0.5);
    GrowBox(bounds, static_cast<float>(m.x), static_cast<float>(m.y));
    if (depth >= kMaxSearchDepth) return;
    if (Distance(s.p0, m) > kBoxRefineDistance || Distance(s.p3, m) > kBoxRefineDistance) {
        TBezierSeg a, b;
        s.SplitInto(0.5, a, b);
        ExtendBoxRec(a, bounds, depth + 1, budget);
        ExtendBoxRec(b, bounds, depth + 1, budget);
    }
}

// Which extreme a search looks for.
enum class Extreme { MaxY, MinY, MaxX, MinX };

bool BoxCannotImprove(const TBox &b, Extreme e, double best) {
    switch (e) {
        case Extreme::MaxY: return b.y1 < best;
        case Extreme::MinY: return b.y0 > best;
        case Extreme::MaxX: return b.x1 < best;
        case Extreme::MinX: return b.x0 > best;
    }
    return true;
}

bool Improves(TFPoint m, Extreme e, double best) {
    switch (e) {
        case Extreme::MaxY: return m.y > best;
        case Extreme::MinY: return m.y < best;
        case Extreme::MaxX: return m.x > best;
        case Extreme::MinX: return m.x < best;
    }
    return false;
}

double Coordinate(TFPoint m, Extreme e) { return (e == Extreme::MaxY || e == Extreme::MinY) ? m.y : m.x; }

// onLine: restrict to pieces whose box straddles y.
double FindExtreme(const TBezierSeg &s, Extreme e, double tol, double &best, bool onLine, double y, int depth,
                   int &budget) {
    if (--budget < 0) return -1;
    if (BoxCannotImprove(s.box, e, best)) return -1;
    if (onLine && (y < s.box.y0 || y > s.box.y1)) return -1;
    TFPoint m = s.PointAt(0.5);
    if ((Distance(s.p0, m) <= tol && Distance(m, s.p3) <= tol) || depth >= kMaxSearchDepth) {
        if (!Improves(m, e, best)) return -1;
        best = Coordinate(m, e);
        return 0.5;
    }
    TBezierSeg a, b;
    s.SplitInto(0.5, a, b);
    double f = FindExtreme(a, e, tol, best, onLine, y, depth + 1, budget);
    double g = FindExtreme(b, e, tol, best, onLine, y, depth + 1, budget);
    if (g >= 0) return 0.5 + g / 2;
    if (f >= 0) return f / 2;
    return -1;
}

}  // namespace

TBezierSeg::TBezierSeg(TFPoint a, TFPoint b, TFPoint c, TFPoint d) { InitCubic(a, b, c, d); }

void TBezierSeg::computeBox() {
    box = TBox(p0.x, p0.y, p0.x, p0.y);
    for (const TFPoint &p : {p1, p2, p3}) {
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    }
}

void TBezierSeg::InitCubic(TFPoint a, TFPoint b, TFPoint c, TFPoint d) {
    p0 = a;
    p1 = b;
    p2 = c;
    p3 = d;
    isLine = 0;
    computeBox();
}

void TBezierSeg::InitLine(TFPoint a, TFPoint b) {
    p0 = p1 = a;
    p2 = p3 = b;
    isLine = 1;
    computeBox();
}

TFPoint TBezierSeg::PointAt(double t) const {
    if (isLine) return Lerp(p0, p3, t);
    TFPoint q0 = Lerp(p0, p1, t), q1 = Lerp(p1, p2, t), q2 = Lerp(p2, p3, t);
    return Lerp(Lerp(q0, q1, t), Lerp(q1, q2, t), t);
}

void TBezierSeg::SplitInto(double t, TBezierSeg &first, TBezierSeg &second) const {
    if (isLine) {
        TFPoint m = PointAt(t);
        first.InitLine(p0, m);
        second.InitLine(m, p3);
        return;
    }
    TFPoint q0 = Lerp(p0, p1, t), q1 = Lerp(p1, p2, t), q2 = Lerp(p2, p3, t);
    TFPoint r0 = Lerp(q0, q1, t), r1 = Lerp(q1, q2, t);
    TFPoint m = Lerp(r0, r1, t);
    first.InitCubic(p0, q0, r0, m);
    second.InitCubic(m, r1, q2, p3);
}

std::array<TBezierSeg, 2> TBezierSeg::SplitAt(double t) const {
    std::array<TBezierSeg, 2> halves;
    SplitInto(t, halves[0], halves[1]);
    return halves;
}

double SubdivisionLength(int depth, TFPoint p0, TFPoint p1, TFPoint p2, TFPoint p3) {
    if (depth <= kLengthMaxDepth) {
        TBezierSeg s(p0, p1, p2, p3);
        TFPoint m = s.PointAt(0.5);
        auto sq = [](TFPoint a, TFPoint b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); };
        if (sq(p1, m) > kLengthFlatSquared || sq(p2, m) > kLengthFlatSquared) {
            TBezierSeg a, b;
            s.SplitInto(0.5, a, b);
            return SubdivisionLength(depth + 1, a.p0, a.p1, a.p2, a.p3) +
                   SubdivisionLength(depth + 1, b.p0, b.p1, b.p2, b.p3);
        }
    }
    return Distance(p0, p3);
}

double TBezierSeg::Length() const { return SubdivisionLength(1, p0, p1, p2, p3); }

int TBezierSeg::Flatness() const {
    if (isLine) return 0;
    double a = TAngle::FromVector(p3.x - p0.x, p3.y - p0.y).radians;
    double c = std::cos(-a), s = std::sin(-a);
    double lo = 0, hi = 0;
    for (const TFPoint &p : {p1, p2, p3}) {
        double dx = p.x - p0.x, dy = p.y - p0.y;
        double y = dx * s + dy * c;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    double f = hi - lo;
    // NaN or beyond int: as curved as can be, so that it is split.
    if (!(f < static_cast<double>(INT_MAX))) return INT_MAX;
    return static_cast<int>(f);
}

void TBezierSeg::ExtendBox(TBox &bounds) const {
    if (!IsFinite(*this)) return;
    int budget = kMaxPieces;
    ExtendBoxRec(*this, bounds, 0, budget);
}

namespace {
double Search(const TBezierSeg &s, Extreme e, double tol, double &best, bool onLine, double y) {
    if (!IsFinite(s)) return -1;
    int budget = kMaxPieces;
    return FindExtreme(s, e, tol, best, onLine, y, 0, budget);
}
}  // namespace

double TBezierSeg::FindMaxY(double tol, double &best) const {
    return Search(*this, Extreme::MaxY, tol, best, false, 0);
}
double TBezierSeg::FindMinY(double tol, double &best) const {
    return Search(*this, Extreme::MinY, tol, best, false, 0);
}
double TBezierSeg::FindMaxX(double tol, double &best) const {
    return Search(*this, Extreme::MaxX, tol, best, false, 0);
}
double TBezierSeg::FindMinX(double tol, double &best) const {
    return Search(*this, Extreme::MinX, tol, best, false, 0);
}
double TBezierSeg::FindMaxXAt(double y, double tol, double &best) const {
    return Search(*this, Extreme::MaxX, tol, best, true, y);
}
double TBezierSeg::FindMinXAt(double y, double tol, double &best) const {
    return Search(*this, Extreme::MinX, tol, best, true, y);
}

int SegmentIntersect(TFPoint &out, TFPoint a1, TFPoint a2, TFPoint b1, TFPoint b2) {
    if ((a2.x == b2.x && a2.y == b2.y) || DistanceF(a2, b2) < kCoincidentEnds) {
        out = a2;
        return 1;
    }
    float ax1 = static_cast<float>(a1.x), ay1 = static_cast<float>(a1.y);
    float ax2 = static_cast<float>(a2.x), ay2 = static_cast<float>(a2.y);
    float bx1 = static_cast<float>(b1.x), by1 = static_cast<float>(b1.y);
    float bx2 = static_cast<float>(b2.x), by2 = static_cast<float>(b2.y);
    float den = (bx1 - bx2) * (ay2 - ay1) - (by1 - by2) * (ax2 - ax1);
    float nA = (ax1 - bx1) * (by1 - by2) - (ay1 - by1) * (bx1 - bx2);
    float nB = (ay1 - by1) * (ax2 - ax1) - (ax1 - bx1) * (ay2 - ay1);
    auto within = [den](float n) { return den > 0 ? (n >= 0 && n <= den) : (n <= 0 && n >= den); };
    if (!within(nA) || !within(nB)) return 0;
    if (den == 0) return 2;
    float f = nA / den;
    out.x = ax1 + (ax2 - ax1) * f;
    out.y = ay1 + (ay2 - ay1) * f;
    return 1;
}

namespace {

bool IsFlatForIntersection(const TBezierSeg &s, float len) {
    return s.isLine || (s.Flatness() < kIntersectFlatness && len < kIntersectChord);
}

std::unique_ptr<PolygonEdge> NewCrossing(TFPoint at, double tA, double tB, const TBezierSeg &A, const TBezierSeg &B) {
    auto e = std::make_unique<PolygonEdge>(0, tA, 0, tB);
    e->point = at;
    e->dirA0 = A.p0;
    e->dirA1 = A.p3;
    e->dirB0 = B.p0;
    e->dirB1 = B.p3;
    return e;
}

}  // namespace

namespace {

int IntersectPieces(PolygonEdgeList &list, float tA0, const TBezierSeg &A, const TBezierSeg &B, float tA1, float tB0,
                    float tB1, int depth, int &budget) {
    if (--budget < 0) return 0;
    if (!(B.box.x1 + kBoxMargin > A.box.x0 - kBoxMargin && B.box.x0 - kBoxMargin < A.box.x1 + kBoxMargin &&
          A.box.y0 - kBoxMargin < B.box.y1 + kBoxMargin && A.box.y1 + kBoxMargin > B.box.y0 - kBoxMargin))
        return 0;
    float lenA = DistanceF(A.p3, A.p0), lenB = DistanceF(B.p3, B.p0);
    bool deep = depth >= kMaxIntersectDepth;
    bool flatA = deep || IsFlatForIntersection(A, lenA);
    bool flatB = deep || IsFlatForIntersection(B, lenB);
    if (flatA && flatB) {
        if (!(lenA > 0) || !(lenB > 0)) return 0;
        if (DistanceF(A.p0, B.p0) < kSharedEndDistance || DistanceF(A.p0, B.p3) < kSharedEndDistance ||
            DistanceF(B.p0, A.p3) < kSharedEndDistance)
            return 0;
        TFPoint p;
        int r = SegmentIntersect(p, A.p0, A.p3, B.p0, B.p3);
        if (r == 1) {
            float sA = std::clamp(DistanceF(p, A.p0) / lenA, 0.0f, 1.0f);
            float sB = std::clamp(DistanceF(p, B.p0) / lenB, 0.0f, 1.0f);
            list.push_back(NewCrossing(p, tA0 + (tA1 - tA0) * sA, tB0 + (tB1 - tB0) * sB, A, B));
            return 1;
        }
        if (r == 2) {
            if (DistanceF(A.p3, B.p3) >= kSharedEndDistance) return 0;
            // The overlap ends where both segments end: the record sits at
            // their end parameters, where its point is.
            list.push_back(NewCrossing(A.p3, tA1, tB1, A, B));
            return 1;
        }
        return 0;
    }
    TBezierSeg first, second;
    if (!flatA && flatB) {
        A.SplitInto(0.5, first, second);
        float m = (tA0 + tA1) / 2;
        return IntersectPieces(list, tA0, first, B, m, tB0, tB1, depth + 1, budget) +
               IntersectPieces(list, m, second, B, tA1, tB0, tB1, depth + 1, budget);
    }
    B.SplitInto(0.5, first, second);
    float m = (tB0 + tB1) / 2;
    return IntersectPieces(list, tA0, A, first, tA1, tB0, m, depth + 1, budget) +
           IntersectPieces(list, tA0, A, second, tA1, m, tB1, depth + 1, budget);
}

}  // namespace

int IntersectSegments(PolygonEdgeList &list, float tA0, const TBezierSeg &A, const TBezierSeg &B, float tA1, float tB0,
                      float tB1, int depth) {
    if (!IsFinite(A) || !IsFinite(B)) return 0;
    int budget = kMaxPieces;
    size_t before = list.size();
    IntersectPieces(list, tA0, A, B, tA1, tB0, tB1, depth, budget);
    // A crossing that falls on a halving point is found by both halves; one
    // record stands for it, with the directions that do not collapse onto
    // the point (the first half ends there, the second starts there).
    for (size_t i = before + 1; i < list.size();) {
        PolygonEdge *kept = nullptr;
        for (size_t j = before; j < i && !kept; ++j)
            if (DistanceF(list[i]->point, list[j]->point) < kCoincidentEnds) kept = list[j].get();
        if (!kept) {
            ++i;
            continue;
        }
        const PolygonEdge &dup = *list[i];
        TFPoint *mine[4] = {&kept->dirA0, &kept->dirA1, &kept->dirB0, &kept->dirB1};
        const TFPoint theirs[4] = {dup.dirA0, dup.dirA1, dup.dirB0, dup.dirB1};
        for (int k = 0; k < 4; ++k)
            if (DistanceF(*mine[k], kept->point) < kCoincidentEnds) *mine[k] = theirs[k];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return static_cast<int>(list.size() - before);
}

std::atomic<int> g_PolygonEdgeNextId{1};

PolygonEdge::PolygonEdge(double pA, double paramA, double pB, double paramB)
    : partner(this), posA(pA), tA(paramA), posB(pB), tB(paramB) {
    keyA = static_cast<int>(pA);
    keyB = static_cast<int>(pB);
    keyFA = static_cast<float>(keyA + paramA);
    keyFB = static_cast<float>(keyB + paramB);
    id = g_PolygonEdgeNextId.fetch_add(1, std::memory_order_relaxed);
}

void PolygonEdge::NormalizeDirections(double length) {
    for (TFPoint *d : {&dirA0, &dirA1, &dirB0, &dirB1}) {
        float dist = DistanceF(*d, point);
        if (dist > 0) {
            float scale = static_cast<float>(length) / dist;
            d->x = point.x + static_cast<float>(d->x - point.x) * scale;
            d->y = point.y + static_cast<float>(d->y - point.y) * scale;
        }
    }
}

bool PolygonEdge::CompareByKey(const PolygonEdge *a, const PolygonEdge *b, int key) {
    switch (key) {
        case 1: return a->keyFA < b->keyFA;
        case 2: return a->keyFB < b->keyFB;
        case 3: return a->keyA < b->keyA;
        default: return a->keyB < b->keyB;
    }
}
