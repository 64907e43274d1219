#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/DynString.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/AnnotIcons.h"
#include "document/AnnotValues.h"
#include "document/CFontManager.h"
#include "document/DocPage.h"
#include "document/PageAnnotation.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/AnnotTestDoc.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/PageRender.h"
#include "support/engine/RecordingFontManager.h"
#include "support/engine/RecordingOutputDev.h"
#include "support/engine/SharedDocumentLocks.h"
#include "support/engine/StreamTestSupport.h"
#include "support/engine/TestAppearanceEditor.h"

namespace {

using tavro::ScopedValue;
using tavro::test::AnnotTestDoc;
using tavro::test::Describe;
using tavro::test::OneAnnot;
using tavro::test::ReadAll;
using tavro::test::RecordingOutputDev;
using tavro::test::TestAppearanceEditor;

// What a build left: the drawing, the form dictionary as PDF syntax, the
// annotation's Rect afterwards.
struct Built {
    bool made = false;
    std::string content;
    std::string form;
    std::string bbox;
    std::string resources;
    std::string rect;
};

std::string DictEntries(const PDFDict *d) {
    std::string s;
    for (int i = 0; i < d->getLength(); ++i)
        s += std::string("/") + d->getKey(i) + " " + Describe(d->getValueAt(i)) + " ";
    return s;
}

Built Result(OneAnnot &a) {
    Built b;
    ScopedValue rect;
    a.dict()->getResolved("Rect", &rect);
    b.rect = Describe(rect.get());
    if (!a->appearance.isStream()) return b;
    b.made = true;
    b.content = ReadAll(a->appearance.getStream());
    const PDFDict *d = a->appearance.getStream()->getDict();
    b.form = DictEntries(d);
    ScopedValue bbox, resources;
    b.bbox = Describe(*d->getResolved("BBox", &bbox));
    b.resources = Describe(*d->getResolved("Resources", &resources));
    return b;
}

Built Build(const std::string &body, int updateGeometry = 0, const char *state = nullptr) {
    OneAnnot a(body);
    a->buildAppearance(a.dict(), nullptr, updateGeometry, nullptr, nullptr, state);
    return Result(a);
}

int Count(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

bool StartsWith(const std::string &s, const std::string &prefix) { return s.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string &s, const std::string &suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

const char kQuad20[] = "/QuadPoints [0 20 100 20 0 0 100 0]";  // 100 long, 20 high

}  // namespace

// The frame every kind shares: the move to the origin, opacity and the
// blend state of highlights.
TEST(AnnotAppearance, FrameMovesToTheOriginAndSetsOpacityAndBlend) {
    const Built plain = Build("<< /Subtype /Square /Rect [100 200 150 260] /C [1 0 0] >>");
    ASSERT_TRUE(plain.made);
    EXPECT_TRUE(StartsWith(plain.content, "q 1 0 0 1 -100 -200 cm\n")) << plain.content;
    EXPECT_TRUE(EndsWith(plain.content, " Q\n")) << plain.content;
    EXPECT_EQ(plain.bbox, "[0.0 0.0 50.0 60.0]");
    EXPECT_NE(plain.form.find("/Matrix [1.0 0.0 0.0 1.0 0.0 0.0]"), std::string::npos);
    EXPECT_EQ(plain.resources, "<< /ProcSet [/PDF] >>");

    const Built half = Build("<< /Subtype /Square /Rect [100 200 150 260] /C [1 0 0] /CA 0.5 >>");
    EXPECT_TRUE(StartsWith(half.content, "q 1 0 0 1 -100 -200 cm\n/R0 gs\n")) << half.content;
    EXPECT_EQ(half.resources, "<< /ExtGState << /R0 << /Type /ExtGState /CA 0.5 /ca 0.5 >> >> /ProcSet [/PDF] >>");

    const Built none = Build("<< /Subtype /Square /Rect [100 200 150 260] /C [1 0 0] /CA 0 >>");
    EXPECT_EQ(none.content, "q 1 0 0 1 -100 -200 cm\nq\nQ\n Q\n");

    const Built atOrigin = Build("<< /Subtype /Square /Rect [0 0 50 60] /C [1 0 0] >>");
    EXPECT_EQ(atOrigin.content, "1 w\n1 0 0 RG\n0.5 0.5 49 59 re\ns\n");

    const Built highlight =
        Build("<< /Subtype /Highlight /Rect [0 0 100 20] /C [1 1 0] " + std::string(kQuad20) + " >>");
    EXPECT_NE(highlight.content.find("/R1 gs\n"), std::string::npos);
    EXPECT_NE(highlight.resources.find("/R1 << /AIS false /BM /Multiply /Type /ExtGState >>"), std::string::npos);
}

// Which annotations get no appearance: the call leaves everything as it was.
TEST(AnnotAppearance, KindsNotMadeHereAreLeftAlone) {
    for (const char *body :
         {"<< /Subtype /Popup /Rect [0 0 10 10] >>", "<< /Subtype /Widget /Rect [0 0 10 10] >>",
          "<< /Subtype /FreeText /Rect [0 0 10 10] /DA (/Helv 9 Tf) >>",
          "<< /Subtype /Text /IRT 9 0 R /Rect [0 0 10 10] >>", "<< /Subtype /Screen /Rect [0 0 10 10] >>",
          "<< /Subtype /Stamp /Name /Approved /Rect [0 0 10 10] >>"}) {
        OneAnnot a(body);
        a->buildAppearance(a.dict(), nullptr, 1, nullptr, nullptr, nullptr);
        EXPECT_TRUE(a->appearance.isNull()) << body;
        EXPECT_EQ(Result(a).rect, "[0 0 10 10]") << body;
    }
}

TEST(AnnotAppearance, TextMarkupsFollowTheirQuadrilaterals) {
    const std::string quad = kQuad20;
    struct Case {
        std::string body;
        std::vector<std::string> has;
        std::vector<std::string> lacks;
    } cases[] = {
        {"/Subtype /Underline /C [0 0 1] " + quad, {"0 0 1 RG\n1.27 w\n0 2 m\n100 2 l\nS\n"}, {}},
        {"/Subtype /StrikeOut /C [0 0 1] " + quad, {"1.27 w\n0 10 m\n100 10 l\nS\n"}, {}},
        {"/Subtype /Squiggly /C [0 0 1] " + quad, {"0.42 w\n1 j 1 J\n0 0.097 m\n2.537 2.634 l\n5.075 0.097 l\n"}, {}},
        // The rounded ends; a second group of four numbers is not drawn.
        {"/Subtype /Highlight /C [1 1 0] /QuadPoints [0 20 100 20 0 0 100 0 5 5 6 6]",
         {"1 1 0 rg\n0 20 m\n", "100 0 l\n", "f\n"},
         {"5 5"}},
        {"/Subtype /Highlight /IT /RectangleHighlight /C [1 1 0] " + quad,
         {"1 1 0 rg\n0 20 m\n0 0 l\n100 0 l\n100 20 l\nf\n", "/R1 gs"},
         {" c\n"}},
    };
    for (const Case &c : cases) {
        const Built b = Build("<< /Rect [0 0 100 20] " + c.body + " >>");
        for (const std::string &s : c.has)
            EXPECT_NE(b.content.find(s), std::string::npos) << c.body << "\n" << b.content;
        for (const std::string &s : c.lacks)
            EXPECT_EQ(b.content.find(s), std::string::npos) << c.body << "\n" << b.content;
    }
    const Built rounded = Build("<< /Rect [0 0 100 20] /Subtype /Highlight " + quad + " >>");
    EXPECT_EQ(Count(rounded.content, " c\n"), 2);
    // The rounded ends widen the rectangle.
    EXPECT_EQ(rounded.rect, "[-4.714 0.0 104.714 20.0]");
}

// A squiggle on a quadrilateral without height still ends, and the zig-zag
// of one annotation has a bound whatever the file holds.
TEST(AnnotAppearance, FlatSquigglesEnd) {
    const Built flat = Build("<< /Subtype /Squiggly /Rect [0 0 100 1] /QuadPoints [0 0 100 0 0 0 100 0] >>");
    ASSERT_TRUE(flat.made);
    EXPECT_LT(flat.content.size(), size_t(100000));
    std::string quads;
    for (int i = 0; i < 4000; ++i) quads += "0 0 100 0 0 0 100 0 ";
    const Built many = Build("<< /Subtype /Squiggly /Rect [0 0 100 1] /QuadPoints [" + quads + "] >>");
    ASSERT_TRUE(many.made);
    EXPECT_LT(Count(many.content, " l\n"), (1 << 20) + 8);
}

TEST(AnnotAppearance, ShapesLinesAndInk) {
    const Built circle = Build("<< /Subtype /Circle /Rect [0 0 40 20] /C [0 0 1] /Border [0 0 2] /RD [1 1 1 1] >>");
    // Inscribed in the rectangle inset by the difference and half the width.
    EXPECT_TRUE(StartsWith(circle.content, "2 w\n0 0 1 RG\n38 10 m\n")) << circle.content;
    EXPECT_TRUE(EndsWith(circle.content, "s\n"));

    const Built polygon =
        Build("<< /Subtype /Polygon /Rect [0 0 100 100] /IC [1 0 0] /Vertices [10 10 90 10 50 90] >>");
    EXPECT_NE(polygon.content.find("1 0 0 rg\n"), std::string::npos) << polygon.content;
    EXPECT_TRUE(EndsWith(polygon.content, "b\n Q\n")) << polygon.content;
    EXPECT_EQ(polygon.rect, "[8.0 8.0 92.0 92.0]");

    // The start of a right-to-left line is not moved; its arrow is drawn.
    const Built line =
        Build("<< /Subtype /Line /C [0 0 1] /Rect [0 0 300 300] /L [200 100 100 100] /LE [/ClosedArrow /None] >>");
    EXPECT_NE(line.content.find("200 100 m\n"), std::string::npos) << line.content;
    EXPECT_EQ(Count(line.content, "s\n"), 1) << line.content;

    std::set<std::string> endings;
    for (const char *name : {"Square", "Circle", "Diamond", "OpenArrow", "ClosedArrow", "None", "Butt", "ROpenArrow",
                             "RClosedArrow", "Slash"}) {
        const Built b = Build("<< /Subtype /Line /C [0 0 1] /Rect [0 0 100 100] /L [10 10 90 90] /LE [/" +
                              std::string(name) + " /None] >>");
        EXPECT_TRUE(b.made) << name;
        endings.insert(b.content);
    }
    EXPECT_EQ(endings.size(), size_t(10));

    const Built dot = Build("<< /Subtype /Ink /Rect [0 0 1 1] /Border [0 0 3] /InkList [[50 60]] >>", 1);
    EXPECT_EQ(dot.rect, "[44.0 54.0 56.0 66.0]");
    const Built kept = Build("<< /Subtype /Ink /Rect [0 0 10 10] /InkList [[20 20 40 60 80 20]] >>", 0);
    EXPECT_EQ(kept.rect, "[0 0 10 10]");
    EXPECT_NE(kept.content.find(" c\n"), std::string::npos);
}

TEST(AnnotAppearance, RedactionFaces) {
    const std::string body = "<< /Subtype /Redact /Rect [0 0 100 20] " + std::string(kQuad20) +
                             " /OC [1 0 0] /AFC [0 1 0] /IC [0 0 0] /CA 0.5 >>";
    const Built normal = Build(body, 0, "N");
    EXPECT_NE(normal.content.find("0 1 0 rg\n"), std::string::npos) << normal.content;
    EXPECT_NE(normal.content.find("1 0 0 RG\n2 J 1.5 w\n"), std::string::npos) << normal.content;
    EXPECT_NE(normal.content.find("/R0 gs"), std::string::npos);
    const Built overlay = Build(body, 0, "R");
    EXPECT_NE(overlay.content.find("0 0 0 rg\n"), std::string::npos) << overlay.content;
    EXPECT_EQ(overlay.content.find("RG"), std::string::npos) << overlay.content;
    EXPECT_EQ(overlay.content.find("/R0 gs"), std::string::npos) << "the overlay is opaque";
}

// Each icon draws in its own box; unknown names fall back to the default.
TEST(AnnotAppearance, IconsDrawInTheirBoxes) {
    std::set<std::string> drawings;
    for (int i = 0; i < tavro::AnnotIconCount(); ++i) {
        const AnnotIconSpec *icon = tavro::AnnotIconAt(i);
        const Built b =
            Build("<< /Subtype /Text /Rect [0 0 20 20] /C [1 1 0] /Name /" + std::string(icon->name) + " >>");
        ASSERT_TRUE(b.made) << icon->name;
        EXPECT_NE(b.content.find(icon->drawing), std::string::npos) << icon->name;
        drawings.insert(b.content);
        using tavro::test::Real;
        EXPECT_EQ(b.bbox,
                  "[0.0 0.0 " + Describe(Real(icon->x2 - icon->x1)) + " " + Describe(Real(icon->y2 - icon->y1)) + "]")
            << icon->name;
    }
    EXPECT_EQ(drawings.size(), size_t(tavro::AnnotIconCount()));

    const std::string note = Build("<< /Subtype /Text /Rect [0 0 20 20] >>").content;
    EXPECT_EQ(Build("<< /Subtype /Text /Rect [0 0 20 20] /Name /NoSuchIcon >>").content, note);
    const std::string paperclip = Build("<< /Subtype /FileAttachment /Rect [0 0 20 20] /Name /Paperclip >>").content;
    EXPECT_NE(paperclip, Build("<< /Subtype /FileAttachment /Rect [0 0 20 20] >>").content);

    // A caret whose bottom edge runs upwards is turned a quarter.
    const Built caret = Build("<< /Subtype /Caret /Rect [0 0 20 20] /QuadPoints [0 0 0 10 10 0 10 10] >>");
    EXPECT_NE(caret.content.find("q 0 1 -1 0 0 0 cm\n"), std::string::npos) << caret.content;
}

TEST(AnnotAppearance, LinkBordersAndButtonFaces) {
    const Built link = Build("<< /Subtype /Link /Rect [0 0 100 20] /C [0 0 1] /BS << /W 2 /S /D /D [3 2] >> >>");
    EXPECT_EQ(link.content, "2 w\n[ 3 2] 0 d\n0 0 1 RG\n0 J\n1 1 98 18 re\ns\n");
    const Built screen =
        Build("<< /Subtype /Screen /Rect [0 0 100 20] /MK << /BG [1 0 0] /BC [0 0 1] >> /Border [0 0 2] >>");
    EXPECT_TRUE(StartsWith(screen.content, "1 0 0 rg\n0 0 100 20 re f\n")) << screen.content;
    EXPECT_NE(screen.content.find("2 w\n0 0 1 RG\n1 1 98 18 re\ns\n"), std::string::npos) << screen.content;
}

// With a document-update editor: the stream comes from the editor,
// compressed past ten bytes, and opacity wraps the drawing in a group form.
TEST(AnnotAppearance, EditorStreamsAndTransparencyGroups) {
    TestAppearanceEditor editor;
    OneAnnot a("<< /Subtype /Square /Rect [0 0 50 60] /C [1 0 0] /CA 0.5 >>");
    a->buildAppearance(a.dict(), nullptr, 0, &editor, nullptr, nullptr);
    EXPECT_EQ(editor.streams, 2);
    EXPECT_EQ(editor.compressed, 2);
    EXPECT_EQ(editor.indirect, 1);
    const Built outer = Result(a);
    EXPECT_EQ(outer.content, "/R0 gs\n/MWFOForm Do\n");
    EXPECT_NE(outer.resources.find("/R0 << /Type /ExtGState /CA 0.5 /ca 0.5 >>"), std::string::npos);
    EXPECT_NE(outer.resources.find("/MWFOForm stream{"), std::string::npos);
    ScopedValue resources, xobjects, inner;
    a->appearance.getStream()->getDict()->getResolved("Resources", &resources);
    resources->dictGetResolved("XObject", &xobjects);
    xobjects->dictGetResolved("MWFOForm", &inner);
    ASSERT_TRUE(inner->isStream());
    EXPECT_NE(DictEntries(inner->getStream()->getDict()).find("/Group << /S /Transparency >>"), std::string::npos)
        << DictEntries(inner->getStream()->getDict());

    TestAppearanceEditor small;
    OneAnnot none("<< /Subtype /Square /Rect [0 0 50 60] /CA 0 >>");
    none->buildAppearance(none.dict(), nullptr, 0, &small, nullptr, nullptr);
    EXPECT_EQ(small.streams, 1);
    EXPECT_EQ(small.compressed, 0) << "q\\nQ\\n is stored as it is";
}

// Annotations without an appearance are drawn with one made for display;
// the document keeps its dictionaries as they were.
TEST(AnnotAppearance, PagesDrawAnnotationsThatHaveNoAppearance) {
    AnnotTestDoc t({"<< /Subtype /Square /Rect [10 10 60 60] /C [1 0 0] >>",
                    "<< /Subtype /Line /C [0 0 1] /Rect [0 0 1 1] /L [100 100 200 150] >>",
                    "<< /Subtype /Link /Rect [0 0 10 10] >>"});
    RecordingOutputDev dev;
    t.doc->getPage(1)->display(&dev, 0, 0, false, 1, 1, 0, nullptr, nullptr, 72, 72);
    EXPECT_EQ(Count(dev.joined(), "beginFormXObject"), 2) << dev.joined();
    for (int i = 0; i < 3; ++i) {
        PDFValue d = t.dict(i);
        EXPECT_FALSE(d.getDict()->hasKey("AP")) << i;
        ScopedValue rect;
        d.getDict()->getResolved("Rect", &rect);
        EXPECT_NE(Describe(rect.get()), "[99.0 99.0 201.0 151.0]") << i;
        d.clear();
    }
}

// Appearances made here, stored in a file, are drawn by the reference
// renderer as we draw them.
TEST(AnnotAppearanceReference, StoredAppearancesDrawAsTheReferenceDrawsThem) {
    REQUIRE_TOOL("mutool");
    const std::string bodies[] = {
        "<< /Subtype /Square /Rect [20 20 120 80] /C [1 0 0] /IC [0 0 1] /Border [0 0 4] /CA 0.5 >>",
        "<< /Subtype /Circle /Rect [140 20 260 80] /C [0 0.5 0] /Border [0 0 3] >>",
        "<< /Subtype /Highlight /Rect [20 100 200 130] /C [1 1 0] /QuadPoints [20 130 200 130 20 100 200 100] >>",
        "<< /Subtype /Squiggly /Rect [20 140 200 170] /C [1 0 0] /QuadPoints [20 170 200 170 20 140 200 140] >>",
        "<< /Subtype /Line /Rect [0 0 1 1] /C [0 0 1] /Border [0 0 2] /L [30 200 250 260] /LE [/ClosedArrow /Circle] "
        "/IC [1 0 1] >>",
        "<< /Subtype /Ink /Rect [0 0 1 1] /C [0 0 0] /Border [0 0 2] /InkList [[30 300 80 360 130 300 180 360]] >>",
        "<< /Subtype /Text /Rect [220 300 240 320] /C [1 0.8 0] /Name /Key >>",
        "<< /Subtype /Redact /Rect [20 380 200 400] /OC [1 0 0] /AFC [0.8 0.8 0.8] >>",
    };
    std::string annots;
    tavro::test::PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("");  // 3: the page
    for (const std::string &body : bodies) {
        OneAnnot a(body);
        a->buildAppearance(a.dict(), nullptr, 1, nullptr, nullptr, nullptr);
        const Built built = Result(a);
        ASSERT_TRUE(built.made) << body;
        const int form =
            b.addStream("/Subtype /Form /BBox " + built.bbox + " /Resources " + built.resources, built.content);
        const std::string dict = body.substr(0, body.size() - 2);
        annots += std::to_string(b.addObject(dict + " /Rect " + built.rect + " /AP << /N " + std::to_string(form) +
                                             " 0 R >> >>")) +
                  " 0 R ";
    }
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 420] /Annots [" + annots + "] >>");
    b.setTrailer("Root", "1 0 R");
    tavro::test::TempDir dir;
    auto doc = tavro::test::OpenPdfFile(dir, b.build(), "appearances.pdf");
    const std::string path = dir.file("appearances.pdf");
    ASSERT_TRUE(doc && doc->isOk());
    const auto result = tavro::test::CompareFirstPageWithMutool(doc.get(), path, "annot-appearances");
    EXPECT_TRUE(result.ok) << result.message;
}

// A page of every kind made here, none with an appearance stream: each is
// drawn inside its rectangle. On failure the page is kept as
// annot-kinds.png in the test output folder.
TEST(AnnotAppearance, APageOfEveryKindWithoutAppearancesIsDrawn) {
    const std::vector<std::string> bodies = {
        "/Subtype /Highlight /Rect [20 20 120 40] /C [1 1 0] /QuadPoints [20 40 120 40 20 20 120 20]",
        "/Subtype /Underline /Rect [140 20 240 40] /C [0 0 1] /QuadPoints [140 40 240 40 140 20 240 20]",
        "/Subtype /StrikeOut /Rect [260 20 360 40] /C [1 0 0] /QuadPoints [260 40 360 40 260 20 360 20]",
        "/Subtype /Squiggly /Rect [380 20 480 40] /C [0 0.6 0] /QuadPoints [380 40 480 40 380 20 480 20]",
        "/Subtype /Square /Rect [20 60 120 120] /C [1 0 0] /IC [0.8 0.8 1] /Border [0 0 3]",
        "/Subtype /Circle /Rect [140 60 240 120] /C [0 0 1] /Border [0 0 2]",
        "/Subtype /Line /Rect [260 60 360 120] /C [0 0 0] /L [270 70 350 110] /LE [/Circle /ClosedArrow]",
        "/Subtype /PolyLine /Rect [380 60 480 120] /C [0.5 0 0.5] /Vertices [390 70 430 110 470 70]",
        "/Subtype /Polygon /Rect [20 140 120 200] /C [0 0.5 0] /IC [0.7 1 0.7] /Vertices [30 150 110 150 70 190]",
        "/Subtype /Ink /Rect [140 140 240 200] /C [0 0 1] /Border [0 0 2] /InkList [[150 150 180 190 210 150 230 190]]",
        "/Subtype /Redact /Rect [260 140 360 200] /OC [1 0 0] /AFC [0.8 0.8 0.8]",
        "/Subtype /Text /Rect [380 160 400 180] /C [1 0.8 0] /Name /Comment",
        "/Subtype /FileAttachment /Rect [420 160 440 180] /C [0.6 0.6 1] /Name /Paperclip",
        "/Subtype /Sound /Rect [460 160 480 180] /C [0.6 1 0.6]",
        "/Subtype /Caret /Rect [20 220 40 240] /C [0 0 1]",
        "/Subtype /Screen /Rect [60 220 160 240] /MK << /BG [1 0.9 0.6] /BC [0 0 0] >> /Border [0 0 1]",
    };
    std::vector<std::string> annots;
    for (const std::string &b : bodies) annots.push_back("<< " + b + " >>");
    AnnotTestDoc t(annots);
    const tavro::test::RgbImage page = tavro::test::RenderPageRgb(t.doc.get(), 1, 72);
    ASSERT_GT(page.width, 0);
    std::string missing;
    for (size_t i = 0; i < bodies.size(); ++i) {
        PDFValue d = t.dict(int(i));
        ScopedValue rect;
        d.getDict()->getResolved("Rect", &rect);
        const int x1 = int(tavro::ArrayNumberAt(rect.get(), 0, 0)), y1 = int(tavro::ArrayNumberAt(rect.get(), 1, 0));
        const int x2 = int(tavro::ArrayNumberAt(rect.get(), 2, 0)), y2 = int(tavro::ArrayNumberAt(rect.get(), 3, 0));
        d.clear();
        int inked = 0;
        for (int y = page.height - y2; y < page.height - y1; ++y)
            for (int x = x1; x < x2; ++x) {
                const uint8_t *p = page.at(x, y);
                if (p[0] < 200 || p[1] < 200 || p[2] < 200) ++inked;
            }
        if (inked < 4) missing += bodies[i] + "\n";
    }
    if (!missing.empty()) {
        const tavro::test::ComparisonResult kept =
            tavro::test::CompareWithReference(page, tavro::test::RgbImage{}, {}, "annot-kinds");
        ADD_FAILURE() << "not drawn:\n" << missing << kept.message;
    }
}

// A render thread draws the page while the annotation's appearance is
// rebuilt again and again: the old appearance lives as long as a drawing
// uses it (clean under the address and thread sanitizers).
TEST(AnnotAppearance, RebuildingWhileAPageIsDrawn) {
    AnnotTestDoc t({"<< /Subtype /Square /Rect [10 10 60 60] /C [1 0 0] /IC [0 0 1] >>"});
    PageAnnotationList *list = t.doc->getPage(1)->getAnnotList(true);
    ASSERT_TRUE(list && list->getCount() == 1);
    PageAnnotation *square = list->getAnnot(0);
    const tavro::test::SharedDocumentLocks locks(t.doc->getXRef());
    std::atomic<bool> done{false};
    std::atomic<int> drawn{0};
    std::thread renderer([&] {
        while (!done) {
            RecordingOutputDev dev;
            t.doc->getPage(1)->display(&dev, 0, 0, false, 1, 1, 0, nullptr, nullptr, 72, 72);
            ++drawn;
        }
    });
    constexpr int kRebuilds = 300;
    PDFValue dict = t.dict(0);
    for (int i = 0; i < kRebuilds || drawn < 3; ++i) {
        PDFValue color;
        color.initArray(t.doc->getXRef());
        for (double c : {i % 2 ? 1.0 : 0.0, 0.5, 0.0}) color.arrayAppend(*PDFValue().initReal(c));
        dict.getDict()->set("C", color);
        square->buildAppearance(dict.getDict(), nullptr, 0, nullptr, nullptr, nullptr);
    }
    done = true;
    renderer.join();
    dict.clear();
    EXPECT_TRUE(square->appearance.isStream());
}

namespace {

// A build through an editor whose font manager records the text jobs.
struct TextBuild {
    explicit TextBuild(const std::string &body, const char *state = "R", const std::string &catalog = "")
        : a(body, catalog) {
        editor.fonts = &fonts;
        XRefTable *xref = a.t.doc->getXRef();
        xref->fetch(xref->getRootNum(), xref->getRoot().gen, &catalog_);
        if (catalog_.isDict()) catalog_.getDict()->getResolved("AcroForm", &form);
        a->buildAppearance(a.dict(), form.isDict() ? form.getDict() : nullptr, 0, &editor, nullptr, state);
        built = Result(a);
    }
    ~TextBuild() {
        catalog_.clear();
        form.clear();
    }
    // The text jobs that wrote output.
    std::vector<tavro::test::RecordingFontManager::Write> written() const {
        std::vector<tavro::test::RecordingFontManager::Write> out;
        for (const auto &w : fonts.writes)
            if (!w.measured) out.push_back(w);
        return out;
    }

