// Pages of another document as forms, as content of an existing page, and
// their annotations and links.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/StreamTestSupport.h"
#include "support/writer/EditSession.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/PageInsertion.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

// "a b c" for an array of numbers.
std::string Numbers(const PDFValue &array) {
    std::string s;
    for (int i = 0; array.isArray() && i < array.arrayGetLength(); ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%g", i ? " " : "", array.getArray()->at(i).getNum());
        s += buf;
    }
    return s;
}

// The page dictionary of page n.
void FetchPage(EditSession *s, int n, PDFValue *out) {
    const ObjRef *r = s->doc->getCatalog()->getPageRef(n);
    ASSERT_NE(r, nullptr);
    s->xref()->fetch(r->num, r->gen, out);
}

ObjRef PageRef(EditSession *s, int n) { return *s->doc->getCatalog()->getPageRef(n); }

TEST(PageImportReference, FormsOfRotatedPagesDrawLikeThePages) {
    REQUIRE_TOOL("mutool");
    struct Case {
        int rotate;
        const char *crop;
        const char *matrix;
        int width, height;  // the page as shown
    };
    const Case cases[] = {
        {0, "0 0 612 792", "1 0 0 1 0 0", 612, 792},         {90, "0 0 612 792", "0 -1 1 0 0 612", 792, 612},
        {-90, "0 0 612 792", "0 1 -1 0 792 0", 792, 612},  // the same turn as 270
        {180, "0 0 612 792", "-1 0 0 -1 612 792", 612, 792}, {270, "0 0 612 792", "0 1 -1 0 792 0", 792, 612},
        {90, "50 60 562 732", "0 -1 1 0 -60 562", 672, 512},
    };
    // Two marks that tell every turn apart.
    const std::string content = "0 0 0 rg 50 60 200 100 re f 0 0 1 rg 450 640 100 80 re f";
    PdfBuilder sb, db;
    sb.addStreamAt(20, 0, "", content);
    db.addStreamAt(20, 0, "", "q /P Do Q");
    std::vector<std::string> sourcePages, destPages;
    for (const Case &c : cases) {
        sourcePages.push_back("/MediaBox [0 0 612 792] /CropBox [" + std::string(c.crop) + "] /Rotate " +
                              std::to_string(c.rotate) + " /Contents 20 0 R /Resources << >>");
        destPages.push_back("/MediaBox [0 0 " + std::to_string(c.width) + " " + std::to_string(c.height) +
                            "] /Contents 20 0 R");
    }
    TempDir dir;
    const std::string sourcePath = dir.writeFile("src.pdf", PagesDocument(sb, sourcePages));
    const std::string destPath = dir.writeFile("dest.pdf", PagesDocument(db, destPages));
    auto dest = OpenForEdit(destPath);
    ASSERT_TRUE(dest);
    EngineDocument *source = dest->editor->OpenOtherDocument(sourcePath.c_str(), true);
    ASSERT_NE(source, nullptr);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        double rect[4] = {};
        int rotate = -1;
        const int32_t num = dest->editor->ImportPageAsForm(source, i + 1, rect, &rotate);
        ASSERT_GT(num, 0) << c.rotate;
        EXPECT_EQ(dest->editor->ImportPageAsForm(source, i + 1, nullptr, nullptr), num) << "imported once";
        EXPECT_EQ(rotate, (c.rotate + 360) % 360);
        XPDObj *form = dest->writer->FindObject(num, -1, nullptr, false);
        ASSERT_TRUE(form && form->value.isStream());
        ScopedValue matrix, bbox;
        form->value.getStream()->getDict()->getResolved("Matrix", &matrix);
        form->value.getStream()->getDict()->getResolved("BBox", &bbox);
        EXPECT_EQ(Numbers(matrix.get()), c.matrix) << c.rotate << " " << c.crop;
        EXPECT_EQ(Numbers(bbox.get()), c.crop);
        // Page i+1 of the destination draws the form.
        const ObjRef ref = PageRef(dest.get(), i + 1);
        XPDObj *page = dest->writer->EditObject(ref.num, ref.gen);
        PDFValue xobjects, resources, formRef;
        xobjects.initDict(dest->xref());
        xobjects.getDict()->set("P", *formRef.initXPDObj(form));
        resources.initDict(dest->xref());
        resources.getDict()->set("XObject", xobjects);
        page->value.getDict()->set("Resources", resources);
    }
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(dest->editor->Save(out.c_str(), true), 1);
    std::string saved;
    ASSERT_TRUE(ReadFileBytes(out, &saved));
    EXPECT_FALSE(std::regex_search(saved, std::regex("[ \\[]-0(?![0-9.])"))) << "a negative zero was written";
    for (int i = 0; i < int(std::size(cases)); ++i) {
        RgbImage ours, theirs;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(out, i + 1, 18, &ours, &error)) << error;
        ASSERT_TRUE(MutoolRenderRgb(sourcePath, i + 1, 18, &theirs, &error)) << error;
        const ComparisonResult result =
            CompareWithReference(ours, theirs, ImageTolerance{}, "page-form-" + std::to_string(i + 1));
        EXPECT_TRUE(result.ok) << cases[i].rotate << ": " << result.message;
    }
}

