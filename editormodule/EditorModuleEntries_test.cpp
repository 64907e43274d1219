// The module's entry points as hosts call them, on the seam's scripted
// prompt: what each answers and what it produces.
#include "editormodule/EditorModuleEntries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "annotations/edit/book/EditorAnnotService.h"
#include "base/Utf16.h"
#include "book/BookServices.h"
#include "book/CPDFBook.h"
#include "editormodule/CInputBM.h"
#include "editormodule/CPDFPageChange.h"
#include "editormodule/CTavroEditorModuleApp.h"
#include "editormodule/TavroEditorModule.h"
#include "support/Fixtures.h"
#include "support/NumberedPages.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/panes/OutlineDocuments.h"
#include "support/ui/TestUi.h"

namespace tavro {
namespace {

using plat::Answer;
using plat::FileDialogResult;

class EditorModuleEntries : public ::testing::Test {
protected:
    EditorModuleEntries() : previous_(GetBookServiceFactory()), app_(dir_.path()) {
        BookServiceFactory books;
        AddEditingServices(books);
        SetBookServiceFactory(books);
        app_.InitInstance();
    }
    ~EditorModuleEntries() override {
        app_.ExitInstance();
        SetBookServiceFactory(previous_);
    }
    std::u16string Pages(int n, const char *name = "report.pdf") {
        return plat::Utf8ToUtf16(dir_.writeFile(name, test::NumberedPages(n)));
    }
    static std::string Out(const char16_t *buffer) { return plat::Utf16ToUtf8(buffer); }

    plat::test::TestUi ui_;
    test::TempDir dir_;
    BookServiceFactory previous_;
    CTavroEditorModuleApp app_;
    char16_t out_[kModuleBufferUnits] = {};
};

// The entries whose results mutool and qpdf read back.
class EditorModuleEntriesReference : public EditorModuleEntries {};

TEST_F(EditorModuleEntriesReference, PageChangesWriteANewFile) {
    REQUIRE_TOOL("mutool", "qpdf");
    struct Case {
        int mode, page, result, pages;
    };
    const Case cases[] = {
        {kPageChangeDelete, 2, kModuleDone, 3},  // acts at once, unconfirmed
        {kPageChangeInsert, 4, kModuleDone, 5},  // after the last
        {kPageChangeDuplicate, 1, kModuleDone, 5}, {kPageChangeDelete, 0, kModuleNoFile, 0},  // refused, not page 1
        {kPageChangeDelete, 5, kModuleNoFile, 0},  {kPageChangeInsert, 5, kModuleNoFile, 0},
    };
    const std::u16string source = Pages(4);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.page));
        out_[0] = 0;
        EXPECT_EQ(ShowPageChange(app_, c.mode, source.c_str(), out_, c.page), c.result);
        if (c.result != kModuleDone) continue;
        const std::string produced = Out(out_);
        EXPECT_EQ(produced.rfind(app_.tempFolder() + "/", 0), 0u) << produced;
        EXPECT_EQ(test::MutoolPageCount(produced), c.pages);
        EXPECT_EQ(test::QpdfProblems(produced), "");
    }
    EXPECT_EQ(ShowPageChange(app_, kPageChangeDelete, source.c_str(), nullptr, 2), kModuleNoBuffer);
    // The only page stays: nothing is produced.
    EXPECT_EQ(ShowPageChange(app_, kPageChangeDelete, Pages(1, "one.pdf").c_str(), out_, 1), kModuleNoFile);
}

TEST_F(EditorModuleEntriesReference, TheFileOutlineEditorWritesACopyWithTheEditedOutline) {
    REQUIRE_TOOL("mutool", "qpdf");
    const std::u16string source = plat::Utf8ToUtf16(dir_.writeFile("outline.pdf", test::ThreeLevelOutlineDocument()));
    ui_.prompt.answerDialog(kInputBMDialog, Answer::Ok,
                            {{"text", "Intro     1\r\n Part     2\r\nAppendix ..... 4\r\n"}});
    ASSERT_EQ(ShowInputBM(app_, source.c_str(), out_), kModuleDone);
    std::string outline;
    ASSERT_EQ(test::RunTool(test::CommandLine({"mutool", "show", Out(out_), "outline"}), &outline), 0);
    EXPECT_NE(outline.find("\"Intro\"\t#page=1"), std::string::npos) << outline;
    EXPECT_NE(outline.find("\t\"Part\"\t#page=2"), std::string::npos) << outline;
    EXPECT_NE(outline.find("\"Appendix\"\t#page=4"), std::string::npos) << outline;
    EXPECT_EQ(outline.find("One"), std::string::npos) << "the old outline is gone";
    EXPECT_EQ(test::QpdfProblems(Out(out_)), "");
    // Cancelled, nothing is written.
    ui_.prompt.answerDialog(kInputBMDialog, Answer::Cancel);
    EXPECT_EQ(ShowInputBM(app_, source.c_str(), out_), kModuleCancelled);
}

