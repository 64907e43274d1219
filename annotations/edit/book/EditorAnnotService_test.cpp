#include "annotations/edit/book/EditorAnnotService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/AnnotRemoveUndo.h"
#include "book/CPDFBook.h"
#include "book/UndoStack.h"
#include "book/UpdateEditingService.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/annotations/AnnotEditFixture.h"
#include "support/book/BookEngineTest.h"
#include "support/book/BookStandIns.h"
#include "support/engine/TestEngineConfig.h"

namespace {

using tavro::EditorAnnotService;
using tavro::test::Annot;
using tavro::test::EditorFixture;

// Page 1: a note (5) with typed entries, a link (6); page 2: none.
EditorFixture TwoAnnots() {
    return EditorFixture(
        {"[5 0 R 6 0 R]", ""},
        {Annot("Text", "/F 4 /Count 7 /Fade 2.9 /Big 9000000000000.5 /Open true /Shut false /Name /X"), Annot("Link")});
}

// Lookups and edits by object number on the selected page; -1, the default
// or false for what is not there.
TEST(EditorAnnotService, EditsByObjectNumber) {
    tavro::test::TestEngineConfig config;  // removal keeps the objects, as under the book's undo stack
    config.load("")->setHostFlag("yes");
    EditorFixture f = TwoAnnots();
    ASSERT_TRUE(f.session);
    f.editor.Detach();
    EditorAnnotService service;
    service.Attach(f.session->doc, f.session->editor.get());
    service.SelectPage(1);
    EXPECT_EQ(service.GetFlags(5), 4);
    EXPECT_EQ(service.GetFlags(99), -1);
    struct {
        const char *key;
        int number, boolean;
    } const cases[] = {{"Count", 7, -1}, {"Fade", 2, -1},  {"Big", -5, -1}, {"Open", -5, 1},
                       {"Shut", -5, 0},  {"Name", -5, -1}, {"None", -5, -1}};
    for (const auto &c : cases) {
        EXPECT_EQ(service.GetIntValue(5, c.key, -5), c.number) << c.key;
        EXPECT_EQ(service.GetBoolValue(5, c.key), c.boolean) << c.key;
    }
    EXPECT_EQ(service.GetIntValue(99, "Count", -5), -5);
    EXPECT_TRUE(service.SetFlags(5, 2));
    EXPECT_FALSE(service.SetFlags(5, 2));  // unchanged
    EXPECT_EQ(service.GetFlags(5), 2);
    EXPECT_FALSE(service.GetChanges().empty());
    service.ResetChanges();

    EXPECT_EQ(service.RemoveAnnot(99), -1);
    EXPECT_EQ(service.RemoveAnnot(6), 1);
    EXPECT_EQ(service.GetFlags(6), -1);
    ASSERT_EQ(service.GetChanges().size(), 1u);
    EXPECT_EQ(service.GetChanges()[0].page, 1);
    EXPECT_TRUE(service.ReinsertAnnot(0, 6));
    EXPECT_EQ(service.editor().GetAnnotObjNum(0), 6);
    EXPECT_FALSE(service.ReinsertAnnot(0, 0));
    service.ReleasePage();
    EXPECT_FALSE(service.editor().HoldsSelection());

    // The manager's lookups share the selection: -1 for a missing page.
    ASSERT_NE(service.PageLookup(), nullptr);
    EXPECT_EQ(service.PageLookup()->SelectPage(1), 2);
    EXPECT_EQ(service.PageLookup()->FindAnnotByObjNum(5), 1);
    service.PageLookup()->ReleasePage();
    EXPECT_EQ(service.PageLookup()->SelectPage(9), -1);

    service.Detach();
    service.SelectPage(1);
    EXPECT_EQ(service.GetFlags(5), -1);
    service.ReleasePage();
}

// A selection that failed (no such page) releases nothing: the outer
// selection of the thread stays current.
TEST(EditorAnnotService, FailedInnerSelectionKeepsTheOuter) {
    EditorFixture f = TwoAnnots();
    ASSERT_TRUE(f.session);
    f.editor.Detach();
    EditorAnnotService service;
    service.Attach(f.session->doc, f.session->editor.get());
    service.SelectPage(1);
    service.SelectPage(7);
    service.ReleasePage();
    EXPECT_TRUE(service.editor().HoldsSelection());
    EXPECT_EQ(service.GetFlags(5), 4);
    service.ReleasePage();
    EXPECT_FALSE(service.editor().HoldsSelection());
    service.ReleasePage();  // one too many changes nothing
}

// The program's services: the writer and the annotation editor.
class BookAnnotEditing : public tavro::test::BookEngineTest {
protected:
    void SetUp() override {
        BookEngineTest::SetUp();
        previous = tavro::GetBookServiceFactory();
        tavro::BookServiceFactory f;
        f.editing = tavro::MakeUpdateEditingService;
        f.annotEditing = tavro::MakeAnnotEditingService;
        tavro::SetBookServiceFactory(f);
    }
    void TearDown() override {
        BookEngineTest::TearDown();
        tavro::SetBookServiceFactory(previous);
    }
    EditorAnnotService &service() { return static_cast<EditorAnnotService &>(*book->m_annotEditing); }
    // Whether the book's document has the annotation on the page.
    bool Has(int page, int objNum) {
        book->m_annotEditing->SelectPage(page);
        const bool found = book->m_annotEditing->GetFlags(objNum) >= 0;
        book->m_annotEditing->ReleasePage();
        return found;
    }