    tavro::test::RecordingFontManager fonts;
    TestAppearanceEditor editor;
    OneAnnot a;
    PDFValue catalog_, form;
    Built built;
};

using Font = CFontManager;

}  // namespace

// Overlay text of a redaction's overlay face: repeated copies by the
// measured size, the copy count rounded up over quadrilaterals and down
// over the whole area, rotation, and the manager's state put back.
TEST(AnnotAppearance, OverlayTextOfRedactionMarks) {
    const std::string mark = "<< /Subtype /Redact /OverlayText (X) /Repeat true /DA (/Helv 10 Tf 1 0 0 RG) ";
    struct Case {
        std::string entries;
        size_t copies;
    } cases[] = {
        {"/Rect [0 0 100 20] /QuadPoints [0 20 100 20 0 0 100 0]", 20},
        {"/Rect [0 0 97.5 20] /QuadPoints [0 20 97.5 20 0 0 97.5 0]", 20},  // 19.5 rounded up
        {"/Rect [0 0 97.5 20]", 19},                                        // rounded down
    };
    for (const Case &c : cases) {
        TextBuild b(mark + c.entries + " >>");
        const auto written = b.written();
        ASSERT_EQ(written.size(), size_t(1)) << c.entries;
        EXPECT_EQ(written[0].text, std::u16string(c.copies, u'X')) << c.entries;
        EXPECT_EQ(written[0].flags & Font::TextFitSize, 0) << "the measured size is kept";
        EXPECT_EQ(written[0].fallback, 1);
        EXPECT_EQ(b.fonts.fallback, 0) << "the fallback switch is put back";
        EXPECT_EQ(b.fonts.r + b.fonts.g + b.fonts.b, 0) << "the text colour is black again";
        EXPECT_NE(b.built.content.find("q\nq\nBT (" + std::to_string(c.copies) + " units) Tj ET\nQ\nQ\n"),
                  std::string::npos)
            << b.built.content;
        EXPECT_NE(b.built.resources.find("/Font << /F1 << /BaseFont /Helvetica >> >>"), std::string::npos);
        EXPECT_NE(b.built.resources.find("/ProcSet [/PDF /Text]"), std::string::npos) << b.built.resources;
    }

    // Automatic size: the box height (its width when turned), one line.
    TextBuild turned("<< /Subtype /Redact /Rect [10 20 110 40] /OverlayText (Gone) /DA (/Helv 0 Tf) /Q 1 "
                     "/Rotate -90 >>");
    const auto turnedWrites = turned.written();
    ASSERT_EQ(turnedWrites.size(), size_t(1));
    const auto &w = turnedWrites[0];
    EXPECT_EQ(w.size, 100);
    EXPECT_EQ(w.flags, Font::TextFitSize | Font::TextCenter | Font::TextSingleLine);
    EXPECT_EQ(std::vector<double>(w.box, w.box + 4), (std::vector<double>{0, 0, 20, 100}));
    EXPECT_NE(turned.built.content.find("q\n0 -1 1 0 10 40 cm\n"), std::string::npos) << turned.built.content;

    // A text that measures nothing is written once.
    TextBuild empty(mark + "/Rect [0 0 100 20] >>");
    empty.fonts.cellWidth = 0;
    empty.a->buildAppearance(empty.a.dict(), nullptr, 0, &empty.editor, nullptr, "R");
    EXPECT_EQ(empty.written().back().text, u"X");

    for (const char *body : {"<< /Subtype /Redact /Rect [0 0 100 20] /OverlayText () >>",
                             "<< /Subtype /Redact /Rect [0 0 100 20] /OverlayText (X) >>"}) {
        TextBuild normal(body, std::string(body).find("()") != std::string::npos ? "R" : "N");
        EXPECT_TRUE(normal.fonts.writes.empty()) << body;
    }
}

// A button face's caption shares the inner box with the icon by TP and is
// written in the DA's font from the form's DR, in font mode 2.
TEST(AnnotAppearance, ButtonCaptions) {
    const std::string form = "/AcroForm << /DR << /Font << /Helv << /Type /Font /BaseFont /Helvetica >> >> >> >>";
    TextBuild below("<< /Subtype /Screen /Rect [0 0 60 60] /MK << /TP 2 /CA (Play) >> /DA (/Helv 12 Tf 0 0 1 rg) >>",
                    nullptr, form);
    const auto belowWrites = below.written();
    ASSERT_EQ(belowWrites.size(), size_t(1));
    const auto &w = belowWrites[0];
    EXPECT_EQ(w.text, u"Play");
    EXPECT_EQ(std::vector<double>(w.box, w.box + 4), (std::vector<double>{0, 0, 60, 12}));
    EXPECT_EQ(w.flags, Font::TextFitSize | Font::TextNoClip | Font::TextCenter | Font::TextVCenter);
    EXPECT_EQ(w.fontMode, 2);
    EXPECT_EQ(below.fonts.fontMode, 0);
    EXPECT_EQ(below.fonts.selected.back(), "Helv");
    EXPECT_TRUE(below.fonts.selectedFromDR);
    EXPECT_NE(below.built.content.find("BT (4 units) Tj ET\nQ\n"), std::string::npos) << below.built.content;

    // Without a DA size the caption takes the box height on one line.
    TextBuild right("<< /Subtype /Screen /Rect [0 0 80 20] /MK << /TP 4 /CA (Go) >> >>");
    ASSERT_EQ(right.written().size(), size_t(1));
    EXPECT_EQ(right.written()[0].size, 20);
    EXPECT_NE(right.written()[0].flags & Font::TextSingleLine, 0);
    EXPECT_EQ(right.written()[0].box[0], 40);

    // Icon only, or no editor: no text.
    TextBuild iconOnly("<< /Subtype /Screen /Rect [0 0 60 60] /MK << /TP 1 /CA (Play) >> >>");
    EXPECT_TRUE(iconOnly.fonts.writes.empty());
    EXPECT_EQ(Build("<< /Subtype /Screen /Rect [0 0 60 60] /MK << /TP 2 /CA (Play) >> >>").content.find("BT"),
              std::string::npos);
}

// The program's own stamps draw through MK; a form stamp's first appearance
// moves into MK, and the rectangle fits the icon's shape.
TEST(AnnotAppearance, StampsOfTheProgram) {
    // Object 7, after the three annotations.
    const std::string icon =
        "<< /Type /XObject /Subtype /Form /BBox [0 0 100 25] /Length 15 >>\nstream\n0 0 100 25 re f\nendstream";
    AnnotTestDoc t({"<< /Subtype /Stamp /Name /Tavro_Form_Stamp /Rect [0 0 200 100] /AP << /N 7 0 R >> >>",
                    "<< /Subtype /Stamp /Name /Tavro_Sticker_Stamp /Rect [0 0 200 100] >>",
                    "<< /Subtype /Stamp /Name /Tavro_Link_Background /Rect [0 0 200 100] /Rotate 90 /MK << >> >>"},
                   "", 1, {icon});
    auto build = [&](int i, PageAnnotation **out, PDFValue *dict) {
        *dict = t.dict(i);
        *out = new PageAnnotation(t.doc.get(), dict, ObjRef{t.annotNums[size_t(i)], 0}, 1, true);
        (*out)->buildAppearance(dict->getDict(), nullptr, 0, nullptr, nullptr, nullptr);
    };
    PageAnnotation *form = nullptr, *sticker = nullptr, *turned = nullptr;
    PDFValue formDict, stickerDict, turnedDict;
    build(0, &form, &formDict);
    build(1, &sticker, &stickerDict);
    build(2, &turned, &turnedDict);

    ScopedValue mk, ap, rect;
    formDict.getDict()->getResolved("MK", &mk);
    formDict.getDict()->getResolved("AP", &ap);
    formDict.getDict()->getResolved("Rect", &rect);
    EXPECT_EQ(Describe(mk.get()), "<< /TP 1 /I 7 0 R >>");
    EXPECT_FALSE(ap->isDict() && ap->getDict()->hasKey("N"));
    EXPECT_EQ(Describe(rect.get()), "[0.0 25.0 200.0 75.0]") << "fitted to the 4:1 icon, centred";
    ASSERT_TRUE(form->appearance.isStream());
    EXPECT_NE(ReadAll(form->appearance.getStream()).find("/FRM Do"), std::string::npos);

    EXPECT_TRUE(sticker->appearance.isNull()) << "a sticker without MK keeps what it has";

    ASSERT_TRUE(turned->appearance.isStream());
    EXPECT_EQ(ReadAll(turned->appearance.getStream()).rfind("q 0 1 -1 0 200 0 cm\n", 0), size_t(0));

    for (PageAnnotation *a : {form, sticker, turned}) delete a;
    for (PDFValue *d : {&formDict, &stickerDict, &turnedDict}) d->clear();
}
