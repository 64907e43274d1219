#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "core/CachedBlockStream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/writer/EditSession.h"
#include "support/writer/EditedCopy.h"
#include "support/writer/PageRewriteDoc.h"

namespace tavro::test {
namespace {

// Pages saying "Page N" (the word given); page 3 has a note, page 4 a text
// field's widget.
std::string NumberedPages(int count, const std::string &word = "Page") {
    PdfBuilder b;
    b.addObjectAt(20, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addObjectAt(21, 0, "<< /Type /Annot /Subtype /Text /Rect [10 150 30 170] /Contents (Note) >>");
    b.addObjectAt(22, 0, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ann) /Rect [10 120 90 140] >>");
    std::vector<std::string> pages;
    for (int n = 1; n <= count; ++n) {
        const int content = b.addStream("", "BT /F1 12 Tf 20 100 Td (" + word + " " + std::to_string(n) + ") Tj ET");
        std::string page = "/MediaBox [0 0 200 200] /Resources << /Font << /F1 20 0 R >> >> /Contents " +
                           std::to_string(content) + " 0 R";
        if (n == 3) page += " /Annots [21 0 R]";
        if (n == 4) page += " /Annots [22 0 R]";
        pages.push_back(page);
    }
    return PagesDocument(b, pages, "", count >= 4 ? "/AcroForm << /Fields [22 0 R] >>" : "");
}

// The numbers of the "Page N" lines of a file, in page order.
std::vector<int> PageWords(const std::string &path, const std::string &word = "Page") {
    std::string text;
    RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", "-o", "-", path}) + " 2>/dev/null", &text);
    std::vector<int> out;
    const std::regex line(word + " (\\d+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back(std::stoi((*it)[1]));
    return out;
}

using Opened = EditedCopy;

int AnnotCount(EditSession &s, int page) {
    ScopedValue dict, annots;
    const ObjRef *ref = s.doc->getCatalog()->getPageRef(page);
    s.xref()->fetch(ref->num, ref->gen, &dict);
    dict->dictGetResolved("Annots", &annots);
    return annots->isArray() ? annots->arrayGetLength() : 0;
}

TEST(PageRangesReference, ExportedRangesHoldTheirPagesInOrder) {
    REQUIRE_TOOL("mutool", "qpdf");
    Opened src(NumberedPages(10));
    ASSERT_TRUE(src.edit);
    struct Case {
        std::vector<int> ranges;
        std::vector<int> pages;
        int annots;  // on the first exported page
    };
    const Case cases[] = {
        {{3, 3}, {3}, 1}, {{5, 100}, {5, 6, 7, 8, 9, 10}, 0}, {{0, 2}, {1, 2}, 0}, {{1, 1, 1, 1}, {1, 1}, 0},
        {{4, 4}, {4}, 1},
    };
    CPageEditSession session(src.edit->editor.get());
    for (const Case &c : cases) {
        const std::string label = std::to_string(c.ranges[0]) + "-" + std::to_string(c.ranges[1]);
        const std::string out = src.dir.file("pages-" + label + ".pdf");
        ASSERT_EQ(session.ExportPageRanges(c.ranges, out.c_str()), 1) << label;
        EXPECT_EQ(QpdfProblems(out), "") << label;
        EXPECT_EQ(PageWords(out), c.pages) << label;
        std::unique_ptr<EditSession> exported = OpenForEdit(out);
        ASSERT_TRUE(exported) << label;
        EXPECT_EQ(exported->doc->getPageCount(), int(c.pages.size())) << label;
        EXPECT_EQ(AnnotCount(*exported, 1), c.annots) << label;
        // The widget's field comes along; without a widget no form is made.
        ScopedValue form, fields;
        exported->doc->getCatalog()->getAcroForm()->resolve(exported->xref(), &form);
        if (form->isDict()) form->dictGetResolved("Fields", &fields);
        EXPECT_EQ(fields->isArray() ? fields->arrayGetLength() : 0, c.pages[0] == 4 ? 1 : 0) << label;
    }
    EXPECT_EQ(session.ExportPageRanges({3}, src.dir.file("none.pdf").c_str()), 0) << "no pair";
    // Without a path the document is a temporary stream behind a handle.
    const int handle = session.ExportPageRanges({2, 3}, nullptr);
    ASSERT_GE(handle, CDocUpdateEditor::kFirstHandle);
    std::unique_ptr<CachedBlockStream> stream(static_cast<CachedBlockStream *>(src.edit->editor->TakeHandle(handle)));
    ASSERT_TRUE(stream);
    std::string bytes;
    stream->rewind();
    for (int c; (c = stream->readByte()) >= 0;) bytes.push_back(char(c));
    const std::string fromHandle = src.dir.writeFile("handle.pdf", bytes);
    EXPECT_EQ(QpdfProblems(fromHandle), "");
    EXPECT_EQ(PageWords(fromHandle), (std::vector<int>{2, 3}));
    EXPECT_EQ(src.edit->writer->CountChangedObjects(), 0) << "the source is unchanged";
}

TEST(PageRangesReference, InsertedPagesGoBeforeTheFirstOrAfterTheLast) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir files;
    const std::string source = files.writeFile("source.pdf", NumberedPages(3, "Inserted"));
    struct Case {
        int position;
        const std::vector<int> *ranges;
        std::vector<int> target, inserted;
    };
    const std::vector<int> second = {2, 2};
    const Case cases[] = {
        {0, nullptr, {1, 2}, {1, 2, 3}},
        {99, nullptr, {1, 2}, {1, 2, 3}},
        {1, &second, {1, 2}, {2}},
    };
    for (const Case &c : cases) {
        Opened dst(NumberedPages(2, "Target"));
        ASSERT_TRUE(dst.edit);
        CPageEditSession session(dst.edit->editor.get());
        ASSERT_EQ(session.InsertPagesFromFile(c.position, source.c_str(), c.ranges), 1) << c.position;
        const std::string out = dst.dir.file("out.pdf");
        ASSERT_EQ(dst.edit->editor->Save(out.c_str(), false), 1);
        EXPECT_EQ(PageWords(out, "Target"), c.target) << c.position;
        EXPECT_EQ(PageWords(out, "Inserted"), c.inserted) << c.position;
        std::unique_ptr<EditSession> saved = OpenForEdit(out);
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->doc->getPageCount(), int(c.target.size() + c.inserted.size()));
        std::string first;
        RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", "-o", "-", out, "1"}) + " 2>/dev/null", &first);
        EXPECT_NE(first.find(c.position == 0 ? "Inserted 1" : "Target 1"), std::string::npos) << first;
        EXPECT_EQ(QpdfProblems(out), "");
    }
    Opened dst(NumberedPages(2, "Target"));
    CPageEditSession session(dst.edit->editor.get());
    EXPECT_EQ(session.InsertPagesFromFile(0, files.file("missing.pdf").c_str(), nullptr), 0);
    EXPECT_EQ(dst.edit->doc->getPageCount(), 2);
}

TEST(PageRangesReference, ABlankPageTakesItsNeighboursShape) {
    REQUIRE_TOOL("qpdf");
    PdfBuilder b;
    b.addStreamAt(20, 0, "", "BT /F1 12 Tf 20 20 Td (Wide) Tj ET");
    Opened d(PagesDocument(b, {"/MediaBox [0 0 300 100] /Rotate 90 /Contents 20 0 R"}));
    ASSERT_TRUE(d.edit);
    CPageEditSession session(d.edit->editor.get());
    ASSERT_EQ(session.InsertBlankPage(0), 1);
    ASSERT_EQ(session.InsertBlankPage(5), 1) << "past the end: after the last";
    ASSERT_EQ(d.edit->doc->getPageCount(), 3);
    for (int p : {1, 3}) {
        DocPage *page = d.edit->doc->getCatalog()->getPage(p);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->getRotate(), 90) << p;
        EXPECT_DOUBLE_EQ(page->getMediaBox()[2], 300) << p;
        EXPECT_DOUBLE_EQ(page->getMediaBox()[3], 100) << p;
        EXPECT_EQ(PageContentBytes(d.edit->doc, p), "") << p;
    }
    EXPECT_NE(PageContentBytes(d.edit->doc, 2).find("(Wide)"), std::string::npos);
    const std::string out = d.dir.file("out.pdf");
    ASSERT_EQ(d.edit->editor->Save(out.c_str(), false), 1);
    EXPECT_EQ(QpdfProblems(out), "");
}

TEST(PageRangesReference, AnAreaIsExportedCroppedAndAloneUnlessAMarkLiesInIt) {
    REQUIRE_TOOL("mutool", "qpdf");
    PdfBuilder b;
    b.addObjectAt(20, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addObjectAt(21, 0, "<< /Type /Annot /Subtype /Redact /Rect [10 30 90 60] >>");
    b.addStreamAt(22, 0, "",
                  "BT /F1 12 Tf 120 300 Td (Kept words) Tj ET BT /F1 12 Tf 120 600 Td (Left out) Tj ET "
                  "BT /F1 12 Tf 20 40 Td (Marked) Tj ET");
    Opened d(PagesDocument(
        b, {"/MediaBox [0 0 612 792] /Resources << /Font << /F1 20 0 R >> >> /Contents 22 0 R /Annots [21 0 R]"}));
    ASSERT_TRUE(d.edit);
    CPageEditSession session(d.edit->editor.get());
    const std::string marked = d.dir.file("marked.pdf");
    const std::vector<TBox> aroundMark = {TBox(0, 0, 100, 100)};
    EXPECT_EQ(session.ExportPageAreas(1, &aroundMark, nullptr, marked.c_str(), 0), 0);
    EXPECT_NE(access(marked.c_str(), F_OK), 0) << "no file for an area with a redaction mark";

    const std::string out = d.dir.file("area.pdf");
    const std::vector<TBox> area = {TBox(100.123, 200.456, 300.001, 400.999)};
    ASSERT_EQ(session.ExportPageAreas(1, &area, nullptr, out.c_str(), 5), 1);
    EXPECT_EQ(QpdfProblems(out), "");
    std::string text;
    RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", "-o", "-", out}) + " 2>/dev/null", &text);
    EXPECT_NE(text.find("Kept words"), std::string::npos) << text;
    std::string bytes;
    RunTool(CommandLine({"qpdf", "--qdf", "--object-streams=disable", out, "-"}) + " 2>/dev/null", &bytes);
    EXPECT_EQ(bytes.find("Left out"), std::string::npos) << "content outside the area is not written";
    EXPECT_EQ(bytes.find("Marked"), std::string::npos);
    EXPECT_EQ(bytes.find("/Redact"), std::string::npos);
    std::unique_ptr<EditSession> exported = OpenForEdit(out);
    ASSERT_TRUE(exported);
    ASSERT_EQ(exported->doc->getPageCount(), 1);
    const double *crop = exported->doc->getCatalog()->getPage(1)->getCropBox();
    const double want[4] = {95.12, 195.45, 305.01, 406};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(crop[i], want[i], 1e-6) << i;
    EXPECT_EQ(d.edit->writer->CountChangedObjects(), 0) << "the source is unchanged";
}

TEST(PageRangesReference, OverlappingCropRectanglesClipToTheirUnion) {
    REQUIRE_TOOL("mutool");
    Opened d(RewriteTestDoc("1 0 0 rg 0 0 200 200 re f"));
    ASSERT_TRUE(d.edit);
    const std::string out = d.dir.file("area.pdf");
    CPageEditSession session(d.edit->editor.get());
    const std::vector<TBox> areas = {TBox(10, 10, 110, 110), TBox(60, 60, 160, 160)};
    ASSERT_EQ(session.ExportPageAreas(1, &areas, nullptr, out.c_str(), 0), 1);
    RgbImage page;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(out, 1, 72, &page, &error)) << error;
    ASSERT_EQ(page.width, 150);
    // Pixel (x, y) of the page space, the crop box starting at (10, 10).
    auto red = [&](int x, int y) {
        const uint8_t *p = &page.pixels[(size_t(160 - y) * page.width + size_t(x - 10)) * 3];
        return p[0] > 200 && p[1] < 60;
    };
    EXPECT_TRUE(red(85, 85)) << "the overlap";
    EXPECT_TRUE(red(30, 30));
    EXPECT_TRUE(red(140, 140));
    EXPECT_FALSE(red(140, 30)) << "outside both";
    EXPECT_FALSE(red(30, 140));
}

}  // namespace
}  // namespace tavro::test
