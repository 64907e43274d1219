// XFDF annotation records: a page of the nine kinds made through the
// editing service goes out to a file (well-formed, every element and
// attribute where xmllint looks) and into a clean copy, which keeps the
// geometry, colours, texts and names and draws alike in mutool; hand-made
// elements after the published format read as the standard means them.
#include "xfdf/XfdfAnnot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotEntries.h"
#include "base/Utf16.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/annotations/AnnotEditFixture.h"
#include "xfdf/XfdfData.h"

using namespace tavro::test;

namespace {

const std::u16string kName = u"n\u00e4me-\u65e5";

// Nine kinds on page 1, each with its geometry and texts.
void MakeNineKinds(PageAnnotEditor &editor) {
    tavro::AnnotPageSelection page(editor, 1);
    const double quads[8] = {100, 720, 300, 720, 100, 700, 300, 700};
    auto box = [&](const char *subtype, int r, int g, int b, double y) {
        return editor.FindAnnotByObjNum(
            editor.CreateBoxAnnot(subtype, r, g, b, u"box text", u"subj", 100, y, 300, y + 40, 0.75));
    };
    int i = box("Highlight", 255, 255, 0, 700);
    editor.SetPoints(i, quads, 4, true);
    editor.SetTextValue(i, "NM", kName);
    editor.SetNameValue(i, "IT", "HighlightNotes");
    editor.SetTextValue(i, "RC", u"<body xmlns=\"http://www.w3.org/1999/xhtml\"><p>rich <b>bold</b></p></body>");
    i = box("Underline", 0, 0, 255, 650);
    const double under[8] = {100, 680, 300, 680, 100, 660, 300, 660};
    editor.SetPoints(i, under, 4, true);
    i = box("StrikeOut", 255, 0, 0, 600);
    const double strike[8] = {100, 630, 300, 630, 100, 610, 300, 610};
    editor.SetPoints(i, strike, 4, true);
    i = box("Square", 0, 128, 0, 520);
    editor.SetFillColor(i, 0.5, 0.5, 1);
    const double dash[2] = {4, 2};
    editor.SetBorder(i, 1, dash, 2, 2);
    i = box("Circle", 128, 0, 128, 460);
    i = box("Line", 0, 0, 0, 400);
    const double line[4] = {100, 400, 300, 440};
    editor.SetPoints(i, line, 2, true);
    i = box("Ink", 0, 0, 255, 320);
    const double s1[6] = {100, 320, 150, 360, 200, 330}, s2[4] = {210, 330, 290, 350};
    editor.SetPoints(i, s1, 3, true);
    editor.SetPoints(i, s2, 2, false);
    i = box("FreeText", 0, 0, 0, 240);
    editor.SetContents(i, u"typed");
    i = editor.FindAnnotByObjNum(editor.CreateNoteAnnot(255, 200, 0, u"note", u"nsubj", 400, 700, 1));
    editor.SetAuthor(i, u"Au\u00f0thor");
}

std::vector<std::unique_ptr<CXfdfAnnot>> Collect(PageAnnotEditor &editor, int *count) {
    CXfdfData data;
    *count = data.CollectAnnotations(editor, 1);
    return data.annotations ? std::move(data.annotations->items) : std::vector<std::unique_ptr<CXfdfAnnot>>();
}

bool Near(const std::vector<double> &a, const std::vector<double> &b, double tolerance) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > tolerance) return false;
    return true;
}

// The page drawn by mutool as gray bytes; empty when it failed.
std::string Draw(const TempDir &dir, const std::string &pdf, const std::string &name) {
    const std::string out = dir.file(name);
    std::string log;
    if (RunTool(CommandLine({"mutool", "draw", "-q", "-r", "36", "-c", "gray", "-o", out, pdf, "1"}) + " 2>&1", &log) !=
        0)
        return {};
    std::string bytes;
    ReadFileBytes(out, &bytes);
    return bytes;
}

}  // namespace

