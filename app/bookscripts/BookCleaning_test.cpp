// Hidden data removed from a book's document: what each cleaning counts,
// what stays, and that the saved update checks clean without it.
#include "bookscripts/BookCleaning.h"

#include <gtest/gtest.h>

#include <string>

#include "book/CMyPDF.h"
#include "bookscripts/BookFormModel.h"
#include "bookscripts/BookPageEdits.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "forms/CFormModel.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"

namespace {

using namespace tavro;
using namespace tavro::test;

// One page holding every kind of annotation, a text field, three
// attachments, a thumbnail, page and document metadata and Info.
std::string CleaningDocument(bool withInfo) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R /AcroForm << /Fields [7 0 R] >> "
                "/Names << /EmbeddedFiles << /Names [(a.txt) 20 0 R (b.txt) 21 0 R (c.txt) 22 0 R] >> >> >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Thumb 4 0 R /Metadata 6 0 R "
                "/Annots [7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R] >>");
    b.addStream("/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8", std::string(3, '\x7f'));
    b.addStream("/Type /Metadata /Subtype /XML", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    b.addStream("/Type /Metadata /Subtype /XML", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    b.addObject("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [10 10 100 30] /P 3 0 R >>");
    b.addObject("<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] >>");
    b.addObject("<< /Type /Annot /Subtype /Text /Rect [300 300 320 320] >>");
    b.addObject(
        "<< /Type /Annot /Subtype /Highlight /Rect [50 500 150 520] /QuadPoints [50 520 150 520 50 500 150 500] >>");
    b.addObject("<< /Type /Annot /Subtype /Redact /Rect [400 400 450 450] >>");
    b.addObject("<< /Type /Annot /Subtype /Link /Rect [400 600 450 620] /Border [0 0 0] >>");
    b.addObject("<< /Type /Annot /Subtype /Screen /Rect [400 650 450 700] >>");
    b.addObject("<< /Type /Annot /Subtype /Sound /Rect [500 650 520 670] >>");
    b.addObject("<< /Type /Annot /Subtype /FileAttachment /Rect [500 700 520 720] /FS 20 0 R >>");
    for (int i = 16; i < 20; ++i) b.addObject("null");
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        b.addObject(std::string("<< /Type /Filespec /F (") + name + ") /EF << /F 23 0 R >> >>");
    b.addStream("/Type /EmbeddedFile", "hello");
    if (withInfo) {
        const int info = b.addObject("<< /Title (Secret) /Author (Someone) >>");
        b.setTrailer("Info", std::to_string(info) + " 0 R");
    }
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

class Cleaning : public AnnotModelBookTest {
protected:
    Cleaning() {
        BookServiceFactory f = GetBookServiceFactory();
        f.formModel = tavro::MakeBookFormModel;
        SetBookServiceFactory(f);
    }
    // The subtypes left on page 1, in order.
    std::string Kinds() {
        std::lock_guard<EngineDocument> lock(*doc());
        PageAnnotationList *list = doc()->getCatalog()->getPage(1)->getAnnotList(true);
        std::string kinds;
        for (int i = 0; list && i < list->getCount(); ++i)
            kinds += std::string(list->getAnnot(i)->getSubtypeName()) + " ";
        return kinds;
    }
    EngineDocument *doc() { return book->m_renderer->m_doc.get(); }
};

TEST_F(Cleaning, AnnotationGroupsRemoveTheirKindsOnly) {
    struct Case {
        int groups;
        int removed;
        const char *left;
    } cases[] = {
        {tavro::kAnnotGroupComments, 3, "Widget Redact Link Screen Sound FileAttachment "},
        {tavro::kAnnotGroupLinksAndMedia, 3, "Widget Square Text Highlight Redact FileAttachment "},
        {tavro::kAnnotGroupAttachments, 1, "Widget Square Text Highlight Redact Link Screen Sound "},
        {tavro::kAnnotGroupFields | tavro::kAnnotGroupComments, 4, "Redact Link Screen Sound FileAttachment "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.groups);
        ASSERT_TRUE(OpenBytes(CleaningDocument(true)));
        EXPECT_EQ(tavro::RemoveAnnotsOfKinds(*book, c.groups), c.removed);
        EXPECT_EQ(Kinds(), c.left);
        EXPECT_EQ(book->m_modified.load(), 1);
    }
    // Fields went from the form with their widgets.
    EXPECT_EQ(tavro::FormModelOf(*book)->GetFieldCount(), 0);
}

using CleaningReference = Cleaning;

TEST_F(CleaningReference, DocumentDataGoesAndMissingDataIsNoChange) {
    REQUIRE_TOOL("qpdf");
    ASSERT_TRUE(OpenBytes(CleaningDocument(false)));
    EXPECT_FALSE(tavro::RemoveDocInfo(*book));
    EXPECT_EQ(book->m_modified.load(), 0);

    ASSERT_TRUE(OpenBytes(CleaningDocument(true)));
    EXPECT_TRUE(tavro::RemoveDocInfo(*book));
    EXPECT_FALSE(tavro::RemoveDocInfo(*book));
    EXPECT_TRUE(tavro::RemoveMetadata(*book));
    EXPECT_FALSE(tavro::RemoveMetadata(*book));
    EXPECT_EQ(tavro::RemoveAttachments(*book), 3);
    EXPECT_EQ(tavro::RemoveAttachments(*book), 0);
    EXPECT_EQ(tavro::RemoveThumbsAndMetadata(*book, true, true), 2);
    EXPECT_EQ(tavro::RemoveFormFields(*book), 1);
    EXPECT_EQ(tavro::FormModelOf(*book)->GetFieldCount(), 0);
    const std::string saved = Save();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(QpdfProblems(saved), "");
    std::string out;
    RunTool(CommandLine({"qpdf", "--show-object=trailer", saved}), &out);
    EXPECT_EQ(out.find("/Info"), std::string::npos) << out;
    RunTool(CommandLine({"qpdf", "--show-object=1", saved}), &out);
    EXPECT_EQ(out.find("/Metadata"), std::string::npos) << out;
    EXPECT_EQ(out.find("a.txt"), std::string::npos) << out;
    RunTool(CommandLine({"qpdf", "--show-object=3", saved}), &out);
    EXPECT_EQ(out.find("/Thumb"), std::string::npos) << out;
    EXPECT_EQ(out.find("/Metadata"), std::string::npos) << out;

    // Removing Info alone is an update of its own.
    ASSERT_TRUE(OpenBytes(CleaningDocument(true)));
    EXPECT_TRUE(tavro::RemoveDocInfo(*book));
    const std::string again = Save();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(QpdfProblems(again), "");
    RunTool(CommandLine({"qpdf", "--show-object=trailer", again}), &out);
    EXPECT_EQ(out.find("/Info"), std::string::npos) << out;
}

// Real files: everything cleaned out and a region of the first page
// redacted, then saved whole; a file qpdf found clean stays clean.
class CleaningCorpusReference : public Cleaning, public ::testing::WithParamInterface<int> {};

TEST_P(CleaningCorpusReference, CleanedAndRedactedFilesCheckClean) {
    REQUIRE_TOOL("qpdf", "mutool");
    REQUIRE_CORPUS();
    const std::vector<std::string> corpus = CorpusPdfShard(GetParam());
    BookServiceFactory f = GetBookServiceFactory();
    f.saveCompacted = SaveCompactedDocument;
    SetBookServiceFactory(f);
    for (const std::string &file : corpus) {
        SCOPED_TRACE(file);
        if (!QpdfProblems(file).empty()) continue;
        book = std::make_unique<CPDFBook>(kEditorBookName);
        if (book->OpenFile(file) != 1) {
            EXPECT_FALSE(CorpusFileShouldOpen(file)) << "does not open";
            continue;
        }
        if (book->m_renderer->GetSecurityHandler() || !UpdateEditingOf(*book)) continue;
        const int pages = book->m_pageCount;
        RemoveAnnotsOfKinds(*book, kAnnotGroupFields | kAnnotGroupAttachments | kAnnotGroupComments |
                                       kAnnotGroupLinksAndMedia);
        RemoveFormFields(*book);
        RemoveAttachments(*book);
        RemoveThumbsAndMetadata(*book, true, true);
        RemoveMetadata(*book);
        RemoveDocInfo(*book);
        double box[4] = {0, 0, 0, 0};
        ASSERT_TRUE(book->GetPageCropBox(1, box));
        const double w = box[2] - box[0], h = box[3] - box[1];
        RedactRegions(*book, 1, {TBox(box[0] + w / 4, box[1] + h / 4, box[2] - w / 4, box[3] - h / 4)});
        const std::string saved = dir.file("cleaned-" + std::to_string(++files) + ".pdf");
        ASSERT_EQ(SaveCompactedDocument(*book, saved + ".probe"), 1) << "probe";
        ASSERT_EQ(book->SaveDocument(saved), 1);
        EXPECT_EQ(book->m_pageCount, pages);
        EXPECT_EQ(QpdfProblems(saved), "");
        // A whole-document save stamps its date into an Info of its own;
        // nothing of the file's Info comes back.
        std::string info;
        RunTool(CommandLine({"mutool", "show", saved, "trailer/Info"}) + " 2>/dev/null", &info);
        for (const char *key : {"/Title", "/Author", "/Producer", "/Creator", "/Subject", "/Keywords"})
            EXPECT_EQ(info.find(key), std::string::npos) << info;
        book.reset();
    }
}
INSTANTIATE_TEST_SUITE_P(Shards, CleaningCorpusReference, ::testing::Range(0, kCorpusShards));

}  // namespace