    tavro::BookServiceFactory previous;
    tavro::test::TempDir dir;
};

// The service follows the document: attached after open, gone after close,
// attached again on the next open.
TEST_F(BookAnnotEditing, AttachedWhileOpen) {
    EditorFixture f = TwoAnnots();
    ASSERT_TRUE(f.session);
    book = std::make_unique<CPDFBook>(kEditorBookName);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(book->OpenFile(f.path), 1);
        EXPECT_TRUE(Has(1, 5));
        EXPECT_NE(service().editor().updateEditor(), nullptr);
        book->CloseDocument();
        EXPECT_EQ(service().editor().document(), nullptr);
        EXPECT_FALSE(Has(1, 5));
    }
}

// Annotations the tools make carry the talker's name as a text string;
// without a name they carry none.
TEST_F(BookAnnotEditing, NewAnnotationsCarryTheTalkersName) {
    tavro::test::BookServiceLog log;
    tavro::BookServiceFactory f = tavro::GetBookServiceFactory();
    f.talk = [&log](CPDFBook &) { return std::make_unique<tavro::test::RecordingTalk>(log); };
    tavro::SetBookServiceFactory(f);
    using namespace std::string_literals;
    const struct {
        std::u16string name;
        std::string written;  // empty: no author
    } cases[] = {{u"Lee", "Lee"}, {u"Kim \uAE40", "\xFE\xFF\0K\0i\0m\0 \xAE\x40"s}, {u"", ""}};
    for (const auto &c : cases) {
        log.author = c.name;
        book = std::make_unique<CPDFBook>(kEditorBookName);
        const DynString *author = service().editor().DefaultAuthor();
        EXPECT_EQ(author ? author->toStdString() : "", c.written);
        EXPECT_EQ(author == nullptr, c.written.empty());
    }
    book.reset();  // its talk service logs into log
}

// On real files: the first annotation of the first annotated page removed
// through the book, the removal undone and done again, saved as an
// incremental update that reads back without it.
using BookAnnotEditingCorpusReference = BookAnnotEditing;

TEST_F(BookAnnotEditingCorpusReference, RealFilesRemoveUndoAndSave) {
    REQUIRE_TOOL("qpdf");
    REQUIRE_CORPUS();
    const std::vector<std::string> files = tavro::test::CorpusPdfFiles();
    int saved = 0;
    for (const std::string &path : files) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        if (book->OpenFile(path) != 1) {
            EXPECT_FALSE(tavro::test::CorpusFileShouldOpen(path)) << path << " does not open";
            continue;
        }
        if (!book->m_editing->UpdateEditor()) continue;
        int page = 0, objNum = 0;
        for (int p = 1; p <= book->m_pageCount && !page; ++p) {
            tavro::AnnotPageSelection s(service().editor(), p);
            if (s.count() == 0 || service().editor().GetAnnotObjNum(0) <= 0) continue;
            page = p;
            objNum = service().editor().GetAnnotObjNum(0);
        }
        if (!page) continue;
        SCOPED_TRACE(path);
        ASSERT_EQ(tavro::RemoveAnnotUndoable(*book, page, objNum), 1);
        EXPECT_FALSE(Has(page, objNum));
        EXPECT_TRUE(service().GetChanges().empty());  // the book drained them
        ASSERT_GT(book->m_undoStack->Undo(), 0);
        EXPECT_TRUE(Has(page, objNum));
        ASSERT_GT(book->m_undoStack->Redo(), 0);
        EXPECT_FALSE(Has(page, objNum));

        const std::string out = dir.file("saved" + std::to_string(saved++) + ".pdf");
        ASSERT_EQ(book->SaveCopyAs(out), 1);
        book.reset();
        std::string source, written;
        ASSERT_TRUE(tavro::test::ReadFileBytes(path, &source));
        ASSERT_TRUE(tavro::test::ReadFileBytes(out, &written));
        EXPECT_EQ(written.compare(0, source.size(), source), 0);
        // A file qpdf passes stays clean.
        if (tavro::test::QpdfProblems(path).empty()) {
            EXPECT_EQ(tavro::test::QpdfProblems(out), "");
        }
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(out), 1);
        EXPECT_FALSE(Has(page, objNum));
    }
    EXPECT_GT(saved, 0);
}

}  // namespace
