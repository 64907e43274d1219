// The models through a real book at a zoom and scroll: hit tests, outlines
// and handles in view pixels, and the cached appearance with its bounds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <gtest/gtest.h>

#include "annotations/model/AnnotDrawing.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotMarkups.h"
#include "annotations/model/AnnotShapes.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/BookRenderer.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/annotations/RecordingCanvas.h"
#include "support/book/BookEngineTest.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestUi.h"
#include "text/TextSelection.h"

namespace {

using plat::ui::Rect;
using tavro::BookPoint;
using tavro::test::PdfBuilder;
using tavro::test::RecordingCanvas;

// One page (600 x 800 points unless given) with the annotations' bodies as
// objects 4, 5, ...
std::string AnnotPage(const std::vector<std::string> &annots, const std::string &mediaBox = "[0 0 600 800]") {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    std::string refs;
    for (size_t i = 0; i < annots.size(); ++i) refs += std::to_string(4 + i) + " 0 R ";
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox + " /Annots [" + refs + "] >>");
    for (const std::string &a : annots) b.addObject(a);
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

class AnnotBookTest : public tavro::test::BookEngineTest {
protected:
    void Open(const std::string &bytes, int zoom, bool withWindow = true) {
        book.reset();
        window = std::make_unique<plat::test::TestWindow>(plat::ui::Rect{0, 0, 900, 700});
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(dir.writeFile("doc.pdf", bytes)), 1);
        if (withWindow) book->m_bookView->Attach(window.get());
        book->m_viewMode = 1;
        book->InitPageRange(book->m_bookView.get(), 1);
        book->SetZoom(zoom);
        book->LayoutPages(book->m_bookView.get());
    }
    BookPoint Dev(double x, double y) { return book->PagePointToDevice(1, float(x), float(y)); }
    template <class M>
    M *Place(M *m) {
        m->page = 1;
        models.emplace_back(m);
        return m;
    }

    plat::test::TestUi ui;
    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
    std::unique_ptr<plat::test::TestWindow> window;
    std::vector<std::unique_ptr<CTavroAnnotation>> models;
};

