#include "content/ContentInterpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/GfxColorSpace.h"
#include "content/GfxPattern.h"
#include "content/GfxResourceScope.h"
#include "content/font/GfxFont.h"
#include "core/DynString.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"
#include "support/Corpus.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/RecordingOutputDev.h"

using namespace tavro::test;

namespace {

constexpr double kDPI = 72;

// A one-page document, MediaBox 0 0 200 100, with the given content and
// page resources.
std::unique_ptr<EngineDocument> PageDoc(const std::string &content, const std::string &resources = "<< >>",
                                        const std::string &catalogExtra = "") {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources " + resources + " >>");
    b.addStream("", content);
    b.setTrailer("Root", "1 0 R");
    auto doc = OpenPdfBytes(b.build());
    EXPECT_TRUE(doc->isOk());
    return doc;
}

// The device calls of the page's operators: after the display's q and
// before its closing flush.
std::string Ops(const std::string &content, RecordingOutputDev *dev = nullptr) {
    RecordingOutputDev local;
    RecordingOutputDev *d = dev ? dev : &local;
    auto doc = PageDoc(content);
    doc->getPage(1)->display(d, 0, 0, false, 1, 0, -1, nullptr, nullptr, kDPI, kDPI);
    auto first = std::find(d->calls.begin(), d->calls.end(), "pushState");
    auto last = std::find(first, d->calls.end(), "flushDrawing");
    std::string s;
    for (auto it = first + 1; it < last; ++it) s += (s.empty() ? "" : " ") + *it;
    return s;
}

std::vector<std::string> PageStart() {
    std::vector<std::string> v = {"acceptPageSlice", "beginPage 1", "setDefaultMatrix", "allStateChanged"};
    for (const std::string &s : RecordingOutputDev::allStateNames()) v.push_back(s);
    return v;
}

}  // namespace

TEST(ContentInterpreter, OnePageCallSequence) {
    for (int rotate : {0, 90, 180, 270}) {
        for (bool slice : {false, true}) {
            SCOPED_TRACE("rotate " + std::to_string(rotate) + (slice ? " slice" : ""));
            RecordingOutputDev dev;
            auto doc = PageDoc("3 w");
            DocPage *page = doc->getPage(1);
            if (slice)
                page->displaySlice(&dev, rotate, 0, 10, 20, 50, 30, false, 1, 0, -1, nullptr, nullptr, kDPI, kDPI);
            else
                page->display(&dev, rotate, 0, false, 1, 0, -1, nullptr, nullptr, kDPI, kDPI);
            std::vector<std::string> want = PageStart();
            if (slice) {
                // The crop clip: the CropBox outline, before any operator.
                want.push_back("clipToPath 0,0 200,0 200,100 0,100 0,0");
            }
            for (const char *s : {"pushState", "lineWidthChanged 3", "flushDrawing", "popState", "finishPage"})
                want.push_back(s);
            EXPECT_EQ(dev.calls, want);

            // The default matrix maps the drawn box onto the device area.
            const double w = slice ? 50 : (rotate % 180 ? 100 : 200);
            const double h = slice ? 30 : (rotate % 180 ? 200 : 100);
            double box[4];
            bool crop = false;
            DocPage::makeBox(page->getCropBox(), rotate, true, kDPI, kDPI, slice ? 10 : -1, 20, slice ? 50 : -1, 30,
                             box, &crop);
            EXPECT_EQ(crop, slice);
            double xMin = 1e9, yMin = 1e9, xMax = -1e9, yMax = -1e9;
            const double *m = dev.lastDefault;
            for (double x : {box[0], box[2]}) {
                for (double y : {box[1], box[3]}) {
                    const double dx = m[0] * x + m[2] * y + m[4];
                    const double dy = m[1] * x + m[3] * y + m[5];
                    xMin = std::min(xMin, dx);
                    xMax = std::max(xMax, dx);
                    yMin = std::min(yMin, dy);
                    yMax = std::max(yMax, dy);
                }
            }
            EXPECT_NEAR(xMin, 0, 1e-9);
            EXPECT_NEAR(yMin, 0, 1e-9);
            EXPECT_NEAR(xMax, w, 1e-9);
            EXPECT_NEAR(yMax, h, 1e-9);
        }
    }
}

