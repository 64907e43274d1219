// The annotation layer in a real view over a book with the program's
// annotation services: selection semantics, what the left button and the
// keys leave to the view, the edit kinds it can do, deleting as one undo
// step, and the document events.
#include "annotations/layer/CLayerAnnotation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "annotations/layer/PopupNoteWindow.h"
#include "base/Utf16.h"
#include "book/BookPaint.h"
#include "book/CPDFBookView.h"
#include "book/UndoStack.h"
#include "book/ViewerSettings.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "support/view/AnnotLayerViewTest.h"
#include "support/view/ViewTestHost.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"
#include "view/creators/CreatorServices.h"

namespace {

using namespace tavro;
using tavro::test::ViewTestHost;
using tavro::test::ViewTestWindow;

// Filled, so that a click anywhere inside hits them.
constexpr const char *kSquare = "<< /Type /Annot /Subtype /Square /Rect [%R] /C [1 0 0] /IC [0 0 1] >>";

std::string Square(const std::string &rect, const std::string &extra = "") {
    std::string s = kSquare;
    s.replace(s.find("%R"), 2, rect);
    if (!extra.empty()) s.insert(s.size() - 2, extra + " ");
    return s;
}

using LayerView = test::AnnotLayerViewTest;

// Objects are numbered from 4 on a one-page document: 4, 5, 6.
TEST_F(LayerView, ClicksSelectCtrlClicksAddAndRemoveAndAnEmptyClickIsLeftToTheView) {
    Make({{Square("100 600 160 660"), Square("250 600 310 660"), Square("400 600 460 660")}});
    CTavroAnnotation *a = Model(4), *b = Model(5), *c = Model(6);
    ASSERT_TRUE(a && b && c);
    struct Step {
        const char *what;
        CTavroAnnotation *model;
        unsigned flags;
        bool consumed;
        std::vector<int> selected;
    } steps[] = {
        {"a plain click selects", a, 0, true, {4}},
        {"a plain click on another replaces", b, 0, true, {5}},
        {"Ctrl+click adds", c, MK_CONTROL, true, {5, 6}},
        {"Ctrl+click on another adds", a, MK_CONTROL, true, {5, 6, 4}},
        {"a plain click on a selected one keeps them all", b, 0, true, {5, 6, 4}},
        {"Ctrl+click on a selected one removes it", c, MK_CONTROL, true, {5, 4}},
        {"an empty click clears and goes to the view", nullptr, 0, false, {}},
    };
    for (const Step &s : steps) {
        const BookPoint p = s.model ? Middle(s.model) : BookPoint{500, 790};
        EXPECT_EQ(layer->OnLButtonDown(s.flags | MK_LBUTTON, p), s.consumed) << s.what;
        EXPECT_EQ(Selected(), s.selected) << s.what;
    }
    // The primary selection is the last one selected.
    layer->SelectModel(a, false);
    layer->SelectModel(b, true);
    EXPECT_EQ(layer->GetSelectedModel(-1), b);
    EXPECT_EQ(layer->GetSelectedModel(7), b);
    EXPECT_EQ(layer->GetSelectedModel(0), a);
    // Only an added model is announced, with its index.
    window->takePosts();
    layer->SelectModel(c, true);
    EXPECT_EQ(ChangesPosted(), std::vector<intptr_t>{PackDocEventArg(0x50, manager()->IndexOf(c))});
    layer->SelectModel(c, true);
    EXPECT_TRUE(ChangesPosted().empty());
}

TEST_F(LayerView, HandlesTryThePrimaryFirstAndOtherToolsKeepTheirPress) {
    // Two squares whose corners meet: the primary one's handle wins.
    Make({{Square("100 600 160 660"), Square("160 540 220 600")}});
    CTavroAnnotation *a = Model(4), *b = Model(5);
    ASSERT_TRUE(a && b);
    const BookPoint shared = Corner(a);
    for (CTavroAnnotation *primary : {a, b}) {
        layer->ClearSelection();
        layer->SelectModel(primary == a ? b : a, false);
        layer->SelectModel(primary, true);
        int code = -1;
        EXPECT_EQ(layer->HitTestSelectionHandles(&code, shared), primary);
        EXPECT_GE(code, 0);
        EXPECT_LT(code, 8);
    }
    // With the hand tool the press on a handle is the layer's.
    EXPECT_TRUE(layer->OnLButtonDown(MK_LBUTTON, shared));
    // Under another tool it goes to the tool.
    view->OnCmdMsg(kToolTextSelect);
    ASSERT_NE(book->m_bookView->GetLastTool(), kToolHand);
    layer->SelectModel(b, false);
    EXPECT_FALSE(layer->OnLButtonDown(MK_LBUTTON, shared));
}

TEST_F(LayerView, ALockedModelKeepsTheArrowKeysForTheView) {
    Make({{Square("100 600 160 660"), Square("250 600 310 660", "/F 128")}});
    CTavroAnnotation *free = Model(4), *locked = Model(5);
    ASSERT_TRUE(free && locked);
    const double left = locked->rect[0];
    layer->SelectModel(free, false);
    EXPECT_TRUE(layer->IsSelectionMovable());
    EXPECT_TRUE(layer->OnKeyDown(VK_RIGHT, 1, 0));
    EXPECT_FALSE(layer->OnKeyDown(VK_DELETE, 1, 0));
    layer->SelectModel(locked, true);
    EXPECT_FALSE(layer->IsSelectionMovable());
    for (unsigned key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) EXPECT_FALSE(layer->OnKeyDown(key, 1, kModShift));
    EXPECT_DOUBLE_EQ(locked->rect[0], left);
}

TEST_F(LayerView, CanDoAnswersForTheSelection) {
    Make({{Square("100 600 160 660")}});
    EXPECT_FALSE(layer->CanDo(kCanDelete));
    EXPECT_FALSE(layer->CanDo(kHasSelection));
    layer->SelectModel(Model(4), false);
    EXPECT_TRUE(layer->CanDo(kCanDelete));
    EXPECT_TRUE(layer->CanDo(kCanCopy));
    EXPECT_TRUE(layer->CanDo(kHasSelection));
    EXPECT_FALSE(layer->CanDo(kCanSelectAll));
}

using LayerViewReference = LayerView;

TEST_F(LayerViewReference, CopyingIsRefusedWhereTheDocumentForbidsIt) {
    REQUIRE_TOOL("qpdf");
    const std::string locked =
        test::QpdfEncrypted(dir.path(), test::AnnotPages({{Square("100 600 160 660")}}), {"256", "--extract=n"});
    ASSERT_FALSE(locked.empty());
    ASSERT_TRUE(OpenBytes(locked));
    MakeView();
    ASSERT_FALSE(book->CanCopy());
    ASSERT_TRUE(book->CanEditAnnots());
    layer->SelectModel(Model(4), false);
    EXPECT_TRUE(layer->CanDo(kCanDelete));
    EXPECT_FALSE(layer->CanDo(kCanCopy));
    EXPECT_FALSE(layer->CanDo(kCanCut));
    EXPECT_FALSE(layer->CanDo(kCanSelectAll));
}

// The object numbers of page 3's Annots in a file, as mutool shows them.
std::vector<int> AnnotsOf(const std::string &path) {
    std::string shown;
    test::RunTool(test::CommandLine({"mutool", "show", path, "3/Annots"}) + " 2>/dev/null", &shown);
    std::vector<int> numbers;
    for (size_t at = shown.find(" 0 R"); at != std::string::npos; at = shown.find(" 0 R", at + 1)) {
        size_t start = at;
        while (start > 0 && isdigit(static_cast<unsigned char>(shown[start - 1]))) --start;
        numbers.push_back(std::stoi(shown.substr(start, at - start)));
    }
    return numbers;
}

// A square, a highlight with its pop-up, a reply without a state and one
// with a state, and a square: objects 4 to 9.
std::vector<std::string> HighlightWithReplies() {
    return {Square("50 50 90 90"),
            "<< /Type /Annot /Subtype /Highlight /Rect [100 600 200 620] /QuadPoints [100 620 200 620 100 600 200 "
            "600] /C [1 1 0] /Popup 6 0 R /T (Ann) >>",
            "<< /Type /Annot /Subtype /Popup /Parent 5 0 R /Rect [300 500 450 600] >>",
            "<< /Type /Annot /Subtype /Text /IRT 5 0 R /Rect [200 600 220 620] /Contents (a reply) /T (Bo) >>",
            "<< /Type /Annot /Subtype /Text /IRT 5 0 R /State (Accepted) /StateModel (Review) /Rect [200 600 220 "
            "620] /T (Cy) >>",
            Square("500 50 540 90")};
}

TEST_F(LayerViewReference, ADeletionTakesTheRepliesOfEitherKindAndUndoPutsTheAnnotsBack) {
    REQUIRE_TOOL("mutool", "qpdf");
    Make({HighlightWithReplies()});
    const std::string before = dir.file("doc1.pdf");
    ASSERT_EQ(AnnotsOf(before), (std::vector<int>{4, 5, 6, 7, 8, 9}));
    CTavroAnnotation *highlight = Model(5);
    ASSERT_NE(highlight, nullptr);
    const int yellow = YellowPixels();
    ASSERT_GT(yellow, 0);
    // The reply with a state is a model of its own.
    ASSERT_NE(Model(8), nullptr);
    layer->SelectModel(highlight, false);
    view->OnCmdMsg(kCmdDelete);
    EXPECT_TRUE(layer->selection().empty());
    EXPECT_EQ(PageAnnotCount(1), 2);
    EXPECT_EQ(Model(5), nullptr);
    EXPECT_EQ(Model(8), nullptr);
    EXPECT_EQ(book->m_undoStack->GetCount(), 1);
    EXPECT_EQ(AnnotsOf(Save()), (std::vector<int>{4, 9}));
    EXPECT_EQ(YellowPixels(), 0);

    view->OnCmdMsg(kCmdUndo);
    EXPECT_EQ(PageAnnotCount(1), 6);
    ASSERT_NE(Model(5), nullptr);
    EXPECT_NE(Model(8), nullptr);
    // Selected again.
    EXPECT_EQ(Selected(), std::vector<int>{5});
    // The page shows it again.
    EXPECT_EQ(YellowPixels(), yellow);
    const std::string undone = Save();
    EXPECT_EQ(AnnotsOf(undone), (std::vector<int>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(test::QpdfProblems(undone), "");

    view->OnCmdMsg(kCmdRedo);
    EXPECT_EQ(PageAnnotCount(1), 2);
    EXPECT_EQ(Model(5), nullptr);
    EXPECT_EQ(Model(8), nullptr);
    EXPECT_EQ(AnnotsOf(Save()), (std::vector<int>{4, 9}));
}

TEST_F(LayerView, UndoingADeletionOfThreeAnnouncesTheAdditionOnce) {
    Make({{Square("100 600 160 660"), Square("250 600 310 660"), Square("400 600 460 660")}});
    for (int n : {4, 5, 6}) layer->SelectModel(Model(n), true);
    view->OnCmdMsg(kCmdDelete);
    EXPECT_EQ(manager()->GetCount(), 0);
    EXPECT_EQ(book->m_undoStack->GetCount(), 1);
    window->drain();
    window->takePosts();
    view->OnCmdMsg(kCmdUndo);
    EXPECT_EQ(manager()->GetCount(), 3);
    std::vector<intptr_t> added;
    for (intptr_t arg : ChangesPosted())
        if ((arg >> 16) == kAnnotsAdded) added.push_back(arg);
    EXPECT_EQ(added, std::vector<intptr_t>{PackDocEventArg(kAnnotsAdded, -1)});
    std::vector<int> selected = Selected();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<int>{4, 5, 6}));
}

TEST_F(LayerViewReference, BadAnnotationsAreSelectedDeletedUndoneAndSaved) {
    REQUIRE_TOOL("qpdf");
    Make({{// An inverted rectangle, and one far too large.
           Square("300 300 200 200"), Square("-100000000000000 -100000000000000 100000000000000 100000000000000"),
           // A note whose pop-up is itself.
           "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Popup 6 0 R >>",
           // Two replies with states, each in reply to the other.
           "<< /Type /Annot /Subtype /Text /IRT 8 0 R /State (Accepted) /StateModel (Review) /Rect [40 40 60 60] >>",
           "<< /Type /Annot /Subtype /Text /IRT 7 0 R /State (Rejected) /StateModel (Review) /Rect [70 40 90 60] >>"}});
    const int count = manager()->GetCount();
    ASSERT_EQ(PageAnnotCount(1), 5);
    for (int number = 4; number <= 8; ++number) {
        SCOPED_TRACE(number);
        CTavroAnnotation *model = Model(number);
        if (!model) continue;
        layer->ClearSelection();
        layer->SelectModel(model, false);
        layer->OnKeyDown(VK_RIGHT, 1, 0);
        view->OnCmdMsg(kCmdDelete);
        EXPECT_EQ(Model(number), nullptr);
        view->OnCmdMsg(kCmdUndo);
        EXPECT_NE(Model(number), nullptr);
        EXPECT_EQ(manager()->GetCount(), count);
        EXPECT_EQ(PageAnnotCount(1), 5);
        const std::string saved = Save();
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(test::QpdfProblems(saved), "");
    }
}

class AutoSavingView : public LayerView {
protected:
    // Two squares; the layer's saves are counted.
    void MakeCounted() {
        ViewSettings().AutoSaveAnnotation = 1;
        Make({{Square("100 600 160 660"), Square("250 600 310 660")}});
        path = plat::Utf16ToUtf8(book->GetFilePath());
        layer->saveDocument = [this](const std::string &to) {
            EXPECT_EQ(to, path);
            ++saves;
            return answer;
        };
    }
    void DeleteModel(int number) {
        layer->SelectModel(Model(number), false);
        view->OnCmdMsg(kCmdDelete);
        window->drain();
    }
    std::string path;
    int saves = 0;
    int answer = 1;
};

TEST_F(AutoSavingView, OneDeletionSavesOnce) {
    MakeCounted();
    DeleteModel(4);
    EXPECT_EQ(saves, 1);
    // Later notices find nothing to save.
    layer->SelectModel(Model(5), false);
    view->OnDocEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(0x30, -1));
    window->drain();
    EXPECT_EQ(saves, 1);
    DeleteModel(5);
    EXPECT_EQ(saves, 2);
}