TEST(PageImportReference, ReplacedContentKeepsSharedObjectsAndMapsItsOwnPage) {
    REQUIRE_TOOL("qpdf");
    // Destination pages 1 and 2 share their resources and contents.
    PdfBuilder db;
    db.addObjectAt(20, 0, "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
    db.addStreamAt(21, 0, "", "BT /F1 12 Tf 10 10 Td (shared) Tj ET");
    TempDir dir;
    const std::string destPath = dir.writeFile(
        "dest.pdf", PagesDocument(db, {"/Resources 20 0 R /Contents 21 0 R", "/Resources 20 0 R /Contents 21 0 R"},
                                  "/MediaBox [0 0 200 300]"));
    // Source page 1 inherits the same MediaBox; its resources name itself
    // and page 2.
    PdfBuilder sb;
    sb.addStreamAt(20, 0, "", "0 0 1 rg 20 20 50 50 re f");
    const std::string sourcePath = dir.writeFile(
        "src.pdf", PagesDocument(sb,
                                 {"/CropBox [10 10 190 290] /Rotate 90 /Contents 20 0 R /Resources << /Properties "
                                  "<< /MC0 << /Self 3 0 R /Other 4 0 R >> >> >>",
                                  "/Contents 20 0 R"},
                                 "/MediaBox [0 0 200 300]"));
    auto dest = OpenForEdit(destPath);
    ASSERT_TRUE(dest);
    EngineDocument *source = dest->editor->OpenOtherDocument(sourcePath.c_str(), true);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(dest->editor->ReplacePageContent(1, source, 1), 1);
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(dest->editor->Save(out.c_str(), true), 1);

    auto r = OpenForEdit(out);
    ASSERT_TRUE(r);
    ScopedValue first, second, crop, rotate, contents, mc, self, other, shared, sharedContents;
    FetchPage(r.get(), 1, &first);
    FetchPage(r.get(), 2, &second);
    EXPECT_FALSE(first->getDict()->hasKey("MediaBox")) << "the inherited box equals the page's";
    first->dictGetResolved("CropBox", &crop);
    first->dictGetResolved("Rotate", &rotate);
    first->dictGetResolved("Contents", &contents);
    EXPECT_EQ(Numbers(crop.get()), "10 10 190 290");
    EXPECT_EQ(rotate->getInt(), 90);
    ASSERT_TRUE(contents->isStream());
    EXPECT_EQ(ReadAll(contents->getStream()), "0 0 1 rg 20 20 50 50 re f");
    ScopedValue resources, properties;
    first->dictGetResolved("Resources", &resources);
    resources->dictGetResolved("Properties", &properties);
    properties->dictGetResolved("MC0", &mc);
    mc->dictGetRaw("Self", &self);
    mc->dictGetRaw("Other", &other);
    ASSERT_TRUE(self->isRef());
    EXPECT_EQ(self->getRefNum(), PageRef(r.get(), 1).num) << "the source page maps onto its destination";
    EXPECT_TRUE(other->isNull()) << "other source pages are not copied";
    // Page 2 still draws with the shared objects.
    second->dictGetRaw("Resources", &shared);
    second->dictGetResolved("Contents", &sharedContents);
    ASSERT_TRUE(shared->isRef());
    EXPECT_EQ(shared->getRefNum(), 20);
    ASSERT_TRUE(sharedContents->isStream());
    EXPECT_EQ(ReadAll(sharedContents->getStream()), "BT /F1 12 Tf 10 10 Td (shared) Tj ET");
    std::string result;
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &result), 0) << result;
}

