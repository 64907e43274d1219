#include "pageedit/PathList.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "pageedit/BezierSeg.h"

namespace {

constexpr int kInitialPoints = 32;
constexpr int kInitialPaths = 8;
constexpr uint16_t kMoveFlags = PK_MOVE | PF_VERTEX;
constexpr uint16_t kLineFlags = PK_LINE | PF_VERTEX;
// Flag bits that splits and reversals keep (0x08 to 0x80).
constexpr uint16_t kKeptBits = 0xF8;
// Close adds a closing point only for a gap wider than this.
constexpr double kCloseGap = 0.01;
// Boxes thinner than this are widened by kThinWiden on each side; a box thin
// both ways is empty.
constexpr double kThinBox = 0.01;
constexpr float kThinWiden = 0.005f;
// GetBounds drops paths at most this wide and high.
constexpr double kDegenerateSize = 0.02;
// Extremum searches use a tolerance of the box's (width + height) / 50,
// within [1, 5].
constexpr double kExtremeTolDivisor = 50;
constexpr double kExtremeTolMin = 1;
constexpr double kExtremeTolMax = 5;
// Open-path orientation looks past points closer than this.
constexpr double kOpenTurnGap = 0.001;

double Dist(const TPathPoint &a, const TPathPoint &b) { return PointDistance(a.x, a.y, b.x, b.y); }

TFPoint Pt(const TPathPoint &p) { return {p.x, p.y}; }

void Extend(TBox &b, double x, double y) {
    b.x0 = std::min(b.x0, x);
    b.y0 = std::min(b.y0, y);
    b.x1 = std::max(b.x1, x);
    b.y1 = std::max(b.y1, y);
}

bool IsEmptyBox(const TBox &b) { return b.x1 - b.x0 == 0 && b.y1 - b.y0 == 0; }

TBezierSeg CubicEndingAt(const TPath &p, int i) {
    return TBezierSeg(Pt(p.points[i - 3]), Pt(p.points[i - 2]), Pt(p.points[i - 1]), Pt(p.points[i]));
}

TBezierSeg LineEndingAt(const TPath &p, int i) {
    TBezierSeg s;
    s.InitLine(Pt(p.points[p.prevIndex(i)]), Pt(p.points[i]));
    return s;
}

double ExtremeTolerance(const TBox &b) {
    return std::clamp(((b.x1 - b.x0) + (b.y1 - b.y0)) / kExtremeTolDivisor, kExtremeTolMin, kExtremeTolMax);
}

}  // namespace

void UniteBox(TBox &into, const TBox &box) {
    if (IsEmptyBox(into)) {
        into = box;
        return;
    }
    into.x0 = std::min(into.x0, box.x0);
    into.y0 = std::min(into.y0, box.y0);
    into.x1 = std::max(into.x1, box.x1);
    into.y1 = std::max(into.y1, box.y1);
}

TPath::TPath() { points.reserve(kInitialPoints); }

void TPath::Assign(const TPath &other) {
    if (this == &other) return;
    points = other.points;
    closed = other.closed;
    bounds = other.bounds;
    ctrlBounds = other.ctrlBounds;
}

std::unique_ptr<TPath> TPath::Clone() const {
    auto p = std::make_unique<TPath>();
    p->Assign(*this);
    return p;
}

void TPath::append(double x, double y, uint16_t flags) { points.push_back({x, y, flags}); }

void TPath::MoveTo(double x, double y) {
    if (points.empty())
        append(x, y, kMoveFlags);
    else
        LineTo(x, y);
}

void TPath::LineTo(double x, double y) {
    if (points.empty())
        MoveTo(x, y);
    else
        append(x, y, kLineFlags);
}

void TPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    if (points.empty()) return;
    append(x1, y1, PK_CTRL1);
    append(x2, y2, PK_CTRL2);
    append(x3, y3, PK_CURVE | PF_VERTEX);
}

void TPath::Close() {
    if (points.empty()) return;
    TPathPoint &first = points.front();
    TPathPoint &last = points.back();
    if ((last.x != first.x || last.y != first.y) && Dist(last, first) > kCloseGap) {
        append(first.x, first.y, kLineFlags);
    } else {
        last.x = first.x;
        last.y = first.y;
    }
    closed = 1;
}

void TPath::EnsureClosed() {
    if (!points.empty() && static_cast<int64_t>(std::min(Dist(points.back(), points.front()), 1e18)) > 0) Close();
    closed = 1;
}

int TPath::nextIndex(int i) const {
    int n = count();
    if (n == 0) return 0;
    if (closed && n > 1) return (i + 1) % (n - 1);
    return (i + 1) % n;
}

