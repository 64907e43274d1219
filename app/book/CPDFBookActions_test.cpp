#include <gtest/gtest.h>

#include <filesystem>

#include "book/BookCursors.h"
#include "book/BookPageLinks.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "commands/CommandIds.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/LinkAction.h"
#include "document/OptContentConfig.h"
#include "document/PageAnnotation.h"
#include "support/Corpus.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/book/BookOnWindow.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestUi.h"
#include "ui/core/UserGesture.h"

namespace {

using tavro::test::PdfBuilder;

// One 300 x 400 page with the annotations (dictionaries), the catalog's
// extra entries and further objects (numbered from 10 in order).
std::string Doc(const std::vector<std::string> &annots, const std::string &catalog = "",
                const std::vector<std::string> &objects = {}, int pages = 1) {
    PdfBuilder b;
    std::string list;
    for (const std::string &a : annots) list += a + " ";
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R " + catalog + " >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i)
        b.addObjectAt(3 + i, 0,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Annots [" + (i == 0 ? list : "") + "] >>");
    for (size_t i = 0; i < objects.size(); ++i) b.addObjectAt(10 + int(i), 0, objects[i]);
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

std::string Uri(const std::string &rect, const std::string &uri, const std::string &more = "") {
    return "<< /Type /Annot /Subtype /Link /Rect [" + rect + "] /A << /S /URI /URI (" + uri + ") >> " + more + " >>";
}

std::string UriOf(const PageLink *link) {
    if (!link || !link->getAction() || link->getAction()->GetKind() != actionURI) return "";
    const DynString *s = static_cast<const LinkURI *>(link->getAction())->uri.get();
    return std::string(s->getCString(), size_t(s->getLength()));
}

class ActionsTest : public tavro::test::EngineTest {
protected:
    void ReleaseBooks() override { on.book.reset(); }
    CPDFBook &Open(const std::string &bytes, const char *name = kEditorBookName, int mode = 1) {
        EXPECT_TRUE(on.Open(dir, bytes, mode, 100, 1000, 800, name));
        on.book->m_pageTurnMode = 0;
        return *on.book;
    }
    // The client point of a page point.
    tavro::BookPoint At(int page, double x, double y) { return on.book->PagePointToDeviceD(page, x, y); }
    // The action that object num holds.
    tavro::LinkActionPtr ActionOf(int num) {
        CMyPDF &pdf = *on.book->m_renderer;
        std::lock_guard<std::recursive_mutex> lock(pdf.m_docLock);
        PDFValue dict, stored;
        pdf.m_doc->getXRef()->fetch(num, 0, &dict);
        stored.initRef(num, 0);
        tavro::LinkActionPtr a = LinkAction::Parse(pdf.m_doc.get(), &dict, &stored, nullptr, 1);
        dict.clear();
        return a;
    }
    int Run(int num) { return on.book->ExecuteAction(ActionOf(num).get(), nullptr, nullptr, nullptr); }

    plat::test::TestUi ui;
    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
    tavro::test::BookOnWindow on;
};

TEST(LinkCoverage, EightyPercentOfTheBoxCovered) {
    const double box[4] = {0, 0, 100, 10};
    struct Case {
        std::array<double, 4> rect;
        bool covered;
    } cases[] = {
        {{20, 0, 100, 10}, true},    // 80 %
        {{21, 0, 100, 10}, false},   // 79 %
        {{-5, -5, 200, 200}, true},  // all of it
        {{100, 0, 200, 10}, false},  // touching only
        {{200, 200, 300, 300}, false},
    };
    for (const Case &c : cases) EXPECT_EQ(CPDFBook::OverlapsLinkRegion(box, {c.rect}), c.covered) << c.rect[0];
    // A box without area: covered when a rectangle holds it.
    const double flat[4] = {10, 5, 20, 5};
    EXPECT_TRUE(CPDFBook::OverlapsLinkRegion(flat, {{{0, 0, 50, 10}}}));
    EXPECT_FALSE(CPDFBook::OverlapsLinkRegion(flat, {{{15, 0, 50, 10}}}));
    EXPECT_FALSE(CPDFBook::OverlapsLinkRegion(box, {}));
}

TEST_F(ActionsTest, TheLaterOfTwoLinksAndQuadPoints) {
    CPDFBook &b = Open(Doc({Uri("10 10 200 200", "http://a.example/"), Uri("100 100 250 250", "http://b.example/"),
                            Uri("10 300 290 390", "http://q.example/", "/QuadPoints [10 300 50 300 50 340 10 340]")}));
    tavro::BookPoint p = At(1, 150, 150);
    EXPECT_EQ(UriOf(b.FindLinkAt(p.x, p.y)), "http://b.example/");
    p = At(1, 50, 50);
    EXPECT_EQ(UriOf(b.FindLinkAt(p.x, p.y)), "http://a.example/");
    p = At(1, 30, 320);  // inside the quadrilateral
    EXPECT_EQ(UriOf(b.FindLinkAt(p.x, p.y)), "http://q.example/");
    p = At(1, 200, 380);  // inside the rectangle only
    EXPECT_EQ(b.FindLinkAt(p.x, p.y), nullptr);
    b.OnMouseMove(on.window.get(), At(1, 150, 150).x, At(1, 150, 150).y);
    EXPECT_EQ(b.m_cursor, 509);
}

TEST_F(ActionsTest, ImageMapLinksShowTheHand) {
    CPDFBook &b = Open(Doc({Uri("10 10 200 200", "http://a.example/"),
                            "<< /Type /Annot /Subtype /Link /Rect [10 300 200 390] /A << /S /URI /URI (http://m/) "
                            "/IsMap true >> >>"}));
    b.OnMouseMove(on.window.get(), At(1, 50, 50).x, At(1, 50, 50).y);
    EXPECT_EQ(b.m_cursor, 509);
    b.OnMouseMove(on.window.get(), At(1, 50, 350).x, At(1, 50, 350).y);
    EXPECT_EQ(b.m_cursor, tavro::kCursorHand);
}

TEST_F(ActionsTest, AnnotationsBySubtypeAndReadOnlyScreensInPlayerBooks) {
    const std::vector<std::string> annots = {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (f) /Rect [10 10 200 200] >>",
                                             "<< /Type /Annot /Subtype /Square /Rect [100 100 250 250] >>",
                                             "<< /Type /Annot /Subtype /Screen /F 64 /Rect [10 300 100 390] >>"};
    for (const char *name : {kEditorBookName, kPlayerBook}) {
        SCOPED_TRACE(name);
        CPDFBook &b = Open(Doc(annots), name);
        tavro::BookPoint p = At(1, 150, 150);
        PageAnnotation *widget = b.FindPdfAnnotAt("Widget", p.x, p.y);
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->getSubtypeName(), "Widget");
        PageAnnotation *top = b.FindPdfAnnotAt(nullptr, p.x, p.y);
        ASSERT_NE(top, nullptr);
        EXPECT_STREQ(top->getSubtypeName(), "Square");
        p = At(1, 50, 350);
        PageAnnotation *screen = b.FindPdfAnnotAt(nullptr, p.x, p.y);
        EXPECT_EQ(screen != nullptr, std::string(name) != kPlayerBook);
        EXPECT_EQ(b.FindAnnotByRef(top->ref.num, -1, 0), top);
        EXPECT_EQ(b.HitTestAnnot(p.x, p.y), -1);
    }
}

// The annotation editing service's change list as a test sets it.
class ChangeList : public tavro::AnnotEditingService {
public:
    explicit ChangeList(std::vector<tavro::AnnotChange> changesA) : changes(std::move(changesA)) {}
    void SelectPage(int) override {}
    void ReleasePage() override {}
    int GetFlags(int) override { return -1; }
    bool SetFlags(int, int) override { return false; }
    int GetIntValue(int, const char *, int d) override { return d; }
    int GetBoolValue(int, const char *) override { return -1; }
    std::vector<tavro::AnnotChange> GetChanges() override { return changes; }
    void ResetChanges() override { changes.clear(); }
    std::vector<tavro::AnnotChange> changes;
};

TEST_F(ActionsTest, ChangesRepaintTheirRectangleOrTheWholeWindow) {
    CPDFBook &b = Open(Doc({}));
    b.m_annotEditing = std::make_unique<ChangeList>(
        std::vector<tavro::AnnotChange>{{1, {10, 10, 50, 50}, 0}, {1, {10, 10, 10, 50}, 2}});
    on.window->clearInvalidated();
    EXPECT_EQ(b.FlushAnnotChanges(), 1);
    EXPECT_EQ(on.window->invalidateAllCount(), 1);  // the empty rectangle
    ASSERT_EQ(on.window->invalidated().size(), 2u);
    const plat::ui::Rect r = on.window->invalidated()[0];
    const tavro::BookPoint corner = At(1, 10, 50);
    EXPECT_EQ(r.left, corner.x - 2);
    EXPECT_EQ(b.m_firstPaintDone, 0);
    EXPECT_EQ(b.FlushAnnotChanges(), 0);  // the list was reset
}

TEST_F(ActionsTest, NamedActionsAndNextChains) {
    CPDFBook &b = Open(
        Doc({}, "",
            {"<< /S /Named /N /NextPage /Next 10 0 R >>", "<< /S /Named /N /Fit >>", "<< /S /Named /N /Find >>"}, 2));
    EXPECT_EQ(Run(10), 1);  // its Next names itself: once
    EXPECT_EQ(b.m_currentPage, 2);
    EXPECT_EQ(Run(10), 1);  // on the last page: nothing, still handled
    EXPECT_EQ(b.m_currentPage, 2);
    EXPECT_EQ(Run(11), 0);  // neither in the table nor a destination
    EXPECT_EQ(Run(12), 1);
    auto posts = on.window->takePosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], std::make_pair(uint32_t(DOC_EVENT_FRAME_COMMAND), intptr_t(tavro::kCmdFindBox)));
    // The view takes it first.
    on.answer = [](int code, intptr_t) { return intptr_t(code == DOC_EVENT_ACTION ? 7 : 0); };
    EXPECT_EQ(Run(11), 7);
}

