#include "pageedit/PolygonOps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "pageedit/BezierSeg.h"

namespace {

// Small inputs are scaled up to this size so that the fixed tolerances act
// on one scale.
constexpr double kWorkScale = 720;
// Scale-up factors beyond this would only magnify rounding (a nearly flat
// area); the tolerances are then simply finer.
constexpr double kMaxScale = 1e6;
constexpr double kSimplifyTol = 5.0;
constexpr int kClassifyPasses = 10;
constexpr int kProbePassFrom = 6;
constexpr double kProbeStep = 10;
constexpr double kProbeOffset = 5;
constexpr int kLabelSideA = 0;
constexpr int kLabelSideB = 1;

bool IsPlaceholderA(const PolygonEdge &e) { return e.keyB == -1; }
bool IsPlaceholderB(const PolygonEdge &e) { return e.keyA == -1; }
bool IsPlaceholder(const PolygonEdge &e) { return IsPlaceholderA(e) || IsPlaceholderB(e); }

// Does the crossing lead A into B (1|8) or B into A (2|4), by its direction
// points: 1 for 1|8, 2 for 2|4, 0 undecided.
int LocalTurn(TFPoint a0, TFPoint a1, TFPoint b0, TFPoint b1) {
    if (StrictlyLeft(b0, a0, a1) && !StrictlyLeft(a0, b0, b1)) return 1;
    if (StrictlyLeft(a0, b0, b1) && !StrictlyLeft(b0, a0, a1)) return 2;
    return 0;
}

void ClearSpareAndMarkVertex(TPathPoint &p) { p.flags = static_cast<uint16_t>((p.flags | PF_VERTEX) & ~PF_SPARE); }

// Scale used by the list operations, or 1 when the inputs are large enough.
double WorkScale(double w, double h, bool byMin) {
    if (!(w < kWorkScale && h < kWorkScale)) return 1;
    double d = byMin ? std::min(w, h) : std::max(w, h);
    if (!(d > 0)) return 1;
    double s = static_cast<float>(kWorkScale / d);
    return std::min(s, kMaxScale);
}

void ScaleAbout(TPathList &L, double dx, double dy, double s) {
    L.Translate(-dx, -dy);
    L.Transform(s, 0, 0, s);
}

void UnscaleAbout(TPathList &L, double dx, double dy, double s) {
    L.Transform(1 / s, 0, 0, 1 / s);
    L.Translate(dx, dy);
}

// Label state of one outline during classification: depth parity, plus 2
// once visited.
struct ClassifyState {
    TPathList &A, &B;
    std::vector<int> stateA, stateB;
    int &state(int side, const PolygonEdge &e) {
        return side % 2 == 0 ? stateA[PathOfKey(e.keyA)] : stateB[PathOfKey(e.keyB)];
    }
    bool valid(int side, const PolygonEdge &e) const {
        int p = PathOfKey(side % 2 == 0 ? e.keyA : e.keyB);
        int n = side % 2 == 0 ? static_cast<int>(stateA.size()) : static_cast<int>(stateB.size());
        int key = side % 2 == 0 ? e.keyA : e.keyB;
        return key >= 0 && p < n;
    }
};

PolygonEdge *Next(const PolygonEdge *e, int side) { return side % 2 == 0 ? e->nextA : e->nextB; }

// Labels alternate along the outline of e on `side`, flooding into every
// outline reached through crossings. The flood keeps its own stack so that
// deep chains of outlines cannot exhaust the call stack.
void MarkCrossings(ClassifyState &st, PolygonEdge *start, int startSide, size_t bound) {
    struct Frame {
        PolygonEdge *first;
        PolygonEdge *cur;
        int side;
        size_t i;
    };
    std::vector<Frame> stack;
    auto enter = [&](PolygonEdge *e, int side) {
        if (!e || !st.valid(side, *e)) return;
        int &s = st.state(side, *e);
        if (s >= 2) return;
        s += 2;
        stack.push_back({e, e, side, 0});
    };
    enter(start, startSide);
    while (!stack.empty()) {
        Frame &f = stack.back();
        if (!f.cur || (f.i > 0 && f.cur == f.first) || f.i > bound) {
            stack.pop_back();
            continue;
        }
        PolygonEdge *e = f.cur;
        bool same = (f.side % 2) == static_cast<int>(f.i % 2);
        e->flags = (e->flags & ~kLabelBits) | (same ? (LBL_A_IN | LBL_B_OUT) : (LBL_B_IN | LBL_A_OUT));
        int childSide = same ? kLabelSideA : kLabelSideB;
        f.cur = Next(e, f.side);
        ++f.i;
        enter(e, childSide);  // may invalidate f
    }
}

PolygonEdge *FindStartCrossing(ClassifyState &st, PolygonEdgeList &crossings, int pathIndex, int side) {
    PolygonEdge *first = nullptr;
    for (auto &c : crossings) {
        const PolygonEdge &e = *c;
        if (IsPlaceholder(e)) continue;
        int key = side == 0 ? e.keyA : e.keyB;
        if (PathOfKey(key) != pathIndex) continue;
        if (!first || key < (side == 0 ? first->keyA : first->keyB)) first = c.get();
    }
    if (!first) return nullptr;
    const TPath &p = side == 0 ? *st.A.path(pathIndex) : *st.B.path(pathIndex);
    int top = p.TopPointIndex();
    size_t bound = crossings.size() + 1;
    PolygonEdge *e = first;
    for (size_t n = 0; n < bound; ++n) {
        if (PointOfKey(side == 0 ? e->keyA : e->keyB) > top) break;
        e = Next(e, side);
        if (!e || e == first) {
            e = first;
            break;
        }
    }
    PolygonEdge *from = e;
    for (size_t n = 0; n < bound && e; ++n) {
        bool fits = LocalTurn(e->dirA0, e->dirA1, e->dirB0, e->dirB1) == (side == 0 ? 1 : 2);
        if (fits) return e;
        e = Next(e, side);
        if (e == from) break;
    }
    return nullptr;
}

// Steps along side's links from e to the first record carrying bit; 0 when
// the outline was never visited or no such record exists.
int StepsTo(ClassifyState &st, PolygonEdge *e, int side, int bit, size_t bound) {
    if (st.state(side, *e) < 2) return 0;
    PolygonEdge *c = e;
    for (size_t n = 0; n <= bound && c; ++n) {
        if (c->flags & bit) return static_cast<int>(n);
        c = Next(c, side);
        if (c == e) break;
    }
    return 0;
}

}  // namespace

