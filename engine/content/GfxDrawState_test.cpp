#include "content/GfxDrawState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "content/GfxPathData.h"
#include "core/Memory.h"
#include "support/engine/ResourceTestDoc.h"

using namespace tavro::test;

namespace {

const double kLetter[4] = {0, 0, 612, 792};

void Map(const GfxDrawState &s, double x, double y, double *dx, double *dy) {
    const double *m = s.getCTM();
    *dx = m[0] * x + m[2] * y + m[4];
    *dy = m[1] * x + m[3] * y + m[5];
}

}  // namespace

TEST(GfxDrawState, InitialMatrixForEachRotation) {
    // A box that does not start at the origin, at 144 dpi (scale 2).
    const double box[4] = {10, 20, 110, 220};
    struct Case {
        int rotate;
        bool upsideDown;
        double cornerX, cornerY;  // the page corner that lands on device (0, 0)
        double width, height;
    };
    const std::vector<Case> cases = {
        {0, true, 10, 220, 200, 400},    {0, false, 10, 20, 200, 400},    {90, true, 10, 20, 400, 200},
        {90, false, 110, 20, 400, 200},  {180, true, 110, 20, 200, 400},  {180, false, 110, 220, 200, 400},
        {270, true, 110, 220, 400, 200}, {270, false, 10, 220, 400, 200}, {45, true, 10, 220, 200, 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.rotate) + (c.upsideDown ? " down" : " up"));
        GfxDrawState s(box, c.rotate, c.upsideDown, nullptr, 144, 144);
        double x, y;
        Map(s, c.cornerX, c.cornerY, &x, &y);
        EXPECT_NEAR(x, 0, 1e-9);
        EXPECT_NEAR(y, 0, 1e-9);
        EXPECT_EQ(s.pageWidth, c.width);
        EXPECT_EQ(s.pageHeight, c.height);
        EXPECT_EQ(s.clipXMax, c.width);
        EXPECT_EQ(s.clipYMax, c.height);
        // The whole box maps onto the page.
        double xMin, yMin, xMax, yMax;
        s.getUserClipBox(&xMin, &yMin, &xMax, &yMax);
        EXPECT_NEAR(xMin, 10, 1e-9);
        EXPECT_NEAR(yMax, 220, 1e-9);
    }
}

TEST(GfxDrawState, DefaultsAndSharedDeviceGray) {
    PdfBuilder b = BuilderWithCatalog();
    XRefTestDoc doc(b);
    GfxColorSpace *gray = GfxColorSpace::getDeviceSpace(doc.xref, csDeviceGray);
    const int before = gray->getRefCount();
    {
        GfxDrawState s(kLetter, 0, true, doc.xref, 72, 72);
        EXPECT_EQ(s.getFillColorSpace(), gray);
        EXPECT_EQ(s.getStrokeColorSpace(), gray);
        EXPECT_EQ(gray->getRefCount(), before);  // a constant: no counting
        EXPECT_EQ(s.lineWidth, 1);
        EXPECT_EQ(s.miterLimit, 10);
        EXPECT_EQ(s.horizScaling, 1);
        EXPECT_EQ(s.fillColor.c[0], 0);
        EXPECT_TRUE(s.getPath()->isEmpty());
        EXPECT_FALSE(s.hasSaved());
    }
    EXPECT_EQ(gray->getRefCount(), before);
    gray->release();
}

TEST(GfxDrawState, MatrixEntriesAreClamped) {
    GfxDrawState s(kLetter, 0, false, nullptr, 72, 72);
    s.concatCTM(1e12, 0, 0, 1, 0, NAN);
    EXPECT_EQ(s.getCTM()[0], GfxDrawState::kMaxMatrixEntry);
    EXPECT_EQ(s.getCTM()[5], 0);
    s.setCTM(2, 0, 0, 2, 0, 0);
    s.concatCTM(1, 0, 0, 1, 5, 7);
    EXPECT_EQ(s.getCTM()[4], 10);
    EXPECT_EQ(s.getCTM()[5], 14);
    s.concatCTM(0, 1, -1, 0, 0, 0);  // rotate
    EXPECT_EQ(s.getCTM()[0], 0);
    EXPECT_EQ(s.getCTM()[1], 2);
    EXPECT_EQ(s.getCTM()[2], -2);
    // A singular matrix culls nothing.
    s.setCTM(0, 0, 0, 0, 0, 0);
    double xMin, yMin, xMax, yMax;
    s.getUserClipBox(&xMin, &yMin, &xMax, &yMax);
    EXPECT_LT(xMin, -1e9);
    EXPECT_GT(yMax, 1e9);
}

