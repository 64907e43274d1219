#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/ContentInterpreter.h"
#include "content/EngineConfig.h"
#include "content/GfxResourceScope.h"
#include "content/GfxXObject.h"
#include "content/font/GfxFont.h"
#include "core/XRefTable.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/RecordingOutputDev.h"
#include "support/engine/StreamTestSupport.h"
#include "support/engine/TestEngineConfig.h"

using namespace tavro::test;

namespace {

constexpr double kDPI = 72;

// A page (MediaBox 0 0 200 250, the given Rotate) whose annotations are
// given as dictionaries; object 4 is an appearance with BBox 0 0 100 50
// that fills its box.
std::unique_ptr<EngineDocument> AnnotDoc(const std::vector<std::string> &annots, int rotate = 0) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    std::string refs;
    for (size_t i = 0; i < annots.size(); ++i) refs += std::to_string(6 + i) + " 0 R ";
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 250] /Rotate " + std::to_string(rotate) +
                " /Contents 5 0 R /Annots [" + refs + "] >>");
    b.addStream("/Subtype /Form /BBox [0 0 100 50]", "0 0 100 50 re f");
    b.addStream("", "0 0 1 rg");
    for (const std::string &a : annots) b.addObject(a);
    b.setTrailer("Root", "1 0 R");
    auto doc = OpenPdfBytes(b.build());
    EXPECT_TRUE(doc->isOk());
    return doc;
}

std::string Calls(const RecordingOutputDev &dev) { return dev.joined(); }

// The matrix the appearance was placed with.
std::string Placement(const RecordingOutputDev &dev) {
    for (const std::string &c : dev.calls) {
        if (c.rfind("beginFormXObject", 0) == 0) return c.substr(17);
    }
    return "";
}

}  // namespace

TEST(PageAnnotationDraw, AppearancesAreFittedToTheirRectangleWithTheNoRotateTurn) {
    struct Case {
        int rotate;
        bool noRotate;
        double rect[4];
        const char *matrix;
    } cases[] = {
        {0, false, {10, 10, 210, 110}, "2,0,0,2,10,10 outside"},
        {90, false, {10, 10, 110, 210}, "1,0,0,4,10,10 outside"},
        {90, true, {10, 10, 110, 210}, "0,2,-2,0,110,10 outside"},
        {180, true, {10, 10, 110, 210}, "-1,0,0,-4,110,210 outside"},
        {270, true, {10, 10, 110, 210}, "0,-2,2,0,10,110 outside"},
    };
    auto doc = AnnotDoc({});
    XRefTable *xref = doc->getXRef();
    PDFValue ref;
    ref.initRef(4, 0);
    tavro::XObjectPtr form(GfxXObject::create(&ref, xref, nullptr));
    ASSERT_EQ(form->getKind(), xobjForm);
    const double pageBox[4] = {0, 0, 200, 250};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.rotate) + (c.noRotate ? " no-rotate" : ""));
        RecordingOutputDev dev;
        tavro::ResourceScopePtr scope(new GfxResourceScope(xref, nullptr, nullptr, nullptr));
        {
            ContentInterpreter interp(doc.get(), &dev, 1, scope.get(), pageBox, nullptr, c.rotate, RecordMode::Record,
                                      nullptr, nullptr, kDPI, kDPI);
            interp.drawAnnotation(static_cast<GfxFormXObject *>(form.get()), nullptr, c.noRotate, c.rect[0], c.rect[1],
                                  c.rect[2], c.rect[3]);
            EXPECT_EQ(Placement(dev), c.matrix);
            EXPECT_NE(Calls(dev).find("fillPath"), std::string::npos);
            // An empty rectangle draws nothing.
            dev.calls.clear();
            interp.drawAnnotation(static_cast<GfxFormXObject *>(form.get()), nullptr, c.noRotate, 10, 10, 110, 10);
            EXPECT_EQ(Calls(dev), "");
        }
    }
}

