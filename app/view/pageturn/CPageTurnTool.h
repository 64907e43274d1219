#pragma once
// The turning leaf of a book-like page display: the geometry of the fold
// while the user drags a page corner and while the turn completes or falls
// back by itself, and its drawing (uncovered page, flap, shadows) from the
// book's cached page bitmaps. Everything is computed in one canonical frame
// (a horizontal spread whose right-hand page's bottom-right corner turns
// leftwards); mirrored and vertical turns are mapped onto it.
#include <memory>
#include <vector>

#include "book/BookServices.h"

class CPDFBook;

namespace tavro {

class CPageTurnTool : public PageTurnToolService {
public:
    struct PointD {
        double x = 0, y = 0;
        bool operator==(const PointD &) const = default;
    };
    // Effect kinds.
    static constexpr int kSlide = 1;
    static constexpr int kCurl = 2;
    static constexpr int kRigid = 3;
    // Motions in the low bits of the motion flags.
    static constexpr int kMotionAutomatic = 0;
    static constexpr int kMotionDrag = 1;
    static constexpr int kMotionFallBack = 2;

    // spread: the pages turned, at the origin; motionFlags: 0x11 or 0x21;
    // (x, y): where the drag starts; arrangement 1 single page, 2 two.
    CPageTurnTool(const plat::ui::Rect &spread, int motionFlags, int x, int y, int arrangement, int kind,
                  bool vertical);

    int DirectionAndState() const override { return motion; }
    void SetViewRotation(int degrees) override { rotation = degrees; }
    bool DragTo(int x, int y) override;
    void Release(int how) override;
    bool IsReleased() const override { return released; }
    bool Animate() override;
    bool IsFinished() const override { return finished; }
    int DragDistance() const override { return moveCount; }
    plat::ui::Rect GetUpdateRect() const override;
    void SetTagPage(int page) override { tagPage = page; }
    void Draw(CPDFBook &book, plat::Graphics *graphics, int page, int nextPage, int flag,
              const plat::Brush &backdrop) override;

    // The geometry in the tool's (screen) frame.
    const std::vector<PointD> &Flap() const { return flap; }
    const std::vector<PointD> &Uncovered() const { return uncovered; }
    PointD FoldStart() const { return foldEnds[0]; }
    PointD FoldEnd() const { return foldEnds[1]; }
    PointD FirstPoint() const { return firstPoint; }
    // The corner in the canonical frame.
    PointD Corner() const { return corner; }

private:
    bool MoveCorner(int x, int y);
    bool ConstrainCorner(int *x, int *y) const;
    void ComputeCurl();
    // Canonical to screen: mirrored and turned for vertical books.
    PointD ToScreen(PointD p) const;
    double MirrorX(double x) const { return rightPage.right + leftPage.left - x; }
    bool Mirrored() const { return (motion & 0x20) != 0; }
    int Side() const { return motion & 0xF0; }
    plat::ui::Rect PageRectOnScreen() const;
    void DrawPageImage(CPDFBook &book, plat::Graphics *g, int page, const plat::ui::Rect &rect, bool alignRight);
    void DrawShadows(plat::Graphics *g, bool onFlap);

    int rotation = 0;
    int arrangement;
    int kind;
    bool vertical;
    std::vector<PointD> flap, uncovered;
    PointD firstPoint, foldEnds[2], corner;
    plat::ui::Rect spread, leftPage, rightPage;
    int step = 0;
    PointD release;
    double remaining = -1;
    int motion;
    bool finished = false, released = false;
    PointD firstDrag, firstDragCopy;
    int moveCount = 0;
    int tagPage = 0;
};

// The program's page-turn tool for a book's turn.
std::unique_ptr<PageTurnToolService> MakePageTurnTool(CPDFBook &book, const PageTurnStart &start);

}  // namespace tavro