int ClassifyCrossings(TPathList &A, TPathList &B, const NestingLists &nestingA, const NestingLists &nestingB,
                      PolygonEdgeList &crossings) {
    ClassifyState st{A, B, std::vector<int>(A.count()), std::vector<int>(B.count())};
    for (int i = 0; i < A.count(); ++i) st.stateA[i] = i < int(nestingA.size()) ? int(nestingA[i].size() % 2) : 0;
    for (int j = 0; j < B.count(); ++j) st.stateB[j] = j < int(nestingB.size()) ? int(nestingB[j].size() % 2) : 0;
    size_t bound = crossings.size() + 1;

    struct Ref {
        int side, index;
        const TPath *p;
    };
    std::vector<Ref> order;
    for (int i = 0; i < A.count(); ++i) order.push_back({0, i, A.path(i)});
    for (int j = 0; j < B.count(); ++j) order.push_back({1, j, B.path(j)});
    std::stable_sort(order.begin(), order.end(), [](const Ref &a, const Ref &b) {
        float ya = static_cast<float>(a.p->bounds.y1), yb = static_cast<float>(b.p->bounds.y1);
        if (ya != yb) return ya > yb;
        return a.p->bounds.x0 < b.p->bounds.x0;
    });
    for (const Ref &r : order) {
        int &s = r.side == 0 ? st.stateA[r.index] : st.stateB[r.index];
        if (s != 0) continue;
        PolygonEdge *c = FindStartCrossing(st, crossings, r.index, r.side);
        if (!c) continue;
        int m = r.side;
        MarkCrossings(st, c, m, bound);
        if (m == 0)
            MarkCrossings(st, c->nextB, 1, bound);
        else
            MarkCrossings(st, c->nextA, 2, bound);
        PolygonEdge *e = c;
        int side = m;
        for (size_t n = 0; n < 2 * bound; ++n) {
            e = Next(e, side);
            side ^= 1;
            if (!e || e == c) break;
            MarkCrossings(st, e, side, bound);
        }
    }

    auto allLabelled = [&]() {
        for (auto &c : crossings)
            if (!(c->flags & kLabelBits)) return false;
        return true;
    };
    for (int pass = 0; pass < kClassifyPasses && !allLabelled(); ++pass) {
        for (auto &c : crossings) {
            PolygonEdge &e = *c;
            if (e.flags & kLabelBits) continue;
            if (IsPlaceholderB(e)) {
                int k = FindInnermostContainer(*B.path(PathOfKey(e.keyB)), A, nestingA);
                e.flags |= (k < 0 || nestingA[k].size() % 2 == 1) ? LBL_B_OUT : LBL_B_IN;
                continue;
            }
            if (IsPlaceholderA(e)) {
                int k = FindInnermostContainer(*A.path(PathOfKey(e.keyA)), B, nestingB);
                e.flags |= (k < 0 || nestingB[k].size() % 2 == 1) ? LBL_A_OUT : LBL_A_IN;
                continue;
            }
            int jA = StepsTo(st, &e, 0, LBL_A_IN, bound);
            int jB = StepsTo(st, &e, 1, LBL_B_IN, bound);
            auto asBIn = [&]() {
                MarkCrossings(st, &e, 1, bound);
                MarkCrossings(st, e.nextA, 2, bound);
            };
            auto asAIn = [&]() {
                MarkCrossings(st, &e, 0, bound);
                MarkCrossings(st, e.nextB, 1, bound);
            };
            if (jA % 2 == 1 && jB % 2 == 0) {
                asBIn();
            } else if (jA % 2 == 0 && jB % 2 == 1) {
                asAIn();
            } else if (jA % 2 == 0 && jB % 2 == 0) {
                int turn = LocalTurn(e.dirA0, e.dirA1, e.dirB0, e.dirB1);
                if (turn == 0 && pass >= kProbePassFrom) {
                    double r = kProbeStep * pass - kProbeOffset;
                    const TPath &pa = *A.path(PathOfKey(e.keyA));
                    const TPath &pb = *B.path(PathOfKey(e.keyB));
                    turn = LocalTurn(pa.PointAlong(-r, e.keyA, 1.0), pa.PointAlong(r, e.keyA, 1.0),
                                     pb.PointAlong(-r, e.keyB, 1.0), pb.PointAlong(r, e.keyB, 1.0));
                }
                if (turn == 1)
                    asAIn();
                else if (turn == 2)
                    asBIn();
                // A record that the floods above left unlabelled still takes the
                // label its own geometry gave.
                if (turn == 1 && !(e.flags & kLabelBits)) e.flags |= LBL_A_IN | LBL_B_OUT;
                if (turn == 2 && !(e.flags & kLabelBits)) e.flags |= LBL_B_IN | LBL_A_OUT;
            }
        }
    }
    return allLabelled() ? 1 : 0;
}

