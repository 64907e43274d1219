// Save As Type as hosts call it, on the seam's scripted prompt: text,
// pictures and the converters of the program folder (stand-ins of the
// outside ones), with what the entry point reports.
#include "editormodule/CPageToAsFile.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Utf16.h"
#include "editormodule/CTavroEditorModuleApp.h"
#include "editormodule/ConverterApi.h"
#include "editormodule/EditorModuleEntries.h"
#include "editormodule/TavroEditorModule.h"
#include "support/Fixtures.h"
#include "support/NumberedPages.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"
#include "ui/core/ModuleLoader.h"

namespace tavro {
namespace {

using plat::Answer;
using plat::FileDialogResult;

class SaveAsType : public ::testing::Test {
protected:
    SaveAsType() : app_(dir_.path()) { app_.InitInstance(); }
    ~SaveAsType() override { app_.ExitInstance(); }
    int Run(const std::string &source, const char16_t *defaultName, int size, int format) {
        const std::u16string path = plat::Utf8ToUtf16(source);
        return ShowSaveAs(app_, path.c_str(), out_, defaultName, size, format);
    }
    std::string Out() const { return plat::Utf16ToUtf8(out_); }
    // The format chosen in the dialog, with the range.
    void Choose(int format, int first, int last, plat::DialogFields more = {}) {
        more[kSaveAsFormat] = std::to_string(format);
        more[kSaveAsFirst] = std::to_string(first);
        more[kSaveAsLast] = std::to_string(last);
        ui_.prompt.answerDialog(kPageToAsFileDialog, Answer::Ok, more);
    }