TEST(XfdfAnnotReference, NineKindsTravelToACleanCopy) {
    REQUIRE_TOOL("xmllint", "mutool");
    EditorFixture source({"[]"}, {});
    ASSERT_TRUE(source.session);
    MakeNineKinds(source.editor);
    int count = 0;
    CXfdfData out;
    ASSERT_EQ(out.CollectAnnotations(source.editor, 1), 9);
    const std::string xfdf = source.dir.file("annots.xfdf");
    ASSERT_EQ(out.Save(plat::Utf8ToUtf16(xfdf), true, false), 1);

    std::string log;
    EXPECT_EQ(RunTool(CommandLine({"xmllint", "--noout", xfdf}) + " 2>&1", &log), 0) << log;
    const std::string annots = "/*[local-name()='xfdf']/*[local-name()='annots']/*";
    for (const std::string &expr :
         {annots + "[local-name()='highlight' and @page='0' and @name and @coords and @color='#FFFF00' and @intent]",
          annots + "[local-name()='highlight']/*[local-name()='contents-richtext']/*[local-name()='body']//"
                   "*[local-name()='b']",
          annots + "[local-name()='underline']", annots + "[local-name()='strikeout']",
          annots + "[local-name()='square' and @dashes='4.00,2.00' and @style='dash' and @interior-color and "
                   "@width='2.000']",
          annots + "[local-name()='circle' and @opacity='0.750']", annots + "[local-name()='line' and @start and @end]",
          annots + "[local-name()='ink']/*[local-name()='inklist']/*[local-name()='gesture'][2]",
          annots + "[local-name()='freetext']/*[local-name()='defaultappearance']",
          annots + "[local-name()='text' and @title and @subject='nsubj' and @flags]/*[local-name()='contents']"}) {
        std::string found;
        RunTool(CommandLine({"xmllint", "--xpath", "count(" + expr + ")", xfdf}) + " 2>/dev/null", &found);
        EXPECT_EQ(std::atoi(found.c_str()), 1) << expr;
    }

    EditorFixture target({"[]"}, {});
    ASSERT_TRUE(target.session);
    CXfdfData in;
    ASSERT_EQ(in.Load(plat::Utf8ToUtf16(xfdf)), 9);
    EXPECT_EQ(in.ImportAnnotations(target.editor), 9);
    const std::vector<std::unique_ptr<CXfdfAnnot>> before = Collect(source.editor, &count);
    const std::vector<std::unique_ptr<CXfdfAnnot>> after = Collect(target.editor, &count);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const CXfdfAnnot &b = *before[i], &a = *after[i];
        SCOPED_TRACE(b.kind);
        EXPECT_EQ(a.kind, b.kind);
        if (b.kind != CXfdfAnnot::kFreeText) {
            EXPECT_TRUE(Near({a.rect, a.rect + 4}, {b.rect, b.rect + 4}, 1e-3));
        }
        EXPECT_TRUE(Near(a.coords, b.coords, 1e-3));
        ASSERT_EQ(a.inkList.size(), b.inkList.size());
        for (size_t s = 0; s < b.inkList.size(); ++s) EXPECT_TRUE(Near(a.inkList[s], b.inkList[s], 1e-3));
        EXPECT_TRUE(Near({a.start, a.start + 2}, {b.start, b.start + 2}, 1e-3));
        EXPECT_EQ(a.color, b.color);
        EXPECT_EQ(a.interiorColor, b.interiorColor);
        EXPECT_EQ(a.title, b.title);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.subject, b.subject);
        EXPECT_EQ(a.intent, b.intent);
        EXPECT_EQ(a.contents, b.contents);
        EXPECT_NEAR(a.opacity, b.opacity, 1e-3);
        EXPECT_EQ(a.style, b.style);
        EXPECT_TRUE(Near(a.dashes, b.dashes, 1e-2));
    }
    EXPECT_EQ(after[0]->name, kName);
    EXPECT_NE(after[0]->richContents.find(u"<b>bold</b>"), std::u16string::npos);

    const std::string saved[2] = {source.dir.file("source.pdf"), target.dir.file("target.pdf")};
    ASSERT_GT(source.session->editor->Save(saved[0].c_str(), false), 0);
    ASSERT_GT(target.session->editor->Save(saved[1].c_str(), false), 0);
    const std::string drawn[2] = {Draw(source.dir, saved[0], "s.pgm"), Draw(target.dir, saved[1], "t.pgm")};
    ASSERT_FALSE(drawn[0].empty());
    ASSERT_EQ(drawn[0].size(), drawn[1].size());
    size_t differing = 0;
    for (size_t i = 0; i < drawn[0].size(); ++i)
        if (std::abs(int(uint8_t(drawn[0][i])) - int(uint8_t(drawn[1][i]))) > 48) ++differing;
    EXPECT_LT(differing, drawn[0].size() / 200) << "pixels differing: " << differing;
}