namespace {

struct TraceRule {
    bool startA;  // first side A
    bool forwardA, forwardB;
};

int VertexOn(const PolygonEdge &e, bool sideA) { return PointOfKey(sideA ? e.keyA : e.keyB); }

// Appends the points after `from` up to `to` going forward round the path.
void AppendForward(TPath &out, const TPath &src, int from, int to) {
    if (to > from) {
        out.AppendRange(src, from + 1, to);
    } else {
        out.AppendRange(src, from + 1, src.count() - 1);
        out.AppendRange(src, 1, to);
    }
}

void AppendBackward(TPath &out, const TPath &src, int from, int to) {
    // The piece from `to` forward to `from`, reversed, without its first point.
    TPath piece;
    piece.points.push_back(src.points[to]);
    AppendForward(piece, src, to, from);
    piece.Reverse();
    out.AppendRange(piece, 1, piece.count() - 1);
}

void Trace(TPathList &result, TPathList &A, TPathList &B, PolygonEdge *start, const TraceRule &rule, size_t bound) {
    auto out = std::make_unique<TPath>();
    bool sideA = rule.startA;
    const TPath *src = sideA ? A.path(PathOfKey(start->keyA)) : B.path(PathOfKey(start->keyB));
    const TPathPoint &first = src->points[VertexOn(*start, sideA)];
    out->MoveTo(first.x, first.y);
    PolygonEdge *cur = start;
    for (size_t n = 0; n < bound; ++n) {
        int bit = sideA ? VIS_A : VIS_B;
        cur->flags |= bit;
        cur->partner->flags |= bit;
        bool forward = sideA ? rule.forwardA : rule.forwardB;
        PolygonEdge *next = sideA ? (forward ? cur->nextA : cur->prevA) : (forward ? cur->nextB : cur->prevB);
        if (!next) break;
        src = sideA ? A.path(PathOfKey(cur->keyA)) : B.path(PathOfKey(cur->keyB));
        int v = VertexOn(*cur, sideA), vn = VertexOn(*next, sideA);
        if (forward)
            AppendForward(*out, *src, v, vn);
        else
            AppendBackward(*out, *src, v, vn);
        if (out->count() > 0) ClearSpareAndMarkVertex(out->points.back());
        if (next == start || next->id == start->id) break;
        cur = next;
        sideA = !sideA;
    }
    if (out->count() > 0) ClearSpareAndMarkVertex(out->points.front());
    out->EnsureClosed();
    result.InsertPath(std::move(out), 0);
}

// --- Union where outlines touch or run along each other ---------------------
//
// Labels that alternate along each outline presume that every record is a
// true crossing. Where outlines touch, or share collinear stretches (the
// quads of words on one text line), that parity breaks and a union would
// lose area. There each piece of outline between two records is classified
// on its own, by its middle point against the other area, and the union is
// traced through the kept pieces.

constexpr double kOnBoundary = 0.05;  // at the working scale
constexpr int kFlattenSteps = 16;

struct Segment2 {
    TFPoint a, b;
};

void FlattenPath(const TPath &p, std::vector<Segment2> &out) {
    for (int i = 1; i < p.count(); ++i) {
        const TPathPoint &q = p.points[i];
        if (q.kind() == PK_LINE) {
            out.push_back({{p.points[i - 1].x, p.points[i - 1].y}, {q.x, q.y}});
        } else if (q.kind() == PK_CURVE && i >= 3) {
            TBezierSeg c({p.points[i - 3].x, p.points[i - 3].y}, {p.points[i - 2].x, p.points[i - 2].y},
                         {p.points[i - 1].x, p.points[i - 1].y}, {q.x, q.y});
            TFPoint prev = c.p0;
            for (int k = 1; k <= kFlattenSteps; ++k) {
                TFPoint next = c.PointAt(double(k) / kFlattenSteps);
                out.push_back({prev, next});
                prev = next;
            }
        }
    }
}

std::vector<Segment2> FlattenList(const TPathList &L) {
    std::vector<Segment2> out;
    for (int i = 0; i < L.count(); ++i) FlattenPath(*L.path(i), out);
    return out;
}

enum class PieceSide { Inside, Outside, OnSame, OnOpposite };

// Where m lies against an area (even-odd), and for a point on its outline
// whether dir runs with the outline or against it.
PieceSide ClassifyPoint(const std::vector<Segment2> &area, TFPoint m, TFPoint dir) {
    double best = INFINITY;
    TFPoint bestDir{0, 0};
    bool inside = false;
    for (const Segment2 &s : area) {
        double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
        double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? std::clamp(((m.x - s.a.x) * dx + (m.y - s.a.y) * dy) / len2, 0.0, 1.0) : 0;
        double d = PointDistance(m.x, m.y, s.a.x + dx * t, s.a.y + dy * t);
        if (d < best) {
            best = d;
            bestDir = {dx, dy};
        }
        if ((s.a.y > m.y) != (s.b.y > m.y) && m.x < dx * (m.y - s.a.y) / dy + s.a.x) inside = !inside;
    }
    if (best < kOnBoundary)
        return dir.x * bestDir.x + dir.y * bestDir.y >= 0 ? PieceSide::OnSame : PieceSide::OnOpposite;
    return inside ? PieceSide::Inside : PieceSide::Outside;
}

// Length of the outline from vertex v forward to vertex w (a whole lap when
// they are equal).
double PieceLength(const TPath &p, int v, int w) {
    double len = 0;
    int cur = v;
    for (int steps = 0; steps <= p.count(); ++steps) {
        int next = p.segmentEndAfter(cur);
        if (next < 0) break;
        len += p.segmentLength(next, 1);
        cur = next;
        if (cur == w || (p.closed && w == 0 && cur == p.count() - 1)) break;
    }
    return len;
}

bool KeepPiece(const TPath &p, int v, int w, const std::vector<Segment2> &other, bool sideA) {
    double len = PieceLength(p, v, w);
    if (!(len > 0)) return false;
    TFPoint m = p.PointAlong(len / 2, v, 1.0);
    TFPoint ahead = p.PointAlong(len / 2 + kOnBoundary, v, 1.0);
    TFPoint back = p.PointAlong(len / 2 - kOnBoundary, v, 1.0);
    PieceSide side = ClassifyPoint(other, m, {ahead.x - back.x, ahead.y - back.y});
    // A stretch both outlines share in the same direction is kept once, from A.
    return side == PieceSide::Outside || (sideA && side == PieceSide::OnSame);
}

bool HasTouchingRecords(const PolygonEdgeList &crossings) {
    for (const auto &c : crossings)
        if (c->flags & (TOUCH_LEFT_A | TOUCH_LEFT_B)) return true;
    return false;
}

std::unique_ptr<TPathList> BuildUnionByPieces(TPathList &A, TPathList &B, PolygonEdgeList &crossings) {
    auto result = std::make_unique<TPathList>();
    std::vector<Segment2> flatA = FlattenList(A), flatB = FlattenList(B);
    std::vector<PolygonEdge *> real;
    for (auto &c : crossings)
        if (!IsPlaceholder(*c)) real.push_back(c.get());
    std::unordered_map<const PolygonEdge *, size_t> index;
    for (size_t i = 0; i < real.size(); ++i) index[real[i]] = i;
    // Per record and side (0 A, 1 B): whether the piece after it is kept,
    // and whether it is traced already.
    std::vector<std::array<bool, 2>> keep(real.size()), used(real.size());
    for (size_t i = 0; i < real.size(); ++i) {
        PolygonEdge &e = *real[i];
        const TPath &pa = *A.path(PathOfKey(e.keyA));
        const TPath &pb = *B.path(PathOfKey(e.keyB));
        keep[i][0] = e.nextA && KeepPiece(pa, PointOfKey(e.keyA), PointOfKey(e.nextA->keyA), flatB, true);
        keep[i][1] = e.nextB && KeepPiece(pb, PointOfKey(e.keyB), PointOfKey(e.nextB->keyB), flatA, false);
        used[i] = {false, false};
    }
    size_t bound = 2 * real.size() + 2;
    for (size_t s = 0; s < real.size(); ++s) {
        for (int side0 = 0; side0 < 2; ++side0) {
            if (!keep[s][side0] || used[s][side0]) continue;
            auto out = std::make_unique<TPath>();
            size_t cur = s;
            int side = side0;
            const TPath *src = side ? B.path(PathOfKey(real[cur]->keyB)) : A.path(PathOfKey(real[cur]->keyA));
            const TPathPoint &first = src->points[VertexOn(*real[cur], side == 0)];
            out->MoveTo(first.x, first.y);
            for (size_t n = 0; n < bound; ++n) {
                used[cur][side] = true;
                PolygonEdge &e = *real[cur];
                PolygonEdge *next = side ? e.nextB : e.nextA;
                src = side ? B.path(PathOfKey(e.keyB)) : A.path(PathOfKey(e.keyA));
                AppendForward(*out, *src, VertexOn(e, side == 0), VertexOn(*next, side == 0));
                ClearSpareAndMarkVertex(out->points.back());
                auto it = index.find(next);
                if (it == index.end()) break;
                size_t ni = it->second;
                // Stay on the outline where both go on outside (a touch from
                // outside keeps two loops); switch where only the other does.
                if (keep[ni][side] && !used[ni][side]) {
                    cur = ni;
                } else if (keep[ni][side ^ 1] && !used[ni][side ^ 1]) {
                    cur = ni;
                    side ^= 1;
                } else {
                    break;
                }
            }
            ClearSpareAndMarkVertex(out->points.front());
            out->EnsureClosed();
            result->InsertPath(std::move(out), 0);
        }
    }
    // Outlines without crossings come whole, as their placeholders' labels
    // say.
    for (auto &c : crossings) {
        if (IsPlaceholderA(*c) && (c->flags & LBL_A_OUT)) result->InsertPath(A.path(PathOfKey(c->keyA))->Clone(), 0);
        if (IsPlaceholderB(*c) && (c->flags & LBL_B_OUT)) result->InsertPath(B.path(PathOfKey(c->keyB))->Clone(), 0);
    }
    result->GetBounds();
    return result;
}

// The union of A and B by the labels, or by pieces where outlines touch.
std::unique_ptr<TPathList> BuildUnion(TPathList &A, TPathList &B, PolygonEdgeList &crossings) {
    if (HasTouchingRecords(crossings)) return BuildUnionByPieces(A, B, crossings);
    return BuildResult(A, B, crossings, RESULT_UNION);
}

}  // namespace

