#include "content/GfxOpList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/GfxDrawState.h"
#include "content/GfxResourceScope.h"
#include "content/GfxXObject.h"
#include "core/DynString.h"
#include "core/RefKeyedCache.h"
#include "core/XRefTable.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "support/Corpus.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/PageRender.h"
#include "support/engine/RecordingOutputDev.h"

using namespace tavro::test;

namespace {

constexpr double kDPI = 72;
constexpr int kDirect = -1;
constexpr int kRecorded = 1;

tavro::DynStringList OneString(const char *text) {
    tavro::DynStringList list;
    list.push_back(tavro::MakeDynString(text));
    return list;
}

// One page (MediaBox 0 0 200 100) whose resources name a set of forms, an
// image, graphics states, colour spaces, a pattern and a hidden layer.
std::unique_ptr<EngineDocument> ResourceDoc(const std::string &content, const std::string &formContent = "") {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [9 0 R] /D << /OFF [9 0 R] >> >> >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << "
                "/XObject << /F1 5 0 R /Loop 6 0 R /Hid 7 0 R /Img 8 0 R /Grp 10 0 R /Mask 14 0 R /PS 16 0 R >> "
                "/ExtGState << /G1 11 0 R /SM 12 0 R >> "
                "/ColorSpace << /CS1 [/Indexed /DeviceRGB 1 <000000FFFFFF>] /P0 [/Pattern /DeviceRGB] >> "
                "/Pattern << /Pat 13 0 R >> /Properties << /L1 9 0 R >> /Font << /F 17 0 R >> >> >>");
    b.addStream("", content);
    b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [1 0 0 1 5 5]",
                formContent.empty() ? "0 0 1 rg 0 0 10 10 re f" : formContent);
    // A form whose resources lead back to it through a second form.
    b.addStream("/Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Back 15 0 R >> >>", "2 w /Back Do");
    b.addStream("/Subtype /Form /BBox [0 0 10 10] /OC 9 0 R", "0 0 1 1 re f");
    b.addStream("/Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                std::string("\x00\x40\x80\xff", 4));
    b.addObject("<< /Type /OCG /Name (Hidden) >>");
    b.addStream("/Subtype /Form /BBox [0 0 20 20] /Group << /S /Transparency >>", "0 0 2 2 re f");
    b.addObject("<< /LW 4 /LC 1 /LJ 2 /ML 3 /D [[2 1] 0] /FL 2 /CA 0.5 /ca 0.25 /BM /Multiply /SA true /OP true "
                "/op true /OPM 1 >>");
    b.addObject("<< /SMask << /S /Luminosity /G 10 0 R >> >>");
    b.addStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 /Resources << >>",
                "0 0 2 2 re f");
    b.addStream("/Subtype /Image /Width 2 /Height 2 /ImageMask true", std::string("\x00\x00", 2));
    b.addStream("/Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Again 6 0 R >> >>", "/Again Do");
    b.addStream("/Subtype /PS", "showpage");
    b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.setTrailer("Root", "1 0 R");
    auto doc = OpenPdfBytes(b.build());
    EXPECT_TRUE(doc->isOk());
    return doc;
}

std::vector<std::string> Draw(EngineDocument *doc, int mode, RecordingOutputDev *dev = nullptr) {
    RecordingOutputDev local;
    RecordingOutputDev *d = dev ? dev : &local;
    doc->getPage(1)->display(d, 0, 0, false, 1, 0, mode, nullptr, nullptr, kDPI, kDPI);
    return d->calls;
}

// The device calls of the page's operators only.
std::string Operators(const std::vector<std::string> &calls) {
    auto first = std::find(calls.begin(), calls.end(), "pushState");
    auto last = std::find(calls.rbegin(), calls.rend(), "flushDrawing").base() - 1;
    std::string s;
    for (auto it = first + 1; it < last; ++it) s += (s.empty() ? "" : " ") + *it;
    return s;
}

int Count(const std::string &calls, const std::string &what) {
    int n = 0;
    for (size_t at = calls.find(what); at != std::string::npos; at = calls.find(what, at + 1)) ++n;
    return n;
}

// The page's operator calls of a document drawn in a mode, after checking
// that every form and every state pushed is closed again.
std::string BalancedOperators(const std::string &pdf, int mode) {
    auto doc = OpenPdfBytes(pdf);
    const std::string calls = Operators(Draw(doc.get(), mode));
    EXPECT_EQ(Count(calls, "beginFormXObject"), Count(calls, "endFormXObject"));
    EXPECT_EQ(Count(calls, "pushState"), Count(calls, "popState"));
    return calls;
}

}  // namespace