TEST(PageAnnotationDraw, PagesDrawTheirAnnotationsAndNoZoomKeepsTheDeviceSize) {
    auto doc = AnnotDoc({"<< /Type /Annot /Subtype /Square /Rect [10 10 110 60] /AP << /N 4 0 R >> >>",
                         "<< /Type /Annot /Subtype /Stamp /Rect [10 10 110 60] /F 8 /AP << /N 4 0 R >> >>",
                         "<< /Type /Annot /Subtype /Text /Rect [0 0 9 9] /F 2 /AP << /N 4 0 R >> >>"});
    DocPage *page = doc->getPage(1);
    RecordingOutputDev dev;
    page->display(&dev, 0, 0, false, 1, 1, 1, nullptr, nullptr, 2 * kDPI, 2 * kDPI);
    std::vector<std::string> placed;
    for (const std::string &c : dev.calls)
        if (c.rfind("beginFormXObject", 0) == 0) placed.push_back(c.substr(17));
    // The hidden note is left out; the NoZoom stamp keeps 100 x 50 pixels
    // from its upper-left corner.
    EXPECT_EQ(placed, (std::vector<std::string>{"1,0,0,1,10,10 outside", "0.5,0,0,0.5,10,35 outside"}));
    EXPECT_EQ(dev.calls.back(), "finishPage");

    // Annotation mode 0 leaves them out; a NoZoom annotation alone is drawn
    // at 72 dpi.
    RecordingOutputDev none;
    page->display(&none, 0, 0, false, 1, 0, 1, nullptr, nullptr, kDPI, kDPI);
    EXPECT_EQ(Calls(none).find("beginFormXObject"), std::string::npos);
    RecordingOutputDev alone;
    page->displayAnnot(&alone, 7, 0, nullptr, nullptr, 4 * kDPI, 4 * kDPI);
    EXPECT_EQ(Placement(alone), "1,0,0,1,10,10 outside");
    EXPECT_EQ(alone.lastDefault[0], 1);
}

TEST(PageAnnotationDraw, LinkBordersAreStrokedAsUnderlinesOrFrames) {
    auto doc = AnnotDoc({"<< /Type /Annot /Subtype /Link /Rect [10 10 110 60] /BS << /S /U /W 2 >> /C [1 0 0] >>",
                         "<< /Type /Annot /Subtype /Link /Rect [10 100 110 150] /Border [0 0 2] /C [0 0 1] >>",
                         "<< /Type /Annot /Subtype /Link /Rect [0 0 5 5] /Border [0 0 0] >>"});
    RecordingOutputDev dev;
    // Links come with the page's content, whatever the annotation mode.
    doc->getPage(1)->display(&dev, 0, 0, false, 1, 0, 1, nullptr, nullptr, kDPI, kDPI);
    const std::string calls = Calls(dev);
    EXPECT_NE(calls.find("strokeColorChanged 65536 lineWidthChanged 2 lineCapChanged 0 strokePath 10,11 110,11"),
              std::string::npos)
        << calls;
    EXPECT_NE(calls.find("lineJoinChanged 0 strokePath 11,101 109,101 109,149 11,149 11,101"), std::string::npos)
        << calls;
    EXPECT_EQ(dev.count("pushState"), dev.count("popState"));
    // Without the content nothing of the links is drawn.
    RecordingOutputDev annotsOnly;
    doc->getPage(1)->display(&annotsOnly, 0, 0, false, 0, 1, 1, nullptr, nullptr, kDPI, kDPI);
    EXPECT_EQ(Calls(annotsOnly).find("strokePath"), std::string::npos);
}

TEST(PageAnnotationDraw, OneAnnotationAloneOnThePageOrOverWhatLiesBeneathIt) {
    auto doc = AnnotDoc({"<< /Type /Annot /Subtype /Square /Rect [10 10 110 60] /AP << /N 4 0 R >> >>",
                         "<< /Type /Annot /Subtype /Stamp /Rect [20 20 120 70] /AP << /N 4 0 R >> >>"});
    DocPage *page = doc->getPage(1);
    // On the page: the page's matrix, no crop, no content.
    RecordingOutputDev onPage;
    page->displayAnnotOnPage(&onPage, 6, -1, -1, -1, -1, 0, nullptr, nullptr, kDPI, kDPI);
    EXPECT_EQ(onPage.count("beginFormXObject 1,0,0,1,10,10 outside"), 1);
    EXPECT_EQ(onPage.count("fillColorChanged 0"), 1);  // only allStateChanged's
    EXPECT_EQ(Calls(onPage).find("beginFormXObject 1,0,0,1,20,20"), std::string::npos);
    // Beneath annotation 6: the page's content and the other annotation,
    // cropped to 6's rectangle.
    RecordingOutputDev under;
    page->displayUnderAnnot(&under, 6, 0, nullptr, nullptr, kDPI, kDPI);
    const std::string calls = Calls(under);
    EXPECT_NE(calls.find("clipToPath 10,10 110,10 110,60 10,60 10,10"), std::string::npos) << calls;
    EXPECT_NE(calls.find("fillColorSpaceChanged fillColorChanged 0"), std::string::npos) << calls;
    EXPECT_EQ(under.count("beginFormXObject 1,0,0,1,20,20 outside"), 1);
    EXPECT_EQ(under.count("beginFormXObject 1,0,0,1,10,10 outside"), 0);
    // A slice of the annotation's own drawing; an unknown number draws
    // nothing.
    RecordingOutputDev slice;
    page->displayAnnotSlice(&slice, 7, 0, 0, 50, 25, 0, nullptr, nullptr, kDPI, kDPI);
    EXPECT_NE(Calls(slice).find("clipToPath 20,20 120,20 120,70 20,70 20,20"), std::string::npos);
    RecordingOutputDev none;
    page->displayAnnot(&none, 99, 0, nullptr, nullptr, kDPI, kDPI);
    EXPECT_TRUE(none.calls.empty());
}