    plat::test::TestUi ui_;
    test::TempDir dir_;
    CTavroEditorModuleApp app_;
    char16_t out_[kModuleBufferUnits] = {};
    const std::string pages_ = dir_.writeFile("report.pdf", test::NumberedPages(5));
};

class SaveAsTypeReference : public SaveAsType {};

// The width and height of a JPEG file from its frame header.
std::pair<int, int> JpegSize(const std::string &path) {
    std::string bytes;
    if (!test::ReadFileBytes(path, &bytes)) return {0, 0};
    for (size_t i = 2; i + 9 < bytes.size();) {
        if (uint8_t(bytes[i]) != 0xFF) return {0, 0};
        const uint8_t marker = uint8_t(bytes[i + 1]);
        const size_t length = size_t(uint8_t(bytes[i + 2])) << 8 | uint8_t(bytes[i + 3]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            return {int(uint8_t(bytes[i + 7])) << 8 | uint8_t(bytes[i + 8]),
                    int(uint8_t(bytes[i + 5])) << 8 | uint8_t(bytes[i + 6])};
        i += 2 + length;
    }
    return {0, 0};
}

// Whether the progress box's bar was full (its range's end) when the last
// outcome text showed, and stayed so.
bool FullWhenShown(const std::vector<std::string> &log, const std::string &outcome) {
    const auto shown = std::find(log.rbegin(), log.rend(), "text " + outcome);
    if (shown == log.rend()) return false;
    const auto range = std::find_if(shown, log.rend(), [](const std::string &s) { return s.rfind("range ", 0) == 0; });
    const auto before =
        std::find_if(shown, log.rend(), [](const std::string &s) { return s.rfind("position ", 0) == 0; });
    if (range == log.rend() || before == log.rend()) return false;
    const std::string full = "position " + range->substr(range->rfind(' ') + 1);
    return *before == full && std::all_of(log.rbegin(), shown, [&](const std::string &s) {
        return s.rfind("position ", 0) != 0 || s == full;
    });
}

}  // namespace

TEST_F(SaveAsType, TextGoesToTheChosenFileUnderAnUntitledName) {
    test::PdfBuilder b;
    b.addPageTree(3, "BT /F1 12 Tf 72 700 Td (Alpha) Tj ET");
    const std::string source = dir_.writeFile("words.pdf", b.build());
    const std::string target = dir_.file("words.txt");
    Choose(kSaveAsText, 2, 3);
    ui_.prompt.answerFileDialog(FileDialogResult{{target}, 0});
    ASSERT_EQ(Run(source, nullptr, 100, 0), kModuleDone);
    EXPECT_EQ(Out(), target);
    EXPECT_EQ(ui_.prompt.fileDialogs().back().fileName, "Untitled.txt");
    EXPECT_EQ(ui_.prompt.fileDialogs().back().filters.front().description, "TEXT File(*.txt)");
    std::string text;
    ASSERT_TRUE(test::ReadFileBytes(target, &text));
    EXPECT_EQ(text, "AlphaAlpha");
    EXPECT_EQ(ui_.prompt.progressTitles().size(), 1u);

    // A cancelled file choice brings the dialog back; cancelling it is 1.
    Choose(kSaveAsText, 1, 1);
    ui_.prompt.answerFileDialog(std::nullopt);
    ui_.prompt.answerDialog(kPageToAsFileDialog, Answer::Cancel);
    EXPECT_EQ(Run(source, u"words.pdf", 100, 0), kModuleCancelled);
    EXPECT_EQ(ui_.prompt.fileDialogs().back().fileName, "words.txt");
    // No source: said, and nothing produced.
    ui_.prompt.answerMessageBox(Answer::Ok);
    EXPECT_EQ(Run("", nullptr, 100, 0), kModuleCancelled);
    EXPECT_EQ(ui_.prompt.messageBoxes().back().text, "File not found. Please try again.");
}

TEST_F(SaveAsType, PicturesOfEveryPageInAFolderNamedAfterTheDocument) {
    const std::string folder = dir_.file("F");
    mkdir(folder.c_str(), 0700);
    // 200 %: the 100-point pages become 200 pixels square.
    Choose(kSaveAsImage, 1, 3, {{kSaveAsSize, "200"}, {kSaveAsRatio, "1"}});
    ui_.prompt.answerFileDialog(FileDialogResult{{folder}, 0});
    ASSERT_EQ(Run(pages_, u"report.pdf", 100, 0), kModuleDone);
    EXPECT_EQ(Out(), folder);
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(JpegSize(folder + "/report/report_" + std::to_string(p) + ".jpg"), std::make_pair(200, 200)) << p;
    struct stat st;
    EXPECT_NE(stat((folder + "/report/report_4.jpg").c_str(), &st), 0);

    // Pictures already there are replaced only after one question; No
    // brings the dialog back. A pixel size is the box side.
    Choose(kSaveAsImage, 2, 2, {{kSaveAsSize, "64"}, {kSaveAsRatio, "0"}, {kSaveAsOrientation, "0"}});
    ui_.prompt.answerFileDialog(FileDialogResult{{folder}, 0});
    ui_.prompt.answerMessageBox(Answer::No);
    ui_.prompt.answerDialog(kPageToAsFileDialog, Answer::Cancel);
    EXPECT_EQ(Run(pages_, u"report.pdf", 100, 0), kModuleCancelled);
    Choose(kSaveAsImage, 2, 2, {{kSaveAsSize, "64"}, {kSaveAsRatio, "0"}, {kSaveAsOrientation, "0"}});
    ui_.prompt.answerFileDialog(FileDialogResult{{folder}, 0});
    ui_.prompt.answerMessageBox(Answer::Yes);
    ASSERT_EQ(Run(pages_, u"report.pdf", 100, 0), kModuleDone);
    EXPECT_EQ(JpegSize(folder + "/report/report_2.jpg"), std::make_pair(64, 64));

    // A file where the folder goes is kept, and the export fails.
    const std::string blocked = dir_.file("G");
    mkdir(blocked.c_str(), 0700);
    const std::string inTheWay = dir_.writeFile("G/report", "mine");
    Choose(kSaveAsImage, 1, 1);
    ui_.prompt.answerFileDialog(FileDialogResult{{blocked}, 0});
    EXPECT_EQ(Run(pages_, u"report.pdf", 100, 0), kModuleNoFile);
    std::string kept;
    ASSERT_TRUE(test::ReadFileBytes(inTheWay, &kept));
    EXPECT_EQ(kept, "mine");
}

TEST_F(SaveAsType, ConvertersComeFromTheProgramFolder) {
    // Missing: string 50 names the file and the dialog comes back.
    Choose(kSaveAsHtml, 1, 2);
    ui_.prompt.answerFileDialog(FileDialogResult{{dir_.path()}, 0});
    ui_.prompt.answerMessageBox(Answer::Ok);
    ui_.prompt.answerDialog(kPageToAsFileDialog, Answer::Cancel);
    EXPECT_EQ(Run(pages_, u"report.pdf", 100, 0), kModuleCancelled);
    EXPECT_EQ(ui_.prompt.messageBoxes().back().text, "libConvHtml.so not found.");
    EXPECT_EQ(ui_.modules.asked(), std::vector<std::string>{"libConvHtml.so"});

    // Ours, from the program folder: a page file and its picture per page,
    // in a folder named after the document.
    {
        plat::DlModuleLoader loader(TAVRO_BIN_DIR);
        plat::Services services = plat::services();
        services.modules = &loader;
        plat::ScopedServices scope(services);
        const std::string folder = dir_.file("H");
        mkdir(folder.c_str(), 0700);
        Choose(kSaveAsHtml, 2, 3);
        ui_.prompt.answerFileDialog(FileDialogResult{{folder}, 0});
        ASSERT_EQ(Run(pages_, u"report.pdf", 100, 0), kModuleDone);
        EXPECT_EQ(Out(), folder);
        struct stat st;
        for (const char *name : {"page_2.xhtml", "page_3.xhtml", "image/page_2.jpg", "image/page_3.jpg"})
            EXPECT_EQ(stat((folder + "/report/" + name).c_str(), &st), 0) << name;
        EXPECT_NE(stat((folder + "/report/page_1.xhtml").c_str(), &st), 0);
        EXPECT_TRUE(FullWhenShown(ui_.prompt.progressLog(), "Save was succeed."));
        // A failing page says the converter's code and produces nothing:
        // a link in place of a page file is not written through.
        const std::string mine = dir_.writeFile("mine.txt", "mine");
        ASSERT_EQ(symlink(mine.c_str(), (folder + "/report/page_1.xhtml").c_str()), 0);
        Choose(kSaveAsHtml, 1, 1);
        ui_.prompt.answerFileDialog(FileDialogResult{{folder}, 0});
        ui_.prompt.answerMessageBox(Answer::Ok);
        EXPECT_EQ(Run(pages_, u"report.pdf", 100, 0), kModuleNoFile);
        EXPECT_EQ(ui_.prompt.messageBoxes().back().text, "ERROR CODE: " + std::to_string(kHtmlWriteFailed));
        EXPECT_TRUE(FullWhenShown(ui_.prompt.progressLog(), "Save was failed."));
        std::string kept;
        ASSERT_TRUE(test::ReadFileBytes(mine, &kept));
        EXPECT_EQ(kept, "mine");
    }

    struct Case {
        const char *name;
        const char *folder;
        int format;
        const char *target;
        int result;
        const char *marker;
    } cases[] = {
        {"hwp", "ok", kSaveAsHwp, "out.hwp", kModuleDone, "HWP from "},
        {"hwp fails", "ok", kSaveAsHwp, "fail.hwp", kModuleNoFile, nullptr},
        {"hwp without its function", "nofunction", kSaveAsHwp, "none.hwp", kModuleNoFile, nullptr},
        {"word", "ok", kSaveAsWord, "out.docx", kModuleDone, "Office 1 2-3"},
        {"excel", "ok", kSaveAsExcel, "out.xlsx", kModuleDone, "Office 3 1-5"},
        {"office without its function", "nofunction", kSaveAsPowerPoint, "none.pptx", kModuleNoFile, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plat::DlModuleLoader loader(std::string(TAVRO_STANDINS_DIR "/") + c.folder);
        plat::Services services = plat::services();
        services.modules = &loader;
        plat::ScopedServices scope(services);
        // The stand-ins answer failure when told so.
        if (std::string(c.target).rfind("fail", 0) == 0) setenv("TAVRO_STANDIN_FAIL", "1", 1);
        const std::string target = dir_.file(c.target);
        Choose(c.format, c.format == kSaveAsWord ? 2 : 1, c.format == kSaveAsWord ? 3 : 5);
        ui_.prompt.answerFileDialog(FileDialogResult{{target}, 0});
        // Preset: the caller fixes the format.
        EXPECT_EQ(Run(pages_, u"report.pdf", 100, c.format), c.result);
        std::string marker;
        EXPECT_EQ(test::ReadFileBytes(target, &marker), c.marker != nullptr);
        unsetenv("TAVRO_STANDIN_FAIL");
        if (c.marker) {
            EXPECT_EQ(marker.rfind(c.marker, 0), 0u) << marker;
        }
    }
    // The working copies went from the module's folder.
    struct stat st;
    EXPECT_EQ(stat(app_.tempFolder().c_str(), &st), 0);
}

}  // namespace tavro