int TPath::prevIndex(int i) const {
    int n = count();
    if (n == 0) return 0;
    // A step back from 0 lands on the last point, the same place on a closed
    // path.
    return i > 0 ? i - 1 : n - 1;
}

int TPath::segmentStart(int i) const {
    if (i < 0 || i >= count()) return -1;
    int k = points[i].kind();
    if (k == PK_LINE) return prevIndex(i);
    if (k == PK_CURVE && i >= 3) return i - 3;
    return -1;
}

int TPath::segmentEndAfter(int i) const {
    int n = count();
    if (n < 2) return -1;
    if (closed && i == n - 1) i = 0;
    int j = i + 1;
    if (j >= n) return -1;
    if (points[j].kind() == PK_CTRL1) j += 2;
    if (j >= n) return -1;
    int k = points[j].kind();
    return (k == PK_LINE || k == PK_CURVE) ? j : -1;
}

double TPath::segmentLength(int i, int curveDepth) const {
    int k = points[i].kind();
    if (k == PK_LINE) return Dist(points[prevIndex(i)], points[i]);
    if (k == PK_CURVE && i >= 3)
        return SubdivisionLength(curveDepth, Pt(points[i - 3]), Pt(points[i - 2]), Pt(points[i - 1]), Pt(points[i]));
    return 0;
}

TBox TPath::ComputeBounds() {
    if (points.empty()) {
        bounds = TBox();
        ctrlBounds = TBox();
        return bounds;
    }
    if (closed && count() > 1) {
        TPathPoint &first = points.front();
        TPathPoint &last = points.back();
        last.x = first.x;
        last.y = first.y;
        if (last.flags & PF_MARK) {
            last.flags &= static_cast<uint16_t>(~PF_MARK);
            first.flags |= PF_MARK;
        }
    }
    bounds = TBox(points[0].x, points[0].y, points[0].x, points[0].y);
    for (int i = 1; i < count(); ++i) {
        if (points[i].isControl()) continue;
        Extend(bounds, static_cast<float>(points[i].x), static_cast<float>(points[i].y));
    }
    for (int i = 3; i < count(); ++i)
        if (points[i].kind() == PK_CURVE) CubicEndingAt(*this, i).ExtendBox(bounds);
    double w = bounds.x1 - bounds.x0, h = bounds.y1 - bounds.y0;
    if (w < kThinBox && h < kThinBox) {
        bounds = TBox();
    } else {
        if (w < kThinBox) {
            bounds.x0 -= kThinWiden;
            bounds.x1 += kThinWiden;
        }
        if (h < kThinBox) {
            bounds.y0 -= kThinWiden;
            bounds.y1 += kThinWiden;
        }
    }
    ctrlBounds = bounds;
    for (const TPathPoint &p : points)
        if (p.isControl()) Extend(ctrlBounds, static_cast<float>(p.x), static_cast<float>(p.y));
    return bounds;
}

void TPath::Reverse() {
    std::reverse(points.begin(), points.end());
    int prevKind = 0;
    for (int i = 0; i < count(); ++i) {
        int k = points[i].kind();
        int nk;
        if (k == PK_CTRL1)
            nk = PK_CTRL2;
        else if (k == PK_CTRL2)
            nk = PK_CTRL1;
        else if (i == 0)
            nk = PK_MOVE;
        else
            nk = prevKind == PK_CTRL2 ? PK_CURVE : PK_LINE;
        points[i].flags = static_cast<uint16_t>((points[i].flags & kKeptBits) | nk);
        prevKind = nk;
    }
    if (closed) EnsureClosed();
}

void TPath::AppendRange(const TPath &src, int from, int to) {
    if (to < from) return;
    from = std::max(from, 0);
    to = std::min(to, src.count() - 1);
    for (int i = from; i <= to; ++i) points.push_back(src.points[i]);
}

