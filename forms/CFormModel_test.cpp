// The form model over fixture documents: what Load keeps, what the readers
// answer, and edits saved as incremental updates read back by mutool and by
// the engine.
#include "forms/CFormModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/Utf16.h"
#include "core/DynStringPtr.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/forms/FormFixtures.h"
#include "support/forms/FormSession.h"

using namespace tavro::test;

namespace {

std::string MutoolShow(const std::string &path, const std::string &what) {
    std::string out;
    RunTool(CommandLine({"mutool", "show", path, what}) + " 2>/dev/null", &out);
    return out;
}

std::string Utf8(const tavro::DynStringPtr &s) { return tavro::TextStringToUtf8String(s.get()); }

class FormModelTest : public ::testing::Test {
protected:
    void SetUp() override { path = dir.writeFile("form.pdf", MakeFormFixture()); }
    TempDir dir;
    std::string path;
};

}  // namespace

using FormModelReferenceTest = FormModelTest;

TEST_F(FormModelReferenceTest, LoadKeepsFieldsWithWidgetsAndWritesNothing) {
    REQUIRE_TOOL("mutool");
    FormSession s(path);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.loaded, 1);
    EXPECT_EQ(s.model->GetFieldCount(), 13);
    EXPECT_EQ(s.find(u"hidden"), -1);
    EXPECT_EQ(s.find(u"name"), 2);  // plain ASCII names are found
    EXPECT_EQ(s.pending(), 0);
    const long before = FormSession::FileSize(path);
    EXPECT_EQ(s.editor->Save(path.c_str()), 1);
    EXPECT_EQ(FormSession::FileSize(path), before);
    EXPECT_EQ(MutoolShow(path, "21/V"), "(secret data)\n");
}

TEST(FormModel, DocumentWithoutFormHasNoFields) {
    TempDir dir;
    FormSession s(dir.writeFile("plain.pdf", MakeNoFormFixture()));
    EXPECT_EQ(s.loaded, 1);
    EXPECT_EQ(s.model->GetFieldCount(), 0);
    EXPECT_EQ(s.model->GetFieldName(0), nullptr);
    EXPECT_EQ(s.model->SetFieldValue(0, u"x"), 0);
    EXPECT_EQ(s.model->CheckBox(0, 0, 1), 0);
    EXPECT_EQ(s.model->GetSelectedIndex(0), -1);
    EXPECT_EQ(s.model->GetWidgetPage(0, 0), 0);
    EXPECT_EQ(s.model->GetFieldValue(-1), nullptr);
    EXPECT_EQ(s.pending(), 0);
}

TEST_F(FormModelTest, ReadersFollowInheritanceAndStoredTypes) {
    FormSession s(path);
    CFormModel &m = *s.model;
    const int num = s.find(u"num"), kid = s.find(u"inh.kid");
    // Writers print integral reals without a point: 5 is a number too.
    EXPECT_EQ(m.GetFieldNumber(num, "TAVROTEST_SCORE", -1), 5.0);
    EXPECT_EQ(m.GetFieldNumber(num, "TAVROTEST_DEDUCTION", -1), 5.0);
    EXPECT_EQ(m.GetFieldNumber(num, "TAVROTEST_MISSING", -1), -1.0);
    EXPECT_EQ(m.GetFieldBool(num, "TAVROTEST_AUTO_CHECK_ANSWER"), -1);
    EXPECT_EQ(s.value(kid), "y");
    EXPECT_EQ(m.GetFieldFlags(kid), 0x200000);
    EXPECT_EQ(m.GetOptionCount(kid), 2);
    EXPECT_EQ(m.GetSelectedIndex(kid), 1);
    EXPECT_EQ(m.IsSignatureSigned(s.find(u"sig1")), 1);
    EXPECT_EQ(m.IsSignatureSigned(s.find(u"sig2")), 0);
    EXPECT_EQ(Utf8(m.GetSignatureSubFilter(s.find(u"sig1"))), "adbe.pkcs7.detached");
    int32_t order[2] = {0, 0};
    EXPECT_EQ(m.GetCalculationOrder(order, 2), 1);
    EXPECT_EQ(order[0], 32);
    EXPECT_EQ(Utf8(m.GetOptionDisplay(s.find(u"pick"), 1)), "Two");
    EXPECT_EQ(Utf8(m.GetOptionExport(s.find(u"pick"), 2)), "three");
    EXPECT_EQ(m.GetOptionExport(s.find(u"pick"), 3), nullptr);
    // CA "8" is the fourth symbol; radios and check boxes without CA.
    EXPECT_EQ(m.GetCheckStyle(s.find(u"agree"), 0), 3);
    EXPECT_EQ(m.GetCheckStyle(s.find(u"color"), 0), 2);
    EXPECT_EQ(m.GetCheckStyle(s.find(u"opt"), 0), 1);
    // An on state that is not a number reads as option 0.
    EXPECT_EQ(Utf8(m.GetWidgetExportValue(s.find(u"opt"), 0)), "first");
    EXPECT_EQ(m.IsBoxChecked(s.find(u"color"), 0), 1);
    EXPECT_EQ(m.IsBoxChecked(s.find(u"color"), 1), 0);
    EXPECT_EQ(m.GetWidgetPage(num, 0), 2);
}

