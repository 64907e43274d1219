// Books opened with the script service and the form model: the open
// scripts run, a written value recalculates the fields computed from it,
// a closed book leaves the engine, and one book's scripts never reach
// another's fields.
#include "bookscripts/BookScriptService.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UpdateEditingService.h"
#include "bookscripts/BookFormModel.h"
#include "core/DynString.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "forms/js/PDFJSApi.h"
#include "forms/js/PDFJSEngine.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/forms/FormFixtures.h"
#include "support/forms/FormScripts.h"
#include "support/forms/ScriptTestSupport.h"
#include "support/ui/TestUi.h"
#include "support/ui/TestWindow.h"
#include "support/writer/FontSession.h"
#include "writer/XTavroIncrementalWriter.h"

namespace {

using tavro::test::FieldScripts;

// Prices and quantities make the lines; the open script fills the first
// row and marks the date field.
const std::vector<FieldScripts> kInvoiceScripts = {
    {"line1", "event.value = this.getField('qty1').value * this.getField('price1').value;", ""},
    {"total", "event.value = this.getField('line1').value + 1;", ""},
    {"price1", "", "AFNumber_Format(2, 0, 0, 0, \"$\", true);"},
};
const std::vector<std::string> kOpenScripts = {
    "this.getField('qty1').value = 2; this.getField('price1').value = 5;",
    "this.getField('date').value = 'opened ' + this.numPages;",
};

class BookScriptsTest : public ::testing::Test {
protected:
    // The installed fonts stand for the standard ones, as the reader sets
    // them up, so written values are laid out with their metrics.
    tavro::test::SystemFontsConfig systemFonts;
    void SetUp() override {
        ASSERT_TRUE(PDFJS_Init(plat::Utf8ToUtf16(tavro::ScriptLibraryText())));
        tavro::BookServiceFactory f;
        f.editing = tavro::MakeUpdateEditingService;
        f.formModel = tavro::MakeBookFormModel;
        f.scripts = &service;
        tavro::SetBookServiceFactory(std::move(f));
        const std::string plain = dir.writeFile("plain.pdf", tavro::test::MakeInvoiceFormFixture());
        invoice = dir.path() + "/invoice.pdf";
        ASSERT_TRUE(tavro::test::AddFormScripts(plain, invoice, kInvoiceScripts, kOpenScripts));
    }
    void TearDown() override {
        tavro::SetBookServiceFactory(previous);
        PDFJSEngine::Delete();
    }

    std::unique_ptr<CPDFBook> open(const std::string &path) {
        auto book = std::make_unique<CPDFBook>(kEditorBookName);
        EXPECT_EQ(book->OpenFile(path), 1);
        return book;
    }
    static CFormModel *model(CPDFBook &book) {
        auto *forms = dynamic_cast<tavro::BookFormModel *>(book.m_formModel.get());
        return forms ? forms->model() : nullptr;
    }
    static std::string value(CPDFBook &book, const char16_t *name) {
        CFormModel *m = model(book);
        if (!m) return "(no form)";
        return tavro::TextStringToUtf8String(m->GetFieldValue(m->FindFieldByName(name)).get());
    }
    static int set(CPDFBook &book, const char16_t *name, const std::u16string &text) {
        const int field = book.m_formModel->FindFieldByName(name);
        EXPECT_GE(field, 0);
        return book.m_formModel->SetFieldValue(field, text);
    }
    void run(CPDFBook &book, const std::string &script) {
        ASSERT_TRUE(service.SelectDocument(book.ScriptDocumentName()));
        service.RunScript(script);
        service.Unlock();
    }

