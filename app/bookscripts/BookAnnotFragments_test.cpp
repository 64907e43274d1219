// Annotation fragments: chosen annotations of a rotated page as a one-page
// PDF, and such a file pasted onto another page, rebuilding the form model
// only when form fields came with it.
#include "bookscripts/BookAnnotFragments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/CMyPDF.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"
#include "support/book/BookStandIns.h"

namespace {

using namespace tavro;
using namespace tavro::test;

// A page turned by 90 degrees with a square, a note, a text field and a
// circle left out of the copies.
std::string RotatedPage() {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] >> >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Rotate 90 /Annots [4 0 R 5 0 R 6 0 R 7 0 R] >>");
    b.addObject("<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /C [1 0 0] >>");
    b.addObject("<< /Type /Annot /Subtype /Text /Rect [300 300 320 320] /Contents (Hello) >>");
    b.addObject("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Kim) /Rect [10 10 100 30] /P 3 0 R >>");
    b.addObject("<< /Type /Annot /Subtype /Circle /Rect [400 600 500 700] >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

class FragmentsReference : public AnnotModelBookTest {
protected:
    // The real writer and annotation editor, the models and the form
    // model recording.
    void OpenRecorded(const std::string &bytes) {
        BookServiceFactory f;
        f.editing = MakeUpdateEditingService;
        f.annotEditing = MakeAnnotEditingService;
        f.annotManager = [this](CPDFBook &) { return std::make_unique<RecordingAnnots>(log); };
        f.formModel = [this](CPDFBook &) { return std::make_unique<RecordingForms>(log); };
        SetBookServiceFactory(f);
        ASSERT_TRUE(OpenBytes(bytes));
    }
    int AnnotCount(int page) {
        EngineDocument *doc = book->m_renderer->m_doc.get();
        std::lock_guard<EngineDocument> lock(*doc);
        PageAnnotationList *list = doc->getCatalog()->getPage(page)->getAnnotList(true);
        return list ? list->getCount() : 0;
    }
    std::string Show(const std::string &file, const std::string &what) {
        std::string out;
        RunTool(CommandLine({"mutool", "show", file, what}) + " 2>/dev/null", &out);
        return out;
    }

    BookServiceLog log;
};

TEST_F(FragmentsReference, ChosenAnnotationsBecomeAOnePageDocument) {
    REQUIRE_TOOL("qpdf", "mutool");
    OpenRecorded(RotatedPage());
    const std::string out = dir.file("fragment.pdf");
    ASSERT_GT(ExportAnnotsToPdf(*book, 1, {0, 1, 2}, out, 5), 0);
    EXPECT_EQ(ExportAnnotsToPdf(*book, 1, {}, dir.file("none.pdf"), 5), 0);
    EXPECT_EQ(QpdfProblems(out), "");
    EXPECT_EQ(Show(out, "pages/1/Rotate"), "90\n");
    for (const char *box : {"pages/1/MediaBox", "pages/1/CropBox"}) {
        std::string numbers = Show(out, box);
        EXPECT_EQ(numbers.substr(0, 1), "[") << box;
        EXPECT_NE(numbers.find("5 5 325 325"), std::string::npos) << box << ": " << numbers;
    }
    const std::string annots = Show(out, "pages/1/Annots");
    int refs = 0;
    for (size_t at = annots.find(" R"); at != std::string::npos; at = annots.find(" R", at + 1)) ++refs;
    EXPECT_EQ(refs, 3) << annots;
    // Paths of mutool count from 1.
    EXPECT_EQ(Show(out, "trailer/Root/AcroForm/Fields/1/T"), "(name)\n");
}

TEST_F(FragmentsReference, PastingRebuildsTheFormModelOnlyForFields) {
    REQUIRE_TOOL("qpdf");
    OpenRecorded(RotatedPage());
    const std::string withField = dir.file("field.pdf"), markup = dir.file("markup.pdf");
    ASSERT_GT(ExportAnnotsToPdf(*book, 1, {0, 2}, withField, 5), 0);
    ASSERT_GT(ExportAnnotsToPdf(*book, 1, {0, 1}, markup, 5), 0);

    struct Case {
        const std::string *file;
        int result;
    } cases[] = {{&markup, 2}, {&withField, kPastedWithFields + 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(*c.file);
        OpenRecorded(AnnotPages({{}}));
        log.calls.clear();
        EXPECT_EQ(PasteAnnotations(*book, 1, *c.file, 50, 60), c.result);
        EXPECT_EQ(AnnotCount(1), 2);
        EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "forms.attach"), c.result > kPastedWithFields);
        EXPECT_TRUE(log.has("annots.reset"));
        EXPECT_EQ(book->m_modified.load(), 1);
        // Moved so that their union starts at the point.
        EngineDocument *doc = book->m_renderer->m_doc.get();
        double left = 1e9, bottom = 1e9;
        {
            std::lock_guard<EngineDocument> lock(*doc);
            PageAnnotationList *list = doc->getCatalog()->getPage(1)->getAnnotList(true);
            for (int i = 0; i < list->getCount(); ++i) {
                left = std::min(left, std::min(list->getAnnot(i)->rect[0], list->getAnnot(i)->rect[2]));
                bottom = std::min(bottom, std::min(list->getAnnot(i)->rect[1], list->getAnnot(i)->rect[3]));
            }
        }
        EXPECT_NEAR(left, 50, 0.01);
        EXPECT_NEAR(bottom, 60, 0.01);
        const std::string saved = Save();
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(QpdfProblems(saved), "");
    }
    EXPECT_EQ(PasteAnnotations(*book, 1, dir.writeFile("junk.pdf", "%PDF-1.4 junk"), 0, 0), 0);
    EXPECT_EQ(PasteAnnotations(*book, 9, markup, 0, 0), 0);
}

}  // namespace