TEST(GfxDrawState, PathPointsAndFlags) {
    GfxDrawState s(kLetter, 0, false, nullptr, 72, 72);
    GfxPathData *p = s.getPath();
    s.moveTo(1, 1);
    s.moveTo(2, 2);
    p->lineTo(5, 2);
    EXPECT_EQ(p->getLength(), 2);  // the first start point was replaced
    EXPECT_EQ(p->getX(0), 2);
    s.clearPath();

    // re 10 20 30 40: start, three corners, the closing point.
    p = s.getPath();
    s.moveTo(10, 20);
    p->lineTo(40, 20);
    p->lineTo(40, 60);
    p->lineTo(10, 60);
    s.closePath();
    ASSERT_EQ(p->getLength(), 5);
    EXPECT_EQ(p->getFlags(0), pathFirst | pathClosed);
    EXPECT_EQ(p->getFlags(1), 0);
    EXPECT_EQ(p->getFlags(4), pathLast | pathClosed);
    EXPECT_EQ(p->getX(4), 10);
    EXPECT_EQ(p->getY(4), 20);
    EXPECT_EQ(s.curX, 10);
    EXPECT_EQ(s.curY, 20);
    double xMin, yMin, xMax, yMax;
    p->getBBox(&xMin, &yMin, &xMax, &yMax);
    EXPECT_EQ(xMin, 10);
    EXPECT_EQ(yMax, 60);

    // Closing a subpath that already ends at its start adds no point.
    s.moveTo(0, 0);
    p->lineTo(5, 0);
    p->lineTo(0, 0);
    s.closePath();
    EXPECT_EQ(p->getLength(), 8);
    // A segment after a close starts a new subpath at the closing point.
    p->lineTo(0, 9);
    ASSERT_EQ(p->getLength(), 10);
    EXPECT_EQ(p->getFlags(7), pathLast | pathClosed);
    EXPECT_EQ(p->getFlags(8), pathFirst);
    EXPECT_EQ(p->getFlags(9), pathLast);
    // Curves mark their control points; a lone trailing start point is
    // dropped when the path is kept.
    p->curveTo(1, 1, 2, 2, 3, 3);
    EXPECT_EQ(p->getFlags(10), pathCurve);
    EXPECT_EQ(p->getFlags(12), pathLast);
    s.moveTo(50, 50);
    p->compact();
    EXPECT_EQ(p->getLength(), 13);
    EXPECT_EQ(p->getCapacity(), 13);
    // The lone start point never entered the box.
    p->getBBox(&xMin, &yMin, &xMax, &yMax);
    EXPECT_EQ(xMax, 40);
}