TEST(ContentInterpreter, MakeBoxMapsSlicesByRotation) {
    const double crop[4] = {0, 0, 200, 100};
    struct Case {
        int rotation;
        bool topDown;
        double box[4];
    } cases[] = {
        {0, true, {10, 50, 60, 80}},     {0, false, {10, 20, 60, 50}},    {90, true, {20, 10, 50, 60}},
        {90, false, {150, 10, 180, 60}}, {180, true, {140, 20, 190, 50}}, {180, false, {140, 50, 190, 80}},
        {270, true, {150, 40, 180, 90}}, {270, false, {20, 40, 50, 90}},
    };
    for (const Case &c : cases) {
        double box[4];
        bool crop2 = false;
        DocPage::makeBox(crop, c.rotation, c.topDown, kDPI, kDPI, 10, 20, 50, 30, box, &crop2);
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(box[i], c.box[i]) << c.rotation << " " << c.topDown << " " << i;
    }
    double box[4];
    bool crop3 = true;
    DocPage::makeBox(crop, 90, true, 144, 144, 0, 0, -1, 5, box, &crop3);
    EXPECT_FALSE(crop3);
    EXPECT_EQ(box[2], 200);
}

TEST(ContentInterpreter, OperatorsAndOperandChecks) {
    const std::string long127(127, 'z');
    struct Case {
        std::string content;
        std::string calls;
        std::string message;  // expected message, or "" for none
    } cases[] = {
        {"1 2 3 4 5 w", "lineWidthChanged 5", ""},
        {"1 2 3 4 5 sc", "", "Too many (5) args to 'sc' operator"},
        {"(x) w", "", "Arg #0 to 'w' operator is wrong type (string)"},
        {"w", "", "Too few (0) args to 'w' operator"},
        {"1 /a q Q", "pushState popState", ""},
        {"/X ri", "", ""},
        {"foo 2 w", "lineWidthChanged 2", "Unknown operator 'foo'"},
        {"BX foo BX EX bar EX 2 w", "lineWidthChanged 2", ""},
        {std::string(200, 'z'), "", "Unknown operator '" + long127 + "'"},
        {"2 J 1 j 4 M 3.7 i", "lineCapChanged 2 lineJoinChanged 1 miterLimitChanged 4 flatnessChanged 3", ""},
        {"[3 1] 0 d", "lineDashChanged", ""},
        {"1 0 0 1 5 5 cm", "matrixChanged 1,0,0,1,5,5", ""},
        {"0.5 g 1 G", "fillColorSpaceChanged fillColorChanged 32768 strokeColorSpaceChanged strokeColorChanged 65536",
         ""},
        {"0 0 m 10 0 l 10 10 l f", "fillPath 0,0 10,0 10,10", ""},
        {"0 0 m 10 0 l b*", "fillPathEvenOdd 0,0 10,0 0,0 strokePath 0,0 10,0 0,0", ""},
        {"10 10 m S", "", ""},
        {"S", "", "No path in stroke"},
        {"5 5 l", "", "No current point in lineto"},
        {"0 0 4 2 re W* n", "clipToPathEvenOdd 0,0 4,0 4,2 0,2 0,0", ""},
        {"0 0 4 2 re W n 0 0 m 1 1 l S", "clipToPath 0,0 4,0 4,2 0,2 0,0 strokePath 0,0 1,1", ""},
        {"ID", "", "Got 'ID' operator"},
        // Inline images: data read by size, "EI" inside the data, with and
        // without a length, abbreviated keys.
        {"BI /W 4 /H 1 /BPC 8 /CS /G ID EI\n1\nEI\n2 w", "paintImage 4x1 lineWidthChanged 2", ""},
        {"BI /W 2 /H 1 /BPC 8 /CS /G /L 5 ID aEI b\nEI 2 w", "paintImage 2x1 lineWidthChanged 2", ""},
        {"BI /IM true /W 9 /H 2 /D [1 0] ID EI EI\nEI 2 w", "paintImageMask 9x2 lineWidthChanged 2", ""},
        {"BI /W 1 /H 1 /BPC 8 /CS /RGB /F /AHx ID 414243> EI 2 w", "paintImage 1x1 lineWidthChanged 2", ""},
    };
    for (const Case &c : cases) {
        EngineMessages log;
        EXPECT_EQ(Ops(c.content), c.calls) << c.content;
        if (c.message.empty())
            EXPECT_TRUE(log.all().empty()) << c.content << ": " << log.joined();
        else
            EXPECT_TRUE(log.has(c.message)) << c.content << ": " << log.joined();
    }
}