// Sources opened and deleted one after the other (a new one often at the
// same address) each have their other pages excluded.
TEST(PageImport, EverySourceHasItsPagesExcluded) {
    TempDir dir;
    PdfBuilder sb;
    sb.addStreamAt(20, 0, "", "0 0 1 rg 20 20 50 50 re f");
    const std::string sourcePath = dir.writeFile(
        "src.pdf",
        PagesDocument(sb, {"/Contents 20 0 R /Resources << /Properties << /MC0 << /Other 4 0 R >> >> >>", ""},
                      "/MediaBox [0 0 200 300]"));
    auto dest = OpenForEdit(dir.writeFile("dest.pdf", PdfBuilder::minimalDocument(3, "")));
    ASSERT_TRUE(dest);
    for (int page = 1; page <= 3; ++page) {
        std::unique_ptr<EngineDocument> source(dest->editor->OpenOtherDocument(sourcePath.c_str(), false));
        ASSERT_TRUE(source);
        ASSERT_EQ(dest->editor->ReplacePageContent(page, source.get(), 1), 1);
    }
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(dest->editor->Save(out.c_str(), true), 1);
    auto r = OpenForEdit(out);
    ASSERT_TRUE(r);
    for (int page = 1; page <= 3; ++page) {
        ScopedValue p, resources, properties, mc, other;
        FetchPage(r.get(), page, &p);
        p->dictGetResolved("Resources", &resources);
        resources->dictGetResolved("Properties", &properties);
        properties->dictGetResolved("MC0", &mc);
        ASSERT_TRUE(mc->isDict()) << page;
        mc->dictGetRaw("Other", &other);
        EXPECT_TRUE(other->isNull()) << page;
    }
    EXPECT_EQ(r->doc->getPageCount(), 3) << "no source page was copied along";
}

// The first element of an array value's entry at `key`, from a dictionary
// or an action under it.
PDFValue FirstOf(const PDFValue &annot, const char *key) {
    ScopedValue dest, first;
    annot.dictGetResolved(key, &dest);
    PDFValue v;
    if (dest->isArray() && dest->arrayGetLength() > 0) return *dest->getArray()->at(0).copyTo(&v);
    return *v.initNull();
}

