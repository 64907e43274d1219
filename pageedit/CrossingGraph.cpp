#include "pageedit/CrossingGraph.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pageedit/BezierSeg.h"

namespace {

// Segments whose four defining points lie this close are the same segment.
constexpr double kSameSegment = 0.1;
constexpr double kDirectionLength = 20;
// The crossings one operation may hold: two outlines of n and m segments
// cross at most a few times per segment pair, so real areas stay far below;
// this bounds the work and memory for hostile or degenerate input.
constexpr size_t kMaxCrossings = 1 << 16;
constexpr float kContainSlack = 0.01f;
constexpr double kProbeOverhang = 100;
constexpr int kProbeCount = 20;
constexpr float kProbeSpacingDivisor = 30;

TFPoint Pt(const TPathPoint &p) { return {p.x, p.y}; }

bool Near(TFPoint a, TFPoint b) { return PointDistance(a.x, a.y, b.x, b.y) <= kSameSegment; }

// The segment that ends at point i, if it is a line or a cubic.
bool SegmentEndingAt(const TPath &p, int i, TBezierSeg &seg) {
    int k = p.points[i].kind();
    if (k == PK_LINE && i > 0) {
        seg.InitLine(Pt(p.points[i - 1]), Pt(p.points[i]));
        return true;
    }
    if (k == PK_CURVE && i >= 3) {
        seg.InitCubic(Pt(p.points[i - 3]), Pt(p.points[i - 2]), Pt(p.points[i - 1]), Pt(p.points[i]));
        return true;
    }
    return false;
}

bool SameSegment(const TBezierSeg &a, const TBezierSeg &b) {
    if (Near(a.p0, b.p0) && Near(a.p1, b.p1) && Near(a.p2, b.p2) && Near(a.p3, b.p3)) return true;
    return Near(a.p0, b.p3) && Near(a.p1, b.p2) && Near(a.p2, b.p1) && Near(a.p3, b.p0);
}

// Positions, parameters and direction points of records new since `from`.
void FinishRecords(PolygonEdgeList &list, size_t from, const TPath &pa, int keyA, const TPath &pb, int keyB) {
    for (size_t r = from; r < list.size(); ++r) {
        PolygonEdge &e = *list[r];
        e.posA = keyA;
        e.posB = keyB;
        e.keyA = keyA;
        e.keyB = keyB;
        e.keyFA = static_cast<float>(keyA + e.tA);
        e.keyFB = static_cast<float>(keyB + e.tB);
        if (e.tA >= 1) e.dirA1 = pa.PointAlong(1.0, keyA, e.tA);
        if (e.tB >= 1) e.dirB1 = pb.PointAlong(1.0, keyB, e.tB);
        e.NormalizeDirections(kDirectionLength);
    }
}

void IntersectPaths(PolygonEdgeList &list, const TPath &pa, int ia, const TPath &pb, int ib, bool selfPairs) {
    TBezierSeg sa, sb;
    for (int i = 1; i < pa.count(); ++i) {
        if (!SegmentEndingAt(pa, i, sa)) continue;
        for (int j = selfPairs ? i + 1 : 1; j < pb.count(); ++j) {
            if (list.size() >= kMaxCrossings) return;
            if (!SegmentEndingAt(pb, j, sb)) continue;
            if (SameSegment(sa, sb)) continue;
            size_t before = list.size();
            IntersectSegments(list, 0, sa, sb, 1, 0, 1, 1);
            FinishRecords(list, before, pa, ia * kPathKeyStride + i, pb, ib * kPathKeyStride + j);
        }
    }
}

double DirectionDegrees(TFPoint d, TFPoint at) {
    return TAngle::FromVector(d.x - at.x, d.y - at.y).radians * 180 / std::numbers::pi;
}

// Whole degrees in [0, 360): rounded to nearest, so that directions a hair
// either side of the -180/180 seam (as scaled coordinates give them) compare
// equal.
int WholeDegrees(double deg) {
    constexpr int kFullTurn = 360;
    int d = static_cast<int>(std::floor(deg + 0.5)) % kFullTurn;
    return d < 0 ? d + kFullTurn : d;
}

bool Alternates(const PolygonEdge &e) {
    auto ccwFrom = [&](TFPoint d) {
        float a0 = static_cast<float>(TAngle::FromVector(e.dirA0.x - e.point.x, e.dirA0.y - e.point.y).radians);
        float a = static_cast<float>(TAngle::FromVector(d.x - e.point.x, d.y - e.point.y).radians);
        float r = a - a0;
        constexpr float kTwoPiF = static_cast<float>(2 * std::numbers::pi);
        while (r < 0) r += kTwoPiF;
        while (r >= kTwoPiF) r -= kTwoPiF;
        return r;
    };
    struct Dir {
        float angle;
        bool isB;
    };
    Dir others[3] = {{ccwFrom(e.dirA1), false}, {ccwFrom(e.dirB0), true}, {ccwFrom(e.dirB1), true}};
    std::stable_sort(std::begin(others), std::end(others),
                     [](const Dir &a, const Dir &b) { return a.angle > b.angle; });
    // Around the point: A backward, then the others; a true crossing puts B
    // second and fourth.
    return others[0].isB && others[2].isB;
}

}  // namespace