TEST(ContentInterpreter, ErrorLimitAndAbort) {
    std::string junk;
    for (int i = 0; i < 101; ++i) junk += "foo ";
    for (const std::string &prefix : {std::string(), std::string("BX ")}) {
        EngineMessages log;
        EXPECT_EQ(Ops(prefix + junk + "2 w"), "") << prefix;
        EXPECT_EQ(log.count("Too many errors - giving up on this content stream"), 1);
        EXPECT_EQ(log.count("Unknown operator 'foo'"), prefix.empty() ? 101 : 0);
    }
    // 100 errors are still tolerated.
    {
        EngineMessages log;
        EXPECT_EQ(Ops(junk.substr(4) + "2 w"), "lineWidthChanged 2");
    }

    std::string many;
    for (int i = 0; i < 40; ++i) many += "2 w ";
    struct Abort {
        int calls = 0;
        int stopAt;
        static int check(void *data) {
            auto *a = static_cast<Abort *>(data);
            return ++a->calls >= a->stopAt;
        }
    };
    for (int stopAt : {1, 2, 100}) {
        Abort abort;
        abort.stopAt = stopAt;
        RecordingOutputDev dev;
        auto doc = PageDoc(many);
        doc->getPage(1)->display(&dev, 0, 0, false, 1, 0, -1, &Abort::check, &abort, kDPI, kDPI);
        // The first check comes after the tenth operator, later ones every
        // eleven operators.
        const int drawn = stopAt == 1 ? 10 : stopAt == 2 ? 21 : 40;
        EXPECT_EQ(dev.count("lineWidthChanged 2"), drawn) << stopAt;
        EXPECT_EQ(dev.count("finishPage"), 1);
    }
}

TEST(ContentInterpreter, FlushTraceAndAcceptance) {
    // Empty content still flushes once.
    RecordingOutputDev dev;
    EXPECT_EQ(Ops("", &dev), "");
    EXPECT_EQ(dev.count("flushDrawing"), 1);

    RecordingOutputDev tracing;
    tracing.trace = true;
    Ops("1 2 3 w q", &tracing);
    EXPECT_EQ(tracing.traced, (std::vector<std::string>{"w/1", "q/0"}));

    RecordingOutputDev declining;
    declining.acceptSlice = false;
    auto doc = PageDoc("2 w");
    doc->getPage(1)->display(&declining, 0, 0, false, 1, 0, -1, nullptr, nullptr, kDPI, kDPI);
    EXPECT_EQ(declining.calls, std::vector<std::string>{"acceptPageSlice"});

    // Without draw contents only the frame runs.
    RecordingOutputDev frame;
    doc->getPage(1)->display(&frame, 0, 0, false, 0, 0, -1, nullptr, nullptr, kDPI, kDPI);
    EXPECT_EQ(frame.count("lineWidthChanged 2"), 0);
    EXPECT_EQ(frame.calls.back(), "finishPage");
}

TEST(ContentInterpreter, UnbalancedSaveIsRestoredBeforeTheEnd) {
    RecordingOutputDev dev;
    auto doc = PageDoc("q q 2 w Q Q Q q");
    doc->getPage(1)->display(&dev, 0, 0, false, 1, 0, -1, nullptr, nullptr, kDPI, kDPI);
    int depth = 0;
    for (const std::string &c : dev.calls) depth += c == "pushState" ? 1 : c == "popState" ? -1 : 0;
    // An extra Q pops nothing of the interpreter but still tells the
    // device; every push is matched.
    EXPECT_LE(depth, 0);
    EXPECT_EQ(dev.count("pushState"), 4);
    EXPECT_EQ(dev.calls.back(), "finishPage");
    // States left open are restored before the page ends.
    RecordingOutputDev open;
    auto unclosed = PageDoc("q q 2 w");
    unclosed->getPage(1)->display(&open, 0, 0, false, 1, 0, -1, nullptr, nullptr, kDPI, kDPI);
    EXPECT_EQ(open.count("popState"), 3);
    EXPECT_EQ(open.calls.back(), "finishPage");
}