// One edit on a fresh copy, saved as an update and read back.
struct EditCase {
    const char *what;
    const char16_t *field;
    std::function<int(CFormModel &, int)> edit;
    int result;
    const char *show;      // mutool show path into the saved file
    const char *expected;  // its output, or null when nothing may be saved
    const char *reread;    // the field's value read back by the engine
};

TEST_F(FormModelReferenceTest, EditsSaveAsIncrementalUpdates) {
    REQUIRE_TOOL("mutool", "qpdf");
    const EditCase cases[] = {
        {"text", u"name", [](CFormModel &m, int n) { return m.SetFieldValue(n, u"new"); }, 1, "13/V", "(new)\n", "new"},
        {"empty text", u"name", [](CFormModel &m, int n) { return m.SetFieldValue(n, u""); }, 1, "13/V", "()\n", ""},
        {"no text", u"name", [](CFormModel &m, int n) { return m.SetFieldValue(n, nullptr); }, 1, "13/V", "null\n", ""},
        {"Korean", u"name", [](CFormModel &m, int n) { return m.SetFieldValue(n, u"한국어"); }, 1, "13/V",
         "<FEFFD55CAD6DC5B4>\n", "한국어"},
        {"push button", u"go", [](CFormModel &m, int n) { return m.SetFieldValue(n, u"x"); }, 0, "29/V", nullptr, ""},
        {"check box, no such state", u"agree", [](CFormModel &m, int n) { return m.SetFieldValue(n, u"Maybe"); }, 1,
         "28/AS", "/Off\n", ""},
        {"check box on", u"agree", [](CFormModel &m, int n) { return m.CheckBox(n, 0, 1); }, 1, "28/AS", "/Yes\n",
         "Yes"},
        {"check box off", u"agree",
         [](CFormModel &m, int n) {
             m.CheckBox(n, 0, 1);
             return m.CheckBox(n, 0, 0);
         },
         1, "28/V", "/Off\n", ""},
        {"radio by widget", u"color", [](CFormModel &m, int n) { return m.CheckBox(n, 1, 1); }, 1, "16/AS", "/blue\n",
         "blue"},
        {"radio never off", u"color", [](CFormModel &m, int n) { return m.CheckBox(n, 0, 0); }, 1, "15/AS", nullptr,
         "red"},
        {"radio by value", u"color", [](CFormModel &m, int n) { return m.SetFieldValue(n, u"blue"); }, 1, "15/AS",
         "/Off\n", "blue"},
        {"choice by export", u"pick", [](CFormModel &m, int n) { return m.SetFieldValue(n, u"e1"); }, 1, "20/I",
         "[ 0 ]\n", "e1"},
        {"choice unchanged", u"pick", [](CFormModel &m, int n) { return m.SetFieldValue(n, u"e2"); }, 1, "20/I",
         "null\n", "e2"},
        {"password", u"pw", [](CFormModel &m, int n) { return m.SetFieldValue(n, u"hunter2"); }, 1, "31/V", "null\n",
         ""},
        {"insert appends", u"pick", [](CFormModel &m, int n) { return m.InsertOption(n, u"Four", nullptr, -1); }, 1,
         "20/Opt/4", "[ () (Four) ]\n", "e2"},
        {"options cleared", u"pick", [](CFormModel &m, int n) { return m.SetOptions(n, 0, nullptr, nullptr); }, 1,
         "20/Opt", "[ ]\n", "e2"},
        {"delete outside the list", u"pick", [](CFormModel &m, int n) { return m.DeleteOption(n, 7); }, 0, "20/Opt",
         nullptr, "e2"},
        {"delete an option", u"pick", [](CFormModel &m, int n) { return m.DeleteOption(n, 0); }, 1, "20/Opt/1",
         "[ (e2) (Two) ]\n", "e2"},
        {"selection", u"inh.kid",
         [](CFormModel &m, int n) {
             const int32_t both[2] = {0, 1};
             return m.SetSelectedIndices(n, both, 2, -1);
         },
         1, "24/V", "[ (x) (y) ]\n", ""},
        {"flags", u"name", [](CFormModel &m, int n) { return m.SetFieldFlags(n, 3); }, 1, "13/Ff", "3\n", "old"},
        {"hide", u"name", [](CFormModel &m, int n) { return m.SetFieldHidden(n, 1); }, 1, "13/F", "6\n", "old"},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir work;
        const std::string file = work.writeFile("f.pdf", MakeFormFixture());
        const long before = FormSession::FileSize(file);
        {
            FormSession s(file);
            const int n = s.find(c.field);
            ASSERT_GE(n, 0);
            EXPECT_EQ(c.edit(*s.model, n), c.result);
            if (!c.expected) {
                EXPECT_EQ(s.pending(), 0);
            }
            ASSERT_EQ(s.editor->Save(file.c_str()), 1);
        }
        if (!c.expected) {
            EXPECT_EQ(FormSession::FileSize(file), before);
            continue;
        }
        std::string bytes, original = MakeFormFixture();
        ASSERT_TRUE(ReadFileBytes(file, &bytes));
        EXPECT_EQ(bytes.compare(0, original.size(), original), 0) << "the original is a prefix";
        EXPECT_EQ(bytes.find("hunter2"), std::string::npos);
        EXPECT_EQ(MutoolShow(file, c.show), c.expected);
        std::string out;
        EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", file}) + " 2>&1", &out), 0) << out;
        FormSession reread(file);
        EXPECT_EQ(reread.value(reread.find(c.field)), c.reread);
    }
}