// Every operator this unit records, drawn directly and from its recorded
// list: the device hears the same calls either way.
TEST(GfxOpList, ReplayGivesTheDeviceTheSameCallsAsDirectDispatch) {
    struct Case {
        const char *content;
        const char *expect;  // a part of the calls
    } cases[] = {
        {"q 2 0 0 2 10 10 cm 3 w 1 J 2 j 5 M 0.5 i [3 2] 1 d [] 0 d Q",
         "matrixChanged 2,0,0,2,10,10 lineWidthChanged 3"},
        {"0.5 g 0.2 0.3 0.4 rg 0 0 0 1 k 1 G 1 0 0 RG 0 0 0 0 K", "fillColorChanged 32768"},
        {"/CS1 cs 1 sc /DeviceRGB CS 0 1 0 SC 1 0 0 SCN /CS1 cs 1 scn", "fillColorChanged 65536"},
        {"/P0 cs /Pat scn 0 0 m 10 0 l S", "strokePath 0,0 10,0"},
        {"10 10 m 20 20 l 30 30 40 40 50 50 c 1 1 2 2 v 3 3 4 4 y h S", "strokePath 10,10 20,20 30,30"},
        {"0 0 10 10 re f 0 0 5 5 re W n 0 0 m 5 5 l 5 0 l s 1 1 m 2 2 l 2 1 l f*", "clipToPath 0,0 5,0 5,5 0,5"},
        {"0 0 m 9 0 l 9 9 l B 0 0 m 9 0 l 9 9 l B* 0 0 m 9 0 l 9 9 l b 0 0 m 9 0 l 9 9 l b* 0 0 1 1 re W* n",
         "clipToPathEvenOdd"},
        {"10 10 m S 0 0 1 1 re W f", "clipToPath"},
        {"/G1 gs", "lineWidthChanged 4 lineCapChanged 1 lineJoinChanged 2 miterLimitChanged 3 lineDashChanged"},
        {"/SM gs 0 0 1 1 re f", "beginGroup softMask"},
        {"/F1 Do", "beginFormXObject 1,0,0,1,5,5"},
        {"/Grp Do", "endGroup popState compositeGroup"},
        // A group starts opaque, with Normal blending.
        {"/G1 gs /Grp Do", "blendModeChanged fillOpacityChanged strokeOpacityChanged removeSoftMask beginGroup"},
        {"/PS Do", "paintPostScriptXObject"},
        {"/Img Do /Mask Do", "paintImage 2x2 paintImageMask 2x2"},
        {"BI /W 2 /H 2 /CS /G /BPC 8 ID \x01\x02\x03\x04 EI 0 0 1 1 re f", "paintImage 2x2"},
        {"/OC /L1 BDC 0 0 5 5 re f /F1 Do EMC /Span << /ActualText (abc) >> BDC 1 1 m 2 2 l S EMC",
         "beginReplacementText abc strokePath 1,1 2,2 endReplacementText"},
        {"/Hid Do /Tag BMC EMC /Tag << /A 1 >> BDC EMC /Tag MP /Tag << >> DP BX foo EX", ""},
        {"10 0 d0 10 0 0 0 5 5 d1", "glyphWidthSet 10,0 glyphBoxSet 10,0,5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        EngineMessages log;
        auto direct = ResourceDoc(c.content);
        const std::vector<std::string> directCalls = Draw(direct.get(), kDirect);
        const std::string directMessages = log.joined();
        log.clear();
        auto recorded = ResourceDoc(c.content);
        const std::vector<std::string> replayCalls = Draw(recorded.get(), kRecorded);
        EXPECT_EQ(replayCalls, directCalls);
        EXPECT_EQ(log.joined(), directMessages);
        EXPECT_NE(Operators(replayCalls).find(c.expect), std::string::npos) << Operators(replayCalls);
        EXPECT_GE(GfxOpList::cacheOf(recorded->getXRef())->getCount(), 1);
    }
}

TEST(GfxOpList, APageIsRecordedOnceAndReplayedAtAnyZoom) {
    auto doc = ResourceDoc("0 0 1 rg 0 0 10 10 re f /F1 Do");
    RefKeyedCache<GfxOpList> *cache = GfxOpList::cacheOf(doc->getXRef());
    RecordingOutputDev first;
    doc->getPage(1)->display(&first, 0, 0, false, 1, 0, kRecorded, nullptr, nullptr, kDPI, kDPI);
    // The page and its form.
    EXPECT_EQ(cache->getCount(), 2);
    GfxOpList *list = cache->find(ObjRef{3, 0});
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getCount(), 3);
    // 132 for the colour, 17 x 8 + 72 for the path, 8 for the XObject.
    EXPECT_EQ(list->getTotal(), 132 + 17 * 8 + 72 + 8);
    list->release();
    RecordingOutputDev second;
    doc->getPage(1)->display(&second, 0, 0, false, 1, 0, kRecorded, nullptr, nullptr, 2 * kDPI, 2 * kDPI);
    EXPECT_EQ(cache->getCount(), 2);
    EXPECT_EQ(Operators(second.calls), Operators(first.calls));

    // Mode 0 with nothing cached draws directly and caches nothing.
    auto fresh = ResourceDoc("0 0 1 rg 0 0 10 10 re f");
    EXPECT_EQ(Operators(Draw(fresh.get(), 0)), Operators(Draw(fresh.get(), kDirect)));
    EXPECT_EQ(GfxOpList::cacheOf(fresh->getXRef())->getCount(), 0);
}