TEST_F(ActionsTest, ALongNextChainEndsPromptly) {
    constexpr int kChain = 100000;
    std::vector<std::string> objects;
    for (int i = 0; i < kChain; ++i)
        objects.push_back("<< /S /Named /N /Nothing /Next " + std::to_string(10 + i + 1) + " 0 R >>");
    Open(Doc({}, "", objects));
    EXPECT_EQ(Run(10), 0);  // runs, bounded, and returns
}

TEST_F(ActionsTest, ResetFormClearsByTheExcludeFlag) {
    const std::vector<std::pair<std::u16string, std::u16string>> filled = {{u"a", u"1"}, {u"b", u"2"}};
    Open(Doc({}, "", {"<< /S /ResetForm /Flags 1 >>", "<< /S /ResetForm >>", "<< /S /ResetForm /Fields [(b)] >>"}));
    standIns.log.fields = filled;
    Run(11);  // no list, include: nothing
    EXPECT_EQ(standIns.log.fields, filled);
    EXPECT_TRUE(on.EventsOf(DOC_EVENT_TEST_ACTION).empty());
    Run(12);
    EXPECT_EQ(standIns.log.fields[1].second, u"");
    EXPECT_EQ(standIns.log.fields[0].second, u"1");
    standIns.log.fields = filled;
    Run(10);  // exclude nothing: every field
    EXPECT_EQ(standIns.log.fields[0].second, u"");
    EXPECT_EQ(standIns.log.fields[1].second, u"");
    EXPECT_EQ(on.EventsOf(DOC_EVENT_TEST_ACTION).size(), 2u);
    EXPECT_EQ(on.book->m_modified, 1);
}