std::vector<PolygonEdge *> CrossingOrder(const PolygonEdgeList &crossings, int key) {
    std::vector<PolygonEdge *> order;
    order.reserve(crossings.size());
    for (const auto &e : crossings) order.push_back(e.get());
    SortCrossings(order, key);
    return order;
}

void SortCrossings(std::vector<PolygonEdge *> &order, int key) {
    std::stable_sort(order.begin(), order.end(), [key](const PolygonEdge *a, const PolygonEdge *b) {
        return PolygonEdge::CompareByKey(a, b, key);
    });
}

PolygonEdgeList FindCrossings(TPathList &A, TPathList &B) {
    PolygonEdgeList list;
    for (int i = 0; i < A.count(); ++i)
        for (int j = 0; j < B.count(); ++j) IntersectPaths(list, *A.path(i), i, *B.path(j), j, false);
    FilterCrossings(A, B, list, true);
    return list;
}

PolygonEdgeList FindSelfCrossings(TPathList &P, TPathList &Q) {
    PolygonEdgeList found;
    int n = std::min(P.count(), Q.count());
    for (int i = 0; i < n; ++i) IntersectPaths(found, *P.path(i), i, *Q.path(i), i, true);
    PolygonEdgeList list;
    list.reserve(found.size() * 2);
    for (auto &s : found) {
        auto v = std::make_unique<PolygonEdge>(s->posB, s->tB, s->posA, s->tA);
        v->point = s->point;
        v->dirA0 = s->dirB0;
        v->dirA1 = s->dirB1;
        v->dirB0 = s->dirA0;
        v->dirB1 = s->dirA1;
        v->id = s->id;
        v->partner = s.get();
        s->partner = v.get();
        list.push_back(std::move(s));
        list.push_back(std::move(v));
    }
    FilterCrossings(P, Q, list, false);
    return list;
}

