#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DynString.h"
#include "document/AnnotValues.h"
#include "document/PageAnnotation.h"
#include "support/engine/AnnotTestDoc.h"

namespace {

using tavro::ScopedValue;
using tavro::test::OneAnnot;

std::vector<double> Numbers(PDFDict *d, const char *key) {
    ScopedValue v;
    d->getResolved(key, &v);
    std::vector<double> out;
    if (!v->isArray()) return out;
    for (int i = 0; i < v->arrayGetLength(); ++i) out.push_back(tavro::ArrayNumberAt(v.get(), i, -999));
    return out;
}

using V = std::vector<double>;

TEST(AnnotGeometry, FitToRectByShapeKind) {
    struct Case {
        const char *body;
        double box[4];
        const char *key;
        V shape;
        V rect;
        V bounds;
    };
    const Case cases[] = {
        {"<< /Subtype /Square /BS << /W 2 >> /RD [1 1 1 1] >>",
         {100, 100, 200, 150},
         nullptr,
         {},
         {98, 98, 202, 152},
         {100, 100, 200, 150}},
        {"<< /Subtype /FreeText /BS << /W 0 >> >>",
         {200, 100, 100, 150},
         nullptr,
         {},
         {100, 100, 200, 150},
         {100, 100, 200, 150}},
        {"<< /Subtype /Line /L [0 0 100 0] >>",
         {10, 10, 60, 20},
         "L",
         {10, 10, 60, 10},
         {8, 8, 62, 12},
         {10, 10, 60, 10}},
        {"<< /Subtype /Text >>", {0, 0, 20, 20}, nullptr, {}, {-0.75, -0.75, 20.75, 20.75}, {0, 0, 20, 20}},
        {"<< /Subtype /Highlight /QuadPoints [0 10 10 10 0 0 10 0] >>",
         {0, 0, 20, 40},
         "QuadPoints",
         {0, 40, 20, 40, 0, 0, 20, 0},
         {0, 0, 20, 40},
         {0, 0, 20, 40}},
        {"<< /Subtype /Polygon /Vertices [0 0 10 0 10 10] /BS << /W 1 >> >>",
         {0, 0, 20, 20},
         "Vertices",
         {0, 0, 20, 0, 20, 20},
         {-2, -2, 22, 22},
         {0, 0, 20, 20}},
        {"<< /Subtype /Ink /InkList [[0 0 5 5] [10 10] /x] >>",
         {0, 0, 20, 40},
         nullptr,
         {},
         {-2, -2, 22, 42},
         {0, 0, 20, 40}},
        {"<< /Subtype /Redact /QuadPoints [0 10 10 10 0 0 10 0] >>",
         {0, 0, 5, 5},
         "QuadPoints",
         {0, 5, 5, 5, 0, 0, 5, 0},
         {0, 0, 5, 5},
         {0, 0, 5, 5}},
    };
    for (const Case &c : cases) {
        std::string body = c.body;
        body.insert(body.size() - 2, " /Rect [0 0 1 1] ");
        SCOPED_TRACE(body);
        OneAnnot a(body);
        EXPECT_TRUE(a->fitToRect(a.dict(), c.box[0], c.box[1], c.box[2], c.box[3]));
        if (c.key) {
            EXPECT_EQ(Numbers(a.dict(), c.key), c.shape);
        }
        EXPECT_EQ(Numbers(a.dict(), "Rect"), c.rect);
        double b[4] = {-1, -1, -1, -1};
        EXPECT_EQ(a->getGeometryBounds(a.dict(), &b[0], &b[1], &b[2], &b[3]), 1);
        EXPECT_EQ(V(b, b + 4), c.bounds);
    }
}

TEST(AnnotGeometry, TranslateKeepsWholeGroupsOnly) {
    OneAnnot hl("<< /Subtype /Highlight /Rect [0 0 10 10] /QuadPoints [0 1 2 3 4 5 6 7 8 9 10 11] >>");
    hl->translate(hl.dict(), 1, 2);
    EXPECT_EQ(Numbers(hl.dict(), "QuadPoints"), (V{1, 3, 3, 5, 5, 7, 7, 9}));
    EXPECT_EQ(Numbers(hl.dict(), "Rect"), (V{1, 2, 11, 12}));
    // Link: the border record's copy follows when no quadrilateral is lost.
    OneAnnot link("<< /Subtype /Link /Rect [0 0 10 10] /QuadPoints [0 0 1 0 1 1 0 /x] >>");
    ASSERT_EQ(link->border->quadCount, 1);
    EXPECT_EQ(link->border->quads[7], 0);  // the non-number became y1
    link->translate(link.dict(), 5, 5);
    EXPECT_EQ(Numbers(link.dict(), "QuadPoints"), V{});
    EXPECT_EQ(link->border->quads[0], 0);
    OneAnnot ok("<< /Subtype /Link /Rect [0 0 10 10] /QuadPoints [0 0 1 0 1 1 0 1] >>");
    ok->translate(ok.dict(), 5, 5);
    EXPECT_EQ(ok->border->quads[7], 6);
    OneAnnot ink("<< /Subtype /Ink /Rect [0 0 10 10] /InkList [[0 0 1 1 /x] 5 [2 2]] >>");
    ink->translate(ink.dict(), 1, 1);
    EXPECT_EQ(ink->hasShapeGeometry(ink.dict()), 2);
    double pts[4];
    EXPECT_EQ(ink->getGeometryPoints(ink.dict(), 0, pts), 2);
    EXPECT_EQ(V(pts, pts + 4), (V{1, 1, 2, 2}));
    // A Line moves only an L of exactly four numbers.
    OneAnnot line("<< /Subtype /Line /Rect [0 0 10 10] /L [0 0 1] >>");
    line->translate(line.dict(), 1, 1);
    EXPECT_EQ(Numbers(line.dict(), "L"), (V{0, 0, 1}));
    // Blind: only Rect moves, and there is nothing to fit.
    OneAnnot blind("<< /Subtype /Blind /Rect [0 0 10 10] /QuadPoints [0 0 1 0 1 1 0 1] >>");
    blind->translate(blind.dict(), 1, 1);
    EXPECT_EQ(Numbers(blind.dict(), "QuadPoints"), (V{0, 0, 1, 0, 1, 1, 0, 1}));
    EXPECT_EQ(Numbers(blind.dict(), "Rect"), (V{1, 1, 11, 11}));
    EXPECT_FALSE(blind->fitToRect(blind.dict(), 0, 0, 5, 5));
    double b[4];
    EXPECT_EQ(blind->getGeometryBounds(blind.dict(), &b[0], &b[1], &b[2], &b[3]), 0);
}

TEST(AnnotGeometry, PointsReadAndWritten) {
    OneAnnot ink("<< /Subtype /Ink /Rect [0 0 10 10] /InkList [[0 0] [1 1 2 2] [3 3 4 4 5 5]] >>");
    EXPECT_EQ(ink->getGeometryPoints(ink.dict(), 7, nullptr), 3);
    EXPECT_EQ(ink->getGeometryPoints(ink.dict(), -1, nullptr), 1);
    const double stroke[] = {9, 9, 8, 8};
    ink->setGeometryPoints(ink.dict(), stroke, 2, false);
    EXPECT_EQ(ink->hasShapeGeometry(ink.dict()), 4);
    ink->setGeometryPoints(ink.dict(), stroke, 2, true);
    EXPECT_EQ(ink->hasShapeGeometry(ink.dict()), 1);

    OneAnnot redact("<< /Subtype /Redact /Rect [0 0 10 10] >>");
    const double two[] = {10, 20, 0, 5};
    redact->setGeometryPoints(redact.dict(), two, 2, true);
    EXPECT_EQ(Numbers(redact.dict(), "Rect"), (V{-0.75, 4.25, 10.75, 20.75}));
    const double four[] = {0, 0, 1, 0, 1, 1, 0, 1};
    redact->setGeometryPoints(redact.dict(), four, 4, true);
    EXPECT_EQ(Numbers(redact.dict(), "QuadPoints"), V(four, four + 8));
    EXPECT_EQ(Numbers(redact.dict(), "Rect"), (V{-0.75, 4.25, 10.75, 20.75}));

    OneAnnot square("<< /Subtype /Square /Rect [0 0 10 10] /BS << /W 4 >> >>");
    double pts[4];
    EXPECT_EQ(square->getGeometryPoints(square.dict(), 0, pts), 2);
    EXPECT_EQ(V(pts, pts + 4), (V{2, 2, 8, 8}));
    square->setGeometryPoints(square.dict(), pts, 2, true);
    EXPECT_EQ(Numbers(square.dict(), "Rect"), (V{0, 0, 10, 10}));

    OneAnnot link("<< /Subtype /Link /Rect [0 0 10 10] >>");
    EXPECT_EQ(link->hasShapeGeometry(link.dict()), 0);
    link->setGeometryPoints(link.dict(), four, 4, true);
    EXPECT_EQ(link->hasShapeGeometry(link.dict()), 1);
    EXPECT_EQ(link->border->quadCount, 1);
    OneAnnot text("<< /Subtype /Text /Rect [0 0 10 10] >>");
    EXPECT_EQ(text->setGeometryPoints(text.dict(), four, 4, true), 0);
    EXPECT_EQ(text->hasShapeGeometry(text.dict()), 0);
    text->setRect(text.dict(), 5, 5, 1, 1);
    EXPECT_EQ(Numbers(text.dict(), "Rect"), (V{1, 1, 5, 5}));
    EXPECT_EQ(text->rect[2], 5);
}

}  // namespace

