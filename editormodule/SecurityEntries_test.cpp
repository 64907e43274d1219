// Set Password, the password prompt and Reduce File Size as hosts call
// them, on the seam's scripted prompt.
#include "editormodule/SecurityEntries.h"

#include <gtest/gtest.h>

#include "base/Utf16.h"
#include "book/BookServices.h"
#include "editormodule/CTavroEditorModuleApp.h"
#include "editormodule/ModuleStringIds.h"
#include "editormodule/TavroEditorModule.h"
#include "support/Fixtures.h"
#include "support/NumberedPages.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"

namespace tavro {
namespace {

using plat::Answer;
using plat::FileDialogResult;

class SecurityEntries : public ::testing::Test {
protected:
    SecurityEntries() : app_(dir_.path()) { app_.InitInstance(); }
    ~SecurityEntries() override { app_.ExitInstance(); }
    std::u16string Pages(int n, const char *name = "report.pdf") {
        return plat::Utf8ToUtf16(dir_.writeFile(name, test::NumberedPages(n)));
    }
    static std::string Out(const char16_t *buffer) { return plat::Utf16ToUtf8(buffer); }

    plat::test::TestUi ui_;
    test::TempDir dir_;
    CTavroEditorModuleApp app_;
    char16_t out_[kModuleBufferUnits] = {};
};

class SecurityEntriesReference : public SecurityEntries {};

}  // namespace

TEST_F(SecurityEntries, ApplyChecksThePasswords) {
    const std::string korean5 = "\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80";
    struct Case {
        const char *name;
        plat::DialogFields set;
        int message;
        const char *focus;
    } cases[] = {
        {"neither", {}, 23, nullptr},
        {"four characters",
         {{kEncryptRead, "1"}, {kEncryptReadPassword, "abcd"}, {kEncryptReadConfirm, "abcd"}},
         24,
         kEncryptReadPassword},
        {"unconfirmed",
         {{kEncryptRead, "1"}, {kEncryptReadPassword, "abcde"}, {kEncryptReadConfirm, "abcdE"}},
         24,
         kEncryptReadPassword},
        {"five", {{kEncryptRead, "1"}, {kEncryptReadPassword, "abcde"}, {kEncryptReadConfirm, "abcde"}}, 0, nullptr},
        {"five Korean",
         {{kEncryptEdit, "1"}, {kEncryptEditPassword, korean5}, {kEncryptEditConfirm, korean5}},
         0,
         nullptr},
        {"edit short",
         {{kEncryptRead, "1"},
          {kEncryptReadPassword, "abcde"},
          {kEncryptReadConfirm, "abcde"},
          {kEncryptEdit, "1"},
          {kEncryptEditPassword, "ab"},
          {kEncryptEditConfirm, "ab"}},
         24,
         kEncryptEditPassword},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plat::DialogFields fields = InitialEncryptFields(app_);
        for (const auto &[k, v] : c.set) fields[k] = v;
        const EncryptProblem p = CheckEncryptFields(fields);
        EXPECT_EQ(p.message, c.message);
        EXPECT_EQ(p.focus, c.focus);
    }
    plat::DialogFields fields = InitialEncryptFields(app_);
    EXPECT_EQ(fields[CaptionField(24)], "The five characters or less, does not have the same password.");
    const SecurityChoice initial = EncryptChoiceOf(fields);
    EXPECT_EQ(initial.level, kSecurityRc4);
    EXPECT_TRUE(initial.newIdentifier);
    EXPECT_FALSE(initial.allowPrint || initial.allowCopy || initial.allowAnnots);
}

TEST_F(SecurityEntries, PasswordPromptHandsBackWhatWasTyped) {
    const std::u16string source = Pages(1);
    ui_.prompt.answerDialog(kDecryptDialog, Answer::Ok, {{kDecryptPassword, "open sesame"}});
    EXPECT_EQ(ShowDecrypt(app_, source.c_str(), out_), kModuleDone);
    EXPECT_EQ(Out(out_), "open sesame");
    ui_.prompt.answerDialog(kDecryptDialog, Answer::Ok, {{kDecryptPassword, ""}});
    EXPECT_EQ(ShowDecrypt(app_, source.c_str(), out_), kModuleNoFile);
    ui_.prompt.answerDialog(kDecryptDialog, Answer::Cancel);
    EXPECT_EQ(ShowDecrypt(app_, source.c_str(), out_), kModuleCancelled);
    EXPECT_EQ(ShowDecrypt(app_, source.c_str(), nullptr), kModuleNoBuffer);
}

TEST_F(SecurityEntriesReference, SetPasswordAndCompactWriteFiles) {
    REQUIRE_TOOL("qpdf", "mutool");
    const std::u16string source = Pages(3);
    ui_.prompt.answerDialog(kEncryptDialog, Answer::Ok,
                            {{kEncryptEdit, "1"},
                             {kEncryptEditPassword, "edit5"},
                             {kEncryptEditConfirm, "edit5"},
                             {kEncryptNoCopy, "0"},
                             {kEncryptNoPrint, "0"},
                             {kEncryptNoAnnots, "0"}});
    ASSERT_EQ(ShowEncrypt(app_, source.c_str(), out_), kModuleDone);
    const std::string encrypted = Out(out_);
    EXPECT_EQ(encrypted.rfind(app_.tempFolder() + "/", 0), 0u) << encrypted;
    EXPECT_EQ(test::MutoolPageCount(encrypted), 3) << "no open password";
    std::string shown;
    test::RunTool(test::CommandLine({"qpdf", "--show-encryption", encrypted}), &shown);
    EXPECT_NE(shown.find("P = -1036"), std::string::npos) << shown;
    ui_.prompt.answerDialog(kEncryptDialog, Answer::Cancel);
    EXPECT_EQ(ShowEncrypt(app_, source.c_str(), out_), kModuleCancelled);

    // Reduce File Size proposes the source's name and writes where chosen.
    const std::string target = dir_.file("small.pdf");
    ui_.prompt.answerFileDialog(FileDialogResult{{target}, 0});
    ASSERT_EQ(ShowFileCompactAs(app_, source.c_str(), out_), kModuleDone);
    EXPECT_EQ(Out(out_), target);
    EXPECT_EQ(ui_.prompt.fileDialogs().back().fileName, dir_.file("report.pdf"));
    EXPECT_EQ(ui_.prompt.fileDialogs().back().title, "Reduce File Size");
    EXPECT_EQ(test::QpdfProblems(target), "");
    ui_.prompt.answerFileDialog(std::nullopt);
    EXPECT_EQ(ShowFileCompactAs(app_, source.c_str(), out_), kModuleNoFile);
    // An encrypted document is not compacted.
    ui_.prompt.answerFileDialog(FileDialogResult{{dir_.file("never.pdf")}, 0});
    EXPECT_EQ(ShowFileCompactAs(app_, plat::Utf8ToUtf16(encrypted).c_str(), out_), kModuleNoFile);
}

}  // namespace tavro