// Elements as other programs write them.
TEST(XfdfAnnot, ReadsHandMadeElements) {
    const std::string xml =
        "<xfdf xmlns=\"http://ns.adobe.com/xfdf/\"><annots>"
        "<highlight page=\"0\" rect=\"1,2,3,4\" coords=\"1,2,3,4,5,6,7,8,9\" flags=\"print,togglenoview\"/>"
        "<freetext page=\"2\" rotation=\"90\" rect=\"10,20,x,40\" color=\"#12AB\" style=\"cloudy\" "
        "flags=\"noview\"></freetext>"
        "<circle rotation=\"360\" flags=\"togglenovie,hidden\" color=\"#0a0B0c\"/>"
        "<ink rect=\"0,0,100,100\"><inklist><gesture>1,2;3,4; "
        "bad;5,6</gesture><gesture>7,8;9,10</gesture></inklist></ink>"
        "<text><contents-richtext><body xmlns=\"http://www.w3.org/1999/xhtml\"><p>a <i>b</i></p></body>"
        "</contents-richtext><popup open=\"YES\" rect=\"5,6,7,8\"/></text>"
        "<freetext><contents-richtext>&lt;body&gt;plain&lt;/body&gt;</contents-richtext></freetext>"
        "<polygon/><stamp/></annots></xfdf>";
    CXfdfData data;
    ASSERT_EQ(data.LoadBytes(xml), 6);
    const auto &r = data.annotations->items;
    EXPECT_EQ(r[0]->page, 1);
    EXPECT_EQ(r[0]->coords.size(), 8u);  // the unpaired ninth is not used
    EXPECT_EQ(r[0]->flags, 0x204u);
    EXPECT_EQ(r[0]->color, -1);
    EXPECT_EQ(r[1]->page, 3);
    EXPECT_EQ(r[1]->rotation, 90);
    EXPECT_EQ(r[1]->rect[0], 0);  // one bad number: all zero
    EXPECT_EQ(r[1]->color, 0);    // not seven characters: black
    EXPECT_EQ(r[1]->style, 0);
    EXPECT_EQ(r[1]->flags, 0x20u);
    EXPECT_EQ(r[2]->rotation, 0);
    EXPECT_EQ(r[2]->flags, 0x202u);
    EXPECT_EQ(r[2]->color, 0x0C0B0A);
    ASSERT_EQ(r[3]->inkList.size(), 2u);
    EXPECT_EQ(r[3]->inkList[0], (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_NE(r[4]->richContents.find(u"<p>a <i>b</i></p>"), std::u16string::npos);
    EXPECT_TRUE(r[4]->popupOpen);
    EXPECT_EQ(r[4]->popupRect[2], 7);
    EXPECT_EQ(r[5]->richContents, u"<body>plain</body>");
    EXPECT_EQ(r[0]->dashes, (std::vector<double>{3.0}));

    // Flags are whole words, the standard one written.
    EXPECT_EQ(tavro::XfdfFlagsOf("togglenoview"), 0x200u);
    EXPECT_EQ(tavro::XfdfFlagsOf("notnoview, print"), 0x4u);
    EXPECT_EQ(tavro::XfdfFlagWords(0x225), "invisible,print,noview,togglenoview");

    // Imported: rotation as the annotation's own, no colour the default.
    EditorFixture target({"[]", "[]", "[]"}, {});
    ASSERT_TRUE(target.session);
    EXPECT_EQ(data.ImportAnnotations(target.editor), 6);
    tavro::AnnotPageSelection page3(target.editor, 3);
    ASSERT_EQ(target.editor.GetAnnotCount(), 1);
    EXPECT_EQ(tavro::AnnotEntries(target.editor, 0).Int("Rotate", 0), 90) << "stored as given";
    tavro::AnnotPageSelection page1(target.editor, 1);
    double rgb[3];
    ASSERT_TRUE(target.editor.GetColor(0, &rgb[0], &rgb[1], &rgb[2]));
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 2.0);     // the default yellow, never white
    EXPECT_EQ(target.editor.GetAnnotCount(), 6);  // the pop-up and its note included
}

// A free text's default style sets its text colour, alignment, size and
// font; its default appearance is kept as given.
TEST(XfdfAnnot, FreeTextTakesItsStyle) {
    CXfdfData data;
    ASSERT_EQ(data.LoadBytes("<xfdf><annots><freetext page=\"0\" rect=\"10,10,200,60\">"
                             "<defaultappearance>0 0 1 rg /Helv 12 Tf</defaultappearance>"
                             "<defaultstyle>font: 14pt Helvetica; text-align:center; color:#FF0000</defaultstyle>"
                             "<contents>typed</contents></freetext></annots></xfdf>"),
              1);
    EditorFixture target({"[]"}, {});
    ASSERT_TRUE(target.session);
    ASSERT_EQ(data.ImportAnnotations(target.editor), 1);
    tavro::AnnotPageSelection page(target.editor, 1);
    EXPECT_EQ(target.editor.GetFontSize(0), 14);
    EXPECT_EQ(target.editor.GetAlignment(0), 1);
    double rgb[3];
    ASSERT_TRUE(target.editor.GetTextColor(0, &rgb[0], &rgb[1], &rgb[2]));
    EXPECT_EQ(rgb[0], 1);
    EXPECT_EQ(rgb[2], 0);
    tavro::AnnotEntries e(target.editor, 0);
    EXPECT_EQ(e.Text("Contents"), u"typed");
    EXPECT_NE(e.Text("DS").find(u"14pt"), std::u16string::npos);
}

// A selection is exported in page order; hidden annotations and entries
// not on their page are left out.
TEST(XfdfAnnot, ExportsASelectionInPageOrder) {
    EditorFixture f({"[5 0 R]", "[6 0 R 7 0 R]"},
                    {Annot("Square", "/NM (s)"), Annot("Circle", "/NM (c)"), Annot("Line", "/F 2 /L [0 0 5 5]")});
    ASSERT_TRUE(f.session);
    CXfdfData data;
    EXPECT_EQ(data.CollectSelectedAnnotations(f.editor, {{2, 6}, {2, 7}, {1, 99}, {1, 5}}), 2);
    EXPECT_EQ(data.annotations->items[0]->name, u"s");
    EXPECT_EQ(data.annotations->items[0]->page, 1);
    EXPECT_EQ(data.annotations->items[1]->name, u"c");
    EXPECT_EQ(data.annotations->items[1]->page, 2);
    EXPECT_EQ(data.CollectAnnotations(f.editor, 2), 2);
}

// XFDF "rotation" is the annotation's own /Rotate both ways, on pages that
// turn and pages that do not.
TEST(XfdfAnnot, RotationIsTheStoredRotateBothWays) {
    EditorFixture source({"[4 0 R]"}, {"<< /Type /Annot /Subtype /FreeText /Rect [10 10 110 60] /Rotate 90 "
                                       "/DA (/Helv 12 Tf 0 g) /Contents (turned) >>"});
    ASSERT_TRUE(source.session);
    int count = 0;
    const auto records = Collect(source.editor, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0]->rotation, 90);
    for (int rotation : {90, 270}) {
        CXfdfData data;
        ASSERT_EQ(data.LoadBytes("<xfdf><annots><freetext page=\"0\" rect=\"10,10,200,60\" rotation=\"" +
                                 std::to_string(rotation) + "\"><contents>t</contents></freetext></annots></xfdf>"),
                  1);
        EditorFixture target({"[]"}, {});
        ASSERT_TRUE(target.session);
        ASSERT_EQ(data.ImportAnnotations(target.editor), 1);
        tavro::AnnotPageSelection page(target.editor, 1);
        EXPECT_EQ(tavro::AnnotEntries(target.editor, 0).Int("Rotate", 0), rotation);
    }
}