std::unique_ptr<TPathList> BuildResult(TPathList &A, TPathList &B, PolygonEdgeList &crossings, int mode) {
    auto result = std::make_unique<TPathList>();
    for (auto &c : crossings) c->flags &= ~(VIS_A | VIS_B);
    size_t bound = 4 * crossings.size() + 4;
    for (;;) {
        PolygonEdge *start = nullptr;
        for (auto &c : crossings) {
            PolygonEdge &e = *c;
            if (e.flags & (VIS_A | VIS_B)) continue;
            bool ok = false;
            if (mode == RESULT_UNION)
                ok = (e.flags & (LBL_A_OUT | LBL_B_OUT)) != 0;
            else if (mode == RESULT_B_MINUS_A)
                ok = (e.flags & LBL_A_IN) || (IsPlaceholderB(e) && (e.flags & LBL_B_OUT));
            else
                ok = (e.flags & LBL_B_IN) || (IsPlaceholderA(e) && (e.flags & LBL_A_OUT));
            if (ok) {
                start = &e;
                break;
            }
        }
        if (!start) break;
        if (IsPlaceholder(*start)) {
            start->flags |= VIS_A | VIS_B;
            const TPath &whole =
                IsPlaceholderA(*start) ? *A.path(PathOfKey(start->keyA)) : *B.path(PathOfKey(start->keyB));
            result->InsertPath(whole.Clone(), 0);
            continue;
        }
        TraceRule rule;
        if (mode == RESULT_UNION)
            rule = {(start->flags & LBL_A_OUT) != 0, true, true};
        else if (mode == RESULT_B_MINUS_A)
            rule = {true, true, false};
        else
            rule = {false, false, true};
        Trace(*result, A, B, start, rule, bound);
        // A start that tracing did not mark would be found again.
        start->flags |= VIS_A | VIS_B;
    }
    result->GetBounds();
    return result;
}

