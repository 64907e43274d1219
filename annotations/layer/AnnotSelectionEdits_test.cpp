// Geometry edits on a real book in a view: each move, resize, line-end
// drag, alignment and size match is one undo group, undone and redone in
// the model and the document alike, and each undo or redo announces its
// model as to be selected again.
#include "annotations/layer/AnnotSelectionEdits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/layer/AnnotBookEdits.h"
#include "annotations/model/AnnotShapes.h"
#include "book/CPDFBookView.h"
#include "commands/CommandIds.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"

namespace tavro {
void PrintTo(const AnnotBox &b, std::ostream *os) {
    *os << "[" << b.x0 << " " << b.y0 << " " << b.x1 << " " << b.y1 << "]";
}
}  // namespace tavro

namespace {

using namespace tavro;
using tavro::test::ViewTestHost;
using tavro::test::ViewTestWindow;

class GeometryEdits : public test::AnnotModelBookTest {
protected:
    // A view of 1000 x 800 at 100 % (0.75 points a pixel) on the pages.
    void Make(const std::string &pdf) {
        ASSERT_TRUE(OpenBytes(pdf));
        book->CreateUndoStack();
        window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, 1000, 800});
        view = std::make_unique<PageView>(host, *window);
        window->view = view.get();
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) {
            sent.emplace_back(code, lParam);
            return view->OnDocEvent(code, lParam);
        });
        view->OnCreate(nullptr);
        book->m_viewMode = 1;
        view->AttachBook(book.get());
        view->OnCmdMsg(kCmdZoom100);
        window->takePosts();
        sent.clear();
    }
    void ReleaseBooks() override {
        view.reset();
        book.reset();
    }
    CTavroAnnotation *Model(int i) { return manager()->GetAnnotation(i); }
    AnnotBox DocRect(const CTavroAnnotation &m) {
        AnnotBox b;
        EXPECT_TRUE(ReadAnnotRect(book.get(), m.page, m.annotNumber, false, &b));
        return b;
    }
    bool SentSelect(const CTavroAnnotation &m) {
        const auto want = std::make_pair(uint32_t(DOC_EVENT_ANNOTS_CHANGED),
                                         PackDocEventArg(kAnnotsSelectAndShow, manager()->IndexOf(&m)));
        return std::find(sent.begin(), sent.end(), want) != sent.end();
    }
    int Steps() { return book->m_undoStack->GetCount(); }
    // Within a pixel at 100 %.
    static void ExpectNear(const AnnotBox &got, const AnnotBox &want) {
        EXPECT_NEAR(got.x0, want.x0, 0.75);
        EXPECT_NEAR(got.y0, want.y0, 0.75);
        EXPECT_NEAR(got.x1, want.x1, 0.75);
        EXPECT_NEAR(got.y1, want.y1, 0.75);
    }

    plat::test::TestUi ui;
    ViewTestHost host;
    std::unique_ptr<ViewTestWindow> window;
    std::unique_ptr<PageView> view;
    std::vector<std::pair<uint32_t, intptr_t>> sent;
};

std::string Squares(const char *rotate = "") {
    std::string page = test::AnnotPages({{
        "<< /Type /Annot /Subtype /Square /Rect [100 100 140 140] /NM (a) >>",
        "<< /Type /Annot /Subtype /Square /Rect [200 300 260 330] /NM (b) >>",
        "<< /Type /Annot /Subtype /Square /Rect [300 500 380 600] /NM (c) >>",
        "<< /Type /Annot /Subtype /Line /Rect [100 600 200 700] /L [100 600 200 700] /NM (l) >>",
    }});
    if (*rotate) {
        const size_t at = page.find("/MediaBox");
        page.insert(at, rotate);
    }
    return page;
}