TEST_F(ActionsTest, SetOCGStateOneStepOneRepaint) {
    const std::string oc = "/OCProperties << /OCGs [20 0 R 21 0 R 22 0 R] /D << /OFF [21 0 R] >> >>";
    std::vector<std::string> objects(13, "<< >>");
    objects[0] = "<< /S /SetOCGState /PreserveRB false /State [/OFF 20 0 R /ON 21 0 R /Toggle 22 0 R] >>";
    objects[1] = "<< /S /SetOCGState /State [/ON 21 0 R 20 0 R] >>";
    for (int i = 0; i < 3; ++i) objects[10 + size_t(i)] = "<< /Type /OCG /Name (g" + std::to_string(i) + ") >>";
    CPDFBook &b = Open(Doc({}, oc, objects));
    OptContentConfig *config = b.m_renderer->m_doc->getOptContentConfig();
    ASSERT_NE(config, nullptr);
    const int keyBefore = b.m_layerStateKey;
    on.window->clearInvalidated();
    on.window->takePosts();
    Run(10);
    EXPECT_FALSE(config->findGroup(20, 0)->getState());
    EXPECT_TRUE(config->findGroup(21, 0)->getState());
    EXPECT_FALSE(config->findGroup(22, 0)->getState());
    EXPECT_EQ(on.window->invalidateAllCount(), 1);
    EXPECT_EQ(on.window->takePosts().size(), 1u);
    EXPECT_NE(b.m_layerStateKey, keyBefore);
    // Radio buttons kept: the scan stops at the first group switched on.
    config->findGroup(21, 0)->setState(false);
    Run(11);
    EXPECT_TRUE(config->findGroup(21, 0)->getState());
    EXPECT_FALSE(config->findGroup(20, 0)->getState());
}