void MarkLoops(PolygonEdgeList &crossings) {
    std::vector<PolygonEdge *> order = CrossingOrder(crossings, 1);
    size_t bound = crossings.size() + 1;
    for (PolygonEdge *r : order) {
        if (r->flags & (LBL_A_IN | LBL_B_IN)) continue;
        PolygonEdge *e = r->nextA;
        for (size_t n = 0; n < bound && e; ++n) {
            if (e->id == r->id && e != r) {
                r->flags |= LBL_A_IN;
                break;
            }
            if ((e->flags | e->partner->flags) & (LBL_A_IN | LBL_B_IN)) {
                if (e->id == r->id) r->flags |= LBL_A_IN;
                break;
            }
            if (e == r) break;
            e = e->nextA;
        }
    }
}

std::vector<std::unique_ptr<TPath>> BuildLoops(const TPath &P, PolygonEdgeList &crossings) {
    std::vector<std::unique_ptr<TPath>> loops;
    size_t bound = 2 * crossings.size() + 2;
    for (auto &c : crossings) {
        PolygonEdge *start = c.get();
        if (!(start->flags & (LBL_A_IN | LBL_B_IN)) || (start->flags & (VIS_A | VIS_B))) continue;
        auto loop = std::make_unique<TPath>();
        const TPathPoint &p0 = P.points[VertexOn(*start, true)];
        loop->MoveTo(p0.x, p0.y);
        start->flags |= VIS_A | VIS_B;
        PolygonEdge *cur = start;
        for (size_t n = 0; n < bound; ++n) {
            PolygonEdge *next = cur->nextA;
            if (!next) break;
            AppendForward(*loop, P, VertexOn(*cur, true), VertexOn(*next, true));
            if (loop->count() > 0) ClearSpareAndMarkVertex(loop->points.back());
            if (next == start || next->id == start->id) break;
            next->flags |= VIS_A | VIS_B;
            // The loop that starts here is left out: go on from its twin.
            if (next->flags & (LBL_A_IN | LBL_B_IN)) {
                next = next->partner;
                next->flags |= VIS_A | VIS_B;
            }
            cur = next;
        }
        ClearSpareAndMarkVertex(loop->points.front());
        loop->EnsureClosed();
        loops.push_back(std::move(loop));
    }
    return loops;
}