TEST_F(AnnotBookTest, HitTestsAtAZoomAndScroll) {
    Open(AnnotPage({}), 150);
    window->setScrollPosition({40, 120});
    // 150 % at 96 dpi is 2 pixels a point.
    ASSERT_EQ(tavro::RendererResolution(book.get()), 144);
    const BookPoint o = Dev(0, 0), p = Dev(100, 100);
    EXPECT_EQ(p.x - o.x, 200);
    EXPECT_EQ(o.y - p.y, 200);

    auto *rect = Place(new CTavroRectangleAnnot(1, 100, 100, 300, 200));
    const BookPoint mid = Dev(200, 150), border = Dev(100, 150), corner = Dev(100, 200);
    EXPECT_EQ(rect->HitTest(book.get(), mid.x, mid.y), kHitNone);  // unfilled: only its border
    EXPECT_EQ(rect->HitTest(book.get(), border.x, border.y), 7);
    EXPECT_EQ(rect->HitTest(book.get(), corner.x, corner.y), 0);
    EXPECT_EQ(rect->HitTest(book.get(), border.x + 8, border.y + 30), kHitBody);
    EXPECT_EQ(rect->HitTest(book.get(), border.x - 20, border.y), kHitNone);
    rect->fillColor = 0xFF;
    EXPECT_EQ(rect->HitTest(book.get(), mid.x, mid.y), kHitBody);

    // A rectangle of a few pixels is all handles and body.
    auto *tiny = Place(new CTavroRectangleAnnot(1, 400, 400, 404, 404));
    for (double x = 400; x <= 404; x += 1)
        for (double y = 400; y <= 404; y += 1) {
            const BookPoint t = Dev(x, y);
            const int hit = tiny->HitTest(book.get(), t.x, t.y);
            EXPECT_TRUE(hit >= 0 && hit <= kHitBody) << x << "," << y << ": " << hit;
        }

    auto *line = Place(new CTavroLineAnnot(1, 100, 300, 300, 300));
    const BookPoint end = Dev(300, 300), middle = Dev(200, 300);
    EXPECT_EQ(line->HitTest(book.get(), end.x - 3, end.y), kHitPointBase + 2);
    EXPECT_EQ(line->HitTest(book.get(), middle.x, middle.y + 4), kHitBody);
    // Beyond the rectangle grown by 5 pixels nothing hits.
    EXPECT_EQ(line->HitTest(book.get(), middle.x, middle.y + 10), kHitNone);
    auto *slant = Place(new CTavroLineAnnot(1, 100, 300, 300, 500));
    const BookPoint s = Dev(200, 400);
    // 11 pixels off the line across it: within w + 10 = 12.
    EXPECT_EQ(slant->HitTest(book.get(), s.x + 8, s.y + 8), kHitBody);
    EXPECT_EQ(slant->HitTest(book.get(), s.x + 10, s.y + 10), kHitNone);

    const TFPoint first[2] = {{50, 500}, {60, 510}}, second[3] = {{100, 500}, {120, 520}, {140, 500}};
    auto *ink = Place(new CTavroInkAnnot(first, 2));
    ink->AddStroke(second, 3);
    const BookPoint third = Dev(140, 500);
    EXPECT_EQ(ink->HitTest(book.get(), third.x + 2, third.y), 0x20003);
    const BookPoint onSegment = Dev(110, 510);
    EXPECT_EQ(ink->HitTest(book.get(), onSegment.x, onSegment.y), kHitBody);

    const TFPoint vertices[3] = {{300, 500}, {350, 550}, {400, 500}};
    auto *poly = Place(new CTavroPolylineAnnot(vertices, 3));
    const BookPoint last = Dev(400, 500);
    EXPECT_EQ(poly->HitTest(book.get(), last.x, last.y), kHitPointBase + 3);

    auto *ellipse = Place(new CTavroEllipseAnnot(1, 100, 600, 300, 700));
    const BookPoint centre = Dev(200, 650), rim = Dev(100, 650);
    EXPECT_EQ(ellipse->HitTest(book.get(), centre.x, centre.y), kHitNone);
    EXPECT_EQ(ellipse->HitTest(book.get(), rim.x, rim.y), 7);
    ellipse->fillColor = 0;
    EXPECT_EQ(ellipse->HitTest(book.get(), centre.x, centre.y), kHitBody);

    auto *redact = Place(new CTavroRedactAnnot(400, 600, 500, 700));
    const BookPoint inside = Dev(450, 650);
    EXPECT_EQ(redact->HitTest(book.get(), inside.x, inside.y), kHitBody);
    redact->fillColor = -1;
    EXPECT_EQ(redact->HitTest(book.get(), inside.x, inside.y), kHitNone);

    CTavroAnnotation *plain = Place(new CTavroAnnotation);
    plain->rect[0] = 500, plain->rect[1] = 100, plain->rect[2] = 550, plain->rect[3] = 150;
    const BookPoint in = Dev(520, 120);
    EXPECT_EQ(plain->HitTest(book.get(), in.x, in.y), kHitBody);
    plain->flags = kAnnotFlagReadOnly | kAnnotFlagLocked;
    EXPECT_EQ(plain->HitTest(book.get(), in.x, in.y), kHitNone);
    plain->brem = std::make_unique<CBremInfo>();
    EXPECT_EQ(plain->HitTest(book.get(), in.x, in.y), kHitBody);
}

TEST_F(AnnotBookTest, MarkupsAndTurnedStamps) {
    Open(AnnotPage({}), 100);
    // A run turned by 45 degrees: inside its bounds but outside the run the
    // highlight misses and the underline hits.
    CTextSelection sel(1);
    sel.quads = {TOrientedBox{100, 100, -10, 10, 100, 100}};
    sel.quadVertical = {0};
    auto *highlight = Place(new CTavroHighlightAnnot(&sel, 0, 0, 0, 0));
    auto *underline = Place(new CTavroUnderlineAnnot(&sel, 0, 0, 0, 0));
    const BookPoint off = Dev(190, 110), on = Dev(150, 155);
    EXPECT_EQ(highlight->HitTest(book.get(), off.x, off.y), kHitNone);
    EXPECT_EQ(underline->HitTest(book.get(), off.x, off.y), kHitBody);
    EXPECT_EQ(highlight->HitTest(book.get(), on.x, on.y), kHitBody);

    // A dragged stamp turned by 90 degrees about its centre.
    auto *stamp = Place(new CTavroStampAnnot(300, 300, 400, 320, 0));
    const BookPoint beside = Dev(350, 350);
    EXPECT_EQ(stamp->HitTest(book.get(), beside.x, beside.y), kHitNone);
    stamp->dragDrop = std::make_unique<DragDropInfo>();
    stamp->dragDrop->type = 0;
    stamp->dragDrop->angle = 90;
    // The point is turned about the centre first: above the stamp is now on
    // it, and its far end is off it.
    EXPECT_EQ(stamp->HitTest(book.get(), beside.x, beside.y), kHitBody);
    const BookPoint farEnd = Dev(395, 310);
    EXPECT_EQ(stamp->HitTest(book.get(), farEnd.x, farEnd.y), kHitNone);
}

