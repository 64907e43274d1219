// Annotation editing through the real writers: editable lists turn direct
// annotation dictionaries into writer objects, the accessors change the
// writer's copies, and both the incremental and the full save keep the
// changes where other programs read them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "writer/XTavroIncrementalWriter.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

// Page 1 holds a direct Square, a Text object, a direct FreeText and a
// Stamp whose appearance is a transparency group (outer form, group form
// MWFOForm, inner Form). With annotsObject the page's Annots refers to an
// array object (10).
struct EditFixture {
    explicit EditFixture(TempDir &dir, bool annotsObject = false) {
        PdfBuilder b;
        const std::string annots = "[<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] /C [0 0 0] >> 5 0 R "
                                   "<< /Type /Annot /Subtype /FreeText /Rect [60 60 200 90] /DA (0.5 g /Helv 12 Tf) "
                                   "/DS (font: 12pt Helvetica; color:#808080) "
                                   "/RC (<body><p><span style=\"font-size:12pt\">Hi</span></p></body>) >> 6 0 R ]";
        b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
        b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        b.addObjectAt(3, 0,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R /Annots " +
                          (annotsObject ? std::string("10 0 R") : annots) + " >>");
        if (annotsObject) b.addObjectAt(10, 0, annots);
        b.addStreamAt(4, 0, "", "0 0 1 rg 0 0 10 10 re f");
        b.addObjectAt(5, 0, "<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] /Contents (note) >>");
        b.addObjectAt(6, 0, "<< /Type /Annot /Subtype /Stamp /Rect [200 200 260 240] /AP << /N 7 0 R >> >>");
        b.addStreamAt(7, 0,
                      "/Type /XObject /Subtype /Form /BBox [0 0 60 40] /Resources << /XObject << /MWFOForm 8 0 R >> >>",
                      "/MWFOForm Do");
        b.addStreamAt(8, 0,
                      "/Type /XObject /Subtype /Form /BBox [0 0 60 40] /Group << /S /Transparency >> "
                      "/Resources << /XObject << /Form 9 0 R >> >>",
                      "/Form Do");
        b.addStreamAt(9, 0, "/Type /XObject /Subtype /Form /BBox [0 0 60 40]", "1 0 0 rg 0 0 60 40 re f");
        b.setTrailer("Root", "1 0 R");
        path = dir.writeFile("annots.pdf", b.build());
    }
    std::string path;
};

EngineDocument *Open(const std::string &path) {
    return new EngineDocument(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
}

// The writer's editable copy of an annotation's dictionary.
PDFDict *Editable(XTavroWriter *w, const PageAnnotation *a) {
    XPDObj *obj = w->EditObject(a->ref.num, a->ref.gen);
    return obj && obj->value.isDict() ? obj->value.getDict() : nullptr;
}

// Makes the page's list editable and changes each annotation; gives the
// new objects the list made.
void EditPage(XTavroWriter *w) {
    EngineDocument *doc = w->getDocument();
    PageAnnotationList *list = doc->getPage(1)->getAnnotList(true);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getCount(), 4);
    // The direct dictionaries are writer objects now, numbered after the
    // document's objects; the others keep their numbers.
    EXPECT_GT(list->getAnnot(0)->ref.num, 9);
    EXPECT_EQ(list->getAnnot(0)->ref.gen, -1);
    EXPECT_EQ(list->getAnnot(1)->ref, (ObjRef{5, 0}));
    EXPECT_EQ(list->getAnnot(2)->ref.gen, -1);
    EXPECT_EQ(list->getAnnot(3)->ref, (ObjRef{6, 0}));
    // A second editable list over the rewritten Annots makes nothing new.
    const size_t objects = w->getObjects().size();
    {
        ScopedValue annots;
        doc->getPage(1)->getAnnots()->resolve(doc->getXRef(), &annots);
        PageAnnotationList again(doc, &annots.get(), 1, false);
        EXPECT_EQ(again.getCount(), 4);
        EXPECT_EQ(again.getAnnot(0)->ref, list->getAnnot(0)->ref);
    }
    EXPECT_EQ(w->getObjects().size(), objects);

    PageAnnotation *square = list->getAnnot(0);
    PDFDict *d = Editable(w, square);
    ASSERT_NE(d, nullptr);
    square->setStrokeColor(d, 1, 0, 0);
    square->setFillColor(d, 0, 1, 0);
    const double dashes[] = {3, 2};
    square->setBorder(d, 1, dashes, 2, 2.5);
    SetAnnotContents(d, DynString::fromCStr("edited"));
    EXPECT_EQ(square->border->width, 2.5);

    PageAnnotation *text = list->getAnnot(1);
    d = Editable(w, text);
    ASSERT_NE(d, nullptr);
    text->setStrokeColor(d, 0, 0, 1);
    SetAnnotContents(d, nullptr);

    PageAnnotation *freeText = list->getAnnot(2);
    d = Editable(w, freeText);
    ASSERT_NE(d, nullptr);
    freeText->setFontSize(d, 9.75);
    freeText->setQuadding(d, 2);

    PageAnnotation *stamp = list->getAnnot(3);
    d = Editable(w, stamp);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(stamp->forgetAppearanceForm(d, "N"), 2);
    stamp->setRotation(d, 90);
}