std::string LinkSource(PdfBuilder &b) {
    b.addObjectAt(40, 0, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [2 /Fit] >>");
    b.addObjectAt(41, 0, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /GoTo /D [5 0 R /Fit] >> >>");
    return PagesDocument(
        b,
        {"", "/Annots [<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [5 0 R /XYZ 0 0 0] >> 40 0 R 41 0 R]",
         ""},
        "/MediaBox [0 0 200 300]");
}

TEST(PageImport, CopiedLinksLandOnTheMatchingPages) {
    TempDir dir;
    PdfBuilder sb;
    const std::string sourcePath = dir.writeFile("src.pdf", LinkSource(sb));
    auto dest = OpenForEdit(dir.writeFile("dest.pdf", PdfBuilder::minimalDocument(6, "")));
    ASSERT_TRUE(dest);
    EngineDocument *source = dest->editor->OpenOtherDocument(sourcePath.c_str(), true);
    ASSERT_NE(source, nullptr);
    // Entry -1 names the first (direct) element; entry 0 names nothing.
    const std::vector<ObjRef> list = {{-1, 0}, {0, 0}, {40, 0}, {41, 0}};
    EXPECT_EQ(dest->editor->CopyPageAnnots(5, source, 2, &list, true), 3);
    EXPECT_EQ(dest->editor->CopyPageAnnots(4, source, 2, &list, false), 3);
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(dest->editor->Save(out.c_str(), true), 1);

    auto r = OpenForEdit(out);
    ASSERT_TRUE(r);
    const int six = PageRef(r.get(), 6).num;
    ScopedValue fixed, plain;
    FetchPage(r.get(), 5, &fixed);
    FetchPage(r.get(), 4, &plain);
    ScopedValue annots, unfixed;
    fixed->dictGetResolved("Annots", &annots);
    plain->dictGetResolved("Annots", &unfixed);
    ASSERT_EQ(annots->arrayGetLength(), 3);
    ASSERT_EQ(unfixed->arrayGetLength(), 3);
    for (int i = 0; i < 3; ++i) {
        ScopedValue annot, action, p;
        annots->arrayGetResolved(i, &annot);
        annot->dictGetResolved("A", &action);
        annot->dictGetRaw("P", &p);
        EXPECT_EQ(p->getRefNum(), PageRef(r.get(), 5).num);
        // Source page 3 from page 2 onto page 5: page 6, by reference
        // (a page number is for remote destinations only).
        ScopedValue target;
        target.get() = action->isDict() ? FirstOf(action.get(), "D") : FirstOf(annot.get(), "Dest");
        ASSERT_TRUE(target->isRef()) << i;
        EXPECT_EQ(target->getRefNum(), six) << i;
    }
    // Without fix-up a reference to a source page is dropped.
    ScopedValue direct, target;
    unfixed->arrayGetResolved(0, &direct);
    target.get() = FirstOf(direct.get(), "Dest");
    EXPECT_TRUE(target->isNull());
}

TEST(PageImportReference, InsertedPagesLinkToEachOther) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    PdfBuilder sb;
    const std::string sourcePath = dir.writeFile("src.pdf", LinkSource(sb));
    auto dest = OpenForEdit(dir.writeFile("dest.pdf", PdfBuilder::minimalDocument(2, "")));
    ASSERT_TRUE(dest);
    EngineDocument *source = dest->editor->OpenOtherDocument(sourcePath.c_str(), true);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(tavro::InsertDocumentPages(dest->editor.get(), source, 2, 3, 1));
    EXPECT_FALSE(tavro::InsertDocumentPages(dest->editor.get(), source, 3, 4, 1)) << "past the source's end";
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(dest->editor->Save(out.c_str(), true), 1);

    auto r = OpenForEdit(out);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->doc->getPageCount(), 4);
    ScopedValue page, annots, first, goTo, target, action;
    FetchPage(r.get(), 2, &page);
    page->dictGetResolved("Annots", &annots);
    ASSERT_TRUE(annots->isArray());
    ASSERT_EQ(annots->arrayGetLength(), 3);
    annots->arrayGetResolved(0, &first);
    annots->arrayGetResolved(2, &goTo);
    goTo->dictGetResolved("A", &action);
    for (const PDFValue *v : {&first.get(), &action.get()}) {
        ScopedValue t;
        t.get() = FirstOf(*v, v == &first.get() ? "Dest" : "D");
        ASSERT_TRUE(t->isRef());
        EXPECT_EQ(t->getRefNum(), PageRef(r.get(), 3).num) << "source page 3 is now page 3";
    }
    std::string result;
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &result), 0) << result;
}

}  // namespace