TEST_F(GeometryEdits, AMoveIsOneGroupUndoneAndRedoneInModelAndDocumentAndAZeroMoveOpensNone) {
    Make(Squares());
    CTavroAnnotation *a = Model(0), *b = Model(1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(MoveAnnotSelection(book.get(), {a, b}, 0, 0), 0);
    EXPECT_EQ(Steps(), 0);

    const AnnotBox modelA = ModelRect(*a);
    EXPECT_EQ(MoveAnnotSelection(book.get(), {a, b}, 40, 20), 2);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(book->m_modified.load(), 1);
    // 40 px right and 20 down are 30 pt right and 15 down at 100 %.
    EXPECT_EQ(DocRect(*a), (AnnotBox{130, 85, 170, 125}));
    EXPECT_EQ(ModelRect(*a), (AnnotBox{modelA.x0 + 30, modelA.y0 - 15, modelA.x1 + 30, modelA.y1 - 15}));
    EXPECT_EQ(DocRect(*b), (AnnotBox{230, 285, 290, 315}));

    sent.clear();
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(ModelRect(*a), modelA);
    EXPECT_EQ(DocRect(*a), (AnnotBox{100, 100, 140, 140}));
    EXPECT_EQ(DocRect(*b), (AnnotBox{200, 300, 260, 330}));
    EXPECT_TRUE(SentSelect(*a) && SentSelect(*b));
    ASSERT_GT(book->m_undoStack->Redo(), 0);
    EXPECT_EQ(DocRect(*a), (AnnotBox{130, 85, 170, 125}));
}

TEST_F(GeometryEdits, AMoveStopsAtTheCropBoxAndLockedModelsStay) {
    Make(test::AnnotPages({{
        "<< /Type /Annot /Subtype /Square /Rect [500 100 599 150] >>",
        "<< /Type /Annot /Subtype /Square /Rect [100 100 150 150] /F 128 >>",
    }}));
    CTavroAnnotation *edge = Model(0), *locked = Model(1);
    ASSERT_TRUE(edge && locked);
    ASSERT_FALSE(locked->IsEditable());
    const AnnotBox modelEdge = ModelRect(*edge);
    // 3 pt asked, 1 (half a point from the model's inset rectangle) left.
    EXPECT_EQ(MoveAnnotSelection(book.get(), {edge, locked}, 4, 0), 1);
    EXPECT_EQ(ModelRect(*edge).x1, 600);
    EXPECT_EQ(DocRect(*edge).x0, 500 + 600 - modelEdge.x1);
    EXPECT_EQ(DocRect(*locked), (AnnotBox{100, 100, 150, 150}));
}

TEST_F(GeometryEdits, AResizeAndALineEndAreOneGroupEachAndUndoSelectsTheModelAgain) {
    Make(Squares());
    CTavroAnnotation *a = Model(0);
    auto *line = dynamic_cast<CTavroLineAnnot *>(Model(3));
    ASSERT_TRUE(a && line);
    // The drag starts from the geometry's bounds (the square's line inside
    // its Rect) and ends on the device rectangle of [100 100 180 160].
    AnnotBox bounds;
    ASSERT_TRUE(ReadAnnotRect(book.get(), 1, a->annotNumber, true, &bounds));
    const AnnotBox rect = DocRect(*a), model = ModelRect(*a);
    const double r[4] = {100, 100, 180, 160};
    CommitAnnotResize(book.get(), *a, book->PageRectToDevice(1, r), bounds);
    EXPECT_EQ(Steps(), 1);
    ExpectNear(DocRect(*a), {99.5, 99.5, 180.5, 160.5});
    EXPECT_EQ(ModelRect(*a), DocRect(*a));
    sent.clear();
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(DocRect(*a), rect);
    EXPECT_EQ(ModelRect(*a), rect);
    double shape[4];
    a->GetShapeRect(shape);
    EXPECT_EQ(AnnotBox::Normalised(shape), bounds);
    EXPECT_TRUE(SentSelect(*a));
    ASSERT_GT(book->m_undoStack->Redo(), 0);
    ExpectNear(DocRect(*a), {99.5, 99.5, 180.5, 160.5});
    (void)model;

    // The start point dragged to (130, 580) keeps the end point.
    const BookPoint to = book->PagePointToDevice(1, 130, 580);
    CommitLineEnd(book.get(), *line, true, to);
    EXPECT_EQ(Steps(), 2);
    EXPECT_NEAR(line->points[0], 130, 0.75);
    EXPECT_NEAR(line->points[1], 580, 0.75);
    EXPECT_EQ(line->points[2], 200);
    EXPECT_EQ(line->points[3], 700);
    double pts[4] = {};
    {
        AnnotPageSelection selection(*editor(), 1);
        ASSERT_EQ(editor()->GetPoints(editor()->FindAnnotByObjNum(line->annotNumber), 4, pts), 4);
    }
    EXPECT_EQ(pts[0], line->points[0]);
    sent.clear();
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(line->points[0], 100);
    EXPECT_EQ(line->points[1], 600);
    EXPECT_EQ(ModelRect(*line), (AnnotBox{100, 600, 200, 700}));
    {
        AnnotPageSelection selection(*editor(), 1);
        ASSERT_EQ(editor()->GetPoints(editor()->FindAnnotByObjNum(line->annotNumber), 4, pts), 4);
    }
    EXPECT_EQ(pts[0], 100);
    EXPECT_TRUE(SentSelect(*line));
}

struct AlignCase {
    const char *rotate;
    int command;
    AnnotBox a, b;  // after, the reference c at [300 500 380 600]
};

TEST_F(GeometryEdits, AlignMovesTheOthersToTheReferenceAtEachRotationInOneUndoStep) {
    const AlignCase cases[] = {
        {"", kCmdAlignLeft, {300, 100, 340, 140}, {300, 300, 360, 330}},
        {"", kCmdAlignTop, {100, 560, 140, 600}, {200, 570, 260, 600}},
        {"/Rotate 90 ", kCmdAlignLeft, {100, 500, 140, 540}, {200, 500, 260, 530}},   // bottoms
        {"/Rotate 180 ", kCmdAlignLeft, {340, 100, 380, 140}, {320, 300, 380, 330}},  // rights
        {"/Rotate 270 ", kCmdAlignLeft, {100, 560, 140, 600}, {200, 570, 260, 600}},  // tops
    };
    for (const AlignCase &c : cases) {
        SCOPED_TRACE(std::string(c.rotate) + std::to_string(c.command));
        Make(Squares(c.rotate));
        CTavroAnnotation *a = Model(0), *b = Model(1), *ref = Model(2);
        AlignAnnotSelection(book.get(), {a, b, ref}, ref, c.command);
        EXPECT_EQ(Steps(), 1);
        EXPECT_EQ(DocRect(*a), c.a);
        EXPECT_EQ(DocRect(*b), c.b);
        EXPECT_EQ(DocRect(*ref), (AnnotBox{300, 500, 380, 600}));
        ASSERT_GT(book->m_undoStack->Undo(), 0);
        EXPECT_EQ(DocRect(*a), (AnnotBox{100, 100, 140, 140}));
        EXPECT_EQ(DocRect(*b), (AnnotBox{200, 300, 260, 330}));
    }
}

TEST_F(GeometryEdits, MatchSizeKeepsTheCornerShownTopLeftAndTheCommandsNeedTwoOnOnePage) {
    for (const char *rotate : {"", "/Rotate 180 "}) {
        SCOPED_TRACE(rotate);
        Make(Squares(rotate));
        CTavroAnnotation *a = Model(0), *b = Model(1), *ref = Model(2);
        EXPECT_FALSE(CanAlignOrSize(book.get(), {ref}, ref));
        EXPECT_TRUE(CanAlignOrSize(book.get(), {a, b, ref}, ref));
        MatchAnnotSelectionSize(book.get(), {a, b, ref}, ref, kCmdMatchWidth);
        EXPECT_EQ(Steps(), 1);
        // 80 wide: from the left at 0, from the right at 180.
        EXPECT_EQ(DocRect(*a), *rotate ? (AnnotBox{60, 100, 140, 140}) : (AnnotBox{100, 100, 180, 140}));
        EXPECT_EQ(DocRect(*b), *rotate ? (AnnotBox{180, 300, 260, 330}) : (AnnotBox{200, 300, 280, 330}));
        ASSERT_GT(book->m_undoStack->Undo(), 0);
        EXPECT_EQ(DocRect(*a), (AnnotBox{100, 100, 140, 140}));
        EXPECT_EQ(DocRect(*b), (AnnotBox{200, 300, 260, 330}));
    }
    Make(test::AnnotPages({{"<< /Type /Annot /Subtype /Square /Rect [100 100 140 140] >>"},
                           {"<< /Type /Annot /Subtype /Square /Rect [100 100 150 150] >>"}}));
    EXPECT_FALSE(CanAlignOrSize(book.get(), {Model(0), Model(1)}, Model(1)));
}

}  // namespace
