// The attachments pane's logic on real books: sizes as the list shows
// them, the corpus file's attachment as mutool reads it, three files added
// at once undone and redone in one step, a deleted annotation row that
// removes nothing and asks the view for its annotation, an encrypted
// document refusing files, and a saved change the reference tools read.
#include "panes/AttachmentPaneCore.h"

#include <gtest/gtest.h>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/panes/AttachmentDocuments.h"
#include "support/panes/OutlineDocuments.h"
#include "support/ui/TestUi.h"
#include "writer/update/EmbeddedFileStore.h"

namespace {

using namespace tavro;

class RecordingHost : public AttachmentPaneHost {
public:
    void showRows(const std::vector<AttachmentRow> &r) override {
        rows.clear();
        for (const AttachmentRow &row : r)
            rows.push_back(plat::Utf16ToUtf8(row.name) + "|" + row.page + "|" + row.size);
    }
    void selectRow(int row) override { selected = row; }
    std::vector<std::string> rows;
    int selected = -2;
};

using test::AnnotatedAttachmentDocument;

std::string PlainDocument() {
    test::PdfBuilder b;
    return test::PagesDocument(b, {"/MediaBox [0 0 200 200]"});
}

class AttachmentPane : public test::BookEngineTest {
protected:
    void Open(const std::string &path) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(path), 1);
        book->CreateUndoStack();
        window = std::make_unique<plat::test::TestWindow>(plat::ui::Rect{0, 0, 400, 400});
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) {
            events.emplace_back(int(code), lParam);
            return intptr_t(0);
        });
        book->m_bookView->Attach(window.get());
        core = std::make_unique<AttachmentPaneCore>(&host);
        core->SetBook(book.get());
    }
    void ReleaseBooks() override {
        core.reset();
        book.reset();
    }
    std::string File(const std::string &name, size_t bytes) { return dir.writeFile(name, std::string(bytes, 'x')); }

    test::EditingServiceScope editing;
    plat::test::TestUi ui;
    test::TempDir dir;
    std::unique_ptr<plat::test::TestWindow> window;
    std::vector<std::pair<int, intptr_t>> events;
    RecordingHost host;
    std::unique_ptr<AttachmentPaneCore> core;
};

TEST(AttachmentSizes, BytesKilobytesAndMegabytes) {
    EXPECT_EQ(FormatAttachmentSize(1023), "1023 Byte");
    EXPECT_EQ(FormatAttachmentSize(1024), "1.0 KB");
    EXPECT_EQ(FormatAttachmentSize(6669), "6.5 KB");
    EXPECT_EQ(FormatAttachmentSize(1048576), "1.00 MB");
    EXPECT_EQ(FormatAttachmentSize(0), "0 Byte");
}

class AttachmentPaneCorpusReference : public AttachmentPane {};

TEST_F(AttachmentPaneCorpusReference, TheCorpusAttachmentAsMutoolShowsIt) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("mutool");
    const std::string path = test::CorpusFolder() + "/py-pdf-sample-files/025-attachment_with-attachment.pdf";
    std::string shown, stream;
    ASSERT_EQ(test::RunTool("mutool show '" + path + "' trailer/Root/Names/EmbeddedFiles", &shown), 0);
    ASSERT_NE(shown.find("(image.png)"), std::string::npos);
    // The file's stream and its length, which the list shows as the size.
    const size_t ref = shown.find("/F ", shown.find("/EF"));
    const std::string number = shown.substr(ref + 3, shown.find(' ', ref + 3) - ref - 3);
    ASSERT_EQ(test::RunTool("mutool show '" + path + "' " + number, &stream), 0);
    const size_t length = stream.find("/Length ");
    ASSERT_NE(length, std::string::npos);
    const int bytes = std::stoi(stream.substr(length + 8));
    Open(path);
    ASSERT_EQ(host.rows.size(), 1u);
    EXPECT_EQ(host.rows[0], "image.png||" + FormatAttachmentSize(bytes));
    // No ModDate in the file: the date stays empty.
    EXPECT_EQ(stream.find("ModDate"), std::string::npos);
    EXPECT_TRUE(core->rows()[0].modified.empty());
}