TEST(PageAnnotationDraw, TurningAnnotationsOffLeavesThemOffThePageButNotAlone) {
    TempDir dir;
    auto *config = new EngineConfig(dir.writeFile("tavro.cfg", "drawAnnotations no\n").c_str());
    tavro::SetEngineConfig(config);
    {
        auto doc = AnnotDoc({"<< /Type /Annot /Subtype /Square /Rect [10 10 110 60] /AP << /N 4 0 R >> >>"});
        RecordingOutputDev page;
        doc->getPage(1)->display(&page, 0, 0, false, 1, 1, 1, nullptr, nullptr, kDPI, kDPI);
        EXPECT_EQ(Placement(page), "");
        RecordingOutputDev alone;
        doc->getPage(1)->displayAnnot(&alone, 6, 0, nullptr, nullptr, kDPI, kDPI);
        EXPECT_EQ(Placement(alone), "1,0,0,1,10,10 outside");
    }
    tavro::SetEngineConfig(nullptr);
    delete config;
}

namespace {

// The appearance the page's first annotation is drawn with, as text.
std::string FirstAppearance(EngineDocument *doc) {
    PageAnnotationList *list = doc->getPage(1)->getAnnotList(true);
    PageAnnotation *a = list ? list->getAnnot(0) : nullptr;
    if (!a) return "<none>";
    tavro::ScopedValue ap;
    a->appearance.resolve(doc->getXRef(), &ap);
    return ap->isStream() ? ReadAll(ap->getStream()) : std::string("<none>");
}

std::unique_ptr<EngineDocument> FormDoc(const std::string &formEntries, const std::string &widget) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DA (/Helv 0 Tf 0 g) " + formEntries +
                " /DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                "/WinAnsiEncoding >> >> >> >> >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Annots [4 0 R] >>");
    b.addObject("<< /Type /Annot /Subtype /Widget /P 3 0 R /Rect [10 10 190 40] /F 4 " + widget + " >>");
    b.addStream("/Subtype /Form /BBox [0 0 180 30]", "% the file's own\n");
    b.addStream("/Subtype /Form /BBox [0 0 180 30]", "% the file's own\nBT /Helv 9 Tf (Dan) Tj ET\n");
    b.setTrailer("Root", "1 0 R");
    auto doc = OpenPdfBytes(b.build());
    EXPECT_TRUE(doc->isOk());
    return doc;
}

}  // namespace

