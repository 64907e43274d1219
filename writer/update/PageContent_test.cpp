#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ContentLexer.h"
#include "core/Stream.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/PageRender.h"
#include "support/writer/EditSession.h"
#include "writer/XPDObj.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

const std::string kSave = CDocUpdateEditor::kSaveStateMarker;
const std::string kRestore = CDocUpdateEditor::kRestoreStateMarker;

// A 40 x 40 page whose content is the given streams (one stream: a
// reference, several: an array); objects 4 on.
std::string PageDocument(const std::vector<std::string> &streams) {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    std::string contents = streams.size() == 1 ? "4 0 R" : "[";
    for (size_t i = 0; streams.size() > 1 && i < streams.size(); ++i) contents += std::to_string(4 + i) + " 0 R ";
    if (streams.size() > 1) contents += "]";
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40 40] /Contents " + contents + " /Resources << >> >>");
    for (size_t i = 0; i < streams.size(); ++i) b.addStreamAt(int(4 + i), 0, "", streams[i]);
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

std::string StreamBytes(const PDFValue &v, XRefTable *xref) {
    ScopedValue s;
    v.resolve(xref, &s);
    if (!s->isStream()) return "<not a stream>";
    std::string out;
    Stream *stream = s->getStream();
    stream->rewind();
    for (int c; (c = stream->readByte()) >= 0;) out += char(c);
    stream->close();
    return out;
}

// The bytes of each stream of page 1's Contents as the page object holds it.
std::vector<std::string> PageStreams(EditSession &s) {
    DocPage *page = s.doc->getCatalog()->getPage(1);
    ScopedValue resolved;
    page->getContents()->resolve(s.xref(), &resolved);
    std::vector<std::string> out;
    if (resolved->isArray())
        for (int i = 0; i < resolved->arrayGetLength(); ++i) {
            ScopedValue e;
            resolved->arrayGetRaw(i, &e);
            out.push_back(StreamBytes(e.get(), s.xref()));
        }
    else
        out.push_back(StreamBytes(*page->getContents(), s.xref()));
    return out;
}

struct Balance {
    int saves = 0, restores = 0, lowest = 0;  // q/Q
    int opened = 0, closed = 0;               // BMC, BDC / EMC
    bool balanced() const { return saves == restores && opened == closed && lowest >= 0; }
};

// The page's operators read by the content lexer.
Balance PageBalance(EditSession &s) {
    DocPage *page = s.doc->getCatalog()->getPage(1);
    ContentLexer lexer(s.xref(), page->getContents(), true);
    Balance b;
    PDFValue args[ContentLexer::kMaxOperands];
    int count = 0, depth = 0;
    while (const char *op = lexer.readOperation(args, &count)) {
        for (int i = 0; i < count; ++i) args[i].clear();
        const std::string o = op;
        if (o == "q") ++b.saves, ++depth;
        if (o == "Q") ++b.restores, b.lowest = std::min(b.lowest, --depth);
        if (o == "BMC" || o == "BDC") ++b.opened;
        if (o == "EMC") ++b.closed;
    }
    return b;
}

struct Pixel {
    int x, y;
    uint8_t r, g, b;
};

void ExpectPixels(const RgbImage &image, const std::vector<Pixel> &pixels, const std::string &who) {
    for (const Pixel &p : pixels) {
        const uint8_t *px = image.at(p.x, p.y);
        EXPECT_NEAR(px[0], p.r, 8) << who << " at " << p.x << "," << p.y;
        EXPECT_NEAR(px[1], p.g, 8) << who << " at " << p.x << "," << p.y;
        EXPECT_NEAR(px[2], p.b, 8) << who << " at " << p.x << "," << p.y;
    }
}

// Saved as an update, checked by qpdf and drawn by mutool like ours.
void ExpectSavedPage(EditSession &s, TempDir &dir, const std::vector<Pixel> &pixels, const std::string &who) {
    ExpectPixels(RenderPageRgb(s.doc, 1, 72), pixels, who + " (ours, before saving)");
    const std::string saved = dir.file(who + ".pdf");
    ASSERT_EQ(s.editor->Save(saved.c_str(), true), 1) << who;
    EXPECT_EQ(QpdfProblems(saved), "") << who;
    RgbImage theirs;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(saved, 1, 72, &theirs, &error)) << error;
    ExpectPixels(theirs, pixels, who + " (mutool)");
    auto reopened = OpenForEdit(saved);
    ASSERT_TRUE(reopened) << who;
    ExpectPixels(RenderPageRgb(reopened->doc, 1, 72), pixels, who + " (ours, reopened)");
}