namespace {

// A path with a coordinate that is not a finite number (a damaged file, an
// overflow) encloses nothing; left in, it would make the common bounds, and
// through the working scale every other path, NaN. Taken out of L.
std::vector<std::unique_ptr<TPath>> TakeNonFinite(TPathList &L) {
    std::vector<std::unique_ptr<TPath>> taken;
    for (int i = L.count() - 1; i >= 0; --i) {
        const TPath &p = *L.path(i);
        bool finite = true;
        for (int k = 0; k < p.count() && finite; ++k)
            finite = std::isfinite(p.points[k].x) && std::isfinite(p.points[k].y);
        if (finite) continue;
        taken.insert(taken.begin(), std::move(L.paths[i]));
        L.paths.erase(L.paths.begin() + i);
    }
    if (!taken.empty()) L.UnionBounds();
    return taken;
}

}  // namespace

std::vector<std::unique_ptr<TPath>> TPath::SplitSelfCrossings() const {
    TPathList P, Q;
    P.InsertPath(Clone(), 0);
    Q.InsertPath(Clone(), 0);
    PolygonEdgeList crossings = FindSelfCrossings(P, Q);
    if (crossings.empty()) return {};
    InsertCrossings(P, Q, crossings);
    MarkLoops(crossings);
    return BuildLoops(*P.path(0), crossings);
}