TEST(GfxOpList, AnAbortWhileRecordingCachesNothingAndDrawsNothing) {
    auto doc = ResourceDoc("0 0 1 rg 0 0 10 10 re f 0 0 1 rg 0 0 10 10 re f");
    RecordingOutputDev dev;
    auto stop = [](void *) { return 1; };
    doc->getPage(1)->display(&dev, 0, 0, false, 1, 0, kRecorded, stop, nullptr, kDPI, kDPI);
    EXPECT_EQ(GfxOpList::cacheOf(doc->getXRef())->getCount(), 0);
    EXPECT_EQ(dev.count("fillPath 0,0 10,0 10,10 0,10"), 0);
}

TEST(GfxOpList, ReplayedColourCountsAreCheckedAgainstTheSpaceInForce) {
    EngineMessages log;
    auto doc = ResourceDoc("0.5 0.5 0.5 rg 1 sc /P0 cs /Pat scn");
    const std::string calls = Operators(Draw(doc.get(), kRecorded));
    ASSERT_EQ(log.count("Incorrect number of arguments in 'sc' command"), 1);
    for (const auto &m : log.all()) EXPECT_EQ(m.position, -1) << m.text;
    // The one component was dropped: the RGB colour stays.
    EXPECT_EQ(Count(calls, "fillColorChanged 32768"), 1);
    // The pattern name alone keeps the colour: only the space's default.
    EXPECT_EQ(calls, "fillColorSpaceChanged fillColorChanged 32768 fillColorSpaceChanged fillColorChanged 0");
}

TEST(GfxOpList, AFormEndingInExtraRestoresKeepsTheCallersStateAndClip) {
    for (int mode : {kDirect, kRecorded}) {
        SCOPED_TRACE(mode);
        auto doc = ResourceDoc("q 0 0 50 50 re W n /F1 Do 0 0 1 1 re f Q", "Q Q 7 w 0 0 1 1 re f Q");
        const std::string calls = Operators(Draw(doc.get(), mode));
        EXPECT_EQ(Count(calls, "pushState"), Count(calls, "popState"));
        // The form's box clip and the caller's clip are still in force for
        // the page's fill after the form: the device popped only the form.
        const std::string after = calls.substr(calls.find("endFormXObject"));
        EXPECT_EQ(after, "endFormXObject fillPath 0,0 1,0 1,1 0,1 0,0 popState");
        EXPECT_EQ(Count(calls, "lineWidthChanged 7"), 1);
    }
}

TEST(GfxOpList, FormsThatLeadBackToThemselvesAreDrawnOnce) {
    for (int mode : {kDirect, kRecorded}) {
        SCOPED_TRACE(mode);
        EngineMessages log;
        auto doc = ResourceDoc("/Loop Do");
        const std::string calls = Operators(Draw(doc.get(), mode));
        EXPECT_EQ(Count(calls, "lineWidthChanged 2"), 1) << calls;
        EXPECT_EQ(Count(calls, "beginFormXObject"), Count(calls, "endFormXObject"));
    }
}

