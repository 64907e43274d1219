#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Utf16.h"
#include "book/BlankDocument.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestUi.h"

namespace {

std::string Bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool Exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
        tavro::test::PdfBuilder b;
        b.addPageTree(2, "");
        original = b.build();
        path = dir.writeFile("report.pdf", original);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(path), 1);
    }
    void TearDown() override {
        book.reset();
        ShutdownEngineGlobals();
    }

    plat::test::TestUi ui;
    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
    std::string original, path;
    std::unique_ptr<CPDFBook> book;
};

TEST_F(SaveTest, WithoutEditsToItsOwnPathNothingIsWritten) {
    struct stat before, after;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    sleep(0);
    EXPECT_EQ(book->SaveDocument(path), 1);
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(Bytes(path), original);
}

TEST_F(SaveTest, OtherSpellingsOfTheOpenFileSaveInPlace) {
    const std::string link = dir.path() + "/link.pdf";
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    for (const std::string &spelling : {link, dir.path() + "/./report.pdf"}) {
        EXPECT_EQ(book->SaveCopyAs(spelling), 1);
        EXPECT_EQ(Bytes(path), original);
    }
    // Another letter case is another file: written, the open one untouched.
    const std::string upper = dir.path() + "/Report.pdf";
    EXPECT_EQ(book->SaveCopyAs(upper), 1);
    EXPECT_EQ(Bytes(upper), original);
    EXPECT_EQ(Bytes(path), original);
}

TEST_F(SaveTest, SaveAsMovesTheDocumentAndFailuresKeepEverything) {
    const std::string target = dir.path() + "/copy.pdf";
    dir.writeFile("copy.pdf", "old bytes");
    EXPECT_EQ(book->SaveCopyAs(dir.path() + "/missing/x.pdf"), 0);
    EXPECT_FALSE(Exists(dir.path() + "/missing"));
    EXPECT_EQ(book->SaveDocument(dir.path() + "/missing/x.pdf"), 0);
    EXPECT_EQ(plat::Utf16ToUtf8(book->GetFilePath()), path);
    EXPECT_EQ(Bytes(target), "old bytes");
    EXPECT_EQ(book->SaveDocument(target), 1);
    EXPECT_EQ(Bytes(target), original);
    EXPECT_EQ(plat::Utf16ToUtf8(book->GetFilePath()), target);
    EXPECT_TRUE(Exists(path));  // a real file stays where it was
    EXPECT_EQ(book->m_pageCount, 2);
}

// A copy without edits replaces its target like every save: the target's
// mode stays, a new file gets 0644 less the umask, and the umask is never
// changed.
TEST_F(SaveTest, CopiesKeepTheModeAndLeaveTheUmask) {
    const mode_t saved = umask(027);
    const std::string existing = dir.writeFile("shared.pdf", "old bytes");
    chmod(existing.c_str(), 0604);
    EXPECT_EQ(book->SaveCopyAs(existing), 1);
    EXPECT_EQ(book->SaveCopyAs(dir.path() + "/fresh.pdf"), 1);
    const mode_t during = umask(saved);
    EXPECT_EQ(during, mode_t(027));
    struct stat st;
    ASSERT_EQ(stat(existing.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0604));
    EXPECT_EQ(Bytes(existing), original);
    ASSERT_EQ(stat((dir.path() + "/fresh.pdf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
}

// A file nobody may write is not replaced: the save fails with the
// system's reason, the path and what was kept; a file with a second name
// gets the new bytes under both.
TEST_F(SaveTest, AReadOnlyTargetRefusesAndAHardLinkSeesTheSave) {
    plat::test::TestWindow window(plat::ui::Rect{0, 0, 200, 200});
    book->m_bookView->Attach(&window);
    const std::string locked = dir.writeFile("locked.pdf", "old bytes");
    chmod(locked.c_str(), 0444);
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    EXPECT_EQ(book->SaveCopyAs(locked), 0);
    EXPECT_EQ(Bytes(locked), "old bytes");
    struct stat st;
    ASSERT_EQ(stat(locked.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0444));
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    const std::string said = ui.prompt.messageBoxes()[0].text;
    EXPECT_NE(said.find("Permission denied"), std::string::npos) << said;
    EXPECT_NE(said.find(locked), std::string::npos) << said;
    EXPECT_NE(said.find("unchanged"), std::string::npos) << said;

    const std::string first = dir.writeFile("first.pdf", "old bytes"), second = dir.path() + "/second.pdf";
    ASSERT_EQ(link(first.c_str(), second.c_str()), 0);
    EXPECT_EQ(book->SaveCopyAs(second), 1);
    EXPECT_EQ(Bytes(first), original);
    EXPECT_EQ(Bytes(second), original);
    book->m_bookView->Attach(nullptr);
}

TEST_F(SaveTest, EndingAPrintJobPostsThePagesPrinted) {
    plat::test::TestWindow window;
    book->m_bookView->Attach(&window);
    EXPECT_EQ(book->BeginPrint(u"", 3, 7, nullptr, 0, 1), 1);
    EXPECT_EQ(book->m_printJob, 1);
    book->EndPrint(u"", 3, 7, nullptr, 0, 1);
    EXPECT_EQ(book->m_printJob, 0);
    EXPECT_EQ(window.takePosts(), (std::vector<std::pair<uint32_t, intptr_t>>{{DOC_EVENT_PRINTED, 5}}));
    book->m_bookView->Attach(nullptr);
}

TEST_F(SaveTest, SaveAsOfABlankDocumentRetitlesIt) {
    book = std::make_unique<CPDFBook>(kEditorBookName);
    const std::u16string title = u"Untitled";
    ASSERT_EQ(book->CreateBlankDocument(tavro::BlankDocumentText().size(), &title), 1);
    const std::string folder = book->m_tempFolder;
    const std::string target = dir.path() + "/new.pdf";
    EXPECT_EQ(book->SaveDocument(target), 1);
    EXPECT_EQ(Bytes(target), tavro::BlankDocumentText());
    EXPECT_EQ(plat::Utf16ToUtf8(book->GetFilePath()), target);
    EXPECT_EQ(book->m_title, u"new.pdf");
    EXPECT_TRUE(book->m_displayName.empty());
    EXPECT_FALSE(Exists(folder + "/doc.tmp"));
    // No temporary file is left beside the target.
    int files = 0;
    for (const auto &e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);  // report.pdf and new.pdf
}

}  // namespace

TEST_F(SaveTest, CompactedOntoAnotherFileAndOntoItsOwn) {
    const std::string other = dir.file("small.pdf");
    ASSERT_EQ(book->SaveCompacted(other), 1);
    CPDFBook reread(kEditorBookName);
    ASSERT_EQ(reread.OpenFile(other), 1);
    EXPECT_EQ(reread.m_pageCount, 2);
    EXPECT_EQ(Bytes(other).find("\nxref"), std::string::npos) << "a cross-reference stream, no table";
    // Its own file is replaced by rename once complete: the book still
    // reads the one it opened, and the file opens anew.
    struct stat before, after;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ASSERT_EQ(book->SaveCompacted(path), 1);
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(book->m_pageCount, 2);
    CPDFBook again(kEditorBookName);
    EXPECT_EQ(again.OpenFile(path), 1);
    // A target that cannot be written leaves nothing.
    EXPECT_EQ(book->SaveCompacted(dir.file("missing/small.pdf")), 0);
    EXPECT_FALSE(Exists(dir.file("missing/small.pdf")));
}