int TPathList::SplitSelfCrossings() {
    TakeNonFinite(*this);
    std::vector<std::unique_ptr<TPath>> out;
    while (auto p = TakeFirst()) {
        auto loops = p->SplitSelfCrossings();
        if (loops.empty()) {
            out.push_back(std::move(p));
        } else {
            for (auto &l : loops) out.push_back(std::move(l));
        }
    }
    for (auto &p : out) InsertPath(std::move(p), count());
    GetBounds();
    return 1;
}

namespace {

void NestAndOrient(TPathList &L, NestingLists &nesting) {
    L.SortByTop();
    nesting = L.BuildNesting();
    OrientByNesting(L, nesting);
}

// Paths whose boxes reach no path of `others` (and no path of their own list
// that does) take no part in an operation between the two lists: they are
// set aside, so that the common scale and the simplification of the
// operation cannot shrink a small area far from the others away.
std::vector<std::unique_ptr<TPath>> SetAsideUntouched(TPathList &L, const std::vector<const TBox *> &others) {
    int n = L.count();
    std::vector<bool> reached(n, false);
    for (int i = 0; i < n; ++i)
        for (const TBox *b : others)
            if (BoxesMeet(L.path(i)->bounds, *b)) reached[i] = true;
    // Spread through the list's own overlapping boxes (holes with their outer
    // outlines).
    for (bool grew = true; grew;) {
        grew = false;
        for (int i = 0; i < n; ++i) {
            if (reached[i]) continue;
            for (int j = 0; j < n && !reached[i]; ++j) {
                if (!reached[j]) continue;
                const TBox &a = L.path(i)->bounds, &b = L.path(j)->bounds;
                if (BoxesMeet(a, b)) {
                    reached[i] = true;
                    grew = true;
                }
            }
        }
    }
    std::vector<std::unique_ptr<TPath>> aside;
    for (int i = n - 1; i >= 0; --i) {
        if (reached[i]) continue;
        aside.insert(aside.begin(), std::move(L.paths[i]));
        L.paths.erase(L.paths.begin() + i);
    }
    L.UnionBounds();
    return aside;
}

std::vector<const TBox *> BoxesOf(const TPathList &L) {
    std::vector<const TBox *> boxes;
    for (int i = 0; i < L.count(); ++i) boxes.push_back(&L.path(i)->bounds);
    return boxes;
}

void PutBack(TPathList &L, std::vector<std::unique_ptr<TPath>> &aside) {
    for (auto &p : aside) L.InsertPath(std::move(p), L.count());
    aside.clear();
    L.UnionBounds();
}

// Oriented copies of set-aside paths for a result, outer outlines
// counter-clockwise and holes clockwise.
void AddOrientedCopies(TPathList &result, const std::vector<std::unique_ptr<TPath>> &aside) {
    if (aside.empty()) return;
    TPathList group;
    for (const auto &p : aside) group.InsertPath(p->Clone(), group.count());
    group.GetBounds();
    NestingLists nesting;
    NestAndOrient(group, nesting);
    for (auto &p : group.paths) result.InsertPath(std::move(p), result.count());
    result.UnionBounds();
}

}  // namespace

