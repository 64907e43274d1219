// A book's field values exported to FDF and XFDF, cleared and imported
// back; the names and identifiers the exports carry; what failures leave.
// g++ 12 takes the scripted prompt answers (a std::variant) for uninitialised
// when it inlines them; a false alarm of the compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "bookscripts/BookFormData.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "base/Utf16.h"

#include "book/CMyPDF.h"
#include "forms/XKvFDFWriter.h"
#include "forms/xfdf/XfdfData.h"
#include "support/Fixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/Require.h"
#include "support/book/FormBook.h"

namespace {

using namespace tavro::test;

bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class FormData : public FormBookTest {
protected:
    // Values of a text field, a dotted one and a Korean one, then cleared.
    void Fill() {
        ASSERT_GT(model()->SetFieldValue(Field(u"name"), u"Ada"), 0);
        ASSERT_GT(model()->SetFieldValue(Field(u"a.b"), u"\uD55C\uAE00 text"), 0);
        window->takePosts();
    }
    void Clear() {
        for (const char16_t *name : {u"name", u"a.b"}) model()->SetFieldValue(Field(name), u"");
        book->m_modified = 0;
        window->takePosts();
    }
};

using FormDataReference = FormData;

TEST_F(FormDataReference, ValuesGoOutAndComeBackThroughBothFormats) {
    REQUIRE_TOOL("mutool");
    struct Case {
        const char *file;
        bool (*exporter)(CPDFBook &, const std::string &);
        int (*importer)(CPDFBook &, const std::string &);
    } cases[] = {
        {"values.fdf", [](CPDFBook &b, const std::string &p) { return tavro::ExportFdfFormData(b, p); },
         tavro::ImportFdfFormData},
        {"values.xfdf", [](CPDFBook &b, const std::string &p) { return tavro::ExportXfdfFormData(b, p); },
         tavro::ImportXfdfFormData},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Fill();
        const std::string out = dir.file(c.file);
        ASSERT_TRUE(c.exporter(*book, out));
        Clear();
        EXPECT_GE(c.importer(*book, out), 2);
        EXPECT_EQ(Value(u"name"), u"Ada");
        EXPECT_EQ(Value(u"a.b"), u"\uD55C\uAE00 text");
        EXPECT_EQ(book->m_modified.load(), 1);
        EXPECT_EQ(Posted(DOC_EVENT_FIELD_CHANGED), 1);
        // The form data follows, a dotted name as nested elements.
        std::u16string text;
        EXPECT_EQ(book->m_formXml[0].GetPathText(u"a.b", &text), 1);
        EXPECT_EQ(text, u"\uD55C\uAE00 text");
        EXPECT_NE(book->m_formXml[0].GetXML().find(u"<a><b>"), std::u16string::npos);
        EXPECT_EQ(book->m_formXml[1].GetXML(), book->m_formXml[0].GetXML());
    }
    std::string tree;
    RunTool(CommandLine({"mutool", "show", dir.file("values.fdf"), "1"}) + " 2>/dev/null", &tree);
    EXPECT_NE(tree.find("/FDF"), std::string::npos) << tree;
}

TEST_F(FormData, ExportsNameTheDocumentAndCarryItsIdentifiers) {
    EXPECT_EQ(tavro::FormDataFileName(*book), u"form.pdf");
    std::unique_ptr<CXfdfData> data = tavro::PrepareXfdfData(*book);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->href, u"form.pdf");
    EXPECT_FALSE(data->original.empty());
    EXPECT_FALSE(data->modified.empty());
    EXPECT_TRUE(tavro::CreateFdfWriter(*book));
    // A temporary document goes by its display name.
    book->m_displayName = u"Downloaded form";
    EXPECT_EQ(tavro::FormDataFileName(*book), u"Downloaded form");
    EXPECT_EQ(tavro::PrepareXfdfData(*book)->href, u"Downloaded form");
}

TEST_F(FormData, FailuresLeaveFilesAndFieldsAsTheyWere) {
    Fill();
    // A folder that is not there: no file.
    const std::string missing = dir.path() + "/no/such/folder/values.fdf";
    EXPECT_FALSE(tavro::ExportFdfFormData(*book, missing));
    EXPECT_FALSE(tavro::ExportXfdfFormData(*book, dir.path() + "/no/such/values.xfdf"));
    EXPECT_FALSE(Exists(missing));
    // Files that are not FDF or XFDF, or name no field, change nothing.
    const std::string junk = dir.writeFile("junk.fdf", "not an fdf");
    EXPECT_EQ(tavro::ImportFdfFormData(*book, junk), 0);
    EXPECT_EQ(tavro::ImportXfdfFormData(*book, junk), 0);
    const std::string other = dir.writeFile(
        "other.xfdf", "<?xml version=\"1.0\"?><xfdf xmlns=\"http://ns.adobe.com/xfdf/\"><fields><field name=\"nobody\">"
                      "<value>x</value></field></fields></xfdf>");
    EXPECT_EQ(tavro::ImportXfdfFormData(*book, other), 0);
    EXPECT_EQ(Value(u"name"), u"Ada");
    EXPECT_EQ(Posted(DOC_EVENT_FIELD_CHANGED), 0);
}