TEST_F(AutoSavingView, AReadOnlyFileIsNotSaved) {
    MakeCounted();
    chmod(path.c_str(), 0444);
    DeleteModel(4);
    chmod(path.c_str(), 0644);
    EXPECT_EQ(saves, 0);
    // Its changes keep the document modified.
    EXPECT_EQ(book->m_modified.load(), 1);
}

TEST_F(AutoSavingView, AFailingSaveIsTriedOnce) {
    MakeCounted();
    answer = 0;
    DeleteModel(4);
    DeleteModel(5);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(book->m_modified.load(), 1);
}

TEST_F(LayerView, AModelOfAHiddenPageIsSelectedOnceThePageChangeHasSettled) {
    Make({{Square("100 600 160 660")}, {Square("250 600 310 660")}});
    // Page 2's square is object 6.
    CTavroAnnotation *model = Model(6);
    ASSERT_NE(model, nullptr);
    ASSERT_FALSE(book->IsPageVisible(2));
    layer->SelectModel(Model(5), false);
    window->takePosts();
    // The handler runs no message loop: what it asked for waits in the queue.
    view->OnDocEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectAndShow, manager()->IndexOf(model)));
    EXPECT_TRUE(layer->selection().empty());
    EXPECT_GT(window->pendingPosts(), 0u);
    window->drain();
    EXPECT_TRUE(book->IsPageVisible(2));
    EXPECT_EQ(Selected(), std::vector<int>{6});
    // A model that went meanwhile is given up.
    view->OnCmdMsg(kCmdFirstPage);
    window->drain();
    view->OnDocEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectAndShow, manager()->IndexOf(model)));
    manager()->RemoveAnnotation(manager()->IndexOf(model), 0);
    window->drain();
    EXPECT_TRUE(layer->selection().empty());
}