int TPathList::XorOverlaps(OverlapRule rule) {
    TakeNonFinite(*this);
    if (count() < 2) return count();
    // A path whose box meets no other path's box overlaps nothing.
    std::vector<std::unique_ptr<TPath>> aside;
    for (int i = count() - 1; i >= 0 && count() > 0; --i) {
        bool alone = true;
        for (int j = 0; j < count() && alone; ++j) {
            if (j == i) continue;
            const TBox &a = path(i)->bounds, &b = path(j)->bounds;
            alone = !BoxesMeet(a, b);
        }
        if (alone) {
            aside.insert(aside.begin(), std::move(paths[i]));
            paths.erase(paths.begin() + i);
        }
    }
    UnionBounds();
    if (count() >= 2) {
        double dx = bounds.x0, dy = bounds.y0;
        double s = WorkScale(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0, true);
        ScaleAbout(*this, dx, dy, s);
        Simplify(kSimplifyTol);
        TPathList R;
        for (int pi = 0; pi < count(); ++pi) {
            const TPath &P = *path(pi);
            bool crossed = false;
            for (int j = 0; j < R.count() && !crossed; ++j) crossed = PathRelation(*R.path(j), P, 1) == 1;
            if (!crossed) {
                R.InsertPath(P.Clone(), R.count());
                continue;
            }
            TPathList Q;
            Q.InsertPath(P.Clone(), 0);
            NestingLists nestR, nestQ;
            NestAndOrient(R, nestR);
            NestAndOrient(Q, nestQ);
            PolygonEdgeList crossings = FindCrossings(R, Q);
            InsertCrossings(R, Q, crossings);
            ClassifyCrossings(R, Q, nestR, nestQ, crossings);
            std::unique_ptr<TPathList> next;
            if (rule == OverlapRule::Union) {
                next = BuildUnion(R, Q, crossings);
            } else {
                next = BuildResult(R, Q, crossings, RESULT_B_MINUS_A);
                std::unique_ptr<TPathList> other = BuildResult(R, Q, crossings, RESULT_A_MINUS_B);
                for (auto &p : other->paths) next->InsertPath(std::move(p), next->count());
            }
            next->Simplify(kSimplifyTol);
            R.Assign(*next);
        }
        Assign(R);
        Simplify(kSimplifyTol);
        UnscaleAbout(*this, dx, dy, s);
    }
    PutBack(*this, aside);
    return count();
}

std::unique_ptr<TPathList> UnionPathLists(TPathList &A, TPathList &B) {
    A.ClearMarks();
    B.ClearMarks();
    // Kept in the inputs, left out of the result.
    std::vector<std::unique_ptr<TPath>> unusableA = TakeNonFinite(A), unusableB = TakeNonFinite(B);
    std::vector<std::unique_ptr<TPath>> asideA = SetAsideUntouched(A, BoxesOf(B));
    std::vector<std::unique_ptr<TPath>> asideB = SetAsideUntouched(B, BoxesOf(A));
    std::unique_ptr<TPathList> result;
    if (A.count() == 0 || B.count() == 0) {
        result = std::make_unique<TPathList>();
    } else {
        double w = std::max(A.bounds.x1 - A.bounds.x0, B.bounds.x1 - B.bounds.x0);
        double h = std::max(A.bounds.y1 - A.bounds.y0, B.bounds.y1 - B.bounds.y0);
        double dx = std::min(A.bounds.x0, B.bounds.x0), dy = std::min(A.bounds.y0, B.bounds.y0);
        double s = WorkScale(w, h, false);
        bool scaled = s != 1;
        if (scaled) {
            ScaleAbout(A, dx, dy, s);
            ScaleAbout(B, dx, dy, s);
        }
        NestingLists nestA, nestB;
        NestAndOrient(A, nestA);
        NestAndOrient(B, nestB);
        PolygonEdgeList crossings = FindCrossings(A, B);
        InsertCrossings(A, B, crossings);
        ClassifyCrossings(A, B, nestA, nestB, crossings);
        result = BuildUnion(A, B, crossings);
        result->Simplify(kSimplifyTol);
        if (scaled) {
            UnscaleAbout(A, dx, dy, s);
            UnscaleAbout(B, dx, dy, s);
            UnscaleAbout(*result, dx, dy, s);
        } else {
            result->GetBounds();
        }
    }
    AddOrientedCopies(*result, asideA);
    AddOrientedCopies(*result, asideB);
    PutBack(A, asideA);
    PutBack(B, asideB);
    PutBack(A, unusableA);
    PutBack(B, unusableB);
    return result;
}
