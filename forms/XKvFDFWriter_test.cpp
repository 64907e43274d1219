// The FDF writer: the file's exact bytes, the field name tree, identifiers,
// annotations, and exports that fail without touching an existing file;
// form values exported, cleared and imported back.
#include "forms/XKvFDFWriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <regex>
#include <string>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/XRefTable.h"
#include "document/FdfFile.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/StreamTestSupport.h"
#include "support/forms/FormFixtures.h"
#include "support/forms/FormSession.h"

using namespace tavro::test;

namespace {

std::string Written(XKvFDFWriter *w, const TempDir &dir) {
    const std::string path = dir.file("out.fdf");
    EXPECT_EQ(w->WriteToFile(path.c_str()), 0);
    std::string bytes;
    ReadFileBytes(path, &bytes);
    return bytes;
}

// The /Fields array as written.
std::string FieldsOf(const std::string &bytes) {
    const size_t at = bytes.find("/Fields");
    const size_t end = bytes.find("/ID[");
    return at == std::string::npos || end == std::string::npos ? "" : bytes.substr(at + 7, end - at - 7);
}

}  // namespace

TEST(XKvFDFWriterReference, WritesTheOrderExampleByteForByte) {
    REQUIRE_TOOL("mutool");
    TempDir dir;
    XKvFDFWriter w(dir.path().c_str());
    ASSERT_TRUE(w.isOk());
    w.SetFileName(u"order.pdf");
    w.SetOriginalId("0123456789ABCDEF0123456789ABCDEF");
    w.SetModifiedId("FEDCBA9876543210FEDCBA9876543210");
    EXPECT_EQ(w.AddField(u"name", u"Ann"), 1);
    EXPECT_EQ(w.AddField(u"addr.city", u"Paris"), 1);
    const std::string expected =
        "%FDF-1.4\n%\xE2\xE3\xCF\xD3\r\n1 0 obj\n<</FDF<</F(order.pdf)/Fields[<</T(name)/V(Ann)>><</T(addr)/Kids[<</"
        "T(city)/V(Paris)>>]>>]/ID[<0123456789ABCDEF0123456789ABCDEF><FEDCBA9876543210FEDCBA9876543210>]>>/Type/"
        "Catalog>>\nendobj\ntrailer\n<</Root 1 0 R>>\n%%EOF\n";
    EXPECT_EQ(Written(&w, dir), expected);
    // Written twice, the same bytes.
    EXPECT_EQ(Written(&w, dir), expected);
    std::string out;
    RunTool(CommandLine({"mutool", "show", dir.file("out.fdf"), "1"}) + " 2>/dev/null", &out);
    EXPECT_NE(out.find("/T (city)"), std::string::npos) << out;
}