int TPath::SplitAt(int key, double t) {
    int i = key % kPathKeyStride;
    if (i < 0 || i >= count()) return -1;
    TPathPoint end = points[i];
    uint16_t bits = end.flags & kKeptBits;
    if (end.kind() == PK_CURVE && i >= 3) {
        TBezierSeg a, b;
        CubicEndingAt(*this, i).SplitInto(t, a, b);
        auto make = [bits](TFPoint p, uint16_t kind, bool mark) {
            uint16_t f = static_cast<uint16_t>(bits | kind);
            f = mark ? static_cast<uint16_t>(f | PF_MARK) : static_cast<uint16_t>(f & ~PF_MARK);
            return TPathPoint{p.x, p.y, f};
        };
        TPathPoint split{a.p3.x, a.p3.y, static_cast<uint16_t>((bits & ~(PF_VERTEX | PF_SPARE)) | PK_CURVE)};
        TPathPoint inserted[5] = {make(a.p1, PK_CTRL1, true), make(a.p2, PK_CTRL2, false), split,
                                  make(b.p1, PK_CTRL1, false), make(b.p2, PK_CTRL2, false)};
        // Replace the two old control points by the five new points.
        points.erase(points.begin() + (i - 2), points.begin() + i);
        points.insert(points.begin() + (i - 2), std::begin(inserted), std::end(inserted));
        ComputeBounds();
        return i;
    }
    if (end.kind() == PK_LINE) {
        const TPathPoint &s = points[prevIndex(i)];
        TPathPoint p{(1 - t) * s.x + t * end.x, (1 - t) * s.y + t * end.y,
                     static_cast<uint16_t>(bits | PK_LINE | PF_MARK)};
        points.insert(points.begin() + i, p);
        ComputeBounds();
        return i;
    }
    return -1;
}

void TPath::MergeClosePoints(double tol) {
    int before = count();
    auto markMerged = [](TPathPoint &p) { p.flags = static_cast<uint16_t>((p.flags | PF_VERTEX) & ~PF_SPARE); };
    int i = 1;
    while (i < count()) {
        int k = points[i].kind();
        int merged = -1;
        if (k == PK_CURVE && i >= 3) {
            if (segmentLength(i, 0) < tol) {
                TPathPoint &s = points[i - 3];
                s.x = (s.x + points[i].x) / 2;
                s.y = (s.y + points[i].y) / 2;
                markMerged(s);
                points.erase(points.begin() + (i - 2), points.begin() + i + 1);
                merged = i - 3;
            }
        } else if (k == PK_LINE) {
            if (Dist(points[i - 1], points[i]) < tol) {
                TPathPoint &s = points[i - 1];
                s.x = (s.x + points[i].x) / 2;
                s.y = (s.y + points[i].y) / 2;
                markMerged(s);
                points.erase(points.begin() + i);
                merged = i - 1;
            }
        }
        if (merged < 0) {
            ++i;
            continue;
        }
        if (closed && merged == count() - 1 && count() > 1) {
            points.front().x = points[merged].x;
            points.front().y = points[merged].y;
        }
        i = merged + 1;
    }
    if (count() != before) ComputeBounds();
}

int TPath::TopPointIndex() const {
    if (count() < 2) return 0;
    int best = 0;
    for (int i = 1; i < count(); ++i) {
        const TPathPoint &p = points[i];
        if (p.isControl()) continue;
        const TPathPoint &b = points[best];
        if (p.y > b.y || (p.y == b.y && p.x < b.x)) best = i;
    }
    return best;
}

void TPath::FindExtremes(TPathPlace &top, TPathPlace &left, TPathPlace &bottom, TPathPlace &right) const {
    double tol = ExtremeTolerance(bounds);
    double maxY = (bounds.y0 + bounds.y1) / 2, minY = maxY;
    double minX = (bounds.x0 + bounds.x1) / 2, maxX = minX;
    top = left = bottom = right = TPathPlace{};
    for (int i = 1; i < count(); ++i) {
        int k = points[i].kind();
        if (k == PK_LINE) {
            const TPathPoint &s = points[i - 1];
            if (s.y > maxY) {
                maxY = s.y;
                top = {double(i), 0};
            }
            if (s.x < minX) {
                minX = s.x;
                left = {double(i), 0};
            }
            if (s.y < minY) {
                minY = s.y;
                bottom = {double(i), 0};
            }
            if (s.x > maxX) {
                maxX = s.x;
                right = {double(i), 0};
            }
        } else if (k == PK_CURVE && i >= 3) {
            TBezierSeg c = CubicEndingAt(*this, i);
            double t;
            if ((t = c.FindMaxY(tol, maxY)) >= 0) top = {double(i), t};
            if ((t = c.FindMinX(tol, minX)) >= 0) left = {double(i), t};
            if ((t = c.FindMinY(tol, minY)) >= 0) bottom = {double(i), t};
            if ((t = c.FindMaxX(tol, maxX)) >= 0) right = {double(i), t};
        }
    }
}