// A page that leaves a red fill and a doubled matrix behind it: added
// content must not inherit either.
const char *const kLeakyPage = "1 0 0 rg 0 0 10 10 re f 2 0 0 2 0 0 cm";
const char *const kBlueSquare = "0 0 1 rg 20 20 10 10 re f";

}  // namespace

TEST(PageContentReference, AppendingKeepsThePageStateAwayAndGrowsTheLastStream) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir dir;
    auto s = OpenForEdit(dir.writeFile("in.pdf", PageDocument({kLeakyPage})));
    ASSERT_TRUE(s);
    ASSERT_NE(s->editor->AppendPageContent(1, nullptr, kBlueSquare, nullptr, false), nullptr);
    std::vector<std::string> streams = PageStreams(*s);
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(streams[0], kSave);
    EXPECT_EQ(streams[1], kLeakyPage);
    EXPECT_EQ(streams[2], kRestore + kBlueSquare);

    // The second append finds the wrapping and adds to the last stream.
    ASSERT_NE(s->editor->AppendPageContent(1, nullptr, "0 g 30 0 5 5 re f", "Stamp", false), nullptr);
    streams = PageStreams(*s);
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(streams[2], kRestore + kBlueSquare + "\n/Stamp BMC\n0 g 30 0 5 5 re f\nEMC\n");
    const Balance b = PageBalance(*s);
    EXPECT_TRUE(b.balanced()) << b.saves << "/" << b.restores << " " << b.opened << "/" << b.closed;
    // Red square at the origin, blue one unscaled at 20..30, black at 30..35
    // (72 dpi: one pixel a point, rows from the top).
    ExpectSavedPage(*s, dir, {{5, 35, 255, 0, 0}, {25, 15, 0, 0, 255}, {32, 37, 0, 0, 0}, {15, 25, 255, 255, 255}},
                    "appended");
}

TEST(PageContent, ContentCarryingTheRestoreMarkerIsNotWrappedAgain) {
    TempDir dir;
    auto s = OpenForEdit(dir.writeFile("in.pdf", PageDocument({"0 0 5 5 re f", "1 0 0 rg"})));
    ASSERT_TRUE(s);
    // Two streams, no wrapping: the marker in the content keeps it as it is.
    ASSERT_NE(s->editor->AppendPageContent(1, nullptr, kRestore + "0 g", nullptr, false), nullptr);
    const std::vector<std::string> streams = PageStreams(*s);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[1], "1 0 0 rg\n" + kRestore + "0 g");
}

TEST(PageContentReference, PrependingOnAWrappedPageNestsTwoLevels) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir dir;
    auto s = OpenForEdit(dir.writeFile("in.pdf", PageDocument({kLeakyPage})));
    ASSERT_TRUE(s);
    ASSERT_NE(s->editor->AppendPageContent(1, nullptr, kBlueSquare, nullptr, false), nullptr);
    // A clip in front holds for everything after it.
    ASSERT_NE(s->editor->PrependPageContent(1, nullptr, "0 0 40 20 re W n", nullptr), nullptr);
    const std::vector<std::string> streams = PageStreams(*s);
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(streams[0], "0 0 40 20 re W n\n" + kSave + kSave);
    EXPECT_EQ(streams[2], kRestore + kBlueSquare + "\n" + kRestore);
    EXPECT_TRUE(PageBalance(*s).balanced());
    // The blue square lies above the clip now.
    ExpectSavedPage(*s, dir, {{5, 35, 255, 0, 0}, {25, 15, 255, 255, 255}}, "prepended");
}

TEST(PageContent, TagsAroundContentWithAndWithoutLineEnds) {
    TempDir dir;
    auto s = OpenForEdit(dir.writeFile("in.pdf", PageDocument({"0 g"})));
    ASSERT_TRUE(s);
    ASSERT_NE(s->editor->AppendPageContent(1, nullptr, "\n0 0 1 1 re f\n", "A", false), nullptr);
    ASSERT_NE(s->editor->AppendPageContent(1, nullptr, "0 0 2 2 re f", "B", false), nullptr);
    EXPECT_EQ(PageStreams(*s).back(), kRestore + "\n/A BMC\n0 0 1 1 re f\nEMC\n\n/B BMC\n0 0 2 2 re f\nEMC\n");
    EXPECT_TRUE(PageBalance(*s).balanced());
}