TEST(GfxDrawState, SaveAndRestore) {
    auto owned = std::make_unique<GfxDrawState>(kLetter, 0, false, nullptr, 72, 72);
    GfxDrawState *s = owned.get();
    double *dash = static_cast<double *>(AllocArray(2, sizeof(double)));
    dash[0] = 3;
    dash[1] = 4;
    s->setLineDash(dash, 2, 1);
    s->lineWidth = 2;
    s->moveTo(1, 2);
    std::unique_ptr<GfxDrawState> top = GfxDrawState::save(std::move(owned));
    EXPECT_EQ(top->getSaved(), s);
    EXPECT_EQ(s->getPath(), nullptr);  // only the top state holds the path
    int count;
    double phase;
    EXPECT_NE(top->getLineDash(&count, &phase), dash);
    EXPECT_EQ(count, 2);
    top->lineWidth = 9;
    top->getPath()->lineTo(7, 8);
    top->curX = 7;
    top->curY = 8;
    top->textMatrix[4] = 100;
    std::unique_ptr<GfxDrawState> back = GfxDrawState::restore(std::move(top));
    ASSERT_EQ(back.get(), s);
    EXPECT_EQ(back->lineWidth, 2);
    EXPECT_EQ(back->textMatrix[4], 0);
    // The path and the current point survive Q.
    ASSERT_NE(back->getPath(), nullptr);
    EXPECT_EQ(back->getPath()->getLength(), 2);
    EXPECT_EQ(back->curX, 7);
    EXPECT_EQ(back->curY, 8);
    // Nothing below: unchanged.
    back = GfxDrawState::restore(std::move(back));
    EXPECT_EQ(back.get(), s);

    // A standalone copy has its own path; a deep stack goes with its top.
    std::unique_ptr<GfxDrawState> alone = GfxDrawState::copy(back.get(), true);
    EXPECT_NE(alone->getPath(), back->getPath());
    EXPECT_EQ(alone->getPath()->getLength(), 2);
    EXPECT_EQ(alone->getPath()->getCapacity(), 2);
    alone.reset();
    std::unique_ptr<GfxDrawState> deep = std::move(back);
    for (int i = 0; i < 10000; ++i) deep = GfxDrawState::save(std::move(deep));
    deep.reset();
}

TEST(GfxDrawState, ClipBoxOnlyShrinks) {
    GfxDrawState s(kLetter, 0, true, nullptr, 72, 72);
    s.clipToRect(100, 100, 200, 300);  // user space: y is flipped
    EXPECT_EQ(s.clipXMin, 100);
    EXPECT_EQ(s.clipXMax, 200);
    EXPECT_EQ(s.clipYMin, 492);
    EXPECT_EQ(s.clipYMax, 692);
    double xMin, yMin, xMax, yMax;
    s.getUserClipBox(&xMin, &yMin, &xMax, &yMax);
    EXPECT_NEAR(yMin, 100, 1e-9);
    EXPECT_NEAR(yMax, 300, 1e-9);

    s.moveTo(150, 0);
    s.getPath()->lineTo(150, 792);
    s.lineWidth = 10;
    s.clipToStrokePath();
    EXPECT_EQ(s.clipXMin, 145);
    EXPECT_EQ(s.clipXMax, 155);
    s.clipToPath();
    EXPECT_EQ(s.clipXMin, 150);
    EXPECT_EQ(s.clipXMax, 150);
    // Outside the box: an empty box.
    s.clipToRect(400, 400, 500, 500);
    EXPECT_GT(s.clipXMin, s.clipXMax);

    s.shiftPosition(-50, 10);
    EXPECT_EQ(s.getCTM()[4], -50);
    EXPECT_EQ(s.clipYMin, 502);
}

TEST(GfxDrawState, TextPositionAndFontTransform) {
    GfxDrawState s(kLetter, 0, false, nullptr, 144, 144);
    s.textMatrix[0] = 2;
    s.textMatrix[3] = 3;
    s.textMatrix[4] = 10;
    s.textMatrix[5] = 20;
    s.textMoveTo(5, 6);
    EXPECT_EQ(s.textX, 20);
    EXPECT_EQ(s.textY, 38);
    s.textShift(1, 1);
    EXPECT_EQ(s.textX, 22);
    EXPECT_EQ(s.textY, 41);
    EXPECT_EQ(s.lineX, 5);
    EXPECT_EQ(s.lineAdvanceX, 1);
    s.fontSize = 10;
    double m11, m12, m21, m22;
    s.getFontTransform(&m11, &m12, &m21, &m22);
    EXPECT_EQ(m11, 40);
    EXPECT_EQ(m12, 0);
    EXPECT_EQ(m22, 60);
    EXPECT_EQ(s.getTransformedFontSize(), 60);
}
