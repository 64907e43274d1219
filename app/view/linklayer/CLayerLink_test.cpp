// g++ 12 takes the scripted prompt answers (a std::variant) for uninitialised
// when it inlines them; a false alarm of the compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "view/linklayer/CLayerLink.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/DynString.h"
#include "document/LinkAction.h"
#include "support/Corpus.h"
#include "support/PagesDocument.h"
#include "support/Require.h"
#include "support/view/LinkViewFixture.h"
#include "ui/core/UserGesture.h"
#include "view/ViewConstants.h"

namespace {

using namespace tavro;
using plat::Answer;

std::string Uri(const std::string &address) { return "<< /S /URI /URI (" + address + ") >>"; }

// Five numbered pages; page 1 has a link to page 5 with mouse-down and
// mouse-up actions that ask about an address each, page 2 an annotation
// asking when the mouse enters and leaves it, pages 3 to 5 one asking on
// page-visible and page-invisible.
std::string LinkDocument() {
    test::PdfBuilder b;
    b.addObjectAt(20, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addObjectAt(30, 0,
                  "<< /Type /Annot /Subtype /Link /Rect [100 600 300 700] /Border [0 0 0] /A << /S /GoTo /D [7 0 R "
                  "/Fit] >> /AA << /D " +
                      Uri("http://down.example/") + " /U " + Uri("http://up.example/") + " >> >>");
    std::vector<std::string> pages;
    for (int n = 1; n <= 5; ++n) {
        const int stream = b.addStream("", "BT /F1 300 Tf 150 250 Td (" + std::to_string(n) + ") Tj ET");
        std::string annots;
        if (n == 1) annots = "/Annots [30 0 R]";
        if (n == 2) {
            b.addObjectAt(32, 0,
                          "<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /AA << /E " +
                              Uri("http://enter.example/") + " /X " + Uri("http://exit.example/") + " >> >>");
            annots = "/Annots [32 0 R]";
        }
        if (n >= 3) {
            const std::string p = std::to_string(n);
            b.addObjectAt(30 + n, 0,
                          "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /AA << /PV " +
                              Uri("http://pv" + p + ".example/") + " /PI " + Uri("http://pi" + p + ".example/") +
                              " >> >>");
            annots = "/Annots [" + std::to_string(30 + n) + " 0 R]";
        }
        pages.push_back("/MediaBox [0 0 612 792] /Resources << /Font << /F1 20 0 R >> >> /Contents " +
                        std::to_string(stream) + " 0 R " + annots);
    }
    return test::PagesDocument(b, pages);
}

// What a question about an address or a file says first.
std::string Quoted(const std::string &what) { return "\"" + what + "\""; }
bool Mentions(const std::string &text, const std::string &what) { return text.rfind(Quoted(what), 0) == 0; }

class LinkLayer : public test::LinkViewFixture {
protected:
    std::string Folder() const { return path.substr(0, path.rfind('/') + 1); }
    // Runs a Launch or URI action as the book hands it to the view.
    intptr_t Run(LinkAction *action) {
        const intptr_t result = view->OnDocEvent(DOC_EVENT_ACTION, reinterpret_cast<intptr_t>(action));
        action->release();
        return result;
    }
    intptr_t Launch(const std::string &file) {
        auto *a = new LinkLaunch;
        a->fileName.reset(DynString::fromCStr(file.c_str()));
        return Run(a);
    }
    intptr_t OpenUri(const std::string &address) {
        auto *a = new LinkURI;
        a->uri.reset(DynString::fromCStr(address.c_str()));
        return Run(a);
    }
};

TEST_F(LinkLayer, AClickFollowsTheLinkAndAReleaseOutsideRunsOnlyItsDownAction) {
    struct Case {
        const char *name;
        std::vector<BookPoint> drag;
        int page;
        std::vector<std::string> asked;
    } cases[] = {
        // The mouse-up address is a second request of the same click.
        {"released on the link", {}, 5, {"http://down.example/"}},
        {"released outside", {{5, 5}}, 1, {"http://down.example/"}},
    };
    for (const Case &c : cases) {
        Open(LinkDocument(), kViewModeSinglePage);
        const size_t before = ui.prompt.messageBoxes().size();
        for (size_t i = 0; i < c.asked.size(); ++i) ui.prompt.answerMessageBox(Answer::No);
        host.drag = c.drag;
        plat::NoteUserGesture();
        view->OnLButtonDown(MK_LBUTTON, Centre(1, 100, 600, 300, 700));
        EXPECT_EQ(book->m_firstShownPage, c.page) << c.name;
        const std::vector<std::string> asked = Asked();
        ASSERT_EQ(asked.size() - before, c.asked.size()) << c.name;
        for (size_t i = 0; i < c.asked.size(); ++i) EXPECT_TRUE(Mentions(asked[before + i], c.asked[i])) << c.name;
    }
}

TEST_F(LinkLayer, TheMouseEnteringAndLeavingAnAnnotationRunsItsActionsOnce) {
    Open(LinkDocument(), kViewModeSinglePage);
    book->GoToPage(2);
    Paint();
    const BookPoint inside = Centre(2, 100, 100, 200, 200), beside{inside.x + 1, inside.y + 1};
    const BookPoint outside = Centre(2, 300, 300, 400, 400);
    for (int i = 0; i < 2; ++i) ui.prompt.answerMessageBox(Answer::No);
    plat::NoteUserGesture();
    view->OnMouseMove(0, outside);
    view->OnMouseMove(0, inside);
    view->OnMouseMove(0, beside);
    ASSERT_EQ(Asked().size(), 1u) << "entered once";
    EXPECT_TRUE(Mentions(Asked()[0], "http://enter.example/"));
    // Moving is no gesture: leaving asks nothing until the user clicks.
    view->OnMouseMove(0, outside);
    EXPECT_EQ(Asked().size(), 1u);
    view->OnMouseMove(0, inside);
    plat::NoteUserGesture();
    view->OnMouseMove(0, outside);
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_TRUE(Mentions(Asked()[1], "http://exit.example/"));
    EXPECT_EQ(Layer().hoverAnnot, 0);
}

TEST_F(LinkLayer, TheSubtitleHighlightFollowsTheDocumentsPlayerSettingsWhenTheyAreUsable) {
    struct Case {
        const char *name;
        std::string settings;
        int opacity;
        uint32_t color;
    } cases[] = {
        {"none", "", 80, 0x00FFC8},
        {"both", "/Subtitle.Highlight.Alpha 50 /Subtitle.Highlight.Color [255 0 16]", 50, 0x1000FF},
        {"opacity out of range", "/Subtitle.Highlight.Alpha 101", 80, 0x00FFC8},
        {"two components", "/Subtitle.Highlight.Color [1 2]", 80, 0x00FFC8},
    };
    for (const Case &c : cases) {
        test::PdfBuilder b;
        const std::string doc =
            test::PagesDocument(b, {"/MediaBox [0 0 612 792]"}, "",
                                "/PieceInfo << /TavroPlayer << /Private << " + c.settings + " >> >> >>");
        Open(doc, kViewModeSinglePage);
        EXPECT_EQ(Layer().highlightOpacity, c.opacity) << c.name;
        EXPECT_EQ(Layer().highlightColor, c.color) << c.name;
    }
}

TEST_F(LinkLayer, LaunchAsksFirstAndStartsAPdfWithItsWholePathAsOneArgument) {
    Open(LinkDocument(), kViewModeSinglePage);
    dir.writeFile("a.txt", "text");
    const std::string f = Folder();
    struct Case {
        const char *name;
        std::string file;
        Answer answer;
        std::string asked;  // the path in the question
        std::vector<std::string> started;
        std::string opened;
    } cases[] = {
        {"a PDF in any case", "x.PDF", Answer::Yes, f + "x.PDF", {f + "x.PDF"}, ""},
        {"quotes and blanks", "a \"b\" c.pdf", Answer::Yes, f + "a \"b\" c.pdf", {f + "a \"b\" c.pdf"}, ""},
        {"a leading minus", "-x.pdf", Answer::Yes, f + "-x.pdf", {f + "-x.pdf"}, ""},
        {"a switch word", "/mergefile:x.pdf", Answer::Yes, "/mergefile:x.pdf", {"/./mergefile:x.pdf"}, ""},
        {"relative steps", "sub/../y.pdf", Answer::Yes, f + "y.pdf", {f + "y.pdf"}, ""},
        {"another file", "a.txt", Answer::Yes, f + "a.txt", {}, f + "a.txt"},
        {"refused", "x.pdf", Answer::No, f + "x.pdf", {}, ""},
    };
    for (const Case &c : cases) {
        const size_t asked = ui.prompt.messageBoxes().size();
        const size_t started = ui.launcher.started().size(), opened = ui.launcher.opened().size();
        ui.prompt.answerMessageBox(c.answer);
        plat::NoteUserGesture();
        EXPECT_EQ(Launch(c.file), 1) << c.name;
        ASSERT_EQ(ui.prompt.messageBoxes().size(), asked + 1) << c.name;
        const plat::MessageBoxRequest &q = ui.prompt.messageBoxes().back();
        EXPECT_TRUE(Mentions(q.text, c.asked)) << c.name << ": " << q.text;
        EXPECT_NE(q.text.find("Do you want to open the file?"), std::string::npos) << c.name;
        EXPECT_EQ(q.icon, plat::Icon::Warning) << c.name;
        EXPECT_EQ(q.buttons, plat::Buttons::YesNo) << c.name;
        EXPECT_EQ(q.defaultButton, 1) << c.name << ": Return answers No";
        if (c.started.empty()) {
            EXPECT_EQ(ui.launcher.started().size(), started) << c.name;
        } else {
            EXPECT_EQ(ui.launcher.started().back(), c.started) << c.name;
        }
        EXPECT_EQ(ui.launcher.opened().size(), opened + (c.opened.empty() ? 0 : 1)) << c.name;
        if (!c.opened.empty()) {
            EXPECT_EQ(ui.launcher.opened().back(), c.opened) << c.name;
        }
    }
    EXPECT_EQ(Launch(""), 1) << "an empty name is taken and does nothing";
    // A second request of one gesture is neither asked nor run.
    const size_t asked = ui.prompt.messageBoxes().size(), started = ui.launcher.started().size();
    ui.prompt.answerMessageBox(Answer::Yes);
    plat::NoteUserGesture();
    Launch("x.pdf");
    Launch("x.pdf");
    EXPECT_EQ(ui.prompt.messageBoxes().size(), asked + 1);
    EXPECT_EQ(ui.launcher.started().size(), started + 1);
}

TEST_F(LinkLayer, UriOpensOnlyWebAndMailAddressesAfterAskingAndRefusesTheRest) {
    Open(LinkDocument(), kViewModeSinglePage);
    dir.writeFile("z.pdf", "%PDF");
    struct Case {
        const char *name;
        std::string uri;
        Answer answer;
        std::string asked;
        plat::Icon icon;
        std::string opened;
    } cases[] = {
        {"www. becomes http", "www.x.org", Answer::Yes, "http://www.x.org", plat::Icon::Question, "http://www.x.org"},
        {"https", "https://a.example/p?q=1", Answer::Yes, "https://a.example/p?q=1", plat::Icon::Question,
         "https://a.example/p?q=1"},
        {"mailto", "mailto:someone@example.org", Answer::Yes, "mailto:someone@example.org", plat::Icon::Question,
         "mailto:someone@example.org"},
        {"refused", "HTTP://x.org/", Answer::No, "HTTP://x.org/", plat::Icon::Question, ""},
        {"javascript", "javascript:alert(1)", Answer::Ok, "javascript:alert(1)", plat::Icon::Error, ""},
        {"smb", "smb://host/share", Answer::Ok, "smb://host/share", plat::Icon::Error, ""},
        {"data", "data:text/html,hi", Answer::Ok, "data:text/html,hi", plat::Icon::Error, ""},
        {"garbage", "::garbage", Answer::Ok, "::garbage", plat::Icon::Error, ""},
        {"http without a host", "http:/x", Answer::Ok, "http:/x", plat::Icon::Error, ""},
        {"another machine's file", "file://server/z.pdf", Answer::Ok, "file://server/z.pdf", plat::Icon::Error, ""},
    };
    for (const Case &c : cases) {
        const size_t asked = ui.prompt.messageBoxes().size(), opened = ui.launcher.opened().size();
        ui.prompt.answerMessageBox(c.answer);
        plat::NoteUserGesture();
        EXPECT_EQ(OpenUri(c.uri), 1) << c.name;
        ASSERT_EQ(ui.prompt.messageBoxes().size(), asked + 1) << c.name;
        const plat::MessageBoxRequest &q = ui.prompt.messageBoxes().back();
        EXPECT_TRUE(Mentions(q.text, c.asked)) << c.name << ": " << q.text;
        EXPECT_EQ(q.icon, c.icon) << c.name;
        EXPECT_EQ(q.defaultButton, q.buttons == plat::Buttons::YesNo ? 1 : 0) << c.name;
        EXPECT_EQ(ui.launcher.opened().size(), opened + (c.opened.empty() ? 0 : 1)) << c.name;
        if (!c.opened.empty()) {
            EXPECT_EQ(ui.launcher.opened().back(), c.opened) << c.name;
        }
    }
    EXPECT_TRUE(ui.launcher.started().empty());

    // A file address is a Launch of its path.
    ui.prompt.answerMessageBox(Answer::Yes);
    plat::NoteUserGesture();
    const std::string file = Folder() + "z%2Epdf";
    EXPECT_EQ(OpenUri("file://" + file), 1);
    EXPECT_TRUE(Mentions(Asked().back(), Folder() + "z.pdf")) << Asked().back();
    ASSERT_EQ(ui.launcher.started().size(), 1u);
    EXPECT_EQ(ui.launcher.started()[0], std::vector<std::string>{Folder() + "z.pdf"});
}

using LinkLayerCorpus = LinkLayer;

TEST_F(LinkLayerCorpus, TheCorpusUriLinksEachReachTheQuestionWithTheirAddresses) {
    REQUIRE_CORPUS();
    const std::string folder = test::CorpusFolder();
    const std::string file = folder + "/safedocs/Miscellaneous_Targeted_Test_PDFs_list-of-uri-actions.pdf";
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Open(bytes, kViewModeSinglePage);
    // Each link runs a chain of addresses; the click makes one request, so
    // the first is asked about and the rest are dropped.
    struct Case {
        double rect[4];
        std::vector<std::string> addresses;
    } cases[] = {
        {{100, 500, 200, 600}, {"https://pdfa.org", "https://www.wikipedia.org/", "https://google.com"}},
        {{300, 500, 400, 600},
         {"https://pdf-issues.pdfa.org", "https://www.darpa.mil/", "https://github.com/",
          "https://stackoverflow.com/"}},
    };
    for (const Case &c : cases) {
        const size_t asked = ui.prompt.messageBoxes().size();
        ui.prompt.answerMessageBox(Answer::No);
        plat::NoteUserGesture();
        view->OnLButtonDown(MK_LBUTTON, Centre(1, c.rect[0], c.rect[1], c.rect[2], c.rect[3]));
        ASSERT_EQ(ui.prompt.messageBoxes().size(), asked + 1);
        EXPECT_TRUE(Mentions(Asked()[asked], c.addresses[0])) << Asked()[asked];
    }
    EXPECT_TRUE(ui.launcher.opened().empty());
}

TEST_F(LinkLayer, PagesLeavingAndEnteringTheViewRunTheirInvisibleThenVisibleActions) {
    Open(LinkDocument(), kViewModeTwoPages);
    const auto showPages = [&](int first) {
        book->m_firstShownPage = first;
        view->OnDocEvent(DOC_EVENT_VISIBLE_PAGES_CHANGED, 0);
    };
    // Each change the user made (a gesture) lets the pages make one request:
    // the first trigger asks, the others of that change are dropped.
    ui.prompt.answerMessageBox(Answer::No);
    plat::NoteUserGesture();
    showPages(3);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_TRUE(Mentions(Asked()[0], "http://pv3.example/"));
    ui.prompt.answerMessageBox(Answer::No);
    plat::NoteUserGesture();
    showPages(4);
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_TRUE(Mentions(Asked()[1], "http://pi3.example/"));
    // Pages shown without a gesture (a document turning them itself) ask nothing.
    showPages(2);
    EXPECT_EQ(Asked().size(), 2u);
    plat::NoteUserGesture();
    showPages(2);
    EXPECT_EQ(Asked().size(), 2u) << "the same range runs nothing";
    plat::SpendUserGesture();
    showPages(4);
    EXPECT_EQ(Layer().firstVisible, 4);
    EXPECT_EQ(Layer().lastVisible, 5);
}

}  // namespace