void FilterCrossings(const TPathList &A, const TPathList &B, PolygonEdgeList &crossings, bool closedMode) {
    bool touching = closedMode && A.allClosed && B.allClosed;
    auto removeAt = [&](size_t i) {
        PolygonEdge *gone = crossings[i].get();
        // A twin left behind points at itself.
        if (gone->partner != gone) gone->partner->partner = gone->partner;
        crossings.erase(crossings.begin() + static_cast<std::ptrdiff_t>(i));
    };
    int touchingKept = 0;
    for (size_t i = 0; i < crossings.size();) {
        PolygonEdge &e = *crossings[i];
        int a0 = WholeDegrees(DirectionDegrees(e.dirA0, e.point));
        int a1 = WholeDegrees(DirectionDegrees(e.dirA1, e.point));
        int b0 = WholeDegrees(DirectionDegrees(e.dirB0, e.point));
        int b1 = WholeDegrees(DirectionDegrees(e.dirB1, e.point));
        int k = 2;
        if (a1 == b0 || a1 == b1) --k;
        if (a0 == b0 || a0 == b1) --k;
        bool keep;
        if (k == 2) {
            keep = Alternates(e);
        } else if (!touching) {
            keep = false;
        } else if (StrictlyLeft(e.dirB0, e.dirA0, e.dirA1)) {
            e.flags = TOUCH_LEFT_A;
            keep = true;
        } else if (StrictlyLeft(e.dirA0, e.dirB0, e.dirB1)) {
            e.flags = TOUCH_LEFT_B;
            keep = true;
        } else {
            keep = false;
        }
        if (keep && k < 2) ++touchingKept;
        if (keep)
            ++i;
        else
            removeAt(i);
    }
    if (!touching) return;
    auto isTouching = [](const PolygonEdge &e) { return (e.flags & (TOUCH_LEFT_A | TOUCH_LEFT_B)) != 0; };
    if (touchingKept > 0 && crossings.size() % 2 == 1) {
        auto countOn = [&](bool sideA, int path) {
            int n = 0;
            for (const auto &c : crossings)
                if (PathOfKey(sideA ? c->keyA : c->keyB) == path) ++n;
            return n;
        };
        size_t victim = crossings.size();
        for (size_t i = 0; i < crossings.size() && victim == crossings.size(); ++i) {
            const PolygonEdge &e = *crossings[i];
            if (isTouching(e) && countOn(true, PathOfKey(e.keyA)) % 2 == 1 &&
                countOn(false, PathOfKey(e.keyB)) % 2 == 1)
                victim = i;
        }
        for (size_t i = 0; i < crossings.size() && victim == crossings.size(); ++i)
            if (isTouching(*crossings[i])) victim = i;
        if (victim < crossings.size()) removeAt(victim);
    }
    if (crossings.size() % 2 == 1) {
        std::stable_sort(crossings.begin(), crossings.end(),
                         [](const auto &a, const auto &b) { return PolygonEdge::CompareByKey(a.get(), b.get(), 2); });
        size_t n = crossings.size();
        size_t victim = 0;
        double bestDist = -1;
        for (size_t i = 0; i < n; ++i) {
            const PolygonEdge &e = *crossings[i];
            const PolygonEdge &p = *crossings[(i + n - 1) % n];
            if (PathOfKey(e.keyA) != PathOfKey(p.keyA) || PathOfKey(e.keyB) != PathOfKey(p.keyB)) continue;
            double d = PointDistance(e.point.x, e.point.y, p.point.x, p.point.y);
            if (bestDist < 0 || d < bestDist) {
                bestDist = d;
                victim = i;
            }
        }
        removeAt(victim);
    }
}

