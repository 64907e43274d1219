#include "document/PageLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/MediaAction.h"
#include "document/PageDestination.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"

using tavro::test::EngineMessages;
using tavro::test::OpenPdfBytes;
using tavro::test::PagedDocBuilder;

namespace {

// A document of three pages whose page 1 carries the given annotations
// (objects 8 on; 1-7 are the document).
std::unique_ptr<EngineDocument> DocWithAnnots(const std::vector<std::string> &annots,
                                              const std::string &catalogExtra = "") {
    PagedDocBuilder p(3);
    std::string refs;
    for (const std::string &a : annots) refs += std::to_string(p.b.addObject(a)) + " 0 R ";
    p.b.addObjectAt(5, 0,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [" + refs + "] >>");
    return OpenPdfBytes(p.build(catalogExtra));
}

// A destination parsed from PDF source text, such as "[0 /Fit]".
std::unique_ptr<PageDestination> Dest(const std::string &text) {
    tavro::ScopedValue v;
    tavro::test::ParseValueText(nullptr, text, &v);
    return std::make_unique<PageDestination>(&v.get());
}

TEST(PageDestination, KindsCoordinatesAndRepairs) {
    struct Case {
        const char *text;
        bool ok;
        int kind;
        int page;
        const char *message;  // or null
    } cases[] = {
        // [0 /XYZ null null null]: page 1, nothing changes.
        {"[0 /XYZ null null null]", true, destXYZ, 1, nullptr},
        {"[2 /XYZ 10 20 1.5]", true, destXYZ, 3, nullptr},
        {"[2 /XYZ 10]", true, destXYZ, 3, nullptr},
        {"[2 /XYZ (a) 20 1]", false, destXYZ, 3, "Bad annotation destination position"},
        {"[3 0 R /FitH]", false, destXYZ, 3, "Annotation destination array is too short"},
        {"[3 0 R /FitH (x)]", true, destFit, 3, "Bad annotation destination position"},
        {"[3 0 R /FitBH 500]", true, destFitBH, 3, nullptr},
        {"[0 /FitV null]", true, destFitV, 1, nullptr},
        {"[0 /FitBV 72]", true, destFitBV, 1, nullptr},
        {"[5 /FitR 0 0 100]", false, destXYZ, 6, "Annotation destination array is too short"},
        {"[5 /FitR 0 0 100 /x]", true, destFit, 6, "Bad annotation destination position"},
        {"[5 /FitR 1 2 3 4]", true, destFitR, 6, nullptr},
        {"[0 /Fit]", true, destFit, 1, nullptr},
        {"[0 /FitB]", true, destFitB, 1, nullptr},
        {"[0 /Zoom]", false, destXYZ, 1, "Unknown annotation destination type"},
        {"[0]", false, destXYZ, 0, "Annotation destination array is too short"},
        {"[(p) /Fit]", false, destXYZ, 0, "Bad annotation destination"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EngineMessages msgs;
        auto d = Dest(c.text);
        EXPECT_EQ(d->isOk(), c.ok);
        EXPECT_EQ(d->getKind(), c.kind);
        EXPECT_EQ(d->getPageNum(), c.page);
        if (c.message) {
            EXPECT_TRUE(msgs.has(c.message)) << msgs.joined();
        } else {
            EXPECT_TRUE(msgs.all().empty()) << msgs.joined();
        }
    }
    auto xyz = Dest("[3 0 R /XYZ 10 null 2]");
    EXPECT_TRUE(xyz->isPageRef());
    EXPECT_EQ(xyz->getPageNum(), 3);
    EXPECT_EQ(xyz->changeLeft, 1);
    EXPECT_EQ(xyz->left, 10);
    EXPECT_EQ(xyz->changeTop, 0);
    EXPECT_EQ(xyz->changeZoom, 1);
    EXPECT_EQ(xyz->zoom, 2);
    auto fitr = Dest("[0 /FitR 1 2 3 4]");
    EXPECT_EQ(fitr->left + fitr->bottom * 10 + fitr->right * 100 + fitr->top * 1000, 4321);
}

TEST(PageLink, LinksOfEveryKindFromAPage) {
    EngineMessages msgs;
    auto doc = DocWithAnnots({
        // 8: QuadPoints outside the rectangle are clamped to it.
        "<< /Subtype /Link /Rect [200 100 100 200] /Dest [1 /Fit] "
        "/QuadPoints [0 0 300 0 300 300 0 300 (x) 150 150 150 150 150 150 150] >>",
        // 9: an action of a kind the table lacks gives no link.
        "<< /Subtype /Link /Rect [0 0 10 10] /A << /S /GoTo3DView >> >>",
        // 10: a Movie annotation with A false has no link.
        "<< /Subtype /Movie /Rect [0 0 10 10] /Movie << /F (m.mpg) >> /A false >>",
        // 11: a Movie annotation that plays.
        "<< /Subtype /Movie /Rect [0 0 10 10] /Movie << /F (m.mpg) >> >>",
        // 12: Screen without A takes AA's U before D.
        "<< /Subtype /Screen /Rect [0 0 10 10] /AA << /D << /S /Named /N /PrevPage >> "
        "/U << /S /Named /N /NextPage >> >> >>",
        // 13: not a link annotation at all.
        "<< /Subtype /Text /Rect [0 0 10 10] >>",
        // 14, 15: broken rectangles.
        "<< /Subtype /Link /Rect 5 /Dest [0 /Fit] >>",
        "<< /Subtype /Link /Rect [0 0 (a) 1] /Dest [0 /Fit] >>",
        // 16: a URI link.
        "<< /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (http://example.com/) >> >>",
    });
    ASSERT_TRUE(doc->isOk()) << msgs.joined();
    std::unique_ptr<PageLinkList> links(doc->getPage(1)->getLinks());
    ASSERT_EQ(links->getCount(), 4);
    PageLink *clamped = links->getLink(0);
    EXPECT_EQ(clamped->annotNum, 8);
    EXPECT_EQ(clamped->x1, 100);
    EXPECT_EQ(clamped->y2, 200);
    ASSERT_EQ(clamped->getQuadCount(), 2);
    const LinkQuad &q = clamped->getQuad(0);
    EXPECT_EQ(q.x[0], 100);
    EXPECT_EQ(q.y[0], 100);
    EXPECT_EQ(q.x[2], 200);
    EXPECT_EQ(q.y[2], 200);
    // A non-number becomes x1; the rest of the second quad is clamped.
    EXPECT_EQ(clamped->getQuad(1).x[0], 100);
    EXPECT_EQ(clamped->getAction()->GetKind(), actionGoTo);

    EXPECT_EQ(links->getLink(1)->annotNum, 11);
    EXPECT_EQ(links->getLink(1)->getAction()->GetKind(), actionMovie);
    PageLink *screen = links->getLink(2);
    EXPECT_EQ(screen->annotNum, 12);
    ASSERT_EQ(screen->getAction()->GetKind(), actionNamed);
    EXPECT_EQ(static_cast<LinkNamed *>(screen->getAction())->name->toStdString(), "NextPage");
    EXPECT_EQ(links->getLink(3)->annotNum, 16);
    // Without quadrilaterals every point is inside.
    EXPECT_TRUE(links->getLink(3)->contains(-1000, 1000));
    EXPECT_EQ(msgs.count("Annotation rectangle is wrong type"), 1);
    EXPECT_EQ(msgs.count("Bad annotation rectangle"), 1);
    EXPECT_EQ(links->getLink(4), nullptr);
}

TEST(PageLink, ContainsUsesTheEdgeTest) {
    auto doc = DocWithAnnots({
        // A counter-clockwise square and a slanted diamond.
        "<< /Subtype /Link /Rect [0 0 100 100] /Dest [0 /Fit] "
        "/QuadPoints [10 10 40 10 40 40 10 40 70 50 90 70 70 90 50 70] >>",
    });
    std::unique_ptr<PageLinkList> links(doc->getPage(1)->getLinks());
    ASSERT_EQ(links->getCount(), 1);
    const PageLink *link = links->getLink(0);
    struct Probe {
        double x, y;
        bool inside;
    } probes[] = {
        {20, 20, true},  {5, 20, false},  {20, 45, false}, {70, 70, true},
        {52, 52, false}, {88, 88, false}, {70, 88, true},
    };
    for (const Probe &p : probes) EXPECT_EQ(link->contains(p.x, p.y), p.inside) << p.x << "," << p.y;

    // Nearly horizontal and vertical edges are taken as such.
    EXPECT_TRUE(IsInsideEdge(0, 0, 100, 0.0001, 50, 0.00001 + 1e-9));
    EXPECT_FALSE(IsInsideEdge(0, 0, 100, 0.0001, 50, -1));
    EXPECT_TRUE(IsInsideEdge(0, 0, 0.0001, 100, -1, 50));
    EXPECT_FALSE(IsInsideEdge(0, 100, 0, 0, -1, 50));
}

TEST(PageLink, ScreenQuadsFromRenditionAreas) {
    // A rendition whose subtitle area names no page gets the link's page
    // and gives its points as quadrilaterals (third, fourth, second, first).
    auto doc = DocWithAnnots({
        "<< /Subtype /Screen /Rect [0 0 100 100] /A << /S /Rendition /OP 0 /AN 8 0 R "
        "/R << /S /MR /C << /S /MCD /D (clip.mp4) >> "
        "/TAVRO_SUBTITLES [ << /Range [0 1000] /Title (One) "
        "/QuadPoints [10 40 40 40 10 10 40 10] >> ] >> >> >>",
        "<< /Subtype /Screen /Rect [0 0 100 100] /QuadPoints [10 40 40 40 10 10 40 10] "
        "/A << /S /Rendition /OP 0 /AN 9 0 R /R << /S /MR /C << /S /MCD /D (clip.mp4) >> >> >> >>",
    });
    std::unique_ptr<PageLinkList> links(doc->getPage(1)->getLinks());
    ASSERT_EQ(links->getCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const PageLink *link = links->getLink(i);
        ASSERT_EQ(link->getQuadCount(), 1);
        EXPECT_TRUE(link->contains(20, 20));
        EXPECT_FALSE(link->contains(50, 20));
    }
    auto *rendition = static_cast<LinkRendition *>(links->getLink(0)->getAction());
    ASSERT_EQ(rendition->GetAreaCount(), 1);
    EXPECT_EQ(rendition->GetArea(0)->pageNum, 1);
}

TEST(EngineDocumentActions, ActionPagesAndNamedDestinations) {
    PagedDocBuilder p(3);
    // 8: Dests; 9: a names tree; 10-12: a bead ring over pages 1, 3, 2;
    // 13: the thread.
    p.b.addObject("<< /One [" + PagedDocBuilder::pageRef(2) + " /Fit] /Bad [0 /Zoom] /Dict << /D [2 /Fit] >> >>");
    p.b.addObject("<< /Names [(Tree) [0 /XYZ 0 0 0]] >>");
    p.b.addObject("<< /T 13 0 R /N 11 0 R /R [0 0 1 1] /P " + PagedDocBuilder::pageRef(1) + " >>");
    p.b.addObject("<< /T 13 0 R /N 12 0 R /R [0 0 1 1] /P " + PagedDocBuilder::pageRef(3) + " >>");
    p.b.addObject("<< /T 13 0 R /N 10 0 R /R [0 0 1 1] /P " + PagedDocBuilder::pageRef(2) + " >>");
    p.b.addObject("<< /I << /Title (Story) >> /F 10 0 R >>");
    auto doc = OpenPdfBytes(p.build("/Dests 8 0 R /Names << /Dests 9 0 R >> /Threads [13 0 R]"));
    ASSERT_TRUE(doc->isOk());
    DocCatalog *cat = doc->getCatalog();

    auto name = [](const char *s) { return tavro::MakeDynString(s); };
    std::unique_ptr<PageDestination> one(cat->findDest(name("One").get()));
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->isPageRef());
    EXPECT_EQ(std::unique_ptr<PageDestination>(cat->findDest(name("Dict").get()))->getPageNum(), 3);
    EXPECT_EQ(std::unique_ptr<PageDestination>(cat->findDest(name("Tree").get()))->getPageNum(), 1);
    EXPECT_EQ(cat->findDest(name("Bad").get()), nullptr);
    EXPECT_EQ(cat->findDest(name("Missing").get()), nullptr);

    struct Case {
        const char *action;
        int page;
    } cases[] = {
        {"<< /S /GoTo /D /One >>", 2},
        {"<< /S /GoTo /D (Tree) >>", 1},
        {"<< /S /GoTo /D [2 /Fit] >>", 3},
        {"<< /S /GoTo /D [-1 /Fit] >>", 0},
        {"<< /S /GoTo /D [3 /Fit] >>", 0},
        {"<< /S /GoTo /D /Missing >>", 0},
        {"<< /S /GoToR /F (other.pdf) /D [6 /Fit] >>", 7},
        {"<< /S /Thread /D 0 >>", 1},
        {"<< /S /Thread /D 0 /B 1 >>", 3},
        {"<< /S /Thread /D (Story) /B 2 >>", 2},
        // Four steps round a ring of three come back to the second bead.
        {"<< /S /Thread /D 13 0 R /B 4 >>", 3},
        {"<< /S /Thread /D 0 /B 11 0 R >>", 3},
        {"<< /S /Thread /D 5 >>", 0},
        {"<< /S /Named /N /NextPage >>", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        tavro::test::ActionPtr a = tavro::test::ParseActionText(doc.get(), c.action);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(doc->getActionPage(a.get()), c.page);
    }
}

}  // namespace