void TPath::FindMidlineCrossings(double y, TPathPlace &left, TPathPlace &right) const {
    double tol = ExtremeTolerance(bounds);
    double minX = bounds.x1, maxX = bounds.x0;
    left = right = TPathPlace{};
    for (int i = 1; i < count(); ++i) {
        int k = points[i].kind();
        TBezierSeg s;
        if (k == PK_LINE)
            s = LineEndingAt(*this, i);
        else if (k == PK_CURVE && i >= 3)
            s = CubicEndingAt(*this, i);
        else
            continue;
        double t;
        if ((t = s.FindMinXAt(y, tol, minX)) >= 0) left = {double(i), t};
        if ((t = s.FindMaxXAt(y, tol, maxX)) >= 0) right = {double(i), t};
    }
}

int TPath::IsClockwise() const {
    if (closed) {
        TPathPlace top, left, bottom, right;
        FindExtremes(top, left, bottom, right);
        auto pos = [](const TPathPlace &p) { return std::fmod(p.index, kPathKeyStride) + p.t; };
        auto turnSum = [&]() {
            double seq[5] = {pos(right), pos(top), pos(left), pos(bottom), pos(right)};
            int sum = 0;
            for (int s = 0; s < 4; ++s) {
                if (seq[s + 1] > seq[s])
                    ++sum;
                else if (seq[s + 1] < seq[s])
                    --sum;
            }
            return sum;
        };
        int sum = turnSum();
        if (sum == 0) {
            FindMidlineCrossings((bounds.y0 + bounds.y1) / 2, left, right);
            sum = turnSum();
        }
        return sum < 0 ? 1 : 0;
    }
    if (points.empty()) return 0;
    const TPathPoint &first = points.front();
    double a1 = 0, a2 = 0;
    for (int i = count() - 1; i > 0; --i) {
        if (Dist(points[i], first) > kOpenTurnGap) {
            a1 = TAngle::FromVector(first.x - points[i].x, first.y - points[i].y).radians;
            break;
        }
    }
    for (int i = 1; i < count(); ++i) {
        if (Dist(points[i], first) > kOpenTurnGap) {
            a2 = TAngle::FromVector(points[i].x - first.x, points[i].y - first.y).radians;
            break;
        }
    }
    return AngleDelta(a2, a1) > 0 ? 0 : 1;
}

TFPoint TPath::placeOnSegment(int end, double t) const {
    if (points[end].kind() == PK_CURVE && end >= 3) return CubicEndingAt(*this, end).PointAt(t);
    return LineEndingAt(*this, end).PointAt(t);
}

TFPoint TPath::PointAlong(double d, int key, double t) const {
    int i = key % kPathKeyStride;
    if (i < 0 || i >= count()) return points.empty() ? TFPoint{} : Pt(points.front());
    int k = points[i].kind();
    if (k != PK_LINE && k != PK_CURVE) return Pt(points[i]);
    if (k == PK_CURVE && i < 3) return Pt(points[i]);
    double len = segmentLength(i, 1);
    bool forward = d > 0;
    double rem = std::fabs(d);
    double part = forward ? (1 - t) * len : t * len;
    if (rem < part) return placeOnSegment(i, forward ? t + rem / len : t - rem / len);
    rem -= part;
    // Laps round a closed outline change nothing.
    double total = closed ? Length() : 0;
    if (total > 0 && rem > total) rem = std::fmod(rem, total);
    // Every step covers one segment, so one lap plus one visits them all.
    int steps = count() + 1;
    int cur = i;
    while (steps-- > 0) {
        if (forward) {
            int next = segmentEndAfter(cur);
            if (next < 0) return Pt(points.back());
            double l = segmentLength(next, 1);
            if (rem < l) return placeOnSegment(next, rem / l);
            rem -= l;
            cur = next;
        } else {
            int start = segmentStart(cur);
            if (start < 0) return Pt(points[cur]);
            int prev = start;
            if (prev == 0) {
                if (!closed) return Pt(points.front());
                prev = count() - 1;
            }
            if (segmentStart(prev) < 0) return Pt(points[prev]);
            double l = segmentLength(prev, 1);
            if (rem < l) return placeOnSegment(prev, 1 - rem / l);
            rem -= l;
            cur = prev;
        }
    }
    return Pt(points[cur]);
}

double TPath::Length() const {
    double sum = 0;
    for (int i = 1; i < count(); ++i) sum += segmentLength(i, 1);
    return sum;
}

TPathList::TPathList() { paths.reserve(kInitialPaths); }

void TPathList::DeletePaths() { paths.clear(); }

void TPathList::Assign(const TPathList &other) {
    if (this == &other) return;
    DeletePaths();
    for (const auto &p : other.paths) paths.push_back(p->Clone());
    allClosed = other.allClosed;
    bounds = other.bounds;
    ctrlBounds = other.ctrlBounds;
}