namespace {

// Splits the outlines of one side at its crossings; sideA picks the fields.
void InsertOnSide(TPathList &L, PolygonEdgeList &crossings, bool sideA) {
    std::vector<PolygonEdge *> order = CrossingOrder(crossings, sideA ? 1 : 2);
    int curPath = -1, offset = 0, lastSeg = -1;
    double tPrev = 0;
    for (PolygonEdge *e : order) {
        double pos = sideA ? e->posA : e->posB;
        double t = sideA ? e->tA : e->tB;
        int key = static_cast<int>(pos);
        int pathIndex = PathOfKey(key);
        if (pathIndex < 0 || pathIndex >= L.count()) continue;
        if (pathIndex != curPath) {
            curPath = pathIndex;
            offset = 0;
            lastSeg = -1;
        }
        int s = PointOfKey(key);
        if (s != lastSeg) {
            lastSeg = s;
            tPrev = 0;
        }
        double rel = tPrev < 1 ? (t - tPrev) / (1 - tPrev) : 0;
        rel = std::clamp(rel, 0.0, 1.0);
        tPrev = t;
        TPath &p = *L.path(pathIndex);
        int i = s + offset;
        if (p.SplitAt(i, rel) < 0) continue;
        offset += p.points[i].kind() == PK_LINE ? 1 : 3;
        p.points[i].flags |= PF_MARK;
        (sideA ? e->keyA : e->keyB) = pathIndex * kPathKeyStride + i;
    }
}

void ChainSide(PolygonEdgeList &crossings, bool sideA) {
    std::vector<PolygonEdge *> order = CrossingOrder(crossings, sideA ? 3 : 4);
    size_t i = 0;
    while (i < order.size()) {
        int path = PathOfKey(sideA ? order[i]->keyA : order[i]->keyB);
        size_t j = i;
        while (j < order.size() && PathOfKey(sideA ? order[j]->keyA : order[j]->keyB) == path) ++j;
        for (size_t k = i; k < j; ++k) {
            PolygonEdge *next = order[k + 1 < j ? k + 1 : i];
            if (sideA) {
                order[k]->nextA = next;
                next->prevA = order[k];
            } else {
                order[k]->nextB = next;
                next->prevB = order[k];
            }
        }
        i = j;
    }
}

}  // namespace

int InsertCrossings(TPathList &A, TPathList &B, PolygonEdgeList &crossings) {
    InsertOnSide(A, crossings, true);
    InsertOnSide(B, crossings, false);
    ChainSide(crossings, false);
    ChainSide(crossings, true);
    int real = static_cast<int>(crossings.size());
    std::vector<bool> namedA(A.count()), namedB(B.count());
    for (const auto &e : crossings) {
        int pa = PathOfKey(e->keyA), pb = PathOfKey(e->keyB);
        if (pa >= 0 && pa < A.count()) namedA[pa] = true;
        if (pb >= 0 && pb < B.count()) namedB[pb] = true;
    }
    for (int i = 0; i < A.count(); ++i) {
        if (namedA[i]) continue;
        auto e = std::make_unique<PolygonEdge>(i * kPathKeyStride, 0, -1, 0);
        if (A.path(i)->count() > 0) e->point = Pt(A.path(i)->points[0]);
        e->nextA = e->prevA = e.get();
        crossings.push_back(std::move(e));
    }
    for (int j = 0; j < B.count(); ++j) {
        if (namedB[j]) continue;
        auto e = std::make_unique<PolygonEdge>(-1, 0, j * kPathKeyStride, 0);
        if (B.path(j)->count() > 0) e->point = Pt(B.path(j)->points[0]);
        e->nextB = e->prevB = e.get();
        crossings.push_back(std::move(e));
    }
    return real;
}

namespace {

bool BoxesApart(const TBox &a, const TBox &b) {
    return std::min(a.x1, b.x1) <= std::max(a.x0, b.x0) || std::min(a.y1, b.y1) <= std::max(a.y0, b.y0);
}

bool BoxInside(const TBox &inner, const TBox &outer) {
    return static_cast<float>(inner.x0) >= static_cast<float>(outer.x0) - kContainSlack &&
           static_cast<float>(inner.y0) >= static_cast<float>(outer.y0) - kContainSlack &&
           static_cast<float>(inner.x1) <= static_cast<float>(outer.x1) + kContainSlack &&
           static_cast<float>(inner.y1) <= static_cast<float>(outer.y1) + kContainSlack;
}

TPathList OnePathList(const TPath &p) {
    TPathList l;
    l.InsertPath(p.Clone(), 0);
    return l;
}

// Positions along the probe, left to right.
std::vector<float> ProbePositions(TPathList &path, TPathList &probe) {
    PolygonEdgeList c = FindCrossings(path, probe);
    std::vector<PolygonEdge *> order = CrossingOrder(c, 2);
    std::vector<float> out;
    out.reserve(order.size());
    for (PolygonEdge *e : order) out.push_back(e->keyFB);
    return out;
}

// One probe line's verdict: 0 apart, 2 or 3 contained, -1 undecided.
int ProbeVerdict(const std::vector<float> &p, const std::vector<float> &q) {
    if (p.size() < 2 || q.size() < 2) return -1;
    for (size_t a = 0; a + 1 < p.size(); a += 2) {
        float K = p[a], L = p[a + 1];
        float N = -INFINITY;
        for (size_t b = 0; b + 1 < q.size(); b += 2) {
            float Pq = q[b], Qq = q[b + 1];
            if (K <= Pq && L >= Qq && (K < Pq || L > Qq)) return 2;
            if (K >= Pq && L <= Qq && (K > Pq || L < Qq)) return 3;
            if (K >= N && L <= Pq && (K > N || L < Pq)) return 0;
            N = Qq;
        }
        if (q.front() >= p.back() || p.front() >= q.back()) return 0;
    }
    return -1;
}

}  // namespace

