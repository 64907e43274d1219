// Page edits through the book: inserted pages reload the document state
// between batch-edit events and keep talk records and tags; redaction
// takes the words out of the saved file.
#include "bookscripts/BookPageEdits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestWindow.h"

namespace {

using namespace tavro;
using namespace tavro::test;

// Pages of 600 x 800 points, page n drawing "Page n", the first one also
// the words given at 700, 600, 500, ...; annots: objects on the first page.
std::string WordPages(int pages, const std::vector<std::string> &words, const std::vector<std::string> &annots = {}) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
    b.addObject("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int firstAnnot = 4 + 2 * pages;
    for (int i = 0; i < pages; ++i) {
        std::string refs;
        for (size_t a = 0; i == 0 && a < annots.size(); ++a) refs += std::to_string(firstAnnot + int(a)) + " 0 R ";
        b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Resources << /Font << /F1 3 0 R >> >> "
                    "/Contents " +
                    std::to_string(5 + 2 * i) + " 0 R" + (refs.empty() ? "" : " /Annots [" + refs + "]") + " >>");
        std::string content = "BT /F1 24 Tf 72 750 Td (Page " + std::to_string(i + 1) + ") Tj ET\n";
        for (size_t w = 0; i == 0 && w < words.size(); ++w)
            content += "BT /F1 24 Tf 72 " + std::to_string(700 - 100 * int(w)) + " Td (" + words[w] + ") Tj ET\n";
        b.addStream("", content);
    }
    for (const std::string &a : annots) b.addObject(a);
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// The real writer, with a talk block stored after the PDF data.
class TalkBlockEditing : public tavro::UpdateEditingService {
public:
    std::map<std::string, std::string> LoadCustomData(const std::string &) override { return {{"Talk", "TALKS"}}; }
};

class NoChange : public CUndoInfo {
public:
    int Undo() override { return 1; }
    int Redo() override { return 1; }
};

class PageEdits : public AnnotModelBookTest {
protected:
    void ReleaseBooks() override {
        book.reset();
        window.reset();
    }
    // A book over the real writer and annotation editor, the other services
    // recording, bound to a window that records batch-edit events.
    void OpenRecorded(const std::string &bytes) {
        BookServiceFactory f;
        f.editing = [](CPDFBook &) { return std::make_unique<TalkBlockEditing>(); };
        f.annotEditing = tavro::MakeAnnotEditingService;
        f.annotManager = [this](CPDFBook &) { return std::make_unique<RecordingAnnots>(log); };
        f.talk = [this](CPDFBook &) { return std::make_unique<RecordingTalk>(log); };
        f.tags = [this](CPDFBook &) { return std::make_unique<RecordingTags>(log); };
        f.formModel = [this](CPDFBook &) { return std::make_unique<RecordingForms>(log); };
        SetBookServiceFactory(f);
        ASSERT_TRUE(OpenBytes(bytes));
        Bind();
    }
    void Bind() {
        book->CreateUndoStack();
        window = std::make_unique<plat::test::TestWindow>(plat::ui::Rect{0, 0, 800, 600});
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) {
            if (code == DOC_EVENT_BATCH_EDIT) batch.push_back(int(lParam));
            return intptr_t(0);
        });
        book->m_bookView->Attach(window.get());
    }
    // The calls logged since the mark.
    std::vector<std::string> CallsSince(size_t mark) {
        return std::vector<std::string>(log.calls.begin() + long(mark), log.calls.end());
    }
    static bool Has(const std::vector<std::string> &calls, const std::string &call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    BookServiceLog log;
    std::unique_ptr<plat::test::TestWindow> window;
    std::vector<int> batch;
};