TEST_F(FormModelTest, PasswordValueStaysInTheSession) {
    FormSession s(path);
    const int pw = s.find(u"pw");
    ASSERT_EQ(s.model->SetFieldValue(pw, u"hunter2"), 1);
    EXPECT_EQ(s.value(pw), "hunter2");
}

TEST_F(FormModelTest, SelectedIndicesWithLittleRoom) {
    FormSession s(path);
    const int kid = s.find(u"inh.kid");
    const int32_t both[2] = {0, 1};
    ASSERT_EQ(s.model->SetSelectedIndices(kid, both, 2, -1), 1);
    int32_t one = -1;
    EXPECT_EQ(s.model->GetSelectedIndices(kid, nullptr, 0), 2);
    EXPECT_EQ(s.model->GetSelectedIndices(kid, &one, 1), 1);
    EXPECT_EQ(one, 0);
    EXPECT_EQ(s.model->GetSelectedIndex(kid), 0);
}

// A choice without I is selected by the option its value names (export
// value or shown text); writing the value a field has already is no edit.
TEST_F(FormModelTest, ChoicesSelectByValueAndUnchangedValuesWriteNothing) {
    FormSession s(path);
    const int pick = s.find(u"pick"), name = s.find(u"name");
    int32_t chosen = -1;
    EXPECT_EQ(s.model->GetSelectedIndices(pick, nullptr, 0), 1);
    EXPECT_EQ(s.model->GetSelectedIndices(pick, &chosen, 1), 1);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(s.model->SetFieldValue(pick, u"e2"), 1);
    EXPECT_EQ(s.model->SetFieldValue(name, u"old"), 1);
    EXPECT_EQ(s.pending(), 0);
    EXPECT_EQ(s.model->SetFieldValue(name, u"new"), 1);
    EXPECT_GT(s.pending(), 0);
    EXPECT_EQ(s.value(name), "new");
    // The shown text of an option names it too; an unknown value selects none.
    struct Case {
        const char16_t *value;
        int selected;
    } cases[] = {{u"Two", 1}, {u"three", 2}, {u"nine", -1}};
    for (const Case &c : cases) {
        const std::string file = dir.writeFile("choice.pdf", MakeFormFixture());
        FormSession fresh(file);
        const int field = fresh.find(u"pick");
        ASSERT_EQ(fresh.model->SetFieldValue(field, c.value), 1);
        EXPECT_EQ(fresh.model->GetSelectedIndex(field), c.selected) << plat::Utf16ToUtf8(c.value);
    }
}

TEST_F(FormModelReferenceTest, RemovingTheLastKidsRemovesTheParent) {
    REQUIRE_TOOL("mutool");
    {
        FormSession s(path);
        EXPECT_EQ(s.model->RemoveFieldOfWidget(11), 1);
        EXPECT_EQ(s.find(u"a.b"), -1);
        EXPECT_EQ(s.model->RemoveFieldOfWidget(12), 1);
        EXPECT_EQ(s.model->GetFieldCount(), 11);
        EXPECT_EQ(s.model->RemoveFieldOfWidget(12), 0);
        ASSERT_EQ(s.editor->Save(path.c_str()), 1);
    }
    EXPECT_EQ(MutoolShow(path, "trailer/Root/AcroForm/Fields/1/T"), "(name)\n");
    EXPECT_EQ(MutoolShow(path, "10"), "10 0 obj\nnull\nendobj\n");
    FormSession reread(path);
    EXPECT_EQ(reread.model->GetFieldCount(), 11);
}