TEST(GfxOpList, HiddenLayersHideTheirContentAndHiddenFormsStayHidden) {
    for (int mode : {kDirect, kRecorded}) {
        SCOPED_TRACE(mode);
        auto doc = ResourceDoc("/OC /L1 BDC 0 0 5 5 re f /F1 Do /OC /L1 BDC EMC EMC /Hid Do 1 1 m 2 2 l S");
        const std::string calls = Operators(Draw(doc.get(), mode));
        EXPECT_EQ(calls.find("fillPath"), std::string::npos) << calls;
        EXPECT_EQ(calls.find("beginFormXObject"), std::string::npos) << calls;
        EXPECT_NE(calls.find("strokePath 1,1 2,2"), std::string::npos) << calls;
    }
}

namespace {

// Keeps the bytes of every image it is given.
class ImageBytesDev : public RecordingOutputDev {
public:
    std::vector<std::string> images;
    void paintImage(GfxDrawState *state, PDFValue *str, int w, int h, ImageColorLookup *colors, const int32_t *mask,
                    bool inlineImage) override {
        Stream *s = str->getStream();
        s->rewind();
        std::string bytes;
        for (int i = 0; i < w * h; ++i) bytes += static_cast<char>(s->readByte());
        images.push_back(bytes);
        RecordingOutputDev::paintImage(state, str, w, h, colors, mask, inlineImage);
    }
};

}  // namespace

TEST(GfxOpList, RecordedInlineImagesAreZeroFilledAndTheirSizeIsChecked) {
    auto doc = ResourceDoc("BI /W 3 /H 2 /CS /G /BPC 8 /F /AHx ID 4142> EI");
    ImageBytesDev dev;
    Draw(doc.get(), kRecorded, &dev);
    ASSERT_EQ(dev.images.size(), 1u);
    EXPECT_EQ(dev.images[0], std::string("AB\0\0\0\0", 6));

    EngineMessages log;
    auto huge = ResourceDoc("BI /W 2000000 /H 2000000 /CS /RGB /BPC 8 ID \x01\x02 EI 0 0 1 1 re f");
    const std::string calls = Operators(Draw(huge.get(), kRecorded));
    EXPECT_EQ(calls.find("paintImage"), std::string::npos);
    EXPECT_NE(calls.find("fillPath"), std::string::npos);
    EXPECT_TRUE(log.has("Bad image parameters")) << log.joined();
}

TEST(GfxOpList, AnEditedFormDropsItsListAndClosingTheDocumentIsSafe) {
    auto doc = ResourceDoc("/F1 Do");
    Draw(doc.get(), kRecorded);
    RefKeyedCache<GfxOpList> *cache = GfxOpList::cacheOf(doc->getXRef());
    ASSERT_EQ(cache->getCount(), 2);
    doc->getXRef()->dropCachedObject(ObjRef{5, 0});
    EXPECT_EQ(cache->getCount(), 1);
    Draw(doc.get(), kRecorded);
    EXPECT_EQ(cache->getCount(), 2);
    // Destroying the document with lists and forms cached must not touch
    // freed caches (checked under the sanitizers).
    doc.reset();
}

namespace {

// A trace without what recorded drawing leaves out on purpose: forms that
// draw nothing (an empty list is skipped) and flushes of content that could
// not be read (an empty list is still replayed).
std::vector<std::string> WithoutEmptyForms(const std::vector<std::string> &calls) {
    auto isState = [](const std::string &c) {
        for (const char *prefix :
             {"pushState", "popState", "matrixChanged", "clipToPath", "blendModeChanged", "fillOpacityChanged",
              "strokeOpacityChanged", "removeSoftMask", "beginGroup", "endGroup", "compositeGroup"})
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    };
    std::vector<std::string> out;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == "flushDrawing") continue;
        if (calls[i].rfind("beginFormXObject", 0) == 0) {
            size_t j = i + 1;
            while (j < calls.size() && isState(calls[j])) ++j;
            if (j < calls.size() && calls[j] == "endFormXObject") {
                i = j;
                continue;
            }
        }
        out.push_back(calls[i]);
    }
    return out;
}

}  // namespace

