#include "pageedit/rewrite/XObjScanOutputDev.h"

#include <gtest/gtest.h>

#include <sstream>
#include <unordered_set>

#include "content/font/BuiltinFontTables.h"
#include "document/DocPage.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/TempDir.h"
#include "support/engine/EngineMessages.h"
#include "support/writer/EditSession.h"
#include "support/writer/PageRewriteDoc.h"

namespace tavro::test {
namespace {

struct DeviceFlags {
    int clipTest = 0;
    int spanAudit = 0;
    int commentOutOptionalContent = 0;
    std::unordered_set<int32_t> removal;
    std::vector<TQuad> quads;
};

// Page 1 of the document rewritten by the device alone; the new content.
std::string Rewrite(const std::string &pdf, const DeviceFlags &flags = {}) {
    // The standard fonts' widths place the runs after a removed glyph.
    InitBuiltinFontTables();
    TempDir dir;
    const std::string path = dir.writeFile("in.pdf", pdf);
    auto s = OpenForEdit(path);
    if (!s) return "<no document>";
    ScannedXObjectTable xobjects, fonts;
    XObjScanOutputDev dev(s->writer.get(), s->editor.get(), &xobjects, &fonts, flags.clipTest, 0, flags.spanAudit,
                          flags.commentOutOptionalContent, 0, 0);
    if (!flags.removal.empty()) dev.setRemovalSet(&flags.removal);
    if (!flags.quads.empty()) dev.setRedactionQuads(flags.quads);
    s->doc->getPage(1)->displaySlice(&dev, 0, 0, -1, -1, -1, -1, false, 1, -1, -1, nullptr, nullptr, 72, 72);
    return PageContentBytes(s->doc, 1);
}

struct GoldenCase {
    const char *name;
    const char *content;
    const char *expected;
};

TEST(XObjScanOutputDev, ReEmitsContentInItsOwnForm) {
    const GoldenCase cases[] = {
        {"rectangle as a path", "0 0 10 10 re f", "0 0 m\n10 0 l\n10 10 l\n0 10 l\n0 0 l\nh\nf\n"},
        {"F becomes f", "1 2 m 3 4 l F", "1 2 m\n3 4 l\nf\n"},
        {"curves and state operators", "2 w 0 0 m 1 2 3 4 5 6 c S", "2 w\n0 0 m\n1 2 3 4 5 6 c\nS\n"},
        {"empty group vanishes", "q 1 0 0 rg Q 0 0 1 1 re f", "0 0 m\n1 0 l\n1 1 l\n0 1 l\n0 0 l\nh\nf\n"},
        {"group of one nested group", "q q 0 0 1 1 re f Q Q", "%\nq\n0 0 m\n1 0 l\n1 1 l\n0 1 l\n0 0 l\nh\nf\nQ\n%\n"},
        {"nested group after a clip", "q 0 0 9 9 re W n q 0 0 1 1 re f Q Q",
         "q\n0 0 m\n9 0 l\n9 9 l\n0 9 l\n0 0 l\nh\nW\nn\n%\n0 0 m\n1 0 l\n1 1 l\n0 1 l\n0 0 l\nh\nf\n%\nQ\n"},
        {"clip written once before the fill", "0 0 9 9 re W* f*", "0 0 m\n9 0 l\n9 9 l\n0 9 l\n0 0 l\nh\nW*\nf*\n"},
        {"text run", "BT /F1 12 Tf 10 20 Td (Hello) Tj ET", "BT\n/F1 12 Tf\n10 20 Td (Hello)Tj\nET\n"},
        {"scaling truncated, render mode", "BT /F1 12 Tf 99.9 Tz 2 Tr (a) Tj ET",
         "BT\n99 Tz\n2 Tr\n/F1 12 Tf\n0 0 Td (a)Tj\nET\n"},
        {"text matrix with five decimals", "BT /F1 12 Tf 1 0 0 1 2.000001 12.345678 Tm (a) Tj ET",
         "BT\n1 0 0 1 2 12.34568 Tm\n/F1 12 Tf\n0 0 Td (a)Tj\nET\n"},
        {"string escapes", "BT /F1 12 Tf (\\(a\\)\\\\\\310\\n) Tj ET",
         "BT\n/F1 12 Tf\n0 0 Td (\\(a\\)\\\\\\310\\n)Tj\nET\n"},
        {"empty text object", "BT /F1 12 Tf ET", ""},
    };
    for (const GoldenCase &c : cases) EXPECT_EQ(Rewrite(RewriteTestDoc(c.content)), c.expected) << c.name;
}

// Whether q/Q and BT/ET nest and close in the written content (its strings
// here hold no operator names).
bool Nested(const std::string &content) {
    std::string open;
    std::istringstream words(content);
    for (std::string w; words >> w;) {
        if (w == "q" || w == "BT") open += w[0];
        if ((w == "Q" || w == "ET") && (open.empty() || open.back() != (w == "Q" ? 'q' : 'B'))) return false;
        if (w == "Q" || w == "ET") open.pop_back();
    }
    return open.empty();
}

// Content that opens groups inside text objects, or shows text outside one,
// is written with both nesting properly and the text still shown.
TEST(XObjScanOutputDev, GroupsAndTextObjectsNest) {
    const struct {
        const char *content;
        int shows;
    } cases[] = {
        {"BT /F1 12 Tf q (a) Tj Q (b) Tj ET", 2},
        {"/F1 12 Tf (a) Tj BT (b) Tj ET", 2},
        {"BT /F1 12 Tf (a) Tj q ET Q (b) Tj", 2},
        {"q BT /F1 12 Tf (a) Tj Q", 1},
        {"(a) Tj", 0},
    };
    for (const auto &c : cases) {
        const std::string out = Rewrite(RewriteTestDoc(c.content));
        EXPECT_TRUE(Nested(out)) << c.content << "\n" << out;
        int shows = 0;
        for (size_t at = out.find("Tj"); at != std::string::npos; at = out.find("Tj", at + 1)) ++shows;
        EXPECT_EQ(shows, c.shows) << c.content << "\n" << out;
    }
}

// "Q" brings back the font and text state set before its group, and what
// was first written inside the group is written again after it.
TEST(XObjScanOutputDev, TextStateComesBackAfterRestore) {
    const std::string out = Rewrite(RewriteTestDoc(
        "BT /F1 12 Tf 2 Tc 1 Tr ET q BT /F2 8 Tf 0 Tr (a) Tj ET Q BT (b) Tj ET", "/Font << /F1 4 0 R /F2 4 0 R >>"));
    const size_t after = out.find("Q\n");
    ASSERT_NE(after, std::string::npos) << out;
    const std::string tail = out.substr(after);
    EXPECT_NE(tail.find("/F1 12 Tf"), std::string::npos) << out;
    EXPECT_NE(tail.find("2 Tc"), std::string::npos) << out;
    EXPECT_NE(tail.find("1 Tr"), std::string::npos) << out;
}

TEST(XObjScanOutputDev, APageLeftEmptyHoldsOnlyProcSet) {
    TempDir dir;
    auto s = OpenForEdit(dir.writeFile("in.pdf", RewriteTestDoc("q 0 0 1 rg Q")));
    ASSERT_TRUE(s);
    ScannedXObjectTable xobjects, fonts;
    XObjScanOutputDev dev(s->writer.get(), s->editor.get(), &xobjects, &fonts, 0, 0, 0, 0, 0, 0);
    s->doc->getPage(1)->displaySlice(&dev, 0, 0, -1, -1, -1, -1, false, 1, -1, -1, nullptr, nullptr, 72, 72);
    ScopedValue page, resources, procSet;
    s->xref()->fetch(3, 0, &page);
    EXPECT_FALSE(page->getDict()->hasKey("Contents"));
    page->dictGetResolved("Resources", &resources);
    ASSERT_TRUE(resources->isDict());
    EXPECT_EQ(resources->getDict()->getLength(), 1);
    resources->dictGetResolved("ProcSet", &procSet);
    EXPECT_TRUE(procSet->isArray());
}

TEST(XObjScanOutputDev, RemovedGlyphSplitsTheRun) {
    DeviceFlags flags;
    flags.removal = {1};
    // Helvetica a and b are 556 units wide: c starts 11.12 right of a.
    EXPECT_EQ(Rewrite(RewriteTestDoc("BT /F1 10 Tf 10 10 Td (abc) Tj ET"), flags),
              "BT\n/F1 10 Tf\n10 10 Td (a)Tj\n11.12 0 Td (c)Tj\nET\n");
    // The index counts over strings and their order.
    flags.removal = {3};
    EXPECT_EQ(Rewrite(RewriteTestDoc("BT /F1 10 Tf (ab) Tj (cd) Tj ET"), flags),
              "BT\n/F1 10 Tf\n0 0 Td (ab)Tj\n11.12 0 Td (c)Tj\nET\n");
}

TEST(XObjScanOutputDev, MarkedContent) {
    const std::string oc = "/Properties << /L1 5 0 R >>";
    const std::vector<std::string> ocg = {"<< /Type /OCG /Name (Layer) >>"};
    DeviceFlags comment;
    comment.commentOutOptionalContent = 1;
    EXPECT_EQ(Rewrite(RewriteTestDoc("/OC /L1 BDC 0 0 1 1 re f EMC", oc, ocg), comment),
              "%/OC/L1 BDC\n0 0 m\n1 0 l\n1 1 l\n0 1 l\n0 0 l\nh\nf\n%EMC\n");
    // Without a structure tree, structure marks go.
    EXPECT_EQ(Rewrite(RewriteTestDoc("/P << /MCID 0 >> BDC 0 0 1 1 re f EMC")),
              "0 0 m\n1 0 l\n1 1 l\n0 1 l\n0 0 l\nh\nf\n");
    EXPECT_EQ(Rewrite(RewriteTestDoc("/P << /MCID 0 >> BDC 0 0 1 1 re f EMC", "", {"<< /Type /StructTreeRoot >>"},
                                     "/StructTreeRoot 5 0 R")),
              "/P<</MCID 0>> BDC\n0 0 m\n1 0 l\n1 1 l\n0 1 l\n0 0 l\nh\nf\nEMC\n");
    // A replacement text that lost glyphs is neutralised; a whole one stays.
    DeviceFlags audit;
    audit.spanAudit = 1;
    const char *span = "/Span << /ActualText (ab) >> BDC BT /F1 10 Tf (ab) Tj ET EMC";
    EXPECT_EQ(Rewrite(RewriteTestDoc(span), audit),
              "/Span<</ActualText(ab)>> BDC\nBT\n/F1 10 Tf\n0 0 Td (ab)Tj\nET\nEMC\n");
    audit.removal = {0};
    EXPECT_EQ(Rewrite(RewriteTestDoc(span), audit),
              "%%%%%%%%%%%%%%%%%%%%%%%%%%%%\nBT\n/F1 10 Tf\n5.56 0 Td (b)Tj\nET\n%EMC\n");
    // Other marked content keeps its tag and MCID and loses Alt, E and
    // ActualText, also for a glyph lost inside a nested mark.
    const char *figure = "/P << /MCID 3 /Alt (secret) /E (x) >> BDC /Span << /Lang (en) >> BDC "
                         "BT /F1 10 Tf (ab) Tj ET EMC EMC";
    const std::string tagged = RewriteTestDoc(figure, "", {}, "/StructTreeRoot << /Type /StructTreeRoot >>");
    const std::string written = Rewrite(tagged, audit);
    EXPECT_EQ(written.find("secret"), std::string::npos) << written;
    EXPECT_EQ(written.find("/E"), std::string::npos) << written;
    EXPECT_NE(written.find("/P<</MCID 3>> BDC"), std::string::npos) << written;
    EXPECT_NE(written.find("/Span<</Lang(en)>> BDC"), std::string::npos) << written;
    audit.removal.clear();
    const std::string whole = Rewrite(tagged, audit);
    EXPECT_NE(whole.find("/Alt(secret)"), std::string::npos) << "nothing lost: " << whole;
}

TEST(XObjScanOutputDev, UnbalancedEmcWarnsOnce) {
    EngineMessages messages;
    EXPECT_EQ(Rewrite(RewriteTestDoc("EMC 0 0 1 1 re f")), "0 0 m\n1 0 l\n1 1 l\n0 1 l\n0 0 l\nh\nf\n");
    // One from the interpreter, one from the rewriter, which drops it.
    EXPECT_EQ(messages.count("Mismatched EMC operator"), 2);
}

TEST(XObjScanOutputDev, NumbersAndStrings) {
    const std::pair<double, const char *> numbers[] = {
        {0.0, "0"},       {1.5, "1.5"}, {2.000001, "2"}, {12.345678, "12.34568"},
        {-0.25, "-0.25"}, {1e-40, "0"}, {0.000004, "0"}, {0.000005, "0.00001"},
        {-3, "-3"}};
    for (const auto &[value, text] : numbers) {
        std::string out;
        XObjScanOutputDev::WriteContentNumber(out, value);
        EXPECT_EQ(out, text) << value;
    }
    const uint8_t bytes[] = {'(', 'a', ')', '\\', 200, 0, 7, 255};
    std::string literal, hex;
    XObjScanOutputDev::WriteContentString(literal, bytes, sizeof bytes, false, true, true);
    EXPECT_EQ(literal, std::string("(\\(a\\)\\\\\\310") + '\0' + "\7\\377)");
    XObjScanOutputDev::WriteContentString(hex, bytes, 5, true, true, true);
    EXPECT_EQ(hex, "<2861295CC8>");
}

}  // namespace
}  // namespace tavro::test
