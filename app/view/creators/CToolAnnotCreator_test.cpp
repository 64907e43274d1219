// Annotations made by a creator tool in a real view over a book with the
// program's annotation services: each creation is one undo step, announced
// as added and then as selected, and undone and redone through the view.
#include "view/creators/CToolAnnotCreator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "annotations/model/AnnotShapes.h"
#include "book/CPDFBookView.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "support/view/CreatorViewTest.h"
#include "talk/TalkClient.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"
#include "view/creators/CUndoAnnotCreate.h"
#include "view/creators/CreatorServices.h"

namespace {

using namespace tavro;

constexpr double kSide = 40;

// Makes a square of kSide points with its lower-left corner at the page
// point under the click, as the shape creators do after their drag.
class SquareCreator : public CToolAnnotCreator {
public:
    SquareCreator(CPDFBook *book, plat::Window *view) : CToolAnnotCreator(book, view, unsigned(kToolRectangle)) {}
    bool OnLButtonDown(unsigned, BookPoint point) override {
        float x = 0, y = 0;
        int page = -1;
        m_book->DeviceToPagePoint(&x, &y, &page, point.x, point.y);
        std::unique_ptr<CTavroAnnotation> model(NewRectangleModel(1, x, y, x + kSide, y + kSide));
        model->page = page;
        lastIndex = CreateAnnotation(std::move(model), 0, 0);
        return true;
    }
    int lastIndex = -2;
};

// A layer that counts the deselections that reach it.
class DeselectCounter : public CLayerBase {
public:
    DeselectCounter(CPDFBook *book, plat::Window *view, int &count) : CLayerBase(u"COUNT", book, view), count_(count) {}
    void Deselect() override { ++count_; }

private:
    int &count_;
};

class CreatorView : public test::CreatorViewTest {
protected:
    // A view of 1000 x 800 showing a page that holds one square already.
    void Make() {
        CreatorViewTest::Make(
            test::AnnotPages({{"<< /Type /Annot /Subtype /Square /Rect [300 300 340 340] /NM (old) /C [1 0 0] >>"}}), 1,
            [this](CPDFBook *b, plat::Window *w) {
                PageView::LayerList layers = PageView::DefaultLayers(b, w);
                layers.push_back(std::make_unique<DeselectCounter>(b, w, deselects));
                return layers;
            });
        auto tool = std::make_unique<SquareCreator>(book.get(), window.get());
        creator = tool.get();
        deselects = 0;
        view->TakeTool(std::move(tool));
        window->takePosts();
        sent.clear();
    }
    // The client point of a page point of page 1.
    BookPoint At(double x, double y) { return book->PagePointToDevice(1, float(x), float(y)); }
    int PageAnnotCount() { return CreatorViewTest::PageAnnotCount(1); }

    SquareCreator *creator = nullptr;
    int deselects = 0;
};

using CreatorViewReference = CreatorView;

TEST_F(CreatorViewReference, EachCreationIsOneUndoStepAnnouncedAsAddedThenSelected) {
    REQUIRE_TOOL("mutool");
    Make();
    ASSERT_EQ(view->toolId(), unsigned(kToolRectangle));
    // Choosing the creator left nothing selected.
    EXPECT_EQ(deselects, 1);
    ASSERT_EQ(manager()->GetCount(), 1);
    for (int n = 1; n <= 2; ++n) {
        view->OnLButtonDown(MK_LBUTTON, At(100 * n, 500));
        const int index = creator->lastIndex;
        ASSERT_GE(index, 0);
        EXPECT_EQ(ChangesPosted(), (std::vector<intptr_t>{PackDocEventArg(kAnnotsAdded, index),
                                                          PackDocEventArg(kAnnotsSelectAndShow, index)}));
        EXPECT_EQ(book->m_undoStack->GetCount(), n);
        EXPECT_EQ(book->m_undoStack->GetState(), CUndoStack::kIdle);
    }
    EXPECT_EQ(manager()->GetCount(), 3);
    EXPECT_EQ(PageAnnotCount(), 3);
    EXPECT_EQ(book->m_modified.load(), 1);

    // The model is named after its talk record, which knows its object.
    CTavroAnnotation *made = manager()->GetAnnotation(creator->lastIndex);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, kAnnotRectangle);
    const CTalk *talk = BookTalkClient(book.get())->FindTalk(made->name);
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->number, made->annotNumber);
    const int number = made->annotNumber;
    const std::u16string talkName = made->name;

    // Undo takes the second square away with its talk record, from the
    // page, the models and the file.
    view->OnCmdMsg(kCmdUndo);
    EXPECT_EQ(manager()->GetCount(), 2);
    EXPECT_EQ(PageAnnotCount(), 2);
    EXPECT_EQ(manager()->FindByObjNum(number), -1);
    EXPECT_EQ(BookTalkClient(book.get())->FindTalk(talkName), nullptr);
    const std::string saved = Save();
    ASSERT_FALSE(saved.empty());
    std::string annots;
    test::RunTool(test::CommandLine({"mutool", "show", saved, "3/Annots"}) + " 2>/dev/null", &annots);
    EXPECT_NE(annots.find("R"), std::string::npos) << annots;
    const std::string ref = std::to_string(number) + " 0 R";
    const size_t at = annots.find(ref);
    EXPECT_TRUE(at == std::string::npos || (at > 0 && isdigit(static_cast<unsigned char>(annots[at - 1])))) << annots;

    // Redo puts the same object back at its place and selects it again.
    sent.clear();
    view->OnCmdMsg(kCmdRedo);
    EXPECT_EQ(PageAnnotCount(), 3);
    {
        AnnotPageSelection selection(*editor(), 1);
        EXPECT_EQ(editor()->FindAnnotByObjNum(number), 2);
    }
    const int back = manager()->FindByObjNum(number);
    ASSERT_GE(back, 0);
    EXPECT_NE(
        std::find(sent.begin(), sent.end(),
                  std::make_pair(uint32_t(DOC_EVENT_ANNOTS_CHANGED), PackDocEventArg(kAnnotsSelectAndShow, back))),
        sent.end());
}

TEST_F(CreatorView, OffThePagesMovesGoThroughAndWithoutAManagerNothingIsMade) {
    Make();
    const plat::ui::Rect page = book->GetPageLayoutRect(1);
    const BookPoint scroll = view->scrollPos();
    const BookPoint inside{page.left - scroll.x + 10, page.top - scroll.y + 10};
    // The right edge of the page's rectangle is off the page.
    const BookPoint edge{page.right - scroll.x, page.top - scroll.y + 10};
    ASSERT_GT(edge.x, 0);
    ASSERT_LT(edge.x, 1000);
    EXPECT_TRUE(creator->OnMouseMove(0, inside));
    EXPECT_EQ(window->cursor(), plat::Cursor::Arrow);
    EXPECT_FALSE(creator->OnMouseMove(0, edge));
    EXPECT_EQ(window->cursor(), plat::Cursor::No);

    book->m_annotManager.reset();
    view->OnLButtonDown(MK_LBUTTON, inside);
    EXPECT_EQ(creator->lastIndex, -1);
    EXPECT_EQ(book->m_undoStack->GetCount(), 0);
    EXPECT_TRUE(ChangesPosted().empty());
}

}  // namespace