TEST(PageContentReference, MergingKeepsOperatorsOfNeighbouringStreamsApart) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir dir;
    auto s = OpenForEdit(dir.writeFile("in.pdf", PageDocument({"q 1 0 0 rg 0 0 10 10 re f Q", "q 0 0 1 rg Q"})));
    ASSERT_TRUE(s);
    XPDObj *merged = s->editor->WrapPageContents(1, nullptr, nullptr, nullptr, true);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(PageStreams(*s), std::vector<std::string>{"q 1 0 0 rg 0 0 10 10 re f Q\nq 0 0 1 rg Q"});
    // With content after: wrapped once, and not again on a second merge.
    std::string square = kBlueSquare;
    ASSERT_NE(s->editor->WrapPageContents(1, nullptr, &square, nullptr, true), nullptr);
    ASSERT_NE(s->editor->WrapPageContents(1, nullptr, nullptr, nullptr, true), nullptr);
    const std::vector<std::string> streams = PageStreams(*s);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0], kSave + "q 1 0 0 rg 0 0 10 10 re f Q\nq 0 0 1 rg Q\n" + kRestore + "\n" + kBlueSquare);
    ExpectSavedPage(*s, dir, {{5, 35, 255, 0, 0}, {25, 15, 0, 0, 255}}, "merged");
}

TEST(PageContent, RemovingPenFieldsFindsSectionsByTheirOperators) {
    const std::string pen = "/TAVRO_PENFIELD BMC\nq /Fm1 Do Q\nEMC\n";
    const std::string other = "/TAVRO_PENFIELD BMC\nq /Fm2 Do Q\nEMC\n";
    struct Case {
        const char *what;
        std::string content;
        const char *name;
        std::string expected;  // empty: nothing removed
    } cases[] = {
        {"every section", "0 g\n" + pen + other + "1 g\n", nullptr, "0 g\n\n\n1 g\n"},
        {"by name", "0 g\n" + pen + other, "Fm1", "0 g\n\n" + other},
        {"a longer name is another", "/TAVRO_PENFIELD BMC /XFm1 Do EMC", "Fm1", ""},
        {"pattern in a string", "BT (/TAVRO_PENFIELD BMC /Fm1 Do EMC) Tj ET", nullptr, ""},
        {"pattern in a comment", "% /TAVRO_PENFIELD BMC\n0 g", nullptr, ""},
        {"EMC of nested marked content", "/TAVRO_PENFIELD BMC /X BMC /P <</MCID 0>> BDC EMC EMC /Fm1 Do EMC 0 g",
         nullptr, " 0 g"},
        {"nested content inside a pen field", "/TAVRO_PENFIELD BMC /X BMC /Fm1 Do EMC EMC\nQ", "Fm1", "\nQ"},
        {"inline image data", "/TAVRO_PENFIELD BMC BI /W 4 /H 1 /BPC 8 /CS /G ID EMC EI Q\nEMC x", nullptr, " x"},
        {"section left open", "/TAVRO_PENFIELD BMC /Fm1 Do", nullptr, ""},
    };
    for (const Case &c : cases) {
        TempDir dir;
        auto s = OpenForEdit(dir.writeFile("in.pdf", PageDocument({c.content})));
        ASSERT_TRUE(s) << c.what;
        XPDObj *changed = s->editor->RemovePenFieldContent(1, nullptr, c.name, false);
        if (c.expected.empty()) {
            EXPECT_EQ(changed, nullptr) << c.what;
            EXPECT_EQ(PageStreams(*s).back(), c.content) << c.what;
            continue;
        }
        ASSERT_NE(changed, nullptr) << c.what;
        EXPECT_EQ(StreamBytes(*PDFValue().initXPDObj(changed), s->xref()), c.expected) << c.what;
    }
}

TEST(PageContent, PenFieldRemovalTakesAThousandSectionsACall) {
    std::string content;
    for (int i = 0; i < CDocUpdateEditor::kMaxPenFieldSections + 5; ++i) content += "/TAVRO_PENFIELD BMC EMC\n";
    TempDir dir;
    auto s = OpenForEdit(dir.writeFile("in.pdf", PageDocument({content})));
    ASSERT_TRUE(s);
    XPDObj *changed = s->editor->RemovePenFieldContent(1, nullptr, nullptr, false);
    ASSERT_NE(changed, nullptr);
    std::string rest;
    for (int i = 0; i < CDocUpdateEditor::kMaxPenFieldSections; ++i) rest += "\n";
    for (int i = 0; i < 5; ++i) rest += "/TAVRO_PENFIELD BMC EMC\n";
    EXPECT_EQ(StreamBytes(*PDFValue().initXPDObj(changed), s->xref()), rest);
}