// A Screen annotation playing a rendition takes its shape from the
// rendition's subtitle areas on its own page (an area naming no page is on
// it); without areas, QuadPoints as for the other quad kinds.
TEST(AnnotGeometry, ScreenRenditionAreas) {
    const std::string rendition =
        "/A << /S /Rendition /OP 0 /AN 5 0 R /R << /S /MR /C << /S /MCD /D (clip.mp4) >> /TAVRO_SUBTITLES [ "
        "<< /Range [0 10] /Page 4 0 R /QuadPoints [10 40 40 40 10 10 40 10] >> "
        "<< /Range [0 10] /Page 3 0 R /QuadPoints [500 500 600 500 500 400 600 400] >> "
        "<< /Range [10 20] /QuadPoints [50 90 70 90 50 80 70 80] >> ] >> >>";
    const std::string quads = "/QuadPoints [0 5 5 5 0 0 5 0]";
    struct Case {
        std::string extra;
        V bounds;
        int points;
    } cases[] = {
        {rendition + quads, {10, 10, 70, 90}, 8},
        {quads, {0, 0, 5, 5}, 4},
        // A rendition without areas.
        {"/A << /S /Rendition /OP 0 /AN 5 0 R /R << /S /MR /C << /S /MCD /D (clip.mp4) >> >> >> " + quads,
         {0, 0, 5, 5},
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extra);
        tavro::test::AnnotTestDoc t({"<< /Subtype /Screen /Rect [0 0 100 100] " + c.extra + " >>"}, "", 2);
        ASSERT_EQ(t.annotNums[0], 5);
        auto list = t.list(false);
        ASSERT_EQ(list->getCount(), 1);
        PageAnnotation *a = list->getAnnot(0);
        PDFValue dict = t.dict(0);
        V b(4, -1);
        EXPECT_EQ(a->getGeometryBounds(dict.getDict(), &b[0], &b[1], &b[2], &b[3]), 1);
        EXPECT_EQ(b, c.bounds);
        std::vector<double> pts(32, -1);
        EXPECT_EQ(a->getGeometryPoints(dict.getDict(), 0, pts.data()), c.points);
        if (c.points == 8) {
            // The areas' points in area order.
            EXPECT_EQ(V(pts.begin(), pts.begin() + 10), (V{10, 40, 40, 40, 10, 10, 40, 10, 50, 90}));
            EXPECT_EQ(pts[16], -1);
        }
        dict.clear();
    }
}