// Pages of real files with their annotations: the recorded drawing and its
// replay from the cache give the device the calls of direct dispatch.
TEST(GfxOpListCorpus, RealPagesReplayAsTheyDispatch) {
    REQUIRE_CORPUS();
    const std::vector<std::string> files = CorpusPdfFiles();
    constexpr int kPagesPerFile = 3;
    int pages = 0;
    int differing = 0;
    for (const std::string &path : files) {
        EngineMessages log;
        EngineDocument direct(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
        EngineDocument recorded(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
        if (!direct.isOk() || !recorded.isOk()) {
            EXPECT_FALSE(tavro::test::CorpusFileShouldOpen(path)) << path << " does not open";
            continue;
        }
        for (int n = 1; n <= direct.getPageCount() && n <= kPagesPerFile; ++n) {
            RecordingOutputDev d, first, second;
            direct.getPage(n)->display(&d, 0, 0, false, 1, 1, kDirect, nullptr, nullptr, kDPI, kDPI);
            recorded.getPage(n)->display(&first, 0, 0, false, 1, 1, kRecorded, nullptr, nullptr, kDPI, kDPI);
            recorded.getPage(n)->display(&second, 0, 0, false, 1, 1, kRecorded, nullptr, nullptr, kDPI, kDPI);
            EXPECT_EQ(second.calls, first.calls) << path << " page " << n;
            if (WithoutEmptyForms(first.calls) != WithoutEmptyForms(d.calls)) {
                ++differing;
                size_t at = 0;
                while (at < first.calls.size() && at < d.calls.size() && first.calls[at] == d.calls[at]) ++at;
                auto near = [&](const std::vector<std::string> &v) {
                    std::string s;
                    for (size_t i = at; i < v.size() && i < at + 6; ++i) s += v[i] + " | ";
                    return s;
                };
                ADD_FAILURE() << path << " page " << n << " call " << at << "\n  recorded: " << near(first.calls)
                              << "\n  direct:   " << near(d.calls);
            }
            ++pages;
        }
    }
    std::printf("corpus: %d pages replayed, %d differ from direct dispatch\n", pages, differing);
}

// Render threads of one document share its recorded lists: one records,
// the others wait on the document lock and replay. `make tsan` runs it.
TEST(GfxOpList, RenderThreadsShareTheRecordedLists) {
    tavro::RefCountLock *counts = NewRefCountLock();
    SetRefCountLock(counts);
    {
        auto doc = ResourceDoc(
            "0 0 1 rg 0 0 10 10 re f /F1 Do /G1 gs /Img Do BI /W 2 /H 2 /CS /G /BPC 8 ID \x01\x02\x03\x04 EI "
            "BT /F 12 Tf (abc) Tj ET");
        std::recursive_mutex documentLock;
        doc->getXRef()->setFetchLock(&documentLock);
        constexpr int kThreads = 4;
        std::vector<std::vector<std::string>> traces(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { traces[t] = Draw(doc.get(), kRecorded); });
        for (std::thread &th : threads) th.join();
        for (int t = 1; t < kThreads; ++t) EXPECT_EQ(traces[t], traces[0]);
        EXPECT_EQ(GfxOpList::cacheOf(doc->getXRef())->getCount(), 2);
        doc->getXRef()->setFetchLock(nullptr);
    }
    SetRefCountLock(nullptr);
    DeleteRefCountLock(counts);
}

// A soft-mask group whose graphics state brings the same group again.
TEST(GfxOpList, ASoftMaskThatUsesItselfReportsTheLoop) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] /Contents 4 0 R "
                "/Resources << /ExtGState << /E 5 0 R >> >> >>");
    b.addStream("", "/E gs 0 0 1 1 re f");
    b.addObject("<< /SMask << /S /Luminosity /G 6 0 R >> >>");
    b.addStream("/Subtype /Form /BBox [0 0 20 20] /Group << /S /Transparency >> "
                "/Resources << /ExtGState << /E 5 0 R >> >>",
                "/E gs 0 0 2 2 re f");
    b.setTrailer("Root", "1 0 R");
    for (int mode : {kDirect, kRecorded}) {
        SCOPED_TRACE(mode);
        EngineMessages log;
        const std::string calls = BalancedOperators(b.build(), mode);
        EXPECT_LE(Count(calls, "beginGroup softMask"), 1) << calls;
        EXPECT_LE(log.count("Loop in content streams"), 1) << log.joined();
    }
}