TEST_F(ActionsTest, MediaPauseWithoutAPlayer) {
    Open(Doc({}));
    LinkMediaExecute pause("multimedia_pause", ObjRef{7, 0});
    EXPECT_EQ(on.book->ExecuteAction(&pause, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(on.EventsOf(DOC_EVENT_MEDIA_PAUSE), std::vector<intptr_t>{7});
}

TEST_F(ActionsTest, GoToRInThisWindowOrANewInstance) {
    const std::vector<std::string> names = {"other.pdf", "with \\\"quote.pdf", "two  blanks.pdf", " annot_del .pdf",
                                            "-leading.pdf"};
    std::vector<std::string> objects;
    for (const std::string &n : names) objects.push_back("<< /S /GoToR /F (" + n + ") /D [2 /Fit] /NewWindow true >>");
    objects.push_back("<< /S /GoToR /F (other.pdf) /D [0 /Fit] >>");                         // 15: this window
    objects.push_back("<< /S /GoToR /F (notes.txt) /D [0 /Fit] >>");                         // 16
    objects.push_back("<< /S /GoToR /F (/mergefile:x.pdf) /D [2 /Fit] /NewWindow true >>");  // 17
    CPDFBook &b = Open(Doc({}, "", objects));
    const std::string folder = std::filesystem::path(dir.path()).lexically_normal().string();
    dir.writeFile("other.pdf", std::string(100, 'x'));
    for (size_t i = 0; i < names.size(); ++i) {
        ui.prompt.answerMessageBox(plat::Answer::Yes);
        plat::NoteUserGesture();
        EXPECT_EQ(Run(10 + int(i)), 1);
        ASSERT_FALSE(ui.launcher.started().empty()) << names[i];
        const auto &started = ui.launcher.started().back();
        ASSERT_EQ(started.size(), 2u) << names[i];  // the program's own name comes first
        std::string expected = names[i];
        if (expected.find('\\') != std::string::npos) expected = "with \"quote.pdf";
        EXPECT_EQ(started[0], folder + "/" + expected);
        EXPECT_EQ(started[1], "/page:3");
    }
    on.window->takePosts();
    plat::NoteUserGesture();
    EXPECT_EQ(Run(15), 1);
    EXPECT_EQ(b.m_pendingPath, folder + "/other.pdf");
    EXPECT_EQ(on.window->takePosts(), (std::vector<std::pair<uint32_t, intptr_t>>{{DOC_EVENT_OPEN_PENDING, 1}}));
    const size_t before = ui.launcher.started().size();
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    plat::NoteUserGesture();
    EXPECT_EQ(Run(16), 1);  // not a PDF: a new instance
    ASSERT_EQ(ui.launcher.started().size(), before + 1);
    EXPECT_EQ(ui.launcher.started().back()[0], folder + "/notes.txt");
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    plat::NoteUserGesture();
    EXPECT_EQ(Run(17), 1);  // never read as a switch
    EXPECT_EQ(ui.launcher.started().back()[0], "/./mergefile:x.pdf");
}

// Two documents whose pages open each other in a new window, as a page or
// document trigger runs them: no instance starts without the user's Yes,
// the question's default is No, and without a new gesture nothing is asked
// or started; nor does a same-window pair switch back and forth.
TEST_F(ActionsTest, DocumentsOpeningEachOtherStartNothingWithoutTheUsersYes) {
    const std::string other = dir.writeFile("b.pdf", std::string(100, 'x'));
    CPDFBook &b = Open(Doc({}, "",
                           {"<< /S /GoToR /F (b.pdf) /D [0 /Fit] /NewWindow true >>",  // 10
                            "<< /S /GoToR /F (b.pdf) /D [0 /Fit] >>"}));               // 11
    plat::SpendUserGesture();
    EXPECT_EQ(Run(10), 1);  // a trigger without a gesture: not even asked
    EXPECT_TRUE(ui.prompt.messageBoxes().empty());
    plat::NoteUserGesture();
    ui.prompt.answerMessageBox(plat::Answer::No);
    EXPECT_EQ(Run(10), 1);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].buttons, plat::Buttons::YesNo);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].defaultButton, 1) << "Return answers No";
    EXPECT_EQ(ui.prompt.messageBoxes()[0].text.rfind(
                  "\"" + std::filesystem::path(other).lexically_normal().string() + "\"", 0),
              0u)
        << ui.prompt.messageBoxes()[0].text;
    for (int round = 0; round < 20; ++round) EXPECT_EQ(Run(10), 1);  // the same gesture: nothing more
    EXPECT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_TRUE(ui.launcher.started().empty()) << "processes started";

    on.window->takePosts();
    plat::NoteUserGesture();
    EXPECT_EQ(Run(11), 1);
    EXPECT_EQ(Run(11), 1);
    EXPECT_EQ(on.window->takePosts(), (std::vector<std::pair<uint32_t, intptr_t>>{{DOC_EVENT_OPEN_PENDING, 1}}))
        << "one switch per gesture";
    EXPECT_FALSE(b.m_pendingPath.empty());
    EXPECT_TRUE(ui.launcher.started().empty());
}