TEST_F(PageEdits, InsertedPagesReloadTheStateAndKeepTalksAndTags) {
    log.talks = {{u"talk-1", "<talk/>"}};
    OpenRecorded(WordPages(4, {"Host"}));
    book->SetCurrentPage(3, false);
    ASSERT_GT(book->m_undoStack->BeginGroup(3), 0);
    book->m_undoStack->Push(std::make_unique<NoChange>());
    book->m_undoStack->EndGroup();
    ASSERT_TRUE(book->m_undoStack->CanUndo());
    const std::string source = dir.writeFile("source.pdf", WordPages(3, {"Inserted"}));

    const size_t mark = log.calls.size();
    EXPECT_EQ(tavro::InsertPagesFromFile(*book, 3, source, 1, 2), 1);
    EXPECT_EQ(batch, (std::vector<int>{0, 1}));
    EXPECT_EQ(book->m_pageCount, 6);
    EXPECT_EQ(book->m_renderer->m_pageCount.load(), 6);
    EXPECT_FALSE(book->m_undoStack->CanUndo());
    EXPECT_EQ(book->m_modified.load(), 1);
    const std::vector<std::string> calls = CallsSince(mark);
    for (const char *call :
         {"annots.reset", "annots.load", "forms.clear", "forms.attach", "tags.document", "talk.load TALKS"})
        EXPECT_TRUE(Has(calls, call)) << call;
    EXPECT_FALSE(Has(calls, "tags.removeAll"));
    EXPECT_FALSE(Has(calls, "talk.reset"));

    // A failing change of the structure still ends the batch and changes
    // nothing: a missing file, and redactions without marks.
    batch.clear();
    EXPECT_EQ(tavro::InsertPagesFromFile(*book, 1, dir.file("missing.pdf")), 0);
    EXPECT_EQ(tavro::ApplyRedactions(*book, 0, 0), 0);
    EXPECT_EQ(batch, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(book->m_pageCount, 6);
    EXPECT_FALSE(book->m_compactNextSave);
}

// Neither the text nor the decompressed bytes of the file hold the word;
// the words beside it stay.
void ExpectRedacted(TempDir &dir, const std::string &saved) {
    std::string text;
    RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", "-o", "-", saved}) + " 2>/dev/null", &text);
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
    EXPECT_NE(text.find("Alpha"), std::string::npos) << text;
    EXPECT_NE(text.find("Omega"), std::string::npos) << text;
    EXPECT_EQ(QpdfProblems(saved), "");
    const std::string qdf = saved + ".qdf";
    std::string out, bytes;
    RunTool(CommandLine({"qpdf", "--qdf", "--object-streams=disable", saved, qdf}), &out);
    ASSERT_TRUE(ReadFileBytes(qdf, &bytes));
    EXPECT_EQ(bytes.find("SECRET"), std::string::npos);
    EXPECT_NE(bytes.find("Omega"), std::string::npos);
    EXPECT_EQ(bytes.find("/Redact"), std::string::npos);
}

using PageEditsReference = PageEdits;

TEST_F(PageEditsReference, RedactedWordsAreGoneFromTheSavedFile) {
    REQUIRE_TOOL("mutool", "qpdf");
    BookServiceFactory f = GetBookServiceFactory();
    f.saveCompacted = tavro::SaveCompactedDocument;
    SetBookServiceFactory(f);
    const std::string mark =
        "<< /Type /Annot /Subtype /Redact /Rect [60 590 400 630] /QuadPoints [60 630 400 630 60 590 400 590] >>";
    struct Case {
        const char *name;
        std::vector<std::string> annots;
        int (*redact)(CPDFBook &);
    } cases[] = {
        {"regions", {}, [](CPDFBook &b) { return tavro::RedactRegions(b, 1, {TBox(60, 590, 400, 630)}); }},
        {"marks", {mark}, [](CPDFBook &b) { return tavro::ApplyRedactions(b, 1, 1); }},
        {"polygon",
         {},
         [](CPDFBook &b) {
             return tavro::RedactPolygon(b, 1, {{60, 590}, {400, 590}, {400, 640}, {230, 640}, {230, 630}, {60, 630}},
                                         0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenBytes(WordPages(2, {"Alpha", "SECRET", "Omega"}, c.annots)));
        ASSERT_EQ(c.redact(*book), 1);
        EXPECT_TRUE(book->m_compactNextSave);
        // Marks are saved into the document's own file, regions into another.
        const std::string saved =
            c.annots.empty() ? dir.file(std::string(c.name) + "-saved.pdf") : plat::Utf16ToUtf8(book->GetFilePath());
        ASSERT_EQ(book->SaveDocument(saved), 1);
        EXPECT_FALSE(book->m_compactNextSave);
        ASSERT_TRUE(book->IsOpen());
        ExpectRedacted(dir, saved);
    }

    // A redacted copy leaves the open document as it was.
    ASSERT_TRUE(OpenBytes(WordPages(2, {"Alpha", "SECRET", "Omega"})));
    const std::string copy = dir.file("copy.pdf");
    ASSERT_EQ(tavro::SaveRedactedCopy(*book, 1, {TBox(60, 590, 400, 630)}, copy), 1);
    EXPECT_EQ(book->m_modified.load(), 0);
    EXPECT_FALSE(book->m_compactNextSave);
    ExpectRedacted(dir, copy);
    EXPECT_EQ(tavro::SaveRedactedCopy(*book, 1, {}, dir.file("none.pdf")), 0);
}

}  // namespace