TEST_F(AttachmentPane, ThreeFilesAddedAtOnceUndoInOneStep) {
    Open(dir.writeFile("plain.pdf", PlainDocument()));
    EXPECT_EQ(core->AddFiles({File("a.txt", 10), File("b.txt", 2000), dir.file("missing.txt"), File("c.bin", 1 << 20)}),
              3);
    core->Refill();
    EXPECT_EQ(host.rows, (std::vector<std::string>{"a.txt||10 Byte", "b.txt||2.0 KB", "c.bin||1.00 MB"}));
    EXPECT_EQ(book->m_modified, 1);
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    core->Refill();
    EXPECT_TRUE(host.rows.empty());
    ASSERT_GT(book->m_undoStack->Redo(), 0);
    core->Refill();
    EXPECT_EQ(host.rows.size(), 3u);
    // The view heard of every change.
    int notices = 0;
    for (const auto &[code, arg] : window->takePosts()) notices += code == DOC_EVENT_ATTACHMENTS_CHANGED;
    EXPECT_GE(notices, 3);
}

TEST_F(AttachmentPane, DeletingRowsAsksAndAnAnnotationsRowRemovesNothing) {
    Open(dir.writeFile("annotated.pdf", AnnotatedAttachmentDocument()));
    ASSERT_EQ(host.rows, std::vector<std::string>{"note.txt|1|5 Byte"});
    ASSERT_EQ(core->AddFiles({File("doc.txt", 3)}), 1);
    core->Refill();
    ASSERT_EQ(host.rows.size(), 2u);
    const int annotRow = core->rows()[0].item->fromAnnotation ? 0 : 1;
    // No: nothing happens.
    ui.prompt.answerMessageBox(plat::Answer::No);
    EXPECT_FALSE(core->DeleteRows({0, 1}));
    EXPECT_EQ(host.rows.size(), 2u);
    events.clear();
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    EXPECT_TRUE(core->DeleteRows({annotRow}));
    EXPECT_EQ(host.rows.size(), 2u);
    bool asked = false;
    for (const auto &[code, arg] : events) asked |= code == DOC_EVENT_ANNOTS_CHANGED && (arg >> 16) == 0xB0;
    EXPECT_TRUE(asked);
    // The document's row goes, as one undo step.
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    EXPECT_TRUE(core->DeleteRows({1 - annotRow}));
    EXPECT_EQ(host.rows, std::vector<std::string>{"note.txt|1|5 Byte"});
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    core->Refill();
    EXPECT_EQ(host.rows.size(), 2u);
    // The list's select notice selects the row.
    core->OnAttachmentsChanged(PackDocEventArg(0x50, 1));
    EXPECT_EQ(host.selected, 1);
}

class AttachmentPaneReference : public AttachmentPane {};

TEST_F(AttachmentPaneReference, AnEncryptedDocumentRefusesFiles) {
    REQUIRE_TOOL("qpdf");
    const std::string plain = PlainDocument();
    const std::string encrypted = test::QpdfEncrypted(dir.path(), plain, {"128"});
    ASSERT_FALSE(encrypted.empty());
    Open(dir.writeFile("encrypted.pdf", encrypted));
    EXPECT_FALSE(AttachmentsChangeable(book.get()));
    EXPECT_EQ(core->AddFiles({File("a.txt", 10)}), 0);
    EXPECT_TRUE(host.rows.empty());
}

TEST_F(AttachmentPaneReference, ASavedChangeReadsBackWithTheReferenceTools) {
    REQUIRE_TOOL("mutool", "qpdf");
    Open(dir.writeFile("annotated.pdf", AnnotatedAttachmentDocument()));
    ASSERT_EQ(core->AddFiles({File("report.txt", 42)}), 1);
    const std::string out = dir.file("saved.pdf");
    ASSERT_EQ(book->SaveCopyAs(out), 1);
    EXPECT_EQ(test::QpdfProblems(out), "");
    std::string shown;
    ASSERT_EQ(test::RunTool("mutool show '" + out + "' trailer/Root/Names/EmbeddedFiles", &shown), 0);
    EXPECT_NE(shown.find("report.txt"), std::string::npos) << shown;
}

}  // namespace