TEST(XKvFDFWriter, BuildsTheNameTree) {
    struct Case {
        std::vector<std::u16string> names;
        const char *fields;
    };
    const Case cases[] = {
        {{u"a", u"a.b", u"a.c", u"a"}, "[<</T(a)/V(4)/Kids[<</T(b)/V(2)>><</T(c)/V(3)>>]>>]"},
        {{u"a."}, "[<</T(a)/V(1)>>]"},
        {{u"a..b"}, "[<</T(a)/Kids[<</T()/Kids[<</T(b)/V(1)>>]>>]>>]"},
        {{u""}, "[<</T()/V(1)>>]"},
        {{u"A", u"a"}, "[<</T(A)/V(1)>><</T(a)/V(2)>>]"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        XKvFDFWriter w(nullptr);
        int i = 0;
        for (const auto &name : c.names) {
            const std::u16string value(1, char16_t('0' + ++i));
            w.AddField(name.c_str(), value.c_str());
        }
        EXPECT_EQ(FieldsOf(Written(&w, dir)), c.fields);
    }
}

TEST(XKvFDFWriter, MakesIdentifiersAndNumbersAnnotations) {
    TempDir dir;
    XKvFDFWriter w(nullptr);
    PDFValue annot;
    annot.initDict(w.getParsedTemplate()->getXRef());
    PDFValue type;
    annot.getDict()->set("Subtype", *type.initName("Text"));
    ASSERT_NE(w.AddAnnotation(&annot), nullptr);
    ASSERT_NE(w.AddAnnotation(&annot), nullptr);
    annot.clear();
    const std::string bytes = Written(&w, dir);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(bytes, m, std::regex("/ID\\[<([0-9A-F]{32})><([0-9A-F]{32})>\\]")));
    EXPECT_EQ(m[1], m[2]);
    EXPECT_NE(bytes.find("/Annots[2 0 R 3 0 R]"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("endobj\n2 0 obj\n<</Subtype/Text>>\nendobj\n3 0 obj\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("trailer\n<</Root 1 0 R>>\n%%EOF\n"), std::string::npos);
}

// A parsed FDF keeps its object numbers, so the references in it stay
// right; only objects that exist are collected and written, even when one
// carries the highest number there is.
TEST(XKvFDFWriter, ParsedFilesKeepTheirNumbers) {
    const std::string fdf =
        "%FDF-1.2\n1 0 obj\n<</FDF<</Fields[2 0 R 2147483647 0 R]/Annots[3 0 R]>>>>\nendobj\n"
        "2 0 obj\n<</T(a)/V(one)>>\nendobj\n3 0 obj\n<</Type/Annot/Subtype/Text/Rect[0 0 1 1]>>\nendobj\n"
        "2147483647 0 obj\n<</T(b)/V(two)>>\nendobj\ntrailer\n<</Root 1 0 R>>\n%%EOF\n";
    TempDir dir;
    XKvFDFWriter w(nullptr);
    ASSERT_EQ(w.AttachFdfDocument(std::make_unique<FdfFile>(MakeMemStream(fdf), nullptr)), 0);
    ASSERT_TRUE(w.isOk());
    PDFValue note;
    note.initDict(w.getParsedTemplate()->getXRef());
    ASSERT_NE(w.AddAnnotation(&note), nullptr);
    note.clear();
    const std::string out = Written(&w, dir);
    std::vector<std::string> headers;
    const std::regex header("(\\d+) 0 obj");
    for (std::sregex_iterator it(out.begin(), out.end(), header), end; it != end; ++it) headers.push_back((*it)[1]);
    // The new object takes the lowest free number once the top is taken.
    EXPECT_EQ(headers, (std::vector<std::string>{"1", "2", "3", "2147483647", "4"})) << out;
    EXPECT_NE(out.find("/Fields[2 0 R 2147483647 0 R]"), std::string::npos) << out;
    EXPECT_NE(out.find("/Annots[3 0 R 4 0 R]"), std::string::npos) << out;
    EXPECT_NE(out.find("<</T(b)/V(two)>>"), std::string::npos) << out;
}

TEST(XKvFDFWriter, FailedWritesKeepTheExistingFile) {
    TempDir dir;
    const std::string path = dir.writeFile("keep.fdf", "old contents");
    XKvFDFWriter w(nullptr);
    for (int i = 0; i < 200; ++i) w.AddField(u"field", u"a value long enough to pass the file size limit");
    // A file size limit makes the write fail half way.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    auto *oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = w.WriteToFile(path.c_str());
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_NE(result, 0);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, &bytes));
    EXPECT_EQ(bytes, "old contents");
    EXPECT_EQ(w.WriteToFile(dir.file("missing/out.fdf").c_str()), 1);
}

TEST(XKvFDFWriter, FormValuesRoundTrip) {
    TempDir dir;
    const std::string pdf = dir.writeFile("form.pdf", MakeFormFixture());
    FormSession s(pdf);
    ASSERT_EQ(s.model->SetFieldValue(s.find(u"name"), u"Zoë 한"), 1);
    ASSERT_EQ(s.model->SetFieldValue(s.find(u"pw"), u"hunter2"), 1);
    ASSERT_EQ(s.model->CheckBox(s.find(u"agree"), 0, 1), 1);
    std::vector<std::string> before;
    for (int n = 0; n < s.model->GetFieldCount(); ++n) before.push_back(s.value(n));

    XKvFDFWriter w(nullptr);
    // Every field but the password.
    EXPECT_EQ(s.model->ExportToFdf(&w), s.model->GetFieldCount() - 1);
    const std::string bytes = Written(&w, dir);
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos);
    for (int n = 0; n < s.model->GetFieldCount(); ++n) s.model->SetFieldValue(n, nullptr);
    EXPECT_EQ(s.value(s.find(u"name")), "");

    FdfFile fdf(tavro::MakeDynString(dir.file("out.fdf").c_str()).get(), nullptr);
    ASSERT_TRUE(fdf.isOk());
    std::vector<std::pair<const DynString *, const DynString *>> pairs;
    for (int i = 0; i < fdf.getFields()->getCount(); ++i)
        pairs.emplace_back(fdf.getFields()->getField(i)->fullName.get(), fdf.getFields()->getField(i)->value.get());
    EXPECT_EQ(s.model->SetValuesByName(pairs), s.model->GetFieldCount() - 1);
    for (int n = 0; n < s.model->GetFieldCount(); ++n) {
        if (n == s.find(u"pw")) continue;
        EXPECT_EQ(s.value(n), before[size_t(n)]) << n;
    }
}

TEST(XKvFDFWriter, AFormWithoutFieldsExportsNothing) {
    TempDir dir;
    FormSession s(dir.writeFile("plain.pdf", MakeNoFormFixture()));
    XKvFDFWriter w(nullptr);
    EXPECT_EQ(s.model->ExportToFdf(&w), 0);
}