TEST_F(FormData, FormXmlTextsChangeTheFieldsTheyNameOnly) {
    const std::u16string before = Value(u"a.b");
    EXPECT_EQ(tavro::ImportFormData(*book, u"<form><name>Bob</name></form>"), 1);
    EXPECT_EQ(Value(u"name"), u"Bob");
    EXPECT_EQ(Value(u"a.b"), before);
    EXPECT_EQ(book->m_modified.load(), 1);
    EXPECT_EQ(Posted(DOC_EVENT_FIELD_CHANGED), 1);
    // A dotted name is an element inside another.
    EXPECT_EQ(tavro::ImportFormData(*book, u"<form><a><b>deep</b></a></form>"), 1);
    EXPECT_EQ(Value(u"a.b"), u"deep");
    EXPECT_EQ(Posted(DOC_EVENT_FIELD_CHANGED), 1);
    // Naming no field changes nothing and tells no one.
    book->m_modified = 0;
    EXPECT_EQ(tavro::ImportFormData(*book, u"<form><nobody>x</nobody></form>"), 1);
    EXPECT_EQ(book->m_modified.load(), 0);
    EXPECT_EQ(Posted(DOC_EVENT_FIELD_CHANGED), 0);
    // Neither an entity nor a DTD of the file is read.
    const std::string hostile = dir.writeFile(
        "hostile.xml", "<?xml version=\"1.0\"?><!DOCTYPE form SYSTEM \"http://127.0.0.1:9/x.dtd\" "
                       "[<!ENTITY secret SYSTEM \"" +
                           dir.writeFile("secret.txt", "SECRET") + "\">]><form><name>a&secret;b</name></form>");
    tavro::ImportFormData(*book, plat::Utf8ToUtf16(hostile));
    EXPECT_EQ(Value(u"name").find(u"SECRET"), std::u16string::npos);
    // A source that is nothing shows string 78 and keeps the data.
    const std::u16string kept = tavro::GetFormXmlText(*book);
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    EXPECT_EQ(tavro::ImportFormData(*book, u"no such file"), 1);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].text, "Form data can not be imported does not exist.");
    EXPECT_EQ(tavro::GetFormXmlText(*book), kept);
}

TEST_F(FormData, FormXmlGoesToFilesAndAddresses) {
    Fill();
    const std::string out = dir.file("values.xml");
    EXPECT_EQ(tavro::ExportFormData(*book, plat::Utf8ToUtf16(out)), 1);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(out, &bytes));
    EXPECT_EQ(bytes.compare(0, 5, "<?xml"), 0);
    EXPECT_NE(bytes.find("<name>Ada</name>"), std::string::npos) << bytes;
    // A folder that is not there: the error, and no file.
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    const std::string missing = dir.path() + "/no/such/values.xml";
    EXPECT_FALSE(tavro::SaveFormXml(*book, plat::Utf8ToUtf16(missing)));
    EXPECT_FALSE(Exists(missing));
    EXPECT_EQ(ui.prompt.messageBoxes().size(), 1u);

    LoopbackHttpServer server;
    ASSERT_TRUE(server.running());
    // Any letter case posts; the body is the data as UTF-8.
    std::string target = server.url("/ok");
    target.replace(0, 4, "HTTP");
    EXPECT_TRUE(tavro::SaveFormXml(*book, plat::Utf8ToUtf16(target)));
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string request = server.requests()[0];
    EXPECT_EQ(RequestHead(request).compare(0, 4, "POST"), 0);
    EXPECT_NE(RequestHead(request).find("Content-Type: text/xml;charset=UTF-8"), std::string::npos);
    EXPECT_EQ(RequestHead(request).find("Cookie"), std::string::npos);
    EXPECT_EQ(RequestBody(request), bytes);

    // Only a lower-case address is fetched.
    Clear();
    const std::u16string address = plat::Utf8ToUtf16(server.url("/file?path=" + out));
    EXPECT_EQ(tavro::ImportFormData(*book, address), 1);
    EXPECT_EQ(Value(u"name"), u"Ada");
    Clear();
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    std::u16string upper = address;
    upper.replace(0, 4, u"HTTP");
    tavro::ImportFormData(*book, upper);
    EXPECT_EQ(Value(u"name"), u"");
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(FormData, TheCommandsExchangeByTheChosenFilesExtension) {
    Fill();
    const std::string fdf = dir.file("values.FDF"), xml = dir.file("values.Xml");
    // The export proposes the title up to its last dot.
    book->m_displayName = u"my.form.pdf";
    for (const std::string &path : {fdf, xml, dir.file("values.txt")}) {
        ui.prompt.answerFileDialog(plat::FileDialogResult{{path}, 0});
        EXPECT_EQ(tavro::RunExportFormDataCommand(*book), path != dir.file("values.txt")) << path;
    }
    ASSERT_EQ(ui.prompt.fileDialogs().size(), 3u);
    EXPECT_EQ(ui.prompt.fileDialogs()[0].fileName, "my.form");
    EXPECT_EQ(ui.prompt.fileDialogs()[0].title, "Export form data");
    EXPECT_TRUE(Exists(fdf));
    EXPECT_TRUE(Exists(xml));
    EXPECT_FALSE(Exists(dir.file("values.txt")));

    for (const std::string &path : {fdf, xml}) {
        Clear();
        ui.prompt.answerFileDialog(plat::FileDialogResult{{path}, 0});
        EXPECT_TRUE(tavro::RunImportFormDataCommand(*book));
        EXPECT_EQ(Value(u"name"), u"Ada") << path;
    }
    EXPECT_EQ(ui.prompt.fileDialogs().back().title, "Import form data");
    ui.prompt.answerFileDialog(std::nullopt);
    EXPECT_FALSE(tavro::RunImportFormDataCommand(*book));
}

}  // namespace