// What a reader sees of the edited page, through our engine.
// Before a save the new objects have no generation yet.
void CheckEdited(EngineDocument *doc, bool saved) {
    XRefTable *xref = doc->getXRef();
    ScopedValue annots;
    doc->getPage(1)->getAnnots()->resolve(xref, &annots);
    PageAnnotationList list(doc, &annots.get(), 1, true);
    ASSERT_EQ(list.getCount(), 4);
    for (int i = 0; i < 4; ++i) {
        // Every annotation is an object of the file now.
        EXPECT_GT(list.getAnnot(i)->ref.num, 0) << i;
        EXPECT_GE(list.getAnnot(i)->ref.gen, saved ? 0 : -1) << i;
    }
    auto dict = [&](int i, PDFValue *out) { return annots->arrayGetResolved(i, out)->getDict(); };
    ScopedValue v0, v1, v2, v3, contents, q, ds;
    const PDFDict *square = dict(0, &v0);
    double r = -1, g = -1, b = -1;
    EXPECT_TRUE(list.getAnnot(0)->getStrokeColor(square, &r, &g, &b));
    EXPECT_EQ(r + g + b, 1.0);
    EXPECT_EQ(r, 1.0);
    EXPECT_TRUE(list.getAnnot(0)->getFillColor(square, &r, &g, &b));
    EXPECT_EQ(g, 1.0);
    EXPECT_EQ(list.getAnnot(0)->border->style, 1);
    EXPECT_EQ(list.getAnnot(0)->border->width, 2.5);
    ASSERT_EQ(list.getAnnot(0)->border->dashCount, 2);
    square->getResolved("Contents", &contents);
    ASSERT_TRUE(contents->isString());
    EXPECT_EQ(contents->getString()->toStdString(), "edited");

    const PDFDict *text = dict(1, &v1);
    EXPECT_TRUE(list.getAnnot(1)->getStrokeColor(text, &r, &g, &b));
    EXPECT_EQ(b, 1.0);
    ScopedValue noContents;
    EXPECT_FALSE(text->getResolved("Contents", &noContents)->isString());

    const PDFDict *freeText = dict(2, &v2);
    EXPECT_EQ(list.getAnnot(2)->getFontSize(freeText), 9.75);
    EXPECT_EQ(freeText->getResolved("Q", &q)->getInt(), 2);
    // The colour before the font stays grey.
    EXPECT_TRUE(list.getAnnot(2)->getFontColor(freeText, &r, &g, &b));
    EXPECT_NEAR(r, 0.5, 0.01);
    // The runs of the rich contents follow the size.
    ScopedValue rc;
    freeText->getResolved("RC", &rc);
    ASSERT_TRUE(rc->isString());
    EXPECT_NE(rc->getString()->toStdString().find("font-size:9.75pt"), std::string::npos)
        << rc->getString()->toStdString();

    const PDFDict *stamp = dict(3, &v3);
    EXPECT_EQ(list.getAnnot(3)->getRotation(stamp), 90);
    ScopedValue gone8, gone9, outer;
    EXPECT_TRUE(xref->fetch(8, 0, &gone8)->isNull());
    EXPECT_TRUE(xref->fetch(9, 0, &gone9)->isNull());
    EXPECT_TRUE(xref->fetch(7, 0, &outer)->isStream());
}