// A note window whose commit records one change.
class NoteStandIn : public PopupNoteWindow {
public:
    NoteStandIn(CPDFBook *book, CTavroAnnotation *model) : book_(book), model_(model) {}
    CTavroAnnotation *Model() const override { return model_; }
    void Commit() override {
        struct Change : CUndoInfo {
            int Undo() override { return 1; }
            int Redo() override { return 1; }
        };
        if (book_->m_undoStack->GetState() == CUndoStack::kRecording)
            book_->m_undoStack->Push(std::make_unique<Change>());
    }
    plat::ui::Rect Area() const override { return {10, 10, 160, 130}; }

private:
    CPDFBook *book_;
    CTavroAnnotation *model_;
};

TEST_F(LayerView, ANoteOpenedByADoubleClickIsOneUndoStepHoweverItEnds) {
    SetPopupNoteMaker(
        [](CPDFBook *b, plat::Window *, CTavroAnnotation *m) { return std::make_unique<NoteStandIn>(b, m); });
    Make({{Square("100 600 160 660")}});
    CTavroAnnotation *model = Model(4);
    ASSERT_NE(model, nullptr);
    const std::function<void()> ends[] = {
        [&] { layer->ClosePopupNote(); },
        [&] { view->OnDocEvent(DOC_EVENT_PAGE_LEAVE, 1); },
        [&] { layer->OnScroll(0, 20, true); },
        [&] { view->OnDocEvent(DOC_EVENT_TOOL_CHANGED, 0); },
        [&] { view->OnDocEvent(DOC_EVENT_DOC_CLOSED, 0); },
        [&] {
            layer->OnLButtonDown(MK_LBUTTON, {500, 790});
        },
        [&] { layer->Attach(book.get(), window.get()); },
    };
    int steps = 0;
    for (const auto &end : ends) {
        SCOPED_TRACE(steps);
        model = Model(4);
        layer->OnLButtonDblClk(MK_LBUTTON, Middle(model));
        // Nothing is open until the notice is handled.
        EXPECT_FALSE(layer->HasPopupNote());
        EXPECT_EQ(book->m_undoStack->GetState(), CUndoStack::kIdle);
        window->drain();
        ASSERT_TRUE(layer->HasPopupNote());
        EXPECT_EQ(book->m_undoStack->GetState(), CUndoStack::kRecording);
        end();
        EXPECT_FALSE(layer->HasPopupNote());
        EXPECT_EQ(book->m_undoStack->GetState(), CUndoStack::kIdle);
        EXPECT_EQ(book->m_undoStack->GetCount(), ++steps);
        // A second close changes nothing.
        layer->ClosePopupNote();
        EXPECT_EQ(book->m_undoStack->GetState(), CUndoStack::kIdle);
    }
    // Opened otherwise, the note's edit opens no group of the layer's.
    layer->OpenPopupNote(Model(4));
    EXPECT_EQ(book->m_undoStack->GetState(), CUndoStack::kIdle);
    layer->ClosePopupNote();
    EXPECT_EQ(book->m_undoStack->GetCount(), steps + 1);
    SetPopupNoteMaker({});
}

}  // namespace