TEST_F(AnnotBookTest, OutlinesAndHandles) {
    Open(AnnotPage({}), 100);
    window->setScrollPosition({0, 50});
    const auto devRect = [&](double x0, double y0, double x1, double y1, int grow) {
        const double r[4] = {x0, y0, x1, y1};
        const plat::ui::Rect d = book->PageRectToDevice(1, r).normalized().inflated(grow);
        return std::to_string(d.left) + "," + std::to_string(d.top) + "," + std::to_string(d.right) + "," +
               std::to_string(d.bottom);
    };
    const auto dev = [&](double x, double y) {
        const BookPoint p = Dev(x, y);
        return std::to_string(p.x) + "," + std::to_string(p.y);
    };
    RecordingCanvas c;
    auto *rect = Place(new CTavroRectangleAnnot(1, 100, 100, 200, 150));
    rect->DrawOutline(book.get(), &c, nullptr);
    ASSERT_EQ(c.calls.size(), 1u);
    EXPECT_EQ(c.calls[0], "rect " + devRect(100, 100, 200, 150, 0));
    c.calls.clear();
    const plat::ui::Rect given{1, 2, 30, 40};
    rect->DrawOutline(book.get(), &c, &given);
    EXPECT_EQ(c.calls[0], "rect 1,2,30,40");
    c.calls.clear();
    rect->DrawResizeHandles(book.get(), &c);
    ASSERT_EQ(c.calls.size(), 8u);
    const double shape[4] = {100, 100, 200, 150};
    const plat::ui::Rect s = book->PageRectToDevice(1, shape).normalized();
    EXPECT_EQ(c.calls[0], "rect " + std::to_string(s.left - 5) + "," + std::to_string(s.top - 5) + "," +
                              std::to_string(s.left + 5) + "," + std::to_string(s.top + 5));

    c.calls.clear();
    auto *line = Place(new CTavroLineAnnot(1, 10, 20, 30, 40));
    line->DrawOutline(book.get(), &c, &given);
    line->DrawResizeHandles(book.get(), &c);
    EXPECT_EQ(c.calls[0], "line " + dev(10, 20) + "-" + dev(30, 40));
    EXPECT_EQ(c.calls.size(), 3u);

    c.calls.clear();
    const TFPoint pts[3] = {{0, 0}, {10, 10}, {20, 0}};
    auto *poly = Place(new CTavroPolylineAnnot(pts, 3));
    const plat::ui::Rect into{100, 100, 200, 150};
    poly->DrawOutline(book.get(), &c, &into);
    // Mapped from the vertices' device box into the given one.
    EXPECT_EQ(c.calls[0].rfind("polyline 100,150 1", 0), 0u) << c.calls[0];

    c.calls.clear();
    CTextSelection sel(1);
    sel.quads = {TOrientedBox{100, 100, 0, 10, 50, 0}};
    sel.quadVertical = {0};
    Place(new CTavroStrikeOutAnnot(&sel, 0, 0, 0, 0))->DrawOutline(book.get(), &c, nullptr);
    EXPECT_EQ(c.calls[0], "polygon " + dev(100, 100) + " " + dev(150, 100) + " " + dev(150, 110) + " " + dev(100, 110));

    c.calls.clear();
    auto *old = Place(new CTavroHighlightAnnot(1));
    old->rectangles.push_back({10, 10, 20, 20});
    old->DrawOutline(book.get(), &c, nullptr);
    EXPECT_EQ(c.calls[0], "rect " + devRect(10, 10, 20, 20, 3));
}

