#include "view/pageturn/CPageTurnTool.h"
#include "view/pageturn/PageTurnAnnotations.h"

#include <algorithm>
#include <cmath>

#include "book/BookImages.h"
#include "book/BookRenderer.h"
#include "book/CPDFBook.h"
#include "book/ViewerSettings.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPath.h"
#include "gdiplus/GpPen.h"

namespace tavro {

namespace {

using PointD = CPageTurnTool::PointD;

constexpr double kPi = 3.14159265358979323846;
// A corner this close (squared pixels) to its place lies flat.
constexpr double kFlatDistance = 18;
// Within this many pixels of the bottom edge the corner slides along it.
constexpr int kBottomSnap = 2;
// Squared: a single move farther than 20 pixels is a real drag at once.
constexpr double kRealDragDistance = 400;
constexpr int kConstrainPasses = 3;
constexpr double kOnCircle = 0.001;
constexpr double kFallBackStep = 50;
constexpr int kUpdateMargin = 5;
// Page and bitmap sizes closer than this snap to the bitmap's.
constexpr int kSnapPixels = 5;
constexpr plat::ARGB kPaper = 0xFFFFFFFA;
constexpr plat::ARGB kFlapOutline = 0x50969696;

double Degrees(double radians) { return radians * 180 / kPi; }

int Setting(const std::atomic<int> &value) { return value.load(); }

int Steps() { return std::max(1, Setting(ViewSettings().PageTurnStep)); }

PointD Minus(PointD a, PointD b) { return {a.x - b.x, a.y - b.y}; }
double Length(PointD v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Bounds of points, empty without any.
plat::ui::Rect BoundsOf(const std::vector<PointD> &points) {
    if (points.empty()) return {};
    double l = points[0].x, t = points[0].y, r = l, b = t;
    for (const PointD &p : points) {
        l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
    }
    return {int32_t(std::floor(l)), int32_t(std::floor(t)), int32_t(std::ceil(r)), int32_t(std::ceil(b))};
}

plat::ui::Rect Union(const plat::ui::Rect &a, const plat::ui::Rect &b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

plat::GraphicsPath PolygonPath(const std::vector<PointD> &points) {
    plat::GraphicsPath path;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        path.AddLine(float(points[i].x), float(points[i].y), float(points[i + 1].x), float(points[i + 1].y));
    path.CloseFigure();
    return path;
}

// Turns the world transform by degrees about its origin.
void Rotate(plat::Graphics *g, double degrees) {
    const double a = degrees * kPi / 180;
    plat::Matrix m = g->GetTransform();
    m.Multiply(plat::Matrix(std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0));
    g->SetTransform(m);
}

void MoveTo(plat::Graphics *g, PointD p) {
    plat::Matrix m = g->GetTransform();
    m.Translate(p.x, p.y);
    g->SetTransform(m);
}

}  // namespace

CPageTurnTool::CPageTurnTool(const plat::ui::Rect &spreadA, int motionFlags, int x, int y, int arrangementA, int kindA,
                             bool verticalA)
    : arrangement(arrangementA), kind(kindA), vertical(verticalA), spread(spreadA), motion(motionFlags) {
    if (arrangement == 1) {
        // One page is the right-hand page of a spread with an empty left half.
        if (vertical)
            spread.bottom = 2 * spread.bottom - spread.top;
        else
            spread.right = 2 * spread.right - spread.left;
    }
    if (vertical) {
        const plat::ui::Rect s = spread;
        spread.right = s.left + (s.bottom - s.top);
        spread.bottom = s.top + (s.right - s.left);
    }
    const int spine = (spread.left + spread.right) / 2;
    leftPage = {spread.left, spread.top, spine, spread.bottom};
    rightPage = {spine, spread.top, spread.right, spread.bottom};
    corner = {double(spread.right), double(spread.bottom)};
    firstDrag = firstDragCopy = {double(x), double(y)};
}

PointD CPageTurnTool::ToScreen(PointD p) const {
    if (vertical) {
        if (Side() == 0x10) p.x = MirrorX(p.x);
        return {spread.left + (p.y - spread.top), spread.top + (spread.right - p.x)};
    }
    if (Side() == 0x20) p.x = MirrorX(p.x);
    return p;
}

bool CPageTurnTool::DragTo(int x, int y) {
    if (arrangement == 1) {
        if (vertical)
            y += leftPage.width();
        else
            x += leftPage.width();
    }
    if (vertical) {
        const int sx = x;
        x = spread.left + (y - spread.top);
        y = spread.top + (sx - spread.left);
    }
    return MoveCorner(x, y);
}

bool CPageTurnTool::MoveCorner(int x, int y) {
    const ViewerSettingValues &settings = ViewSettings();
    if (moveCount == 0) {
        firstDrag = firstDragCopy = {double(x), double(y)};
        moveCount = 1;
    } else {
        const double dx = x - firstDrag.x, dy = y - firstDrag.y;
        const double d = dx * dx + dy * dy;
        if (d < Setting(settings.PageTurnMinMouseDist)) return false;
        if (d <= kRealDragDistance)
            ++moveCount;
        else
            moveCount = Setting(settings.PageTurnMinMouseMove) + 1;
    }
    if (Mirrored()) x = int(MirrorX(x));
    if (!ConstrainCorner(&x, &y)) return false;
    // The spread is at the origin: the point is already in its frame.
    corner = {double(x), double(y)};
    ComputeCurl();
    return true;
}

bool CPageTurnTool::ConstrainCorner(int *x, int *y) const {
    const double s = rightPage.left, t = rightPage.top, r = rightPage.right, b = rightPage.bottom;
    const double w = r - s;
    if (kind == kSlide) {
        *y = int(b);
        *x = int(std::clamp(double(*x), s - w, r));
        return true;
    }
    if (std::abs(*y - b) <= kBottomSnap) *y = int(b);
    for (int pass = 0; pass < kConstrainPasses; ++pass) {
        const double l = (*x - s) * (*x - s) + (*y - b) * (*y - b);
        const double g = (*x - s) * (*x - s) + (*y - t) * (*y - t);
        if (l <= w * w && g <= w * w + (b - t) * (b - t)) return true;
        if (l <= w * w) return false;  // beyond the reach of the top edge
        if (*x<s - w && * y> b) {
            *x = int(s - w), *y = int(b);
            return true;
        }
        if (pass == kConstrainPasses - 1 || l <= 0) return false;
        const double ratio = w / std::sqrt(l);
        if (std::abs(1 - ratio) <= kOnCircle) return true;
        // Offsets truncated towards the circle's centre, so that the
        // pulled point lies inside it.
        *x = int(s + std::trunc((*x - s) * ratio));
        *y = int(b + std::trunc((*y - b) * ratio));
    }
    return false;
}

void CPageTurnTool::ComputeCurl() {
    const double s = rightPage.left, t = rightPage.top, r = rightPage.right, b = rightPage.bottom;
    const double w = r - s, h = b - t;
    const PointD P = corner, C0{r, b};
    std::vector<PointD> newFlap, newUncovered;
    PointD first, ends[2];
    const PointD d = Minus(P, C0);
    if (d.x * d.x + d.y * d.y <= kFlatDistance) {
        flap.clear();
        uncovered.clear();
        return;
    }
    if (std::abs(P.y - b) <= kBottomSnap) {
        if (P.x >= r) {
            flap.clear();
            uncovered.clear();
            return;
        }
        if (P.x < s - w) {
            newFlap = {{s - w, b}, {s - w, t}, {s, t}, {s, b}};
            newUncovered = {{s, b}, {s, t}, {r, t}, {r, b}};
            ends[0] = {s, b}, ends[1] = {s, t};
            first = {s - w, t};
        } else {
            const double fold = (r + P.x) / 2;
            newFlap = {{P.x, b}, {P.x, t}, {fold, t}, {fold, b}};
            newUncovered = {{fold, b}, {fold, t}, {r, t}, {r, b}};
            ends[0] = {fold, b}, ends[1] = {fold, t};
            first = {P.x, t};
        }
    } else {
        // The fold is the perpendicular bisector of C0 and P: the points X
        // with (X - M) . n = 0.
        const PointD M{(r + P.x) / 2, (b + P.y) / 2}, n = d;
        const bool crossesHorizontal = n.x != 0;  // meets the top and bottom lines
        const PointD F1{crossesHorizontal ? M.x - (b - M.y) * n.y / n.x : 0, b};
        const PointD FT{crossesHorizontal ? M.x - (t - M.y) * n.y / n.x : 0, t};
        const PointD FR{r, M.y - (r - M.x) * n.x / n.y};  // n.y != 0 here
        const PointD TR{r, t};
        const double k = 2 * ((TR.x - M.x) * n.x + (TR.y - M.y) * n.y) / (n.x * n.x + n.y * n.y);
        const PointD Tm{TR.x - k * n.x, TR.y - k * n.y};
        if (!crossesHorizontal) return;  // no polygon: the previous geometry stays
        if (P.y < b) {
            if (FR.y < t) {
                newFlap = {P, Tm, FT, F1};
                newUncovered = {F1, FT, {r, t}, {r, b}};
                first = Tm, ends[0] = F1, ends[1] = FT;
            } else {
                newFlap = {P, FR, F1};
                newUncovered = {F1, FR, {r, b}};
                first = FR, ends[0] = F1, ends[1] = FR;
            }
        } else {
            if (FT.x < s || FT.x > r) return;
            newFlap = {P, Tm, FT, F1};
            newUncovered = {F1, FT, {r, t}, {r, b}};
            first = Tm, ends[0] = F1, ends[1] = FT;
        }
    }
    if (kind == kRigid) {
        // The whole leaf from the corner: its bottom edge towards the
        // flap's last point, its outer edge towards the second.
        const PointD Q = newFlap.front();
        PointD along = Minus(newFlap.back(), Q), up = Minus(newFlap[1], Q);
        const double la = Length(along), lu = Length(up);
        if (la <= 0 || lu <= 0) return;
        along = {along.x / la * leftPage.width(), along.y / la * leftPage.width()};
        up = {up.x / lu * h, up.y / lu * h};
        newFlap = {
            Q, {Q.x + up.x, Q.y + up.y}, {Q.x + up.x + along.x, Q.y + up.y + along.y}, {Q.x + along.x, Q.y + along.y}};
    }
    flap.clear();
    uncovered.clear();
    for (const PointD &p : newFlap) flap.push_back(ToScreen(p));
    for (const PointD &p : newUncovered) uncovered.push_back(ToScreen(p));
    foldEnds[0] = ToScreen(ends[0]);
    foldEnds[1] = ToScreen(ends[1]);
    firstPoint = ToScreen(first);
}

void CPageTurnTool::Release(int how) {
    if ((motion & 0x0F) == kMotionDrag)
        motion = (motion & 0xF0) | (how & 0x0F);
    else
        corner = {double(rightPage.right), double(rightPage.bottom)};
    release = {std::trunc(corner.x), std::trunc(corner.y)};
    step = 0;
    remaining = -1;
    released = true;
}

bool CPageTurnTool::Animate() {
    if (finished || !released) return false;
    const int n = Steps();
    const double s = rightPage.left, t = rightPage.top, b = rightPage.bottom;
    const double w = rightPage.width();
    const int how = motion & 0x0F;
    int x = 0, y = 0;
    if (how == kMotionAutomatic) {
        const int k = ++step;
        if (kind == kSlide) {
            x = spread.right - k * ((spread.right - spread.left) / (n + 1));
            y = rightPage.bottom;
        } else {
            const double o = b + 1.5 * (b - t);
            const int start = int(Degrees(std::atan2(o - b, w)));
            const int end = int(Degrees(std::atan2(o - b, -w)));
            const int angle = start + k * ((end - start) / (n + 1));
            const double radius = std::sqrt(w * w + (o - b) * (o - b));
            const double a = angle * kPi / 180;
            x = int(s + std::cos(a) * radius);
            y = int(o - std::sin(a) * radius);
        }
        if (Mirrored()) x = int(MirrorX(x));
        const bool moved = MoveCorner(x, y);
        if (k >= n) finished = true;
        return moved || finished;
    }
    const PointD target = how == kMotionDrag ? PointD{double(leftPage.left), double(leftPage.bottom)}
                                             : PointD{double(rightPage.right), b};
    const double distance = Length(Minus(release, target));
    if (remaining < 0) remaining = distance;
    const double stepLength = how == kMotionDrag ? distance / n : kFallBackStep;
    // Released at the target (distance 0): nothing is left to move.
    if (remaining <= stepLength || distance <= 0) {
        finished = true;
        return true;
    }
    remaining -= stepLength;
    const double f = remaining / distance;
    x = int(target.x + f * (release.x - target.x));
    y = int(target.y + f * (release.y - target.y));
    if (Mirrored()) x = int(MirrorX(x));
    ++step;
    return MoveCorner(x, y);
}

plat::ui::Rect CPageTurnTool::PageRectOnScreen() const {
    // The canonical turning page is the right one; on screen it is the
    // left page of a mirrored turn, or a half of a vertical spread.
    const PointD a = ToScreen({double(rightPage.left), double(rightPage.top)});
    const PointD c = ToScreen({double(rightPage.right), double(rightPage.bottom)});
    return plat::ui::Rect{int32_t(a.x), int32_t(a.y), int32_t(c.x), int32_t(c.y)}.normalized();
}

plat::ui::Rect CPageTurnTool::GetUpdateRect() const {
    if (flap.empty()) return {};
    plat::ui::Rect rect = BoundsOf(flap).inflated(kUpdateMargin);
    if (kind == kSlide && step == 1 && (motion & 0x0F) == kMotionAutomatic && !(arrangement == 1 && Mirrored())) {
        const plat::ui::Rect page = PageRectOnScreen();
        rect = Union(rect, page);
    }
    if (kind == kRigid || !Setting(ViewSettings().PageTurnDrawShadow)) return rect;
    const int shadow = Setting(ViewSettings().PageTurnShadowSize);
    plat::ui::Rect fold = BoundsOf({foldEnds[0], foldEnds[1]});
    if (foldEnds[0].x == foldEnds[1].x)
        fold = {fold.left - shadow, fold.top, fold.right + shadow, fold.bottom};
    else if (foldEnds[0].y == foldEnds[1].y)
        fold = {fold.left, fold.top - shadow, fold.right, fold.bottom + shadow};
    else
        fold = fold.inflated(shadow);
    return Union(rect, fold);
}

void CPageTurnTool::DrawPageImage(CPDFBook &book, plat::Graphics *g, int page, const plat::ui::Rect &rect,
                                  bool alignRight) {
    CachedImage image = book.m_bitmaps ? book.m_bitmaps->FindNearestPageBitmap(page) : CachedImage();
    if (!image) return;
    const bool turned = rotation == 90 || rotation == 270;
    const int bw = int(turned ? image->GetHeight() : image->GetWidth());
    const int bh = int(turned ? image->GetWidth() : image->GetHeight());
    const int w = std::abs(rect.width() - bw) < kSnapPixels ? bw : rect.width();
    const int h = std::abs(rect.height() - bh) < kSnapPixels ? bh : rect.height();
    const int x = alignRight ? rect.right - w : rect.left;
    const int y = rect.top + (rect.height() - h) / 2;
    DrawImageRotated(g, image.get(), rotation, nullptr, float(x), float(y), float(w), float(h));
    image.release();
    // The player's books show their annotations on the leaves too.
    if (book.IsPlayerBook()) DrawPageAnnotations(book, g, page, rotation, {x, y, x + w, y + h});
}

void CPageTurnTool::DrawShadows(plat::Graphics *g, bool onFlap) {
    const int S = Setting(ViewSettings().PageTurnShadowSize);
    const PointD e0 = foldEnds[0], e1 = foldEnds[1];
    const double L = Length(Minus(e1, e0));
    const bool verticalFold = e0.x == e1.x;
    const plat::Matrix saved = g->GetTransform();
    MoveTo(g, e0);
    if (!verticalFold) Rotate(g, Degrees(std::atan2(e1.y - e0.y, e1.x - e0.x)) + 90);
    const int turnedSide = onFlap ? (vertical ? 0x20 : 0x10) : (vertical ? 0x10 : 0x20);
    const bool turned = Side() == turnedSide;
    const float x = float(turned ? S / 10 - S : -S / 10);
    if (onFlap)
        DrawShadowGradient(g, turned ? 2 : 0, x, float(int(-1.2 * L)), float(S), float(int(1.4 * L)));
    else
        DrawShadowGradient(g, turned ? 2 : 0, x, float(-L - 50), float(S), float(L + 100));
    g->SetTransform(saved);
}

void CPageTurnTool::Draw(CPDFBook &book, plat::Graphics *g, int page, int nextPage, int flag,
                         const plat::Brush &backdrop) {
    if (uncovered.empty()) return;
    const ViewerSettingValues &settings = ViewSettings();
    const plat::GraphicsState state = g->Save();
    const plat::ui::Rect pageRect = PageRectOnScreen();
    const plat::RectF pageRectF{float(pageRect.left), float(pageRect.top), float(pageRect.width()),
                                float(pageRect.height())};
    const bool single = arrangement == 1;
    const bool shadows = kind != kRigid && Setting(settings.PageTurnDrawShadow);

    // The page the flap uncovers.
    const plat::GraphicsPath under = PolygonPath(uncovered);
    g->SetClip(under, plat::CombineModeIntersect);
    CachedImage cached =
        nextPage >= 1 && book.m_bitmaps ? book.m_bitmaps->FindNearestPageBitmap(nextPage) : CachedImage();
    const bool haveUnder = bool(cached);
    cached.release();
    if (haveUnder) {
        DrawPageImage(book, g, nextPage, pageRect, Mirrored());
        if (tagPage > 0) {
            const int tags = single ? tagPage : Mirrored() ? tagPage - 1 : tagPage + 1;
            book.DrawBookmarkTags(g, pageRect, tags, tags, 0, Mirrored() ? 0 : 1);
        }
    } else if (kind != kRigid) {
        if (!flag)
            g->FillPath(backdrop, under);
        else if (!(single && Mirrored()))
            g->FillPath(plat::SolidBrush(kPaper), under);
    }
    g->Restore(state);

    // The shadow the leaf casts on the uncovered page.
    if (shadows && !(single && Side() == 0x20)) {
        const plat::GraphicsState s = g->Save();
        g->SetClip(pageRectF, plat::CombineModeIntersect);
        DrawShadows(g, false);
        g->Restore(s);
    }

    // The back of the turning leaf.
    const plat::GraphicsPath flapPath = PolygonPath(flap);
    CachedImage back = Setting(settings.PageTurnShowBackSide) && page >= 1 && book.m_bitmaps
                           ? book.m_bitmaps->FindNearestPageBitmap(page)
                           : CachedImage();
    if (back) {
        const plat::GraphicsState s = g->Save();
        const bool clipped = kind != kRigid;
        if (clipped) g->SetClip(flapPath, plat::CombineModeIntersect);
        const PointD c = ToScreen(corner);
        MoveTo(g, c);
        Rotate(g, Degrees(std::atan2(firstPoint.y - c.y, firstPoint.x - c.x)) + 90 + (vertical ? 180 : 0));
        const bool turned = rotation == 90 || rotation == 270;
        const int bw = int(turned ? back->GetHeight() : back->GetWidth());
        const int bh = int(turned ? back->GetWidth() : back->GetHeight());
        const plat::ui::Rect leaf = vertical ? plat::ui::Rect{0, 0, pageRect.width(), pageRect.height()} : leftPage;
        const int w = std::abs(leaf.width() - bw) < kSnapPixels ? bw : leaf.width();
        const int h = std::abs(leaf.height() - bh) < kSnapPixels ? bh : leaf.height();
        const int x = Mirrored() ? -w : 0;
        const int y = -h - (leaf.height() - h) / 2;
        DrawImageRotated(g, back.get(), rotation, nullptr, float(x), float(y), float(w), float(h));
        back.release();
        if (book.IsPlayerBook()) DrawPageAnnotations(book, g, page, rotation, {x, y, x + w, y + h});
        g->Restore(s);
        g->DrawPath(plat::Pen(kFlapOutline, clipped ? 2.f : 1.f), flapPath);
    } else {
        g->FillPath(plat::SolidBrush(kPaper), flapPath);
        g->DrawPath(plat::Pen(kFlapOutline, 1.f), flapPath);
    }

    // The shadow along the fold on the leaf.
    if (shadows) {
        const plat::GraphicsState s = g->Save();
        g->SetClip(flapPath, plat::CombineModeIntersect);
        DrawShadows(g, true);
        g->Restore(s);
    }
}

std::unique_ptr<PageTurnToolService> MakePageTurnTool(CPDFBook & /*book*/, const PageTurnStart &start) {
    return std::make_unique<CPageTurnTool>(start.rect, start.direction, start.grabX, start.grabY, start.mode,
                                           start.kind, start.stacked);
}

}  // namespace tavro