// What mutool reads of the edited annotations.
std::string MutoolShow(const std::string &path, const std::string &what) {
    std::string out;
    RunTool(CommandLine({"mutool", "show", path, what}) + " 2>&1", &out);
    return out;
}

void CheckWithTools(const std::string &path) {
    EXPECT_EQ(QpdfProblems(path), "");
    EXPECT_NE(MutoolShow(path, "pages/1/Annots/1/Contents").find("edited"), std::string::npos);
    // mutool counts array elements from 1.
    EXPECT_EQ(MutoolShow(path, "pages/1/Annots/*/C"), "[ 1 0 0 ]\n[ 0 0 1 ]\nnull\nnull\n");
    EXPECT_NE(MutoolShow(path, "pages/1/Annots/3/DA").find("9.75 Tf"), std::string::npos)
        << MutoolShow(path, "pages/1/Annots/3/DA");
    EXPECT_EQ(MutoolShow(path, "pages/1/Annots/4/Rotate"), "90\n");
    // The group form is gone (a freed object, or no entry); the outer
    // appearance stays.
    const std::string group = MutoolShow(path, "pages/1/Annots/4/AP/N/Resources/XObject/MWFOForm");
    EXPECT_NE(group.find("null"), std::string::npos) << group;
    EXPECT_EQ(group.find("stream"), std::string::npos) << group;
    EXPECT_NE(MutoolShow(path, "pages/1/Annots/4/AP/N").find("/MWFOForm Do"), std::string::npos);
}

}  // namespace

TEST(AnnotEditingReference, IncrementalSave) {
    REQUIRE_TOOL("mutool", "qpdf");
    for (bool annotsObject : {false, true}) {
        SCOPED_TRACE(annotsObject ? "Annots object" : "direct Annots");
        TempDir dir;
        EditFixture f(dir, annotsObject);
        std::string before;
        ASSERT_TRUE(ReadFileBytes(f.path, &before));
        {
            XTavroIncrementalWriter w(int32_t(before.size()));
            ASSERT_EQ(w.AttachDocument(Open(f.path)), xwOk);
            EditPage(&w);
            // Readers of the open document see the edits before any save.
            CheckEdited(w.getDocument(), false);
            ASSERT_EQ(w.SaveToFile(f.path.c_str()), xwOk);
        }
        std::string after;
        ASSERT_TRUE(ReadFileBytes(f.path, &after));
        EXPECT_EQ(after.compare(0, before.size(), before), 0);
        CheckWithTools(f.path);
        // An Annots array object takes the new elements itself.
        if (annotsObject) {
            EXPECT_NE(MutoolShow(f.path, "3").find("/Annots 10 0 R"), std::string::npos) << MutoolShow(f.path, "3");
        }
        std::unique_ptr<EngineDocument> doc(Open(f.path));
        ASSERT_TRUE(doc->isOk());
        EXPECT_FALSE(doc->getXRef()->isRebuilt());
        CheckEdited(doc.get(), true);
    }
}