namespace {

// Hears the text-state notifications as well.
class TextStateDev : public RecordingOutputDev {
public:
    void textMatrixChanged(GfxDrawState *) override { calls.push_back("textMatrixChanged"); }
    void textPositionChanged(GfxDrawState *) override { calls.push_back("textPositionChanged"); }
    void charSpacingChanged(GfxDrawState *) override { calls.push_back("charSpacingChanged"); }
    void renderModeChanged(GfxDrawState *) override { calls.push_back("renderModeChanged"); }
    void riseChanged(GfxDrawState *) override { calls.push_back("riseChanged"); }
    void wordSpacingChanged(GfxDrawState *) override { calls.push_back("wordSpacingChanged"); }
    void horizScalingChanged(GfxDrawState *) override { calls.push_back("horizScalingChanged"); }
    void textObjectEnded(GfxDrawState *) override { calls.push_back("textObjectEnded"); }
};

}  // namespace

// The recorded text-state operators change the state and tell the device
// as their operators do at once; their sizes are what the cache accounts.
TEST(GfxOpList, TextStateRecordsApplyThemselves) {
    auto doc = ResourceDoc("");
    XRefTable *xref = doc->getXRef();
    tavro::ResourceScopePtr scope(new GfxResourceScope(xref, nullptr, nullptr, nullptr));
    const double pageBox[4] = {0, 0, 200, 100};
    TextStateDev dev;
    ContentInterpreter interp(doc.get(), &dev, 1, scope.get(), pageBox, nullptr, 0, RecordMode::Record, nullptr,
                              nullptr, kDPI, kDPI);
    GfxDrawState *state = interp.getState();
    dev.calls.clear();
    using P = GfxOpSetTextParam;
    using M = GfxOpTextMove;
    const double tm[6] = {2, 0, 0, 2, 100, 50};
    std::vector<std::unique_ptr<GfxOp>> ops;
    ops.emplace_back(new GfxOpBeginText());
    ops.emplace_back(new P(P::charSpacing, 2));
    ops.emplace_back(new P(P::leading, 14));
    ops.emplace_back(new P(P::renderMode, 3));
    ops.emplace_back(new P(P::rise, 1.5));
    ops.emplace_back(new P(P::wordSpacing, 4));
    ops.emplace_back(new P(P::horizScaling, 50));
    ops.emplace_back(new M(M::move, 10, 20));
    ops.emplace_back(new M(M::moveSet, 5, -12));
    ops.emplace_back(new M(M::nextLine, 0, 0));
    for (auto &op : ops) op->execute(&interp, state, &dev);
    EXPECT_EQ(dev.joined(),
              "textMatrixChanged textPositionChanged charSpacingChanged renderModeChanged riseChanged "
              "wordSpacingChanged horizScalingChanged textPositionChanged textPositionChanged textPositionChanged");
    EXPECT_EQ(state->charSpace, 2);
    EXPECT_EQ(state->renderMode, 3);
    EXPECT_EQ(state->rise, 1.5);
    EXPECT_EQ(state->wordSpace, 4);
    EXPECT_EQ(state->horizScaling, 0.5);
    // TD set the leading to 12; T* then moved down by it.
    EXPECT_EQ(state->leading, 12);
    EXPECT_EQ(state->lineX, 15);
    EXPECT_EQ(state->lineY, -4);
    dev.calls.clear();
    GfxOpSetTextMatrix(tm).execute(&interp, state, &dev);
    GfxOpEndText().execute(&interp, state, &dev);
    EXPECT_EQ(dev.joined(), "textMatrixChanged textPositionChanged textObjectEnded");
    EXPECT_EQ(state->textX, 100);
    EXPECT_EQ(state->textY, 50);

    struct Size {
        int bytes, expected;
    } sizes[] = {
        {P(P::horizScaling, 1).byteSize(), 16},
        {P(P::renderMode, 1).byteSize(), 8},
        {M(M::move, 1, 1).byteSize(), 24},
        {M(M::nextLine, 0, 0).byteSize(), 4},
        {GfxOpSetTextMatrix(tm).byteSize(), 56},
        {GfxOpShowText(GfxOpShowText::show, DynString::fromCStr("abc")).byteSize(), 19},
        {GfxOpShowText(GfxOpShowText::moveSetShow, DynString::fromCStr("abc"), 1, 2).byteSize(), 43},
        {GfxOpShowSpaceText({1, 2}, OneString("a"), {0, 1, 1}).byteSize(), 12 * 2 + 5 + 24},
        {GfxOpSetFont(nullptr, 12).byteSize(), 16},
        {GfxOpBeginMarkedContent(0, nullptr, {1, 2, 3}).byteSize(), 32},
    };
    for (const Size &s : sizes) EXPECT_EQ(s.bytes, s.expected);
}