TEST_F(EditorModuleEntries, AFileThatDoesNotOpenIsReportedAndProducesNothing) {
    const std::string missing = dir_.file("missing.pdf");
    ui_.prompt.answerMessageBox(Answer::Ok);
    EXPECT_EQ(ShowPageChange(app_, kPageChangeDelete, plat::Utf8ToUtf16(missing).c_str(), out_, 1), kModuleNoFile);
    ASSERT_EQ(ui_.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui_.prompt.messageBoxes()[0].caption, "Extract Page");
    EXPECT_EQ(ui_.prompt.messageBoxes()[0].icon, plat::Icon::Error);
}

TEST_F(EditorModuleEntriesReference, ExportReportsTheFileOrTheFolder) {
    REQUIRE_TOOL("mutool");
    const std::u16string source = Pages(5);
    // Cancelled in the range dialog: nothing produced, never 1.
    ui_.prompt.answerDialog(kPageChangeDialog, Answer::Cancel);
    EXPECT_EQ(ShowPageChange(app_, kPageChangeExtract, source.c_str(), out_, 0), kModuleNoFile);
    ui_.prompt.answerDialog(kPageChangeDialog, Answer::Cancel);
    EXPECT_EQ(ShowPageChange(app_, kPageChangeExtract, source.c_str(), nullptr, 0), kModuleNoBuffer);
    // Confirmed, the file dialog cancelled.
    ui_.prompt.answerDialog(kPageChangeDialog, Answer::Ok);
    ui_.prompt.answerFileDialog(std::nullopt);
    EXPECT_EQ(ShowPageChange(app_, kPageChangeExtract, source.c_str(), out_, 0), kModuleNoFile);

    // Pages 2 to 4 into one file.
    const std::string file = dir_.file("part.pdf");
    ui_.prompt.answerDialog(kPageChangeDialog, Answer::Ok, {{kPageChangeFirst, "2"}, {kPageChangeLast, "4"}});
    ui_.prompt.answerFileDialog(FileDialogResult{{file}, 0});
    EXPECT_EQ(ShowPageChange(app_, kPageChangeExtract, source.c_str(), out_, 0), kModuleDone);
    EXPECT_EQ(Out(out_), file);
    EXPECT_EQ(test::MutoolPageCount(file), 3);
    EXPECT_EQ(ui_.prompt.fileDialogs().back().mode, plat::FileDialogRequest::Mode::Save);
    EXPECT_EQ(ui_.prompt.fileDialogs().back().title, "Import to Page");

    // Each page into a file of its own: the folder is reported.
    const std::string folder = dir_.file("pages");
    mkdir(folder.c_str(), 0700);
    auto separate = [&](std::optional<Answer> replace) {
        ui_.prompt.answerDialog(kPageChangeDialog, Answer::Ok,
                                {{kPageChangeFirst, "2"}, {kPageChangeLast, "4"}, {kPageChangeSeparate, "1"}});
        ui_.prompt.answerFileDialog(FileDialogResult{{folder}, 0});
        if (replace) ui_.prompt.answerMessageBox(*replace);
        return ShowPageChange(app_, kPageChangeExtract, source.c_str(), out_, 0);
    };
    EXPECT_EQ(separate(std::nullopt), kModuleDone);
    EXPECT_EQ(Out(out_), folder);
    EXPECT_EQ(ui_.prompt.fileDialogs().back().title, "Select Folder");
    for (int p = 2; p <= 4; ++p) EXPECT_EQ(test::MutoolPageCount(folder + "/report_" + std::to_string(p) + ".pdf"), 1);
    struct stat st;
    EXPECT_NE(stat((folder + "/report_1.pdf").c_str(), &st), 0);
    // Again: asked once before the three files are replaced; No keeps them.
    EXPECT_EQ(separate(Answer::No), kModuleNoFile);
    EXPECT_EQ(separate(Answer::Yes), kModuleDone);
    EXPECT_EQ(ui_.prompt.messageBoxes().size(), 2u);
}

TEST_F(EditorModuleEntriesReference, ImportInsertsTheChosenFile) {
    REQUIRE_TOOL("mutool", "qpdf");
    const std::u16string source = Pages(3);
    const std::string other = plat::Utf16ToUtf8(Pages(2, "other.pdf"));
    ui_.prompt.answerFileDialog(FileDialogResult{{other}, 0});
    EXPECT_EQ(ShowPageChange(app_, kPageChangeImport, source.c_str(), out_, 1), kModuleDone);
    EXPECT_EQ(test::MutoolPageCount(Out(out_)), 5);
    EXPECT_EQ(test::QpdfProblems(Out(out_)), "");
    EXPECT_EQ(ui_.prompt.fileDialogs().back().title, "Export to Page");
    ui_.prompt.answerFileDialog(std::nullopt);
    EXPECT_EQ(ShowPageChange(app_, kPageChangeImport, source.c_str(), out_, 1), kModuleNoFile);
}

