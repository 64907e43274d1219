// g++ 12 takes the scripted prompt answers (a std::variant) for uninitialised
// when it inlines them; a false alarm of the compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "book/CPDFBook.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "book/BlankDocument.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/DocumentKey.h"
#include "book/InfoScript.h"
#include "book/ViewerSettings.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestUi.h"

namespace {

using tavro::test::PdfBuilder;
using tavro::test::TempDir;

bool Exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A window that records the document events it is sent or posted.
struct EventWindow : plat::test::TestWindow {
    EventWindow() {
        setDocEventHandler([this](uint32_t code, intptr_t lParam) {
            events.emplace_back(code, lParam);
            return intptr_t(0);
        });
    }
    int count(int code) const {
        int n = 0;
        for (const auto &e : events) n += e.first == uint32_t(code);
        return n;
    }
    std::vector<std::pair<uint32_t, intptr_t>> events;
};

class BookTest : public ::testing::Test {
protected:
    void SetUp() override { tavro::ResetViewSettings(); }
    void TearDown() override { tavro::ResetViewSettings(); }

    std::string Write(const std::string &name, const std::string &bytes) { return dir.writeFile(name, bytes); }

    plat::test::TestUi ui;
    tavro::test::ScopedBookStandIns standIns;
    TempDir dir;
};

TEST_F(BookTest, LastPageTurnModeFromTheProfile) {
    const std::string key = GetSettingsKeyPath();
    struct Case {
        std::optional<plat::ProfileValue> value;
        int expected;
    };
    for (const Case &c : {Case{plat::ProfileValue::Dword(5), 2}, Case{plat::ProfileValue::String("1"), 0},
                          Case{std::nullopt, 2}, Case{plat::ProfileValue::Dword(1), 1}}) {
        ui.profile.deleteValue(key, "LastPageTurnMode");
        if (c.value) ui.profile.write(key, "LastPageTurnMode", *c.value);
        CPDFBook book(nullptr);
        EXPECT_EQ(book.m_pageTurnMode, c.expected);
    }
}

TEST_F(BookTest, DestroyingAnUnopenedBook) {
    const std::string key = GetSettingsKeyPath();
    EventWindow window;
    {
        auto unbound = std::make_unique<CPDFBook>("");
        unbound->m_viewMode = 3;
        unbound->m_pageTurnMode = 1;
        // Temporary files go with the book, also one that is already gone.
        unbound->m_tempFiles["a"] = Write("a.tmp", "x");
        unbound->m_tempFiles["b"] = dir.file("gone.tmp");
        unbound.reset();
        EXPECT_FALSE(Exists(dir.file("a.tmp")));
        EXPECT_EQ(ui.profile.read(key, "LastViewMode")->dword, 3u);
        EXPECT_EQ(ui.profile.read(key, "LastPageTurnMode")->dword, 1u);
        EXPECT_TRUE(window.events.empty());
    }
    auto bound = std::make_unique<CPDFBook>("");
    bound->m_bookView->Attach(&window);
    bound.reset();
    EXPECT_EQ(window.count(DOC_EVENT_BOOK_DESTROYED), 1);
}

TEST_F(BookTest, OnlyPlayerBooksHaveQuizWidgets) {
    for (const char *name : {static_cast<const char *>(nullptr), "", "tavrobook_player", kEditorBookName})
        EXPECT_EQ(CPDFBook(name).m_player, nullptr) << (name ? name : "null");
    EXPECT_NE(CPDFBook(kPlayerBook).m_player, nullptr);
    EXPECT_NE(CPDFBook(kPlayerBookClear).m_player, nullptr);
}

TEST_F(BookTest, UnboundViewDropsEverything) {
    CPDFBookView view;
    EXPECT_EQ(view.SendEvent(DOC_EVENT_ACTIVATE, 3), 0);
    view.NotifyShowPage(2);
    view.PostEvent(DOC_EVENT_LAYERS_CHANGED, 0);
    view.NotifyTool(33074);
    EXPECT_EQ(view.GetLastTool(), 33074);
    EXPECT_EQ(view.GetScrollPos(), (tavro::BookPoint{0, 0}));
    EventWindow window;
    window.setDpi(144);
    window.setDocEventHandler([&](uint32_t code, intptr_t) { return intptr_t(code == DOC_EVENT_ACTIVATE ? 48 : 0); });
    view.Attach(&window);
    EXPECT_EQ(view.GetDpi(), 144);
    EXPECT_EQ(view.SendEvent(DOC_EVENT_ACTIVATE, 3), 48);
    view.NotifyTool(7);
    view.NotifyThumbnail(4);
    EXPECT_EQ(window.pendingPosts(), 2u);
    view.Attach(nullptr);
    EXPECT_EQ(view.GetDpi(), 144);
    EXPECT_EQ(view.SendEvent(DOC_EVENT_ACTIVATE, 3), 0);
}

TEST_F(BookTest, BlankDocumentOpensAndLeavesNothingBehind) {
    CPDFBook book(kEditorBookName);
    const std::u16string title = u"Fresh";
    ASSERT_EQ(book.CreateBlankDocument(tavro::BlankDocumentText().size(), &title), 1);
    EXPECT_TRUE(book.IsOpen());
    EXPECT_EQ(book.m_pageCount, 1);
    EXPECT_EQ(book.m_title, u"Fresh");
    double box[4];
    ASSERT_EQ(book.GetPageCropBox(1, box), 1);
    EXPECT_DOUBLE_EQ(box[2], 595.2);
    EXPECT_DOUBLE_EQ(box[3], 841.92);
    const std::string folder = book.m_tempFolder;
    EXPECT_EQ(book.GetFilePath(), plat::Utf8ToUtf16(folder + "/doc.tmp"));
    book.CloseDocument();
    EXPECT_FALSE(Exists(folder));
    EXPECT_TRUE(book.m_docKey.empty());
}

TEST_F(BookTest, ReopeningAPathKeepsKeyAndFolder) {
    const std::string path = Write("doc.pdf", PdfBuilder::minimalDocument(2, ""));
    CPDFBook book(kEditorBookName);
    ASSERT_EQ(book.OpenFile(path), 1);
    const std::string key = book.m_docKey, folder = book.m_tempFolder;
    EXPECT_EQ(key, MakeDocumentKey(path));
    ASSERT_EQ(book.OpenFile(path), 1);
    EXPECT_EQ(book.m_docKey, key);
    EXPECT_EQ(book.m_tempFolder, folder);
    // A second book of the same file keeps its own folder.
    CPDFBook preview(nullptr);
    ASSERT_EQ(preview.OpenFile(path), 1);
    EXPECT_EQ(preview.m_docKey, key);
    EXPECT_NE(preview.m_tempFolder, folder);
}

TEST_F(BookTest, FailedOpensCleanUpAndPromptOnlyWhenBound) {
    const std::string damaged = Write("bad.pdf", "%PDF-1.4\nnothing here\n");
    EventWindow window;  // outlives the book bound to it
    CPDFBook book(kEditorBookName);
    EXPECT_EQ(book.OpenFile(damaged), 0);
    EXPECT_FALSE(book.GetErrorText().empty());
    EXPECT_TRUE(book.m_tempFolder.empty());
    // A memory document of the same bytes: its folder and doc.tmp go too.
    EXPECT_EQ(book.OpenMemoryDocument(damaged, nullptr), 0);
    EXPECT_TRUE(book.m_tempFolder.empty());
    EXPECT_EQ(book.OpenMemoryDocument(dir.file("missing.pdf"), nullptr), 0);
    EXPECT_EQ(book.m_errorCode, -1);
    // Bound: the error is shown once.
    book.m_bookView->Attach(&window);
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    EXPECT_EQ(book.OpenFile(damaged), 0);
    EXPECT_EQ(ui.prompt.unanswered(), 0u);
}

TEST_F(BookTest, MemoryDocumentsReadACopy) {
    const std::string path = Write("doc.pdf", PdfBuilder::minimalDocument(3, ""));
    CPDFBook book(kEditorBookName);
    ASSERT_EQ(book.OpenMemoryDocument(path, nullptr), 1);
    EXPECT_EQ(book.m_pageCount, 3);
    EXPECT_EQ(book.m_title, u"Untitled");
    EXPECT_EQ(book.GetDisplayName(), u"Untitled");
    EXPECT_TRUE(book.IsTemporaryDocument());
    const std::string stream = book.m_tempFolder + "/doc.tmp";
    EXPECT_EQ(book.GetFilePath(), plat::Utf8ToUtf16(stream));
    // A document without a file of its own has no path to offer.
    char16_t text[64];
    EXPECT_EQ(book.GetDictString(nullptr, "_FILE_PATH_", text, 64), 0);
    EXPECT_GT(book.GetDictString(nullptr, "_FILE_LENGTH_", text, 64), 0);
    const std::string folder = book.m_tempFolder;
    book.CloseDocument();
    EXPECT_FALSE(Exists(stream));
    EXPECT_FALSE(Exists(folder));
}

TEST_F(BookTest, PendingDocuments) {
    EventWindow window;
    CPDFBook book(kEditorBookName);
    book.m_bookView->Attach(&window);
    EXPECT_EQ(book.OpenPendingDocument(3), 0);
    EXPECT_TRUE(window.events.empty());
    book.m_pendingPath = Write("doc.pdf", PdfBuilder::minimalDocument(4, ""));
    EXPECT_EQ(book.OpenPendingDocument(3), 1);
    EXPECT_TRUE(book.m_pendingPath.empty());
    EXPECT_EQ(window.count(DOC_EVENT_DOC_OPENED), 1);
}

TEST_F(BookTest, StoredBlocksReachTheirServices) {
    standIns.log.customData = {{"ColoredBookmark", "TAGS"}, {"Talk", "TALKS"}, {"Other", "x"}};
    standIns.log.talks = {{u"n1", "<a/>"}, {u"n1", "<b/>"}};
    CPDFBook book(kEditorBookName);
    ASSERT_EQ(book.OpenFile(Write("doc.pdf", PdfBuilder::minimalDocument(1, ""))), 1);
    EXPECT_TRUE(standIns.log.has("tags.archive TAGS"));
    EXPECT_TRUE(standIns.log.has("talk.load TALKS"));
    EXPECT_TRUE(standIns.log.has("annots.add n1 <a/>"));
    EXPECT_FALSE(standIns.log.has("annots.add n1 <b/>"));  // the name has a model already
    EXPECT_TRUE(standIns.log.has("editing.attach"));
    EXPECT_TRUE(standIns.log.has("annots.load"));
}

TEST(BookServices, CjkCollectionOfTheLocale) {
    const std::pair<const char *, const char *> rows[] = {
        {"ko_KR.UTF-8", "Adobe-Korea1"},
        {"ja_JP", "Adobe-Japan1"},
        {"ja", "Adobe-Japan1"},
        {"zh_TW.UTF-8", "Adobe-CNS1"},
        {"zh_CN.GB18030", "Adobe-GB1"},
        {"zh_HK.UTF-8", ""},
        {"kok_IN", ""},
        {"en_US.UTF-8", ""},
        {"C", ""},
    };
    for (const auto &[locale, collection] : rows)
        EXPECT_EQ(tavro::DefaultCjkCollectionFor(locale), collection) << locale;
}

TEST_F(BookTest, TheEditingServiceLearnsTheLocalesCollection) {
    const char *saved = getenv("LC_ALL");
    const std::string previous = saved ? saved : "";
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    CPDFBook book(kEditorBookName);
    ASSERT_EQ(book.OpenFile(Write("doc.pdf", PdfBuilder::minimalDocument(1, ""))), 1);
    EXPECT_EQ(standIns.log.cjkCollection, "Adobe-Japan1");
    if (saved)
        setenv("LC_ALL", previous.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST_F(BookTest, PageLayoutAndReadingDirection) {
    PdfBuilder b;
    b.addPageTree(3, "");
    b.replaceAll("/Type /Catalog", "/Type /Catalog /PageLayout /TwoPageRight "
                                   "/ViewerPreferences << /Direction /R2L /PageDirection /L2R >>");
    CPDFBook book(kEditorBookName);
    ASSERT_EQ(book.OpenFile(Write("layout.pdf", b.build())), 1);
    EXPECT_EQ(book.m_viewMode, 2);
    EXPECT_EQ(book.m_startAtLeft, 0);
    EXPECT_EQ(book.m_rightToLeft, 0);
    // With AutoPageFace a landscape first page shows alone.
    tavro::ViewSettings().AutoPageFace = 1;
    PdfBuilder wide;
    wide.addPageTree(2, "");
    wide.replaceAll("/MediaBox [0 0 612 792]", "/MediaBox [0 0 792 612]");
    ASSERT_EQ(book.OpenFile(Write("wide.pdf", wide.build())), 1);
    EXPECT_EQ(book.m_viewMode, 1);
}

TEST_F(BookTest, InitPageRangeStartsSpreadsOnTheirSide) {
    CPDFBook book(kEditorBookName);
    ASSERT_EQ(book.OpenFile(Write("doc.pdf", PdfBuilder::minimalDocument(6, ""))), 1);
    book.m_viewMode = 2;
    book.m_startAtLeft = 0;
    book.InitPageRange(book.m_bookView.get(), 1);
    EXPECT_EQ(book.m_firstShownPage, 0);
    EXPECT_EQ(book.m_currentPage, 1);
    book.m_startAtLeft = 1;
    book.InitPageRange(book.m_bookView.get(), 4);
    EXPECT_EQ(book.m_firstShownPage, 3);
}

TEST_F(BookTest, ScriptsRunInfoFirstThenTheNameTreeInOrder) {
    PdfBuilder b;
    const int catalog = b.addPageTree(1, "");
    const int js1 = b.addObject("<< /S /JavaScript /JS (one();) >>");
    const int kid2 = b.addObject("<< /Names [(b) << /S /JavaScript /JS (two();) >>] >>");
    const int kid3 = b.addObject("<< /Names [(c) << /S /JavaScript /JS (three();) >> (d) << /S /URI >>] >>");
    const int tree = b.addObject("<< /Names [(a) " + std::to_string(js1) + " 0 R] /Kids [" + std::to_string(kid2) +
                                 " 0 R " + std::to_string(kid3) + " 0 R] >>");
    const int info = b.addObject("<< /Title (It\\'s \\\\ here) /Author (A) >>");
    b.replaceAll("/Type /Catalog", "/Type /Catalog /Names << /JavaScript " + std::to_string(tree) + " 0 R >>");
    b.setTrailer("Info", std::to_string(info) + " 0 R");
    (void)catalog;
    CPDFBook book(kEditorBookName);
    ASSERT_EQ(book.OpenFile(Write("js.pdf", b.build())), 1);
    const auto &scripts = standIns.log.scripts;
    ASSERT_EQ(scripts.size(), 4u);
    EXPECT_EQ(scripts[0], tavro::BuildInfoScript({{"Title", u"It's \\ here"}, {"Author", u"A"}}));
    EXPECT_EQ(scripts[1], "one();");
    EXPECT_EQ(scripts[2], "two();");
    EXPECT_EQ(scripts[3], "three();");
    EXPECT_TRUE(standIns.log.has("js.register " + book.ScriptDocumentName()));
    const std::string name = book.ScriptDocumentName();
    book.CloseDocument();
    EXPECT_TRUE(standIns.log.has("js.unregister " + name));
}

TEST_F(BookTest, ACyclicNameTreeEnds) {
    PdfBuilder b;
    b.addPageTree(1, "");
    const int tree = b.addObject("<< /Names [(a) << /S /JavaScript /JS (x();) >>] /Kids [6 0 R 6 0 R] >>");
    ASSERT_EQ(tree, 6);
    b.replaceAll("/Type /Catalog", "/Type /Catalog /Names << /JavaScript 6 0 R >>");
    CPDFBook book(kEditorBookName);
    ASSERT_EQ(book.OpenFile(Write("loop.pdf", b.build())), 1);
    EXPECT_GT(standIns.log.scripts.size(), 1u);
    EXPECT_LE(standIns.log.scripts.size(), 100000u);
}

TEST_F(BookTest, LayerStateKeys) {
    EventWindow window;  // outlives the book bound to it
    CPDFBook book(kEditorBookName);
    ASSERT_EQ(book.OpenFile(Write("plain.pdf", PdfBuilder::minimalDocument(1, ""))), 1);
    EXPECT_EQ(book.m_layerStateKey, 0);
    PdfBuilder b;
    b.addPageTree(1, "");
    const int g1 = b.addObject("<< /Type /OCG /Name (one) >>");
    const int g2 = b.addObject("<< /Type /OCG /Name (two) >>");
    const std::string refs = std::to_string(g1) + " 0 R " + std::to_string(g2) + " 0 R";
    b.replaceAll("/Type /Catalog", "/Type /Catalog /OCProperties << /OCGs [" + refs + "] /D << /OFF [] >> >>");
    book.m_bookView->Attach(&window);
    ASSERT_EQ(book.OpenFile(Write("layers.pdf", b.build())), 1);
    const int allOn = book.m_layerStateKey;
    EXPECT_EQ(allOn, 1);
    book.SetLayerState(1, false);
    const int oneOff = book.m_layerStateKey;
    EXPECT_NE(oneOff, allOn);
    EXPECT_GE(window.invalidateAllCount(), 1);
    book.SetLayerState(1, true);
    EXPECT_EQ(book.m_layerStateKey, allOn);
    book.SetLayerState(1, false);
    EXPECT_EQ(book.m_layerStateKey, oneOff);
    book.ResetLayerStates();
    EXPECT_EQ(book.m_layerStateKey, allOn);
}

TEST_F(BookTest, SignedSignaturesLockTheBook) {
    const std::string path = Write("doc.pdf", PdfBuilder::minimalDocument(1, ""));
    for (bool isSigned : {false, true}) {
        standIns.log.fieldTree = true;
        standIns.log.signedSignature = isSigned;
        CPDFBook book(kEditorBookName);
        ASSERT_EQ(book.OpenFile(path), 1);
        EXPECT_EQ(book.m_locked, isSigned ? 1 : 0);
        EXPECT_EQ(book.HasSignedFields(), isSigned);
        // A locked book still copies, but neither changes nor edits notes.
        EXPECT_TRUE(book.CanCopy());
        EXPECT_EQ(book.CanModify(), !isSigned);
        EXPECT_EQ(book.CanEditAnnots(), !isSigned);
    }
}

TEST_F(BookTest, PrivateFormDataFillsTheFieldsOrKeepsTheSavedOnes) {
    const std::string path = Write("doc.pdf", PdfBuilder::minimalDocument(1, ""));
    standIns.log.privateFormData = "<?xml version=\"1.0\"?><fields><f1>v</f1></fields>";
    {
        CPDFBook book(kEditorBookName);
        ASSERT_EQ(book.OpenFile(path), 1);
        bool applied = false;
        for (const std::string &c : standIns.log.calls) applied = applied || c.rfind("forms.xml", 0) == 0;
        EXPECT_TRUE(applied);
    }
    // A damaged stream (with an entity that must not expand) is reported.
    standIns.log.calls.clear();
    standIns.log.privateFormData = "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><fields>&e;<f1>";
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    CPDFBook book(kEditorBookName);
    ASSERT_EQ(book.OpenFile(path), 1);
    for (const std::string &c : standIns.log.calls) EXPECT_EQ(c.find("root:"), std::string::npos);
}

TEST_F(BookTest, OpenWindowListAnswersOnlyThisProcessesWindows) {
    EventWindow window;
    CPDFBook book(kEditorBookName);
    book.m_bookView->Attach(&window);
    const std::string path = "/data/Doc.pdf";
    book.RegisterOpenWindow(path);
    EXPECT_EQ(book.FindOpenWindow(path), &window);
    EXPECT_EQ(book.FindOpenWindow("/data/DOC.PDF"), nullptr);  // paths compare exactly
    // A number another process wrote names no window here.
    ui.profile.write(OpenFileListKeyPath(), "/other.pdf", plat::ProfileValue::Dword(0xFFFFFFF0u));
    EXPECT_EQ(book.FindOpenWindow("/other.pdf"), nullptr);
    FlushOpenWindowList();
    EXPECT_EQ(ui.profile.read(OpenFileListKeyPath(), path)->type, plat::ValueType::Dword);
    book.UnregisterOpenWindow(path);
    EXPECT_EQ(book.FindOpenWindow(path), nullptr);
    FlushOpenWindowList();
    EXPECT_FALSE(ui.profile.read(OpenFileListKeyPath(), path).has_value());
}

}  // namespace