    plat::test::TestUi ui;
    tavro::test::TempDir dir;
    tavro::BookServiceFactory previous = tavro::GetBookServiceFactory();
    tavro::BookScriptService service;
    std::string invoice;
};

using BookScriptsReferenceTest = BookScriptsTest;

TEST_F(BookScriptsReferenceTest, OpenScriptsRunAndAWrittenValueRecalculates) {
    REQUIRE_TOOL("mutool", "qpdf");
    auto book = open(invoice);
    ASSERT_NE(model(*book), nullptr);
    EXPECT_EQ(value(*book, u"qty1"), "2");
    EXPECT_EQ(value(*book, u"date"), "opened 1");
    // Values set by scripts are not a change made in a field.
    EXPECT_EQ(value(*book, u"line1"), "");

    EXPECT_EQ(set(*book, u"qty1", u"3"), 1);
    EXPECT_EQ(value(*book, u"line1"), "15");
    EXPECT_EQ(value(*book, u"total"), "16");
    // The same value again is no change and runs nothing.
    run(*book, "this.getField('total').value = 'kept';");
    EXPECT_EQ(set(*book, u"qty1", u"3"), 0);
    EXPECT_EQ(value(*book, u"total"), "kept");
    // A written value shows through its field's format, and the saved
    // file shows it too.
    EXPECT_EQ(set(*book, u"price1", u"7"), 1);
    EXPECT_EQ(value(*book, u"price1"), "7");
    EXPECT_EQ(value(*book, u"line1"), "21");
    auto *editing = dynamic_cast<tavro::UpdateEditingService *>(book->m_editing.get());
    ASSERT_NE(editing, nullptr);
    const std::string saved = dir.path() + "/saved.pdf";
    ASSERT_EQ(editing->writer()->SaveToFile(saved.c_str()), xwOk);
    std::string text;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"mutool", "draw", "-q", "-F", "txt", saved, "1"}), &text),
              0);
    EXPECT_NE(text.find("$7.00"), std::string::npos) << text;
    EXPECT_NE(text.find("21"), std::string::npos) << text;
    EXPECT_EQ(tavro::test::QpdfProblems(saved), "");
    // Pages and the title reach scripts through the book.
    run(*book, "this.getField('date').value = this.pageNum + '/' + this.numPages;");
    EXPECT_EQ(value(*book, u"date"), "0/1");
}

TEST_F(BookScriptsTest, TheInformationReachesScriptsAsStored) {
    // Stored titles and what scripts read: line breaks read as LF, as the
    // document's text strings decode them.
    const std::pair<std::u16string, std::string> titles[] = {
        {u"It's", "It's"},
        {u"back\\slash", "back\\slash"},
        {u"trailing\\", "trailing\\"},
        {u"a \"quoted\" b", "a \"quoted\" b"},
        {u"cr\r\nlf", "cr\nlf"},
        {u"lone\rcr", "lone\ncr"},
        {u"lf\nonly", "lf\nonly"},
        {u"\u2028\u2029", "\u2028\u2029"},
        {u"\\', a: f(), //", "\\', a: f(), //"},
        {u"\uD55C\uAE00", "\uD55C\uAE00"},
    };
    for (const auto &[title, seen] : titles) {
        SCOPED_TRACE(seen);
        tavro::test::PdfBuilder b;
        b.addPageTree(1, "");
        const int info = b.addObject("<< /Title " + tavro::test::Utf16HexString(title) +
                                     " /Author (A) /CreationDate (D:20200708123456+09'00') >>");
        b.setTrailer("Info", std::to_string(info) + " 0 R");
        auto book = open(dir.writeFile("info.pdf", b.build()));
        ASSERT_TRUE(service.SelectDocument(book->ScriptDocumentName()));
        PDFJSEngine *engine = PDFJSEngine::Get();
        EXPECT_EQ(engine->RunScriptToString("this.title"), seen);
        EXPECT_EQ(engine->RunScriptToString("this.info.Author + ' ' + this.author"), "A A");
        EXPECT_EQ(engine->RunScriptToString("this.creationDate.getTime() == Date.UTC(2020, 6, 8, 3, 34, 56)"), "true");
        service.Unlock();
    }
}

TEST_F(BookScriptsTest, TheProgramsEngineStartsWithTheFirstDocumentThatRunsAScript) {
    PDFJSEngine::Delete();
    PDFJSEngine *engine = PDFJSEngine::Get();
    ASSERT_TRUE(tavro::StartScriptEngine(plat::Utf8ToUtf16(tavro::ScriptLibraryText()), u"reader"));
    tavro::test::PdfBuilder b;
    b.addPageTree(1, "");
    b.setTrailer("Info", std::to_string(b.addObject("<< /Title (Quiet) >>")) + " 0 R");
    auto quiet = open(dir.writeFile("quiet.pdf", b.build()));
    EXPECT_TRUE(service.IsRegistered(quiet->ScriptDocumentName()));
    EXPECT_FALSE(engine->IsStarted());
    // The invoice's open scripts start the engine and run.
    auto scripted = open(invoice);
    EXPECT_TRUE(engine->IsStarted());
    EXPECT_EQ(value(*scripted, u"qty1"), "2");
    EXPECT_EQ(value(*scripted, u"date"), "opened 1");
    // The quiet document was taken in as the engine started, its
    // information set before any script of its own.
    ASSERT_TRUE(service.SelectDocument(quiet->ScriptDocumentName()));
    EXPECT_EQ(engine->RunScriptToString("this.title + ' ' + identity.loginName"), "Quiet reader");
    service.Unlock();
    // One opened now is taken in at once.
    auto later = open(dir.writeFile("later.pdf", b.build()));
    ASSERT_TRUE(service.SelectDocument(later->ScriptDocumentName()));
    EXPECT_EQ(engine->RunScriptToString("this.title"), "Quiet");
    service.Unlock();
}