// The open action runs once for each opened document: a destination goes to
// its page, an action with its Next chain runs (a GoToR into a new window
// under the same rule as any request); a second call, or a document
// without one, does nothing.
TEST_F(ActionsTest, TheOpenActionRunsOnceAfterTheDocumentOpened) {
    struct Case {
        const char *name;
        std::string catalog;
        int gotoPage;  // the destination's page, 0: none
        int actions;   // actions handed to the window
    } cases[] = {
        {"destination", "/OpenAction [4 0 R /Fit]", 2, 0},
        {"GoTo action", "/OpenAction << /S /GoTo /D [5 0 R /Fit] >>", 3, 0},
        {"URI with a Next URI",
         "/OpenAction << /S /URI /URI (http://a.example/) /Next << /S /URI /URI (http://b.example/) >> >>", 0, 2},
        {"none", "", 0, 0},
        {"a number", "/OpenAction 7", 0, 0},
    };
    for (const Case &c : cases) {
        Open(Doc({}, c.catalog, {}, 3));
        on.events.clear();
        on.book->RunOpenAction();
        on.book->RunOpenAction();
        const std::vector<intptr_t> gone = on.EventsOf(DOC_EVENT_GOTO_DEST);
        ASSERT_EQ(gone.size(), c.gotoPage ? 1u : 0u) << c.name;
        EXPECT_EQ(on.EventsOf(DOC_EVENT_ACTION).size(), size_t(c.actions)) << c.name;
    }
    // Opened again: it runs again.
    Open(Doc({}, "/OpenAction [4 0 R /Fit]", {}, 3));
    on.events.clear();
    on.book->RunOpenAction();
    EXPECT_EQ(on.EventsOf(DOC_EVENT_GOTO_DEST).size(), 1u);
}

TEST_F(ActionsTest, OnlyWebAndMailAddressesOpen) {
    for (const char *address : {"http://example.com/", "HTTPS://example.com/a?b", "mailto:a@example.com"})
        EXPECT_EQ(OpenUrlInBrowser(address), kBrowserStarted) << address;
    for (const char *address : {"javascript:alert(1)", "file:///etc/passwd", "smb://host/share", "http:", ""})
        EXPECT_EQ(OpenUrlInBrowser(address), 0) << address;
    EXPECT_EQ(ui.launcher.opened().size(), 3u);
    ui.launcher.setResult(false);  // the user declined
    EXPECT_EQ(OpenUrlInBrowser("https://example.com/"), 0);
}

using ActionsCorpusTest = ActionsTest;

TEST_F(ActionsCorpusTest, CorpusAddressLinksAnswerAtTheirCentres) {
    REQUIRE_CORPUS();
    const std::string folder = tavro::test::CorpusFolder();
    int checked = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder + "/safedocs")) {
        const std::string name = entry.path().filename().string();
        if (name.find("uri") == std::string::npos || entry.path().extension() != ".pdf") continue;
        SCOPED_TRACE(name);
        ASSERT_TRUE(on.OpenPath(entry.path().string(), 3, 100));
        CPDFBook &b = *on.book;
        for (int page = 1; page <= b.m_pageCount; ++page) {
            PageLinkList *list = b.m_renderer->GetPageLinks(page);
            for (int i = 0; list && i < list->getCount(); ++i) {
                const PageLink *link = list->getLink(i);
                if (UriOf(link).empty()) continue;
                const double cx = (link->x1 + link->x2) / 2, cy = (link->y1 + link->y2) / 2;
                // The answer is the last link holding the centre.
                const PageLink *top = link;
                for (int j = list->getCount() - 1; j > i; --j) {
                    const PageLink *l = list->getLink(j);
                    if (cx >= l->x1 && cx <= l->x2 && cy >= l->y1 && cy <= l->y2 && l->contains(cx, cy)) {
                        top = l;
                        break;
                    }
                }
                const tavro::BookPoint p = b.PagePointToDeviceD(page, cx, cy);
                EXPECT_EQ(UriOf(b.FindLinkAt(p.x, p.y)), UriOf(top));
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
