#include "annotations/flatten/AnnotFlatten.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "core/StrHash.h"
#include "core/Stream.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/PageAnnotation.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/annotations/AnnotEditFixture.h"
#include "support/writer/PageRewriteDoc.h"

namespace tavro::test {
namespace {

// An object holding a stream (for the fixture's plain object bodies).
std::string StreamObject(const std::string &dict, const std::string &data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string Appearance(const std::string &data, const std::string &extra = "/BBox [0 0 100 50]") {
    return StreamObject("/Type /XObject /Subtype /Form " + extra, data);
}

int AnnotCount(EngineDocument *doc, int page) {
    PageAnnotationList *list = doc->getCatalog()->getPage(page)->getAnnotList(true);
    return list ? list->getCount() : 0;
}

// The decoded data of a stream object as the document now holds it.
std::string StreamData(EditSession &s, const PDFValue &v) {
    ScopedValue stream;
    v.resolve(s.xref(), &stream);
    if (!stream->isStream()) return "";
    Stream *str = stream->getStream();
    std::string out;
    str->rewind();
    for (int c; (c = str->readByte()) >= 0;) out.push_back(char(c));
    str->close();
    return out;
}

// The page's XObject resources.
void PageXObjects(EditSession &s, int page, PDFValue *out) {
    ScopedValue dict, res;
    const ObjRef *ref = s.doc->getCatalog()->getPageRef(page);
    s.xref()->fetch(ref->num, ref->gen, &dict);
    dict->dictGetResolved("Resources", &res);
    if (res->isDict()) res->dictGetResolved("XObject", out);
}

TEST(Flatten, FormsArePlacedOnTheRectangle) {
    struct Case {
        const char *rect;
        std::string form;
        const char *pageResources;
        const char *line;
    } cases[] = {
        {"[10 20 110 70]", "", "", "q 1 0 0 1 10 20 cm /F4 Do Q"},
        {"[10 20 60 45]", "", "", "q 0.5 0 0 0.5 10 20 cm /F4 Do Q"},
        {"[60 45 10 20]", "", "", "q 0.5 0 0 0.5 10 20 cm /F4 Do Q"},
        // The BBox turned by its Matrix spans x -50..0, y 0..100.
        {"[10 20 60 120]", "/BBox [0 0 100 50] /Matrix [0 1 -1 0 0 0]", "", "q 1 0 0 1 60 20 cm /F4 Do Q"},
        {"[10 20 60 120]", "/Matrix [1 0 0 1 5 5]", "", "q 1 0 0 1 0 0 cm /F4 Do Q"},
        {"[10 20 110 70]", "", "/Resources << /XObject << /F4 5 0 R /F4_0 5 0 R >> >>",
         "q 1 0 0 1 10 20 cm /F4_1 Do Q"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EditorFixture f({std::string("[4 0 R] ") + c.pageResources},
                        {std::string("<< /Type /Annot /Subtype /Square /Rect ") + c.rect +
                             " /AP << /N 5 0 R >> /Contents (gone) >>",
                         c.form.empty() ? Appearance("1 0 0 rg 0 0 100 50 re f") : Appearance("0 g", c.form)});
        ASSERT_TRUE(f.session);
        AnnotPageSelection selection(f.editor, 1);
        ASSERT_EQ(selection.count(), 1);
        ASSERT_EQ(FlattenSelected(f.editor, 0, "A4"), 1);
        const std::string content = PageContentBytes(f.session->doc, 1);
        EXPECT_NE(content.find(std::string("/A4 BMC\n") + c.line + "\nEMC\n"), std::string::npos) << content;
        EXPECT_EQ(content.rfind("q %%TAVRO_SAVE_STATE\n", 0), 0u) << "the page's own content is wrapped";
        EXPECT_EQ(AnnotCount(f.session->doc, 1), 0);
        ScopedValue xobjects, form, type, subtype, formType, pieceInfo;
        PageXObjects(*f.session, 1, &xobjects);
        ASSERT_TRUE(xobjects->isDict());
        const std::string name = strstr(c.line, "F4_1") ? "F4_1" : "F4";
        xobjects->dictGetResolved(name.c_str(), &form);
        ASSERT_TRUE(form->isStream());
        PDFDict *d = form->getStream()->getDict();
        d->getResolved("Type", &type);
        d->getResolved("Subtype", &subtype);
        d->getResolved("FormType", &formType);
        d->getResolved("PieceInfo", &pieceInfo);
        EXPECT_TRUE(type->isName("XObject") && subtype->isName("Form") && formType->isInt());
        EXPECT_TRUE(pieceInfo->isDict());
        EXPECT_FALSE(f.HoldsDict(4)) << "the annotation object is deleted";
    }
}

TEST(Flatten, FlattenAllLeavesWidgetsLinksAndHiddenAnnotations) {
    const std::string square = "/Rect [10 10 60 60] /AP << /N 9 0 R >>";
    EditorFixture f({"[4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 10 0 R]"},
                    {Annot("Square", square), Annot("Link"), Annot("Widget", "/FT /Btn /AP << /N 9 0 R >>"),
                     Annot("Square", square + " /F 2"), Annot("Circle", "/C [0 0 1]"),
                     Appearance("0 0 1 rg 0 0 100 50 re f"), Annot("Movie", "/AP << /N << /On 9 0 R >> >> /AS /Off")});
    ASSERT_TRUE(f.session);
    ASSERT_EQ(FlattenAll(f.editor, nullptr), 1);
    EXPECT_FALSE(f.HoldsDict(4));
    EXPECT_TRUE(f.HoldsDict(5)) << "a link";
    EXPECT_TRUE(f.HoldsDict(6)) << "a widget";
    EXPECT_TRUE(f.HoldsDict(7)) << "a hidden square";
    EXPECT_FALSE(f.HoldsDict(8)) << "a circle gets an appearance and is drawn";
    EXPECT_TRUE(f.HoldsDict(10)) << "no appearance stream to draw: it stays";
    EXPECT_EQ(AnnotCount(f.session->doc, 1), 4);
    const std::string content = PageContentBytes(f.session->doc, 1);
    EXPECT_NE(content.find("/F4 Do"), std::string::npos) << content;
    EXPECT_NE(content.find("/F8 Do"), std::string::npos) << content;
}

TEST(Flatten, KindsAreChosenByWholeNames) {
    EditorFixture f({"[4 0 R 5 0 R 6 0 R]"},
                    {Annot("Text", "/AP << /N 7 0 R >>"), Annot("FreeText", "/AP << /N 7 0 R >> /DA (/Helv 9 Tf)"),
                     Annot("PolyLine", "/AP << /N 7 0 R >>"), Appearance("0 g 0 0 10 10 re f")});
    ASSERT_TRUE(f.session);
    StrHash kinds(true, 8);
    kinds.add(DynString::fromCStr("Text"), nullptr);
    kinds.add(DynString::fromCStr("Line"), nullptr);
    ASSERT_EQ(FlattenAll(f.editor, &kinds), 1);
    EXPECT_FALSE(f.HoldsDict(4));
    EXPECT_TRUE(f.HoldsDict(5)) << "Text never selects FreeText";
    EXPECT_TRUE(f.HoldsDict(6)) << "Line never selects PolyLine";
}

// Page 3's object is a stream: it cannot be flattened, and the two pages
// done before it get their old content back.
TEST(Flatten, AFailingPageLeavesEveryPageAsItWas) {
    // Pages are objects 3..7; annotations 8..12, the appearance 13.
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5 >>");
    for (int p = 0; p < 5; ++p) {
        const std::string body = "/Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 14 0 R /Annots [" +
                                 std::to_string(8 + p) + " 0 R]";
        if (p == 2)
            b.addStreamAt(3 + p, 0, body, "junk");
        else
            b.addObjectAt(3 + p, 0, "<< " + body + " >>");
        b.addObjectAt(8 + p, 0, Annot("Square", "/AP << /N 13 0 R >>"));
    }
    b.addStreamAt(13, 0, "/Type /XObject /Subtype /Form /BBox [0 0 100 50]", "0 g 0 0 10 10 re f");
    b.addStreamAt(14, 0, "", "0 0 1 rg 0 0 50 50 re f");
    b.setTrailer("Root", "1 0 R");
    TempDir dir;
    auto s = OpenForEdit(dir.writeFile("five.pdf", b.build()));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->doc->getPageCount(), 5);
    PageAnnotEditor editor;
    editor.Attach(s->doc, s->editor.get());
    const std::string before = PageContentBytes(s->doc, 1);
    EXPECT_EQ(FlattenAll(editor, nullptr), 0);
    for (int p : {1, 2}) {
        EXPECT_EQ(PageContentBytes(s->doc, p), before) << p;
        ScopedValue xobjects;
        PageXObjects(*s, p, &xobjects);
        EXPECT_FALSE(xobjects->isDict()) << p;
    }
    for (int p = 1; p <= 5; ++p) EXPECT_EQ(AnnotCount(s->doc, p), 1) << p;
    editor.Detach();
}

TEST(Flatten, BurnInDrawsTheAppliedFace) {
    EditorFixture f({"[4 0 R 5 0 R]"},
                    {Annot("Redact", "/RO 6 0 R /AP << /N 7 0 R >> /OverlayText (x)"),
                     Annot("Square", "/AP << /N 7 0 R >>"), Appearance("0 g 0 0 100 50 re f % applied"),
                     Appearance("1 0 0 RG 0 0 100 50 re S % mark")});
    ASSERT_TRUE(f.session);
    ASSERT_EQ(BurnInRedactMarks(f.editor, 0), 1);
    EXPECT_FALSE(f.HoldsDict(4));
    EXPECT_TRUE(f.HoldsDict(5)) << "only redaction marks burn in";
    ScopedValue xobjects, form;
    PageXObjects(*f.session, 1, &xobjects);
    ASSERT_TRUE(xobjects->isDict());
    xobjects->dictGetRaw("F4", &form);
    EXPECT_EQ(StreamData(*f.session, form.get()), "0 g 0 0 100 50 re f % applied");
}

TEST(Flatten, RedactAreasFromQuadPointsOrTheRectangle) {
    EditorFixture f({"[4 0 R 5 0 R]"},
                    {Annot("Redact", "/QuadPoints [0 10 10 10 0 0 10 0 20 30 40 30 20 20 40 20]"), Annot("Redact")});
    ASSERT_TRUE(f.session);
    const auto areas = GetRedactAreas(f.session->doc, 1);
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_DOUBLE_EQ(areas[0]->p[0].x, 0);  // lower left first
    EXPECT_DOUBLE_EQ(areas[0]->p[0].y, 0);
    EXPECT_DOUBLE_EQ(areas[0]->p[2].x, 10);  // upper right
    EXPECT_DOUBLE_EQ(areas[0]->p[2].y, 10);
    EXPECT_DOUBLE_EQ(areas[1]->xMin, 20);
    EXPECT_DOUBLE_EQ(areas[1]->yMax, 30);
    EXPECT_DOUBLE_EQ(areas[2]->xMin, 10);
    EXPECT_DOUBLE_EQ(areas[2]->yMin, 20);
    EXPECT_DOUBLE_EQ(areas[2]->xMax, 110);
    EXPECT_DOUBLE_EQ(areas[2]->yMax, 70);
}

TEST(Flatten, AnnotationsInAnArea) {
    // 4 Text at 10..20, 5 Popup of it, 6 a reply to 4, 7 a reply to 8,
    // 8 Square far away, 9 FreeText, 10 Redact, 11 Widget, 12 a direct Line.
    EditorFixture f({"[4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R << /Subtype /Line /Rect [12 12 18 18] >>]"},
                    {"<< /Subtype /Text /Rect [10 10 20 20] /Popup 5 0 R >>",
                     "<< /Subtype /Popup /Rect [10 10 20 20] >>",
                     "<< /Subtype /Text /Rect [300 300 310 310] /IRT 4 0 R >>",
                     "<< /Subtype /Text /Rect [10 10 20 20] /IRT 8 0 R >>",
                     "<< /Subtype /Square /Rect [400 400 500 500] >>", "<< /Subtype /FreeText /Rect [15 15 30 30] >>",
                     "<< /Subtype /Redact /Rect [0 0 50 50] >>", "<< /Subtype /Widget /Rect [10 10 40 40] >>"});
    ASSERT_TRUE(f.session);
    auto nums = [](const std::vector<AnnotId> &ids) {
        std::string s;
        for (const AnnotId &id : ids) s += std::to_string(id.num) + " ";
        return s;
    };
    const double near[4] = {0, 0, 50, 50};
    // A 45 degree quad around (15, 15) reaching no corner of the far ones.
    std::vector<std::unique_ptr<TQuad>> tilted;
    tilted.push_back(std::make_unique<TQuad>(TFPoint{15, 0}, TFPoint{30, 15}, TFPoint{15, 30}, TFPoint{0, 15}));
    struct Case {
        const double *rect;
        const std::vector<std::unique_ptr<TQuad>> *areas;
        const char *include, *exclude;
        const char *expected;
        int widgets;
    } cases[] = {
        {nullptr, nullptr, "ALL", nullptr, "4 5 8 9 10 11 -9 6 7 ", 1},
        {nullptr, nullptr, nullptr, nullptr, "4 8 9 11 -9 6 7 ", 1},
        {near, nullptr, nullptr, nullptr, "4 9 11 -9 ", 1},
        {nullptr, &tilted, nullptr, "Widget;Line", "4 9 ", 0},
        {nullptr, nullptr, "Text", nullptr, "4 6 ", 0},
        {nullptr, nullptr, nullptr, "Text Square", "9 11 -9 ", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        int widgets = 0;
        EXPECT_EQ(nums(FindPageAnnotsInArea(1, f.session->doc, c.rect, c.areas, c.include, c.exclude, &widgets)),
                  c.expected);
        EXPECT_EQ(widgets, c.widgets);
    }
}

TEST(Flatten, AnnotationsUnderRedactionsGoWithTheirPopups) {
    EditorFixture f({"[4 0 R 5 0 R 6 0 R 7 0 R]"},
                    {"<< /Subtype /Redact /Rect [0 0 50 50] >>",
                     "<< /Subtype /Text /Rect [40 40 60 60] /Popup 6 0 R /Contents (secret words) >>",
                     "<< /Subtype /Popup /Rect [300 300 400 400] /Parent 5 0 R >>",
                     "<< /Subtype /Text /Rect [100 100 120 120] /Contents (kept words) >>"});
    ASSERT_TRUE(f.session);
    ASSERT_EQ(RemoveAnnotsUnderRedactions(f.editor, 0), 1);
    EXPECT_TRUE(f.HoldsDict(4));
    EXPECT_FALSE(f.HoldsDict(5));
    EXPECT_FALSE(f.HoldsDict(6)) << "its pop-up, though outside";
    EXPECT_TRUE(f.HoldsDict(7));
}

// A page with content and annotations whose appearances are drawn by the
// flattened page as before, and as qpdf's flattening draws them.
TEST(FlattenReference, FlattenedPagesDrawAsBefore) {
    REQUIRE_TOOL("mutool", "qpdf");
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(
        3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [5 0 R 6 0 R 7 0 R] >>");
    // The page leaves a changed matrix and colour behind.
    b.addStreamAt(4, 0, "", "0 1 0 rg 20 20 160 160 re f 2 0 0 2 0 0 cm 1 0 0 rg");
    b.addObjectAt(5, 0, "<< /Type /Annot /Subtype /Square /Rect [30 30 90 60] /AP << /N 8 0 R >> >>");
    b.addObjectAt(6, 0, "<< /Type /Annot /Subtype /Ink /Rect [100 100 180 140] /AP << /N 9 0 R >> >>");
    b.addObjectAt(7, 0, "<< /Type /Annot /Subtype /Stamp /Rect [40 120 80 180] /AP << /N 10 0 R >> >>");
    b.addStreamAt(8, 0, "/Type /XObject /Subtype /Form /BBox [0 0 100 50]", "0 0 1 rg 0 0 100 50 re f");
    b.addStreamAt(9, 0, "/Type /XObject /Subtype /Form /BBox [10 10 50 30] /Matrix [1 0 0 1 -10 -10]",
                  "0.5 g 10 10 40 20 re f");
    // A form turned a quarter: its BBox maps onto the taller rectangle.
    b.addStreamAt(10, 0, "/Type /XObject /Subtype /Form /BBox [0 0 60 40] /Matrix [0 1 -1 0 0 0]",
                  "1 0 1 rg 0 0 60 20 re f 0 g 0 20 60 20 re f");
    b.setTrailer("Root", "1 0 R");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", b.build());
    auto s = OpenForEdit(in, nullptr, dir.path().c_str());
    ASSERT_TRUE(s);
    PageAnnotEditor editor;
    editor.Attach(s->doc, s->editor.get());
    ASSERT_EQ(FlattenAll(editor, nullptr), 1);
    EXPECT_EQ(AnnotCount(s->doc, 1), 0);
    const std::string out = dir.file("flat.pdf");
    ASSERT_EQ(s->editor->Save(out.c_str(), true), 1);
    editor.Detach();
    EXPECT_EQ(QpdfProblems(out), "");
    const std::string theirs = dir.file("qpdf-flat.pdf");
    std::string log;
    ASSERT_EQ(RunTool(CommandLine({"qpdf", "--flatten-annotations=all", in, theirs}) + " 2>&1", &log), 0) << log;
    RgbImage original, flattened, qpdfFlattened;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(in, 1, 72, &original, &error)) << error;
    ASSERT_TRUE(MutoolRenderRgb(out, 1, 72, &flattened, &error)) << error;
    ASSERT_TRUE(MutoolRenderRgb(theirs, 1, 72, &qpdfFlattened, &error)) << error;
    ComparisonResult r = CompareWithReference(flattened, original, ImageTolerance(), "flatten-vs-annotations");
    EXPECT_TRUE(r.ok) << r.message;
    r = CompareWithReference(flattened, qpdfFlattened, ImageTolerance(), "flatten-vs-qpdf");
    EXPECT_TRUE(r.ok) << r.message;
}

// After burn-in and a compacted save, nothing of the marks or of what lay
// under them is left in the file.
TEST(FlattenReference, BurntInMarksLeaveNothingBehind) {
    REQUIRE_TOOL("qpdf");
    EditorFixture f({"[4 0 R 5 0 R 6 0 R]"},
                    {Annot("Redact", "/Rect [0 0 50 50] /Contents (mark words) /AP << /N 7 0 R >>"),
                     "<< /Type /Annot /Subtype /Text /Rect [40 40 60 60] /Contents (secret words) >>",
                     "<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] /Contents (kept words) >>",
                     Appearance("0 g 0 0 100 50 re f")});
    ASSERT_TRUE(f.session);
    ASSERT_EQ(RemoveAnnotsUnderRedactions(f.editor, 0), 1);
    ASSERT_EQ(BurnInRedactMarks(f.editor, 0), 1);
    CPageEditSession session(f.session->editor.get());
    const std::string out = f.dir.file("burnt.pdf");
    ASSERT_GT(session.SaveAs(out.c_str(), 1, 0, 0), 0);
    const std::string qdf = f.dir.file("burnt-qdf.pdf");
    std::string log, bytes;
    ASSERT_EQ(RunTool(CommandLine({"qpdf", "--qdf", "--object-streams=disable", out, qdf}) + " 2>&1", &log), 0) << log;
    ASSERT_TRUE(ReadFileBytes(qdf, &bytes));
    EXPECT_EQ(bytes.find("secret words"), std::string::npos);
    EXPECT_EQ(bytes.find("mark words"), std::string::npos);
    EXPECT_NE(bytes.find("kept words"), std::string::npos);
}

// Every annotated corpus page flattened draws as mutool drew its
// annotations, and the file stays sound.
TEST(FlattenCorpusReference, FlattenedPagesDrawAsBefore) {
    REQUIRE_TOOL("mutool", "qpdf");
    REQUIRE_CORPUS();
    const std::vector<std::string> files = CorpusPdfFiles();
    constexpr int kDpi = 36;
    ImageTolerance tolerance;
    tolerance.meanLimit = 2;
    tolerance.outlierShare = 0.02;
    int flattenedFiles = 0;
    for (const std::string &file : files) {
        TempDir dir;
        auto s = OpenForEdit(file, nullptr, dir.path().c_str());
        SCOPED_TRACE(file);
        if (!s) {
            EXPECT_FALSE(CorpusFileShouldOpen(file)) << "does not open";
            continue;
        }
        std::vector<int> annotated;
        for (int p = 1; p <= s->doc->getPageCount(); ++p)
            if (AnnotCount(s->doc, p) > 0) annotated.push_back(p);
        if (annotated.empty()) continue;
        PageAnnotEditor editor;
        editor.Attach(s->doc, s->editor.get());
        ASSERT_EQ(FlattenAll(editor, nullptr), 1);
        const std::string out = dir.file("flat.pdf");
        ASSERT_EQ(s->editor->Save(out.c_str(), true), 1);
        editor.Detach();
        ++flattenedFiles;
        if (QpdfProblems(file).empty()) {
            EXPECT_EQ(QpdfProblems(out), "");
        }
        // Each document drawn by one mutool process: a process a page made
        // this one of the slowest tests of the suite.
        const int pages = s->doc->getPageCount();
        std::vector<RgbImage> drawnBefore, drawnAfter;
        std::string error;
        if (!MutoolRenderPagesRgb(file, pages, kDpi, &drawnBefore, &error)) continue;  // mutool cannot draw it
        MutoolRenderPagesRgb(out, pages, kDpi, &drawnAfter, &error);
        for (int p : annotated) {
            const RgbImage &a = drawnBefore[size_t(p - 1)], &b = drawnAfter[size_t(p - 1)];
            if (a.width == 0) continue;  // mutool cannot draw the source page
            ASSERT_NE(b.width, 0) << "page " << p << " of the flattened file does not draw: " << error;
            const std::string slash = file.substr(file.rfind('/') + 1);
            const ComparisonResult r =
                CompareWithReference(b, a, tolerance, "flatten-" + slash + "-" + std::to_string(p));
            EXPECT_TRUE(r.ok) << "page " << p << ": " << r.message;
        }
    }
    EXPECT_GT(flattenedFiles, 0);
}

TEST(Flatten, MatrixPreConcatClamped) {
    double m[6] = {2, 0, 0, 3, 10, 20};
    const double n[6] = {1, 0, 0, 1, 5, 5};
    MatrixPreConcatClamped(m, n);
    const double moved[6] = {2, 0, 0, 3, 20, 35};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(m[i], moved[i]) << i;
    double big[6] = {1e6, 0, 0, 1e6, 0, 0};
    const double scale[6] = {1e5, 0, 0, -1e5, 0, 0};
    MatrixPreConcatClamped(big, scale);
    EXPECT_DOUBLE_EQ(big[0], 1e10);
    EXPECT_DOUBLE_EQ(big[3], -1e10);
}

}  // namespace
}  // namespace tavro::test