TEST(ContentInterpreter, ScopesFindResourcesInnermostFirst) {
    const std::string pageRes = "<< /ColorSpace << /CS0 [/CalRGB << /WhitePoint [1 1 1] >>] /CS1 /DeviceGray >> "
                                "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
                                "/Pattern << /P1 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
                                "/Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /N 1 >> >> >> >> >>";
    auto doc = PageDoc("", pageRes);
    DocPage *page = doc->getPage(1);
    XRefTable *xref = doc->getXRef();
    const tavro::ResourceScopePtr pageScopeHeld = page->getProperties()->getResourceScope(xref);
    GfxResourceScope *pageScope = pageScopeHeld.get();
    // The page keeps one scope, pre-parsed once.
    EXPECT_EQ(page->getProperties()->getResourceScope(xref).get(), pageScope);

    PDFValue formRes;
    formRes.initDict(xref);
    PDFValue cs;
    cs.initName("DeviceCMYK");
    PDFValue csDict;
    csDict.initDict(xref);
    csDict.getDict()->set("CS0", cs);
    formRes.getDict()->set("ColorSpace", csDict);
    tavro::ResourceScopePtr formScope(new GfxResourceScope(xref, formRes.getDict(), nullptr, nullptr));
    formRes.clear();

    RecordingOutputDev dev;
    const double box[4] = {0, 0, 200, 100};
    EngineMessages log;
    {
        ContentInterpreter interp(doc.get(), &dev, 1, pageScope, box, nullptr, 0, RecordMode::Direct, nullptr, nullptr,
                                  kDPI, kDPI);
        interp.enterResourceScope(formScope.get());
        tavro::ColorSpacePtr space = interp.lookupColorSpace("CS0");
        ASSERT_NE(space, nullptr);
        EXPECT_EQ(space->getKind(), csDeviceCMYK);
        // Names the form lacks are found in the page's scope.
        space = interp.lookupColorSpace("CS1");
        ASSERT_NE(space, nullptr);
        EXPECT_NE(interp.lookupFont("F1"), nullptr);
        GfxPattern *pattern = interp.lookupPattern("P1");
        ASSERT_NE(pattern, nullptr);
        pattern->release();
        EXPECT_TRUE(log.all().empty()) << log.joined();
        EXPECT_EQ(interp.lookupFont("F9"), nullptr);
        EXPECT_EQ(interp.lookupPattern("P9"), nullptr);
        EXPECT_EQ(interp.lookupProperties("MC0"), nullptr);
        EXPECT_EQ(interp.lookupColorSpace("DeviceRGB"), nullptr);
        interp.leaveResourceScope();
        space = interp.lookupColorSpace("CS0");
        ASSERT_NE(space, nullptr);
        EXPECT_EQ(space->getKind(), csCalRGB);
    }
    EXPECT_TRUE(log.has("Unknown font tag 'F9'"));
    EXPECT_TRUE(log.has("Unknown pattern 'P9'"));
    EXPECT_TRUE(log.has("Properties 'MC0' is unknown"));
    // The interpreter gave back its references.
    EXPECT_EQ(formScope->getRefCount(), 1);
    // This test's and the page-scope cache's.
    EXPECT_EQ(pageScope->getRefCount(), 2);

    // New resources drop the kept scope.
    PDFValue none;
    none.initNull();
    page->setResources(&none);
    const tavro::ResourceScopePtr fresh = page->getProperties()->getResourceScope(xref);
    EXPECT_NE(fresh.get(), pageScope);
    EXPECT_EQ(fresh->getFonts(), nullptr);
}