TEST(AnnotEditingReference, FullSave) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir dir;
    EditFixture f(dir);
    const std::string out = dir.path() + "/full.pdf";
    {
        XTavroWriter w;
        ASSERT_EQ(w.AttachDocument(Open(f.path)), xwOk);
        EditPage(&w);
        ASSERT_EQ(w.WriteToFile(out.c_str()), xwOk);
    }
    CheckWithTools(out);
    std::unique_ptr<EngineDocument> doc(Open(out));
    ASSERT_TRUE(doc->isOk());
    CheckEdited(doc.get(), true);
}

namespace {

// Gives every annotation of page 1 a colour and its index as Contents.
int EditAllOnFirstPage(XTavroWriter *w) {
    PageAnnotationList *list = w->getDocument()->getPage(1)->getAnnotList(true);
    if (!list) return 0;
    for (int i = 0; i < list->getCount(); ++i) {
        PageAnnotation *a = list->getAnnot(i);
        PDFDict *d = Editable(w, a);
        if (!d) return -1;
        a->setStrokeColor(d, 0, 0.5, 1);
        SetAnnotContents(d, DynString::format("edited {0:d}", i));
    }
    return list->getCount();
}

void CheckAllOnFirstPage(const std::string &path, int count) {
    EXPECT_EQ(QpdfProblems(path), "");
    std::string expected;
    for (int i = 0; i < count; ++i) expected += "(edited " + std::to_string(i) + ")\n";
    EXPECT_EQ(MutoolShow(path, "pages/1/Annots/*/Contents"), expected);
    std::unique_ptr<EngineDocument> doc(Open(path));
    ASSERT_TRUE(doc->isOk());
    ScopedValue annots;
    doc->getPage(1)->getAnnots()->resolve(doc->getXRef(), &annots);
    PageAnnotationList list(doc.get(), &annots.get(), 1, true);
    ASSERT_EQ(list.getCount(), count);
    for (int i = 0; i < count; ++i) {
        ScopedValue dict;
        annots->arrayGetResolved(i, &dict);
        double r = -1, g = -1, b = -1;
        EXPECT_TRUE(list.getAnnot(i)->getStrokeColor(dict->getDict(), &r, &g, &b));
        EXPECT_EQ(g, 0.5);
        EXPECT_GT(list.getAnnot(i)->ref.num, 0);
    }
}

}  // namespace

// Files made by other programs, with direct and indirect annotations:
// every annotation of the first page edited, saved both ways.
TEST(AnnotEditingCorpusReference, CorpusFilesSaveTheirEdits) {
    REQUIRE_TOOL("mutool", "qpdf");
    REQUIRE_CORPUS();
    namespace fs = std::filesystem;
    const fs::path corpus = tavro::test::CorpusFolder();
    for (const char *name : {"py-pdf-sample-files/024-annotations_annotated_pdf.pdf",
                             "pdf20examples/PDF-2.0-UTF-8-string-and-annotation.pdf"}) {
        SCOPED_TRACE(name);
        std::string source;
        ASSERT_TRUE(ReadFileBytes((corpus / name).string(), &source)) << "missing from the corpus";
        TempDir dir;
        const std::string updated = dir.writeFile("update.pdf", source);
        const std::string full = dir.path() + "/full.pdf";
        int count = 0;
        {
            XTavroIncrementalWriter w(int32_t(source.size()));
            ASSERT_EQ(w.AttachDocument(Open(updated)), xwOk);
            count = EditAllOnFirstPage(&w);
            ASSERT_GT(count, 0);
            ASSERT_EQ(w.SaveToFile(updated.c_str()), xwOk);
        }
        CheckAllOnFirstPage(updated, count);
        {
            XTavroWriter w;
            ASSERT_EQ(w.AttachDocument(Open((corpus / name).string())), xwOk);
            ASSERT_EQ(EditAllOnFirstPage(&w), count);
            ASSERT_EQ(w.WriteToFile(full.c_str()), xwOk);
        }
        CheckAllOnFirstPage(full, count);
    }
}