int PathRelation(const TPath &P, const TPath &Q, int mode) {
    if (BoxesApart(P.bounds, Q.bounds)) return 0;
    TPathList lp = OnePathList(P), lq = OnePathList(Q);
    if (mode & 1) {
        if (FindCrossings(lp, lq).size() >= 2) return 1;
    }
    if (!(mode & (2 | 4))) return 0;
    if (!BoxInside(P.bounds, Q.bounds) && !BoxInside(Q.bounds, P.bounds)) return 0;
    double yb = std::max(P.bounds.y0, Q.bounds.y0), yt = std::min(P.bounds.y1, Q.bounds.y1);
    double yc = (yb + yt) / 2;
    float c = static_cast<float>(yt - yb) / kProbeSpacingDivisor;
    double x0 = std::min(P.bounds.x0, Q.bounds.x0) - kProbeOverhang;
    double x1 = std::max(P.bounds.x1, Q.bounds.x1) + kProbeOverhang;
    for (int k = 0; k < kProbeCount; ++k) {
        double y = (k % 2 == 0) ? yc + k * c / 2 : yc - k * c / 2;
        TPathList probe;
        probe.MoveTo(x0, y);
        probe.LineTo(x1, y);
        probe.GetBounds();
        int v = ProbeVerdict(ProbePositions(lp, probe), ProbePositions(lq, probe));
        if (v >= 0) return v;
    }
    return 0;
}

void TPathList::SortByTop() {
    auto topY = [](const TPath &p) { return p.count() ? static_cast<float>(p.points[p.TopPointIndex()].y) : 0.0f; };
    std::stable_sort(paths.begin(), paths.end(), [&](const auto &a, const auto &b) { return topY(*a) > topY(*b); });
}

NestingLists TPathList::BuildNesting() {
    NestingLists nesting(count());
    for (int i = 0; i < count(); ++i)
        for (int j = i + 1; j < count(); ++j) {
            int r = PathRelation(*path(i), *path(j), 6);
            if (r == 2)
                nesting[j].push_back(i);
            else if (r == 3)
                nesting[i].push_back(j);
        }
    for (auto &list : nesting)
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) { return nesting[a].size() > nesting[b].size(); });
    return nesting;
}

void OrientByNesting(TPathList &list, const NestingLists &nesting) {
    for (int i = 0; i < list.count() && i < static_cast<int>(nesting.size()); ++i) {
        TPath &p = *list.path(i);
        if (p.IsClockwise() != static_cast<int>(nesting[i].size() % 2)) p.Reverse();
    }
}

int FindInnermostContainer(const TPath &path, const TPathList &L, const NestingLists &nestingL) {
    std::vector<int> order(L.count());
    for (int i = 0; i < L.count(); ++i) order[i] = i;
    auto depth = [&](int i) { return i < static_cast<int>(nestingL.size()) ? nestingL[i].size() : 0; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return depth(a) > depth(b); });
    for (int j : order)
        if (PathRelation(path, *L.path(j), 6) == 3) return j;
    return -1;
}