TEST(ContentInterpreter, MarkedContent) {
    // Object 5 is an optional-content group that is off, 6 one that is on.
    const std::string catalog = "/OCProperties << /OCGs [5 0 R 6 0 R] /D << /OFF [5 0 R] >> >>";
    const std::string res = "<< /Properties << /Off 5 0 R /On 6 0 R >> >>";
    struct Case {
        const char *content;
        const char *calls;
        const char *message;
    } cases[] = {
        {"/OC /Off BDC 0 0 m 1 1 l S EMC 0 0 m 2 2 l S", "strokePath 0,0 2,2", ""},
        {"/OC /On BDC /OC /Off BDC 0 0 m 1 1 l S EMC 0 0 m 3 3 l S EMC", "strokePath 0,0 3,3", ""},
        // Hidden paths still clip.
        {"/OC /Off BDC 0 0 5 5 re W n EMC", "clipToPath 0,0 5,0 5,5 0,5 0,0", ""},
        {"/OC /Nope BDC 0 0 m 1 1 l S EMC", "strokePath 0,0 1,1", "Properties 'Nope' is unknown"},
        {"/Span << /ActualText (fi) >> BDC EMC /Span << /ActualText <feff00410042> >> BDC EMC",
         "beginReplacementText fi endReplacementText beginReplacementText AB endReplacementText", ""},
        {"/Tag BMC EMC EMC /P MP /P << >> DP", "", "Mismatched EMC operator"},
    };
    for (const Case &c : cases) {
        PdfBuilder b;
        b.addObject("<< /Type /Catalog /Pages 2 0 R " + catalog + " >>");
        b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources " + res + " >>");
        b.addStream("", c.content);
        b.addObject("<< /Type /OCG /Name (off) >>");
        b.addObject("<< /Type /OCG /Name (on) >>");
        b.setTrailer("Root", "1 0 R");
        auto doc = OpenPdfBytes(b.build());
        ASSERT_TRUE(doc->isOk());
        EngineMessages log;
        RecordingOutputDev dev;
        dev.trace = true;
        doc->getPage(1)->display(&dev, 0, 0, false, 1, 0, -1, nullptr, nullptr, kDPI, kDPI);
        auto first = std::find(dev.calls.begin(), dev.calls.end(), "pushState");
        auto last = std::find(first, dev.calls.end(), "flushDrawing");
        std::string got;
        for (auto it = first + 1; it < last; ++it) got += (got.empty() ? "" : " ") + *it;
        EXPECT_EQ(got, c.calls) << c.content;
        if (*c.message)
            EXPECT_TRUE(log.has(c.message)) << c.content << ": " << log.joined();
        else
            EXPECT_TRUE(log.all().empty()) << c.content << ": " << log.joined();
    }
}

TEST(OutputDev, BaseMappingsAndDefaults) {
    RecordingOutputDev dev;
    const double m[6] = {2, 0, 0, -2, 0, 1584};
    dev.setDefaultMatrix(m);
    double ux = 0, uy = 0;
    dev.deviceToUser(100, 1584, &ux, &uy);
    EXPECT_DOUBLE_EQ(ux, 50);
    EXPECT_DOUBLE_EQ(uy, 0);
    int dx = 0, dy = 0;
    const double id[6] = {1, 0, 0, 1, 0, 0};
    dev.setDefaultMatrix(id);
    dev.userToDevice(-0.7, 2.5, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 3);

    // A device answering only the three questions without defaults still
    // reads past the data of inline images.
    struct Bare : OutputDev {
        bool isTopDown() override { return true; }
        bool wantsGlyphCalls() override { return false; }
        bool interpretsType3Glyphs() override { return false; }
        void lineWidthChanged(GfxDrawState *s) override { widths.push_back(s->lineWidth); }
        std::vector<double> widths;
    } bare;
    auto doc = PageDoc("BI /W 3 /H 2 /BPC 8 /CS /G ID EI\nEI\nEI 4 w BI /IM true /W 8 /H 1 ID \xff EI 5 w");
    doc->getPage(1)->display(&bare, 0, 0, false, 1, 0, -1, nullptr, nullptr, kDPI, kDPI);
    EXPECT_EQ(bare.widths, (std::vector<double>{1, 4, 5}));
}

// The pages of the real files run through the interpreter: every page ends
// on the device and the state brackets balance.
TEST(ContentInterpreterCorpus, PagesOfRealFiles) {
    REQUIRE_CORPUS();
    const std::vector<std::string> files = CorpusPdfFiles();
    // Enough pages per file to meet its kinds of content, few enough to run
    // quickly.
    constexpr int kPagesPerFile = 4;
    int pages = 0;
    int unknown = 0;
    for (const std::string &path : files) {
        EngineMessages log;
        EngineDocument doc(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
        if (!doc.isOk()) {
            EXPECT_FALSE(tavro::test::CorpusFileShouldOpen(path)) << path << " does not open";
            continue;
        }
        for (int n = 1; n <= doc.getPageCount() && n <= kPagesPerFile; ++n) {
            RecordingOutputDev dev;
            doc.getPage(n)->display(&dev, 0, 0, false, 1, 0, -1, nullptr, nullptr, kDPI, kDPI);
            ASSERT_FALSE(dev.calls.empty()) << path << " page " << n;
            EXPECT_EQ(dev.calls.back(), "finishPage") << path << " page " << n;
            EXPECT_LE(dev.count("pushState"), dev.count("popState")) << path << " page " << n;
            ++pages;
        }
        for (const auto &m : log.all()) unknown += m.text.rfind("Unknown operator", 0) == 0;
    }
    std::printf("corpus: %zu files, %d pages drawn, %d unknown operators\n", files.size(), pages, unknown);
}
