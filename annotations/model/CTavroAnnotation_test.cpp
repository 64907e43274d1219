// The models without a book: defaults, styles, dashes, line endings,
// handles, captions, and the XML of every kind with its faults.
#include "annotations/model/CTavroAnnotation.h"

#include <cmath>
#include <ctime>
#include <limits>

#include <gtest/gtest.h>

#include "annotations/model/AnnotDrawing.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotMarkups.h"
#include "annotations/model/AnnotShapes.h"
#include "annotations/model/AnnotXml.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/ViewerSettings.h"
#include "text/TextSelection.h"

namespace {

constexpr uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// The model's XML text, then a fresh model of the same class read from it.
std::unique_ptr<CTavroAnnotation> RoundTrip(CTavroAnnotation &model, std::string *text = nullptr) {
    const std::string xml = model.ToXml();
    if (text) *text = xml;
    CTavroAnnotManager manager;
    return std::unique_ptr<CTavroAnnotation>(manager.ModelFromXml(xml));
}

std::string Frame(const std::string &attributes, const std::string &children = "") {
    return "<?xml version=\"1.0\"?><Annotation " + attributes + ">" + children + "</Annotation>";
}

TEST(AnnotationModel, NewModelDefaults) {
    CTavroAnnotation m;
    EXPECT_EQ(m.color, Rgb(255, 255, 0));
    EXPECT_EQ(m.opacity, 100);
    EXPECT_EQ(m.fillColor, -1);
    EXPECT_EQ(m.flags, 4);
    EXPECT_EQ(m.version, 1);
    EXPECT_EQ(m.author, AnnotDefaultAuthor());
    EXPECT_FALSE(m.author.empty());
    EXPECT_NEAR(double(m.creationTime), double(std::time(nullptr)), 5);
}

TEST(AnnotationModel, CaptionInLocalTime) {
    CTavroAnnotation m;
    m.author = u"kim";
    struct tm t = {};
    t.tm_year = 2020 - 1900;
    t.tm_mon = 6;
    t.tm_mday = 8;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_isdst = -1;
    m.modificationTime = int64_t(mktime(&t));
    EXPECT_EQ(m.GetCaption(), u"[kim][2020-07-08 14:05]");
}

TEST(AnnotationModel, EditabilityByFlags) {
    CTavroAnnotation m;
    for (auto [flags, editable] : {std::pair{64, false}, {128, false}, {256, true}, {0, true}}) {
        m.flags = flags;
        EXPECT_EQ(m.IsEditable(), editable) << flags;
    }
    CTavroHighlightAnnot h;
    EXPECT_FALSE(h.IsEditable());
    EXPECT_FALSE(h.MoveBy(5, 5));
    EXPECT_EQ(h.rect[0], 0);
}

TEST(AnnotationModel, DashPresetsAndLineEndings) {
    CTavroAnnotation m;
    m.SetDashPreset(5);
    EXPECT_EQ(m.borderStyle, 1);
    double d[10];
    ASSERT_EQ(m.GetDashArray(d), 4);
    EXPECT_EQ(std::vector<double>(d, d + 4), (std::vector<double>{4, 3, 16, 3}));
    EXPECT_EQ(m.GetDashPreset(), 5);
    const double fives[2] = {5, 5};
    m.SetDashArray(fives, 2);
    EXPECT_EQ(m.GetDashPreset(), -1);
    m.borderStyle = 0;
    EXPECT_EQ(m.GetDashPreset(), 0);
    const double many[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    m.SetDashArray(many, 12);
    EXPECT_EQ(m.dashCount, 10);
    m.SetDashPreset(9);
    EXPECT_EQ(m.borderStyle, 0);
    EXPECT_EQ(m.dashCount, 0);

    m.SetLineEndingCode(2, 3);
    EXPECT_TRUE(m.lineEndings[0].empty() && m.lineEndings[1].empty());
    m.SetLineEnding(1, u"closedarrow");
    EXPECT_EQ(m.GetLineEndingCode(1), 2);
    m.SetLineEndingCode(0, 9);
    EXPECT_EQ(m.lineEndings[0], u"Slash");
    m.SetLineEndingCode(0, 10);
    EXPECT_EQ(m.lineEndings[0], u"Slash");
    m.SetLineEnding(0, u"Unknown");
    EXPECT_EQ(m.GetLineEndingCode(0), 0);
    EXPECT_EQ(m.GetLineEndingCode(2), -1);
}

TEST(AnnotationModel, StyleCopy) {
    CTavroRectangleAnnot from(2.5, 0, 0, 10, 10), to(1, 0, 0, 5, 5);
    from.color = Rgb(1, 2, 3);
    from.opacity = 40;
    from.fillColor = int32_t(Rgb(9, 9, 9));
    from.subject = u"s";
    from.author = u"someone else";
    const double fives[2] = {5, 5};
    from.borderStyle = 1;
    from.SetDashArray(fives, 2);
    from.brem = std::make_unique<CBremInfo>();
    from.brem->action = u"Zoom";
    to.dragDrop = std::make_unique<DragDropInfo>();
    EXPECT_EQ(to.CopyFrom(&from), 1);
    EXPECT_EQ(to.color, from.color);
    EXPECT_EQ(to.opacity, 40);
    EXPECT_EQ(to.GetLineWidth(), 2.5);
    EXPECT_EQ(to.fillColor, from.fillColor);
    EXPECT_EQ(to.GetDashPreset(), 0);  // an array of no preset becomes solid
    ASSERT_TRUE(to.brem);
    EXPECT_EQ(to.brem->action, u"Zoom");
    EXPECT_FALSE(to.dragDrop);
    EXPECT_NE(to.author, from.author);
    EXPECT_EQ(to.rect[2], 5);
    // No fill for kinds without one.
    CTavroLineAnnot line(1, 0, 0, 1, 1);
    line.CopyFrom(&from);
    EXPECT_EQ(line.fillColor, -1);
    EXPECT_EQ(line.CopyFrom(nullptr), 1);
}

TEST(AnnotationModel, HandleHits) {
    struct Case {
        int x, y, expected;
    };
    for (const Case &c : {Case{96, 104, 0}, Case{200, 150, 2}, Case{150, 100, 4}, Case{104, 125, 7}, Case{150, 125, 8},
                          Case{210, 125, -1}, Case{204, 96, 1}, Case{95, 150, 3}, Case{205, 125, -1}})
        EXPECT_EQ(HitTestHandles(100, 100, 200, 150, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(AnnotationModel, KindConstructors) {
    tavro::ResetViewSettings();
    CTavroRectangleAnnot thin(0.1, 0, 0, 1, 1), kept(0.11, 30, 40, 10, 20);
    EXPECT_EQ(thin.GetLineWidth(), 1.0);
    EXPECT_EQ(kept.GetLineWidth(), 0.11);
    EXPECT_EQ(std::vector<double>(kept.rect, kept.rect + 4), (std::vector<double>{10, 20, 30, 40}));
    double shape[4];
    kept.GetShapeRect(shape);
    EXPECT_EQ(shape[0], 30);

    CTavroStickyNoteAnnot note(100, 200);
    EXPECT_EQ(std::vector<double>(note.rect, note.rect + 4), (std::vector<double>{100, 200, 136, 236}));
    int w = 0, h = 0;
    note.GetPixelSize(nullptr, &w, &h);
    EXPECT_EQ(w, 43);
    EXPECT_EQ(h, 43);
    // A file's rectangle of any size gives a pixel size an int holds.
    CTavroRectangleAnnot huge(1, 0, -1e30, 1e30, std::nan(""));
    huge.GetPixelSize(nullptr, &w, &h);
    EXPECT_EQ(w, int(tavro::kMaxPixelExtent));
    EXPECT_EQ(h, 0);

    CTavroRedactAnnot redact(10, 10, 50, 30);
    EXPECT_EQ(std::vector<double>(redact.rect, redact.rect + 4), (std::vector<double>{9, 9, 51, 31}));
    EXPECT_EQ(redact.opacity, 50);
    EXPECT_EQ(redact.overlayText, u"X");
    EXPECT_EQ(redact.repeat, 1);

    CTavroFreeTextAnnot typewriter(2, 1, 10, 10, 100, 40), box(2, 0, 10, 10, 100, 40);
    EXPECT_EQ(typewriter.GetLineWidth(), 0);
    EXPECT_FALSE(typewriter.HasFillColor());
    EXPECT_FALSE(typewriter.HasBorderWidth());
    EXPECT_EQ(typewriter.rect[0], 10);
    EXPECT_EQ(box.rect[0], 9);
    EXPECT_EQ(typewriter.GetVariant(), 1);
    typewriter.textAlign = 2;
    std::string xml;
    RoundTrip(typewriter, &xml);
    EXPECT_NE(xml.find("text-align=\"0\""), std::string::npos);

    CTavroInkAnnot ink(nullptr, 0);
    EXPECT_EQ(ink.version, 2);
    EXPECT_EQ(CTavroLineAnnot(1, 0, 0, 1, 1).subject, u"Line");
    EXPECT_EQ(CTavroEllipseAnnot(1, 0, 0, 1, 1).subject, u"Oval");
    EXPECT_EQ(CTavroStampAnnot(0, 0, 1, 1, 0).color, uint32_t(-1));
}

TEST(AnnotationModel, FreeTextFontByLanguage) {
    tavro::ResetViewSettings();
    setenv("LANG", "ko_KR.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(DefaultFreeTextFont(), u"\uB9D1\uC740 \uACE0\uB515");
    setenv("LANG", "C.UTF-8", 1);
    EXPECT_EQ(DefaultFreeTextFont(), u"Helvetica");
}

TEST(AnnotationModel, StampVariants) {
    CTavroStampAnnot s(0, 0, 10, 10, 1);
    struct Case {
        const char16_t *name;
        bool brem, zoom, drag;
        int variant;
    };
    for (const Case &c :
         {Case{u"Tavro_Image_Stamp", false, false, false, 1}, Case{u"Tavro_Form_Stamp", false, false, false, 2},
          Case{u"Tavro_Link_Background", false, false, false, 3}, Case{u"Tavro_Sticker_Stamp", true, false, false, 4},
          Case{u"Tavro_Sticker_Stamp", true, true, false, 5}, Case{u"Tavro_Sticker_Stamp", false, false, true, 6},
          Case{u"Tavro_Sticker_Stamp", false, false, false, 0}, Case{u"tavro_sticker_stamp", true, true, false, 0}}) {
        s.stampName = c.name;
        s.brem.reset();
        s.dragDrop.reset();
        if (c.brem) {
            s.brem = std::make_unique<CBremInfo>();
            if (c.zoom) s.brem->action = u"Zoom";
        }
        if (c.drag) s.dragDrop = std::make_unique<DragDropInfo>();
        EXPECT_EQ(s.GetVariant(), c.variant);
    }
    s.dragDrop = std::make_unique<DragDropInfo>();
    s.flags = 0;
    EXPECT_FALSE(s.CanResize());
}

TEST(AnnotationModel, FrameXml) {
    CTavroRectangleAnnot rect(1, 0, 0, 10, 10);
    CTavroHighlightAnnot highlight;
    std::string a, b;
    RoundTrip(rect, &a);
    RoundTrip(highlight, &b);
    EXPECT_NE(a.find("fillcolor=\"-1,-1,-1\""), std::string::npos);
    EXPECT_EQ(b.find("fillcolor"), std::string::npos);

    CTavroAnnotation m;
    m.rect[0] = 7;
    EXPECT_EQ(m.FromXml(Frame("type=\"0\" bbox=\"1,2,3\" color=\"1,2\"")), 1);
    EXPECT_EQ(m.rect[0], 7);
    EXPECT_EQ(m.color, Rgb(255, 255, 0));
    EXPECT_EQ(m.opacity, 100);  // absent: opaque, not hidden
    EXPECT_EQ(m.FromXml(Frame("type=\"0\" bbox=\"1,2,3,4\" opacity=\"0\"")), 1);
    EXPECT_EQ(m.opacity, 0);  // a stored 0 stays
    EXPECT_EQ(m.FromXml("not xml"), -1);
    EXPECT_EQ(m.FromXml("<?xml version=\"1.0\"?><Other/>"), 0);
}

TEST(AnnotationModel, TimesAfter2038KeepAllBits) {
    CTavroAnnotation m;
    m.creationTime = 4102444800;  // 2100-01-01
    m.modificationTime = -86400;
    CTavroAnnotation back;
    ASSERT_EQ(back.FromXml(m.ToXml()), 1);
    EXPECT_EQ(back.creationTime, 4102444800);
    EXPECT_EQ(back.modificationTime, -86400);
}

TEST(AnnotationModel, OutsideXmlFaults) {
    CTavroAnnotManager manager;
    // Numbers that are not finite keep the field.
    std::unique_ptr<CTavroAnnotation> r(
        manager.ModelFromXml(Frame("type=\"6\" bbox=\"nan,0,1,1\" opacity=\"100\"",
                                   "<Popup show=\"yes\" x=\"inf\" y=\"2\" w=\"1e300\" h=\"12.9\"/>"
                                   "<Rectangle linewidth=\"nan\" x1=\"1e999\" y1=\"2\" x2=\"30\" y2=\"40\"/>")));
    ASSERT_TRUE(r);
    EXPECT_TRUE(std::isfinite(r->GetLineWidth()));
    double shape[4];
    r->GetShapeRect(shape);
    for (double v : shape) EXPECT_TRUE(std::isfinite(v));
    for (double v : r->rect) EXPECT_TRUE(std::isfinite(v));
    EXPECT_TRUE(r->popupOpen);
    EXPECT_EQ(r->popupX, 0);
    EXPECT_EQ(r->popupHeight, 12);
    EXPECT_EQ(r->popupWidth, std::numeric_limits<int32_t>::max());

    // Points per model are capped.
    std::string points;
    for (size_t i = 0; i < tavro::kMaxXmlPoints + 10; ++i) points += "<Point x=\"1\" y=\"2\"/>";
    std::unique_ptr<CTavroAnnotation> poly(
        manager.ModelFromXml(Frame("type=\"4\" version=\"1\"", "<Polyline>" + points + "</Polyline>")));
    ASSERT_TRUE(poly);
    EXPECT_EQ(static_cast<CTavroPolylineAnnot *>(poly.get())->Vertices().size(), tavro::kMaxXmlPoints);

    struct Case {
        const char *version;
        int type;
    };
    for (const Case &c :
         {Case{"version=\"1\"", kAnnotPolyline}, Case{"version=\"2\"", kAnnotInk},
          Case{"version=\"3\"", kAnnotPolyline}, Case{"", kAnnotPolyline}, Case{"version=\"10\"", kAnnotPolyline}}) {
        std::unique_ptr<CTavroAnnotation> m(manager.ModelFromXml(Frame(std::string("type=\"4\" ") + c.version)));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->type, c.type) << c.version;
    }
    EXPECT_EQ(manager.ModelFromXml(Frame("type=\"14\"")), nullptr);
    EXPECT_EQ(manager.ModelFromXml("<x/>"), nullptr);
}

TEST(AnnotationModel, ShapeXml) {
    CTavroAnnotManager manager;
    std::unique_ptr<CTavroAnnotation> r(manager.ModelFromXml(
        Frame("type=\"6\" bbox=\"0,0,1,1\"", "<Rectangle linewidth=\"2\" x1=\"30\" y1=\"40\" x2=\"10\" y2=\"20\"/>")));
    EXPECT_EQ(std::vector<double>(r->rect, r->rect + 4), (std::vector<double>{10, 20, 30, 40}));

    // Version 1 with one stroke keeps the polyline form; a second stroke
    // makes it version 2 with the ink form.
    std::unique_ptr<CTavroAnnotation> ink(manager.ModelFromXml(
        Frame("type=\"8\" version=\"1\"", "<Polyline linewidth=\"1\"><Point x=\"1\" y=\"2\"/></Polyline>")));
    ASSERT_TRUE(ink);
    std::string xml;
    RoundTrip(*ink, &xml);
    EXPECT_NE(xml.find("<Polyline linewidth"), std::string::npos);
    EXPECT_EQ(xml.find("<Ink"), std::string::npos);
    const TFPoint more[2] = {{5, 5}, {6, 6}};
    static_cast<CTavroInkAnnot *>(ink.get())->AddStroke(more, 2);
    RoundTrip(*ink, &xml);
    EXPECT_NE(xml.find("version=\"2\""), std::string::npos);
    EXPECT_NE(xml.find("<Ink linewidth=\"1.000\" polylines=\"2\">"), std::string::npos);

    CTavroLineAnnot line(1, 5, 6, 1, 2);
    std::unique_ptr<CTavroAnnotation> back = RoundTrip(line);
    double p[4];
    back->GetShapeRect(p);
    EXPECT_EQ(std::vector<double>(p, p + 4), (std::vector<double>{5, 6, 1, 2}));
    EXPECT_EQ(std::vector<double>(back->rect, back->rect + 4), (std::vector<double>{1, 2, 5, 6}));
}

TEST(AnnotationModel, ShapeRectOfPointKinds) {
    const TFPoint pts[3] = {{10, 0}, {10, 5}, {10, 10}};
    CTavroInkAnnot ink(pts, 3);
    EXPECT_EQ(std::vector<double>(ink.rect, ink.rect + 4), (std::vector<double>{10, 0, 10, 10}));
    ink.SetShapeRect(50, 0, 80, 20);
    // All points share one x: the factor is 1 and they move to the new x0.
    EXPECT_EQ(ink.lists[0][1].x, 50);
    EXPECT_EQ(ink.lists[0][1].y, 10);
    double b[4];
    ink.GetShapeRect(b);
    EXPECT_EQ(std::vector<double>(b, b + 4), (std::vector<double>{50, 0, 50, 20}));
    CTavroPolylineAnnot none(nullptr, 0);
    none.GetShapeRect(b);
    EXPECT_EQ(std::vector<double>(b, b + 4), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_TRUE(ink.MoveBy(1, 1));
    EXPECT_EQ(ink.lists[0][0].x, 51);
}

TEST(AnnotationModel, MarkupBoxesFromSelection) {
    CTextSelection sel(1);
    sel.quads = {TOrientedBox{0, 0, 0, -10, 50, 0}, TOrientedBox{10, 10, 8, 0, 0, 40},
                 TOrientedBox{0, 0, 0, 10, 50, 0}};
    sel.quadVertical = {0, 1, 0};
    sel.text = u"abc";
    CTavroStrikeOutAnnot strike(&sel, 1, 2, 3, 4);
    ASSERT_EQ(strike.boxes.size(), 3u);
    const TOrientedBox &b0 = strike.boxes[0];
    EXPECT_EQ(std::vector<double>({b0.x1, b0.y1, b0.vx, b0.vy, b0.hx, b0.hy}),
              (std::vector<double>{50, 0, 0, -10, -50, 0}));
    const TOrientedBox &b1 = strike.boxes[1];
    EXPECT_EQ(std::vector<double>({b1.x1, b1.y1, b1.vx, b1.vy, b1.hx, b1.hy}),
              (std::vector<double>{18, 50, -8, 0, 0, -40}));
    EXPECT_EQ(strike.lines[2], (CTavroMarkupAnnot::Quad{0, 5, 50, 5}));
    EXPECT_TRUE(strike.markedText.empty());
    CTavroUnderlineAnnot under(&sel, 1, 2, 3, 4);
    EXPECT_EQ(under.lines[2], (CTavroMarkupAnnot::Quad{0, 1, 50, 1}));
    EXPECT_EQ(under.markedText, u"abc");
    EXPECT_EQ(under.version, 2);
    // The rectangle is the union of the boxes' bounds.
    EXPECT_EQ(std::vector<double>(under.rect, under.rect + 4), (std::vector<double>{0, -10, 50, 50}));
    CTavroHighlightAnnot empty(nullptr, 0, 0, 0, 0);
    EXPECT_TRUE(empty.boxes.empty());
}

TEST(AnnotationModel, MarkupXmlByVersion) {
    CTavroAnnotManager manager;
    const std::string children =
        "<TextHighlight x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" rectangle=\"Y\"><Rects2><Rect2 x1=\"0\" y1=\"0\" hx=\"10\" "
        "hy=\"0\" vx=\"0\" vy=\"5\"/></Rects2><Rect x1=\"1\" y1=\"1\" x2=\"2\" y2=\"2\"/></TextHighlight>";
    std::unique_ptr<CTavroAnnotation> v1(manager.ModelFromXml(Frame("type=\"1\" version=\"1\"", children)));
    std::unique_ptr<CTavroAnnotation> v2(manager.ModelFromXml(Frame("type=\"1\" version=\"2\"", children)));
    auto *h1 = static_cast<CTavroHighlightAnnot *>(v1.get());
    auto *h2 = static_cast<CTavroHighlightAnnot *>(v2.get());
    EXPECT_EQ(h1->rectangles.size(), 1u);
    EXPECT_TRUE(h1->boxes.empty());
    EXPECT_TRUE(h2->rectangles.empty());
    EXPECT_EQ(h2->boxes.size(), 1u);
    EXPECT_EQ(h2->rect[2], 10);
    EXPECT_EQ(h2->rectangleHighlight, 1);
    EXPECT_EQ(h2->range[3], 4);
}

TEST(AnnotationModel, MarksXml) {
    CTavroAnnotManager manager;
    std::unique_ptr<CTavroAnnotation> r(manager.ModelFromXml(
        Frame("type=\"13\"", "<Redact x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\" blackmarkclor=\"-1,-1,-1\" "
                             "blackmarktextcolor=\"300,1,2\" overlaytext=\"T\" repeat=\"n\"/>")));
    auto *redact = static_cast<CTavroRedactAnnot *>(r.get());
    EXPECT_EQ(redact->markColor, -1);
    EXPECT_EQ(redact->overlayTextColor, Rgb(300 & 0xFF, 1, 2));
    EXPECT_EQ(redact->repeat, 0);
    EXPECT_EQ(redact->overlayText, u"T");

    CTavroFreeTextAnnot typewriter(1, 1, 0, 0, 5, 5);
    typewriter.lineHeight = 0;
    CTavroFreeTextAnnot target(1, 0, 0, 0, 5, 5);
    target.CopyFrom(&typewriter);
    EXPECT_EQ(target.typewriter, 1);
    EXPECT_EQ(target.lineHeight, 120);
}

}  // namespace