TEST_F(AnnotBookTest, ManagerHitsTheTopmostShownModel) {
    Open(AnnotPage({}), 100);
    CTavroAnnotManager m;
    auto make = [&](int page) {
        auto r = std::make_unique<CTavroRectangleAnnot>(1, 100, 100, 200, 200);
        r->page = page;
        r->fillColor = 0;
        return r;
    };
    m.AddAnnotation(make(1));
    m.AddAnnotation(make(1));
    const BookPoint p = Dev(150, 150);
    EXPECT_EQ(m.HitTest(book.get(), 1, p.x, p.y), 1);
    m.GetAnnotation(1)->dragDrop = std::make_unique<DragDropInfo>();
    EXPECT_EQ(m.HitTest(book.get(), 1, p.x, p.y), 0);
    EXPECT_EQ(m.HitTest(book.get(), 2, p.x, p.y), -1);

    // Pop-ups grow with the view's dpi.
    CTavroAnnotation *a = m.GetAnnotation(0);
    a->popupOpen = 1;
    a->popupX = 300;
    a->popupY = 300;
    a->popupWidth = 150;
    a->popupHeight = 120;
    const BookPoint q = Dev(300, 300);
    EXPECT_EQ(m.HitTestPopup(book.get(), 1, q.x + 149, q.y + 119), 0);
    EXPECT_EQ(m.HitTestPopup(book.get(), 1, q.x + 150, q.y + 10), -1);
    window->setDpi(144);
    book->m_bookView->Attach(window.get());
    EXPECT_EQ(m.HitTestPopup(book.get(), 1, q.x + 224, q.y + 179), 0);
    EXPECT_EQ(m.HitTestPopup(book.get(), 1, q.x + 225, q.y + 10), -1);
}

TEST_F(AnnotBookTest, CachedAppearancesStayWithinTheirBounds) {
    // Annotations wider than any bitmap may be: 20000 and 15000 points.
    Open(AnnotPage({"<< /Type /Annot /Subtype /Square /Rect [0 0 20000 50] /C [1 0 0] /BS << /W 4 >> >>",
                    "<< /Type /Annot /Subtype /Square /Rect [0 0 15000 50] /C [1 0 0] /BS << /W 4 >> >>",
                    "<< /Type /Annot /Subtype /Square /Rect [0 0 5000 5000] /C [1 0 0] >>"},
                   "[0 0 20000 5000]"),
         100, false);
    struct Case {
        int number;
        double width, height;
        int zoom;
    };
    for (const Case &c : {Case{4, 20000, 50, 38}, Case{5, 15000, 50, 51}, Case{6, 5000, 5000, 2}}) {
        CTavroRectangleAnnot m(4, 0, 0, c.width, c.height);
        m.page = 1;
        m.annotNumber = c.number;
        plat::Bitmap *image = m.GetCachedImage(book.get(), true, 100, 0, false);
        ASSERT_TRUE(image) << c.number;
        int w = 0, h = 0;
        tavro::BitmapSize(image, &w, &h);
        EXPECT_LE(w, 10240);
        EXPECT_LE(int64_t(w) * h, int64_t(1) << 20);
        EXPECT_EQ(m.cachedZoom, c.zoom);
        // The same zoom answers the cached image.
        EXPECT_EQ(m.GetCachedImage(book.get(), false, 100, 0, false), image);
    }
    CTavroRectangleAnnot hidden(4, 0, 0, 100, 100);
    hidden.page = 1;
    hidden.annotNumber = 6;
    hidden.flags |= kAnnotFlagHidden;
    EXPECT_EQ(hidden.GetCachedImage(book.get(), true, 100, 0, false), nullptr);
    CTavroRectangleAnnot flat(4, 0, 0, 100, 0);
    flat.page = 1;
    EXPECT_EQ(flat.GetCachedImage(book.get(), true, 100, 0, false), nullptr);
    EXPECT_EQ(flat.GetCachedImage(nullptr, true, 100, 0, false), nullptr);
}

TEST_F(AnnotBookTest, QueuedAgainstRenderedAtOnce) {
    Open(AnnotPage({"<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /C [0 0 1] /BS << /W 4 >> >>"}), 100);
    CTavroRectangleAnnot m(4, 100, 100, 200, 200);
    m.page = 1;
    m.annotNumber = 4;
    // With a window the book renders in the background: the first call
    // answers what it has (nothing) and queues the job.
    EXPECT_EQ(m.GetCachedImage(book.get(), false, 100, 0, false), nullptr);
    book->WaitRenderJobs();
    plat::Bitmap *queued = m.GetCachedImage(book.get(), false, 100, 0, false);
    ASSERT_TRUE(queued);
    int w = 0, h = 0;
    tavro::BitmapSize(queued, &w, &h);
    EXPECT_EQ(w, 133);
    m.DropCachedImage(book.get());
    EXPECT_EQ(m.cachedImage, nullptr);
    EXPECT_EQ(m.cachedZoom, 0);
    plat::Bitmap *now = m.GetCachedImage(book.get(), true, 100, 0, false);
    ASSERT_TRUE(now);
    tavro::BitmapSize(now, &w, &h);
    EXPECT_EQ(w, 133);
    EXPECT_EQ(m.cachedZoom, 100);
}

}  // namespace