void TPathList::uniteBoxes(const TPath &p, bool first) {
    if (first) {
        bounds = p.bounds;
        ctrlBounds = p.ctrlBounds;
    } else {
        UniteBox(bounds, p.bounds);
        UniteBox(ctrlBounds, p.ctrlBounds);
    }
}

void TPathList::InsertPath(std::unique_ptr<TPath> path, int index) {
    if (!path) return;
    index = std::clamp(index, 0, count());
    bool wasEmpty = paths.empty();
    allClosed = (wasEmpty ? 1 : allClosed) && path->closed;
    TPath &p = *path;
    paths.insert(paths.begin() + index, std::move(path));
    uniteBoxes(p, paths.size() == 1);
}

std::unique_ptr<TPath> TPathList::TakeFirst() {
    if (paths.empty()) return nullptr;
    std::unique_ptr<TPath> p = std::move(paths.front());
    paths.erase(paths.begin());
    UpdateClosedFlag();
    return p;
}

void TPathList::UpdateClosedFlag() {
    allClosed = 1;
    for (const auto &p : paths)
        if (!p->closed) allClosed = 0;
}

TBox TPathList::GetBounds() {
    allClosed = 1;
    bounds = TBox();
    ctrlBounds = TBox();
    bool first = true;
    for (int i = count() - 1; i >= 0; --i) {
        TPath &p = *paths[i];
        TBox b = p.ComputeBounds();
        if (b.x1 - b.x0 <= kDegenerateSize && b.y1 - b.y0 <= kDegenerateSize) {
            paths.erase(paths.begin() + i);
            continue;
        }
        uniteBoxes(p, first);
        first = false;
        allClosed = allClosed && p.closed;
    }
    return bounds;
}

TBox TPathList::UnionBounds() {
    bounds = TBox();
    ctrlBounds = TBox();
    for (int i = 0; i < count(); ++i) uniteBoxes(*paths[i], i == 0);
    UpdateClosedFlag();
    return bounds;
}

void TPathList::Translate(double dx, double dy) {
    auto move = [dx, dy](TBox &b) {
        b.x0 += dx;
        b.x1 += dx;
        b.y0 += dy;
        b.y1 += dy;
    };
    for (auto &p : paths) {
        for (TPathPoint &pt : p->points) {
            pt.x += dx;
            pt.y += dy;
        }
        move(p->bounds);
        move(p->ctrlBounds);
    }
    move(bounds);
    move(ctrlBounds);
}

TBox TPathList::Transform(double m0, double m1, double m2, double m3) {
    for (auto &p : paths) {
        for (TPathPoint &pt : p->points) {
            double x = pt.x, y = pt.y;
            pt.x = m0 * x + m2 * y;
            pt.y = m1 * x + m3 * y;
        }
        p->ComputeBounds();
    }
    return UnionBounds();
}

TBox TPathList::AppendCopies(const TPathList &other) {
    for (const auto &p : other.paths) paths.push_back(p->Clone());
    return UnionBounds();
}

void TPathList::MoveTo(double x, double y) {
    paths.push_back(std::make_unique<TPath>());
    paths.back()->MoveTo(x, y);
}

void TPathList::LineTo(double x, double y) {
    if (paths.empty())
        MoveTo(x, y);
    else
        paths.back()->LineTo(x, y);
}

void TPathList::ClosePath() {
    if (paths.empty()) return;
    paths.back()->Close();
    allClosed = allClosed && paths.back()->closed;
}

void TPathList::AddRect(double x0, double y0, double x1, double y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    MoveTo(x0, y0);
    LineTo(x1, y0);
    LineTo(x1, y1);
    LineTo(x0, y1);
    ClosePath();
}

void TPathList::ClearMarks() {
    for (auto &p : paths)
        for (TPathPoint &pt : p->points) pt.flags &= static_cast<uint16_t>(~PF_MARK);
}

void TPathList::Simplify(double tol) {
    bounds = TBox();
    ctrlBounds = TBox();
    allClosed = 1;
    bool first = true;
    for (int i = count() - 1; i >= 0; --i) {
        TPath &p = *paths[i];
        p.MergeClosePoints(tol);
        double w = p.bounds.x1 - p.bounds.x0, h = p.bounds.y1 - p.bounds.y0;
        if (p.count() < 2 || (w < tol && h != 0)) {
            paths.erase(paths.begin() + i);
            continue;
        }
        uniteBoxes(p, first);
        first = false;
        allClosed = allClosed && p.closed;
    }
}