TEST_F(BookScriptsTest, StoredFormDataFillsTheNamedFieldsAsStored) {
    auto book = open(invoice);
    book->m_formModel->ApplyFormXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Form><qty1>7</qty1><line1>saved</line1>"
                                    "<unknown>x</unknown><date>\xEC\x98\xA4\xEB\x8A\x98</date></Form>");
    EXPECT_EQ(value(*book, u"qty1"), "7");
    EXPECT_EQ(value(*book, u"line1"), "saved");
    EXPECT_EQ(value(*book, u"date"), "\xEC\x98\xA4\xEB\x8A\x98");
    EXPECT_EQ(value(*book, u"price1"), "5");
    // Damaged data changes nothing.
    book->m_formModel->ApplyFormXml("<Form><qty1>8</qty1>");
    EXPECT_EQ(value(*book, u"qty1"), "7");
}

TEST_F(BookScriptsTest, ClosingTheBookUnregistersItsDocument) {
    auto book = open(invoice);
    const std::string name = book->ScriptDocumentName();
    EXPECT_TRUE(service.IsRegistered(name));
    book->CloseDocument();
    EXPECT_FALSE(service.IsRegistered(name));
    EXPECT_FALSE(service.SelectDocument(name));
    EXPECT_FALSE(PDFJS_SelectDocument(plat::Utf8ToUtf16(name)));
    PDFJS_Unlock(u"");

    // Destroying an open book unregisters it too, and the engine runs on.
    auto other = open(invoice);
    const std::string otherName = other->ScriptDocumentName();
    other.reset();
    EXPECT_FALSE(service.IsRegistered(otherName));
    EXPECT_EQ(PDFJS_Evaluate(u"1 + 1"), u"2");
}

// A document whose scripts spent their time tells its window once, by a
// posted event (the engine is still inside the evaluation), so the frame
// can say so; its scripts then run no more.
TEST_F(BookScriptsTest, ADocumentThatSpentItsScriptTimeTellsItsWindowOnce) {
    PDFJSEngine::Limits limits;
    limits.budget = std::chrono::milliseconds(50);
    limits.documentBudget = std::chrono::milliseconds(120);
    PDFJSEngine::Get()->SetLimits(limits);
    auto book = open(invoice);
    plat::test::TestWindow window(plat::ui::Rect{0, 0, 400, 300});
    book->m_bookView->Attach(&window);
    window.takePosts();
    for (int i = 0; i < 10; ++i) {
        if (!service.SelectDocument(book->ScriptDocumentName())) continue;
        service.RunScript("while (1) {}");
        service.Unlock();
    }
    int told = 0;
    for (const auto &[code, lParam] : window.takePosts()) told += code == uint32_t(DOC_EVENT_SCRIPTS_STOPPED);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(service.SelectDocument(book->ScriptDocumentName()));
    book->m_bookView->Attach(nullptr);
}

TEST_F(BookScriptsTest, ABooksScriptsReachOnlyItsOwnFields) {
    auto a = open(invoice);
    const std::string second = dir.path() + "/second.pdf";
    ASSERT_TRUE(tavro::test::AddFormScripts(dir.path() + "/plain.pdf", second, kInvoiceScripts, {}));
    auto b = open(second);
    ASSERT_NE(model(*b), nullptr);
    EXPECT_EQ(value(*b, u"qty1"), "");
    run(*a, "for (var i = 0; i < app.activeDocs.length; ++i) { var d = app.activeDocs[i];"
            " if (d && d.getField('qty1')) d.getField('qty1').value = 99; }"
            " this.getField('date').value = 'A';");
    EXPECT_EQ(value(*b, u"qty1"), "");
    EXPECT_EQ(value(*b, u"date"), "");
    EXPECT_EQ(value(*a, u"date"), "A");
    // A value written in one book recalculates that book only.
    set(*b, u"qty1", u"4");
    EXPECT_EQ(value(*a, u"line1"), "");
    EXPECT_EQ(value(*b, u"line1"), "0");
}

TEST_F(BookScriptsTest, WithoutAStartedEngineBooksOpenAndNothingRegisters) {
    PDFJSEngine::Delete();
    auto book = open(invoice);
    EXPECT_FALSE(service.IsRegistered(book->ScriptDocumentName()));
    EXPECT_FALSE(service.SelectDocument(book->ScriptDocumentName()));
    // Fields still take values; no script runs.
    EXPECT_EQ(set(*book, u"qty1", u"3"), 1);
    EXPECT_EQ(value(*book, u"line1"), "");
}

}  // namespace