// On the raster device: after a form that ends in extra Q, the page's fill
// is still clipped by the clip set before the form.
TEST(GfxOpList, TheCallersClipSurvivesAFormsExtraRestoresOnTheRaster) {
    for (int mode : {kDirect, kRecorded}) {
        SCOPED_TRACE(mode);
        auto doc = ResourceDoc("q 0 0 50 50 re W n /F1 Do 1 0 0 rg 0 0 200 100 re f Q", "Q Q 0 0 1 rg 0 0 10 10 re f");
        const RgbImage image = RenderPageRgb(doc.get(), 1, kDPI, mode);
        auto pixel = [&](int x, int y) {
            const uint8_t *p = image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 3;
            return (p[0] << 16) | (p[1] << 8) | p[2];
        };
        // Device y grows downwards: user (25, 25) is pixel (25, 75).
        EXPECT_EQ(pixel(25, 75), 0xff0000);
        EXPECT_EQ(pixel(100, 50), 0xffffff);
        EXPECT_EQ(pixel(25, 10), 0xffffff);
    }
}

// A chain of forms deeper than the nesting limit: drawing stops at the
// limit, recorded or not, and every form begun is ended.
TEST(GfxOpList, DeeplyNestedFormsStopAtTheNestingLimit) {
    constexpr int kChain = 130;
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] /Contents 4 0 R "
                "/Resources << /XObject << /X 5 0 R >> >> >>");
    b.addStream("", "/X Do");
    for (int i = 0; i < kChain; ++i) {
        const std::string next = std::to_string(6 + i);
        b.addStream("/Subtype /Form /BBox [0 0 20 20] /Resources << /XObject << /X " + next + " 0 R >> >>",
                    "1 w /X Do");
    }
    b.setTrailer("Root", "1 0 R");
    for (int mode : {kDirect, kRecorded}) {
        SCOPED_TRACE(mode);
        EngineMessages log;
        const int begun = Count(BalancedOperators(b.build(), mode), "beginFormXObject");
        EXPECT_GT(begun, 0);
        EXPECT_LE(begun, ContentInterpreter::kMaxFormNesting + 1);
    }
}

// A form with nothing in it: drawn directly the device sees the form begin
// and end; from a recorded (empty) list it hears nothing of it.
TEST(GfxOpList, AFormWithoutOperatorsIsSkippedWhenRecorded) {
    auto direct = ResourceDoc("/F1 Do", " ");
    EXPECT_EQ(Count(Operators(Draw(direct.get(), kDirect)), "beginFormXObject"), 1);
    auto recorded = ResourceDoc("/F1 Do", " ");
    EXPECT_EQ(Operators(Draw(recorded.get(), kRecorded)), "");
}

namespace {

// A device that wants what optional content hides.
class HiddenCountDev : public RecordingOutputDev {
public:
    bool needsHiddenCharCount() override { return true; }
    void countHiddenChars(int n) override { calls.push_back("countHiddenChars " + std::to_string(n)); }
    void showGlyph(GfxDrawState *, double, double, double, double, double, double, uint32_t, int, const uint32_t *,
                   int) override {
        calls.push_back("showGlyph");
    }
};

}  // namespace

TEST(GfxOpList, HiddenTextIsCountedForDevicesThatAskAndHiddenFormsStillRun) {
    for (int mode : {kDirect, kRecorded}) {
        SCOPED_TRACE(mode);
        auto doc = ResourceDoc("/OC /L1 BDC BT /F 12 Tf (abc) Tj [(de) 5 (f)] TJ ET /F1 Do EMC BT /F 12 Tf (g) Tj ET");
        HiddenCountDev dev;
        const std::string calls = Operators(Draw(doc.get(), mode, &dev));
        EXPECT_EQ(Count(calls, "countHiddenChars"), 3) << calls;
        EXPECT_NE(calls.find("countHiddenChars 3 countHiddenChars 2 countHiddenChars 1"), std::string::npos) << calls;
        // The hidden form is run for the count, but paints nothing.
        EXPECT_EQ(Count(calls, "beginFormXObject"), 1);
        EXPECT_EQ(calls.find("fillPath"), std::string::npos);
        EXPECT_EQ(Count(calls, "showGlyph"), 1);
    }
}