// Fields and free text without appearances are drawn with their text; a
// form that asks for new appearances gets them for its text fields, and
// the file itself keeps what it holds.
TEST(PageAnnotationDraw, MissingFieldAndFreeTextAppearancesAreBuiltForDisplay) {
    TestEngineConfig config;  // the glyph names of the standard encodings
    config.load("");
    const std::string value = "/FT /Tx /T (f) /V (Dan) /DA (/Helv 12 Tf 0 0 1 rg)";
    // "Dan" in WinAnsi codes, in the font of the form's resources.
    const std::string written = "<44616E> Tj";
    struct Case {
        const char *name;
        std::string form, widget;
        bool rebuilt;
    } cases[] = {
        {"no appearance", "", value, true},
        {"own appearance", "", value + " /AP << /N 5 0 R >>", false},
        {"new ones asked for", "/NeedAppearances true", value + " /AP << /N 5 0 R >>", true},
        {"a button keeps its own", "/NeedAppearances true", "/FT /Btn /T (b) /AP << /N 5 0 R >>", false},
        {"another editor's text is kept", "/NeedAppearances true", value + " /AP << /N 6 0 R >>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = FormDoc(c.form, c.widget);
        const std::string ap = FirstAppearance(doc.get());
        EXPECT_EQ(ap.find(written) != std::string::npos, c.rebuilt) << ap;
        EXPECT_EQ(ap.find("% the file's own") != std::string::npos, !c.rebuilt) << ap;
        tavro::ScopedValue widget, stored;
        doc->getXRef()->fetch(4, 0, &widget);
        widget->getDict()->getRaw("AP", &stored);
        EXPECT_EQ(stored->isNull() || stored->isNone(), c.widget.find("/AP") == std::string::npos);
    }

    auto freeText = AnnotDoc({"<< /Type /Annot /Subtype /FreeText /Rect [10 10 190 60] /F 4 /Contents (Note) "
                              "/DA (/Helv 14 Tf 1 0 0 rg) >>"});
    const std::string ap = FirstAppearance(freeText.get());
    EXPECT_NE(ap.find("<4E6F7465> Tj"), std::string::npos) << ap;
    EXPECT_NE(ap.find("1.0000 0.0000 0.0000 rg"), std::string::npos) << ap;
}

// A form font the file does not embed, with widths only for "8" (the
// others left out or 0): the other characters take the standard face's
// widths, so a value does not pile up at one place; a MissingWidth the file
// gives stays its answer.
TEST(PageAnnotationDraw, FormFontsWithPartialWidthsTakeTheFacesWidthsForTheRest) {
    TestEngineConfig config;
    config.load("");
    struct Case {
        const char *name, *widths, *descriptor;
        double one, eight;  // widths of "1" and "8" in ems
    } cases[] = {
        {"widths only for 8", "/FirstChar 56 /LastChar 56 /Widths [700]", "", 0.6, 0.7},
        {"zero widths around 8", "/FirstChar 48 /LastChar 57 /Widths [0 0 0 0 0 0 0 0 700 0]", "", 0.6, 0.7},
        {"with MissingWidth", "/FirstChar 56 /LastChar 56 /Widths [700]",
         "/FontDescriptor << /Type /FontDescriptor /FontName /CourierNew /Flags 32 "
         "/MissingWidth 250 >>",
         0.25, 0.7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        b.addObject("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /NeedAppearances true "
                    "/DR << /Font << /CourierNew 5 0 R >> >> >> >>");
        b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Annots [4 0 R] >>");
        b.addObject("<< /Type /Annot /Subtype /Widget /P 3 0 R /Rect [10 10 190 40] /F 4 /FT /Tx /T (f) "
                    "/V (1289) /DA (/CourierNew 12 Tf 0 g) >>");
        b.addObject(std::string("<< /Type /Font /Subtype /TrueType /BaseFont /CourierNew ") + c.widths +
                    " /Encoding /WinAnsiEncoding " + c.descriptor + " >>");
        b.setTrailer("Root", "1 0 R");
        auto doc = OpenPdfBytes(b.build());
        ASSERT_TRUE(doc->isOk());
        PageAnnotationList *list = doc->getPage(1)->getAnnotList(true);
        ASSERT_TRUE(list && list->getAnnot(0));
        tavro::ScopedValue ap, resources, fonts, font;
        list->getAnnot(0)->appearance.resolve(doc->getXRef(), &ap);
        ASSERT_TRUE(ap->isStream());
        ap->getStream()->getDict()->getResolved("Resources", &resources);
        ASSERT_TRUE(resources->isDict());
        resources->getDict()->getResolved("Font", &fonts);
        ASSERT_TRUE(fonts->isDict());
        fonts->getDict()->getResolved("CourierNew", &font);
        ASSERT_TRUE(font->isDict());
        GfxFont *drawn = GfxFont::Create(doc->getXRef(), "F", -1, -1, font->getDict());
        ASSERT_TRUE(drawn && drawn->isValid);
        auto *simple = static_cast<Gfx8BitFont *>(drawn);
        EXPECT_DOUBLE_EQ(simple->getWidth('1'), c.one);
        EXPECT_DOUBLE_EQ(simple->getWidth('8'), c.eight);
        drawn->Release();
    }
}