TEST_F(EditorModuleEntries, HostBookEntriesHandBackWhatWasChosen) {
    CPDFBook book(nullptr);
    ASSERT_EQ(book.OpenFile(plat::Utf16ToUtf8(Pages(3))), 1);
    std::u16string chosen = u"kept";
    // Confirmed without a file: 1, the host's string unchanged.
    ui_.prompt.answerFileDialog(std::nullopt);
    EXPECT_EQ(ShowImportPageEx(app_, u"", 1, &chosen, &book), kModuleCancelled);
    EXPECT_EQ(chosen, u"kept");
    ui_.prompt.answerFileDialog(FileDialogResult{{"/data/in.pdf"}, 0});
    EXPECT_EQ(ShowImportPageEx(app_, u"", 1, &chosen, &book), kModuleDone);
    EXPECT_EQ(chosen, u"/data/in.pdf");
    EXPECT_EQ(book.m_pageCount, 3) << "the module inserts nothing into the host's book";

    ui_.prompt.answerDialog(kPageChangeDialog, Answer::Ok);
    ui_.prompt.answerFileDialog(FileDialogResult{{dir_.file("x.pdf")}, 0});
    EXPECT_EQ(ShowExportPageEx(app_, u"", &book), kModuleDone);
    ui_.prompt.answerDialog(kPageChangeDialog, Answer::Cancel);
    EXPECT_EQ(ShowExportPageEx(app_, u"", &book), kModuleCancelled);
    struct stat st;
    EXPECT_NE(stat(dir_.file("x.pdf").c_str(), &st), 0) << "the host's document is not written";
}

TEST_F(EditorModuleEntries, TheOutlineEditorHandsTheTextBackOnApplyOnly) {
    std::u16string text = u"unchanged";
    const std::u16string initial = u"Intro     1\r\nEnd     2";
    ui_.prompt.answerDialog(kInputBMDialog, Answer::Cancel);
    EXPECT_EQ(ShowInputBMEx(app_, u"", &text, nullptr, &initial), kModuleCancelled);
    EXPECT_EQ(text, u"unchanged");
    ui_.prompt.answerDialog(kInputBMDialog, Answer::Ok, {{"text", "Intro     1\r\nEnd     3"}});
    EXPECT_EQ(ShowInputBMEx(app_, u"", &text, nullptr, &initial), kModuleDone);
    EXPECT_EQ(text, u"Intro     1\r\nEnd     3");
    // Without an initial text the editor opens empty; an empty Apply is 2.
    ui_.prompt.answerDialog(kInputBMDialog, Answer::Ok, {{"text", ""}});
    EXPECT_EQ(ShowInputBMEx(app_, u"", &text, nullptr, nullptr), kModuleDone);
    EXPECT_EQ(text, u"");
    // On a file it produces nothing.
    ui_.prompt.answerDialog(kInputBMDialog, Answer::Ok);
    EXPECT_EQ(ShowInputBM(app_, u"", out_), kModuleNoFile);
    ui_.prompt.answerDialog(kInputBMDialog, Answer::Ok);
    EXPECT_EQ(ShowInputBM(app_, u"", nullptr), kModuleNoBuffer);
    ui_.prompt.answerDialog(kInputBMDialog, Answer::Cancel);
    EXPECT_EQ(ShowInputBM(app_, u"", out_), kModuleCancelled);
}

TEST_F(EditorModuleEntries, APathThatDoesNotFitTheBufferIsNotCopied) {
    const std::string fits = dir_.writeFile("a.pdf", "%PDF");
    EXPECT_EQ(ReportProducedPath(fits, out_), kModuleDone);
    EXPECT_EQ(Out(out_), fits);
    EXPECT_EQ(ReportProducedPath(std::string(kModuleBufferUnits, 'a'), out_), kModuleNoFile);
    EXPECT_EQ(ReportProducedPath("", out_), kModuleNoFile);
}

TEST(KeepPageInRangeTest, KeepsTheBoxBetweenOneAndTheCount) {
    const std::pair<const char *, const char *> cases[] = {{"0", "1"}, {"x", "1"}, {"-3", "1"}, {"", "1"},
                                                           {"4", "4"}, {"9", "5"}, {"12", "5"}};
    for (auto [typed, kept] : cases) EXPECT_EQ(KeepPageInRange(typed, 5), kept) << typed;
}

}  // namespace
}  // namespace tavro
