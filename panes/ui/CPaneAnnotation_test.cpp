// The annotation pane on real widgets over a book whose models come from
// the loader: the tree shown open by group, multi-line rows taller than
// single ones, the sort commands, a click on an item against one on empty
// space, notices of added and removed models, and the selection that a
// notice of the view moves.
#include "panes/ui/CPaneAnnotation.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTreeView>

#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "panes/ui/AnnotTreeModel.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "support/ui/TestWindow.h"
#include "view/ViewConstants.h"

namespace {

using namespace tavro;

std::string Note(const std::string &extra = "") {
    return "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] " + extra + " >>";
}

class AnnotPane : public test::AnnotModelBookTest {
protected:
    void Make(const std::vector<std::vector<std::string>> &pages) {
        ASSERT_TRUE(OpenBytes(test::AnnotPages(pages)));
        pane = std::make_unique<CPaneAnnotation>(nullptr);
        pane->resize(320, 500);
        pane->show();
        pane->SetBook(book.get());
        QCoreApplication::processEvents();
    }
    // The view's window hands the document events to the pane, as the frame does.
    void RouteViewToPane() {
        book->CreateUndoStack();
        window.setDocEventHandler([this](uint32_t code, intptr_t lParam) { return pane->sendEvent(code, lParam); });
        book->m_bookView->Attach(&window);
    }
    void ReleaseBooks() override {
        if (book && book->m_bookView) book->m_bookView->Attach(nullptr);
        pane.reset();
        book.reset();
    }
    QModelIndex IndexOf(const CTavroAnnotation *m) {
        return pane->model()->indexOf(pane->core().tree().ItemOfModel(m));
    }
    std::unique_ptr<CPaneAnnotation> pane;
    plat::test::TestWindow window;
};

TEST_F(AnnotPane, GroupsShowOpenAndMultiLineRowsAreTaller) {
    Make({{Note("/T (amy) /Contents (first\\nsecond)"), Note("/T (bob)")}, {Note("/T (amy)")}});
    ASSERT_EQ(manager()->GetCount(), 3);
    QTreeView *tree = pane->tree();
    ASSERT_EQ(pane->model()->rowCount({}), 2);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(tree->isExpanded(pane->model()->index(i, 0, {})));
    const int tall = tree->visualRect(IndexOf(manager()->GetAnnotation(0))).height();
    const int single = tree->visualRect(IndexOf(manager()->GetAnnotation(1))).height();
    EXPECT_GT(tall, single + single / 2) << "three lines against one";
    const std::string rows = pane->dumpRows();
    EXPECT_EQ(rows.substr(0, 6), "PAGE 1");
    EXPECT_EQ(rows.find("{closed}"), std::string::npos) << rows;
    // The sort commands rebuild in their mode and check their item.
    ASSERT_TRUE(pane->RunCommand(kCmdAnnotSortFirst + 2));
    EXPECT_EQ(pane->core().mode(), kAnnotGroupAuthor);
    bool enabled = false, checked = false;
    ASSERT_TRUE(pane->commandState(kCmdAnnotSortFirst + 2, &enabled, &checked));
    EXPECT_TRUE(checked);
    EXPECT_EQ(pane->model()->rowCount({}), 2);
    EXPECT_EQ(pane->model()->data(pane->model()->index(0, 0, {}), Qt::DisplayRole).toString(), "amy");
}

TEST_F(AnnotPane, NoticesAddRemoveAndSelect) {
    Make({{Note("/T (amy)"), Note("/T (bob)")}});
    CTavroAnnotation *second = manager()->GetAnnotation(1);
    // A removal notice comes while the model is still in the manager.
    pane->sendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsRemoved, 1));
    EXPECT_EQ(pane->core().tree().ItemOfModel(second), nullptr);
    pane->sendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsAdded, 1));
    ASSERT_NE(pane->core().tree().ItemOfModel(second), nullptr);
    EXPECT_EQ(pane->tree()->currentIndex(), IndexOf(second)) << "an added model is selected";
    // The view's selection (kind 0x50) selects the annotation's item.
    pane->sendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(0x50, 0));
    EXPECT_EQ(pane->tree()->currentIndex(), IndexOf(manager()->GetAnnotation(0)));
    EXPECT_NE(pane->dumpRows().find("{selected}"), std::string::npos);
    // Without a book nothing is answered.
    pane->SetBook(nullptr);
    EXPECT_EQ(pane->sendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsAdded, 0)), 0);
    EXPECT_EQ(pane->model()->rowCount({}), 0);
}

TEST_F(AnnotPane, ModelsLoadedLaterAreAddedOnceUnlistedNever) {
    Make({{Note(), Note(), Note()}});
    pane->core().tree().Clear();
    manager()->GetAnnotation(2)->brem = std::make_unique<CBremInfo>();
    pane->sendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsModelLoading, -1));
    pane->sendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsModelLoading, -1));
    EXPECT_EQ(pane->core().tree().ModelCount(), 2u);
    EXPECT_EQ(pane->model()->rowCount(pane->model()->index(0, 0, {})), 2);
}

TEST_F(AnnotPane, ClicksOnItemsSelectInTheViewEmptySpaceDoesNot) {
    Make({{Note()}});
    QTreeView *tree = pane->tree();
    const QModelIndex item = IndexOf(manager()->GetAnnotation(0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(item).center());
    EXPECT_EQ(tree->currentIndex(), item);
    // The click's own notice is posted to the pane: it runs without a view.
    QCoreApplication::processEvents();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(5, tree->viewport()->height() - 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->currentIndex(), item) << "empty space leaves the selection";
}

TEST_F(AnnotPane, AddReplyAndDeleteReplyWithUndo) {
    Make({{Note("/NM (root) /T (amy)")}});
    RouteViewToPane();
    pane->selectItem(pane->core().tree().ItemOfModel(manager()->GetAnnotation(0)));
    bool enabled = false, checked = false;
    ASSERT_TRUE(pane->commandState(kCmdAnnotDeleteReply, &enabled, &checked));
    EXPECT_FALSE(enabled) << "an annotation item is no reply";
    ASSERT_TRUE(pane->RunCommand(kCmdAnnotAddReply));
    AnnotTreeItem *reply = pane->selectedItem();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->kind, AnnotTreeItem::kReply);
    EXPECT_TRUE(pane->tree()->isExpanded(pane->model()->indexOf(reply->parent)));
    // Undo takes the reply out of the tree with the document.
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_TRUE(pane->core().tree().ItemOfModel(manager()->GetAnnotation(0))->children.empty());
    ASSERT_GT(book->m_undoStack->Redo(), 0);
    AnnotTreeItem *annot = pane->core().tree().ItemOfModel(manager()->GetAnnotation(0));
    ASSERT_EQ(annot->children.size(), 1u);
    pane->selectItem(annot->children[0].get());
    ASSERT_TRUE(pane->commandState(kCmdAnnotDeleteReply, &enabled, &checked));
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(pane->RunCommand(kCmdAnnotDeleteReply));
    EXPECT_TRUE(annot->children.empty());
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(pane->core().tree().ItemOfModel(manager()->GetAnnotation(0))->children.size(), 1u);
}

// The editor a stand-in maker makes: a plain window that counts commits.
class EditorStandIn : public ReplyEditorWindow {
public:
    explicit EditorStandIn(int *commits) : commits_(commits) { window_.setWindowFlags(Qt::Tool); }
    void Commit() override { ++*commits_; }
    QWidget *widget() override { return &window_; }

private:
    int *commits_;
    QWidget window_;
};

TEST_F(AnnotPane, TheReplyEditorTakesHalfTheTreeBesideOrBelowItsItem) {
    Make({{Note("/NM (a) /T (amy)"), Note("/NM (b) /T (amy)")}});
    int commits = 0;
    ReplyEditorRequest asked;
    SetReplyEditorMaker([&](const ReplyEditorRequest &request) {
        asked = request;
        return std::make_unique<EditorStandIn>(&commits);
    });
    struct Case {
        QSize pane;
        bool wide;
    };
    for (const Case &c : {Case{{320, 500}, false}, Case{{900, 300}, true}}) {
        pane->resize(c.pane);
        QCoreApplication::processEvents();
        QTreeView *tree = pane->tree();
        const QRect t(tree->mapToGlobal(QPoint(0, 0)), tree->size());
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << (c.wide ? "wide" : "tall") << " item " << i);
            AnnotTreeItem *item = pane->core().tree().ItemOfModel(manager()->GetAnnotation(i));
            pane->selectItem(item);
            ASSERT_TRUE(pane->RunCommand(kCmdAnnotOpenReply));
            ASSERT_NE(pane->replyEditor(), nullptr);
            EXPECT_EQ(asked.model, manager()->GetAnnotation(i));
            EXPECT_EQ(asked.entry, item->talk);
            const QRect r =
                pane->model()->indexOf(item).isValid() ? tree->visualRect(pane->model()->indexOf(item)) : QRect();
            const QRect itemRect(tree->viewport()->mapToGlobal(r.topLeft()), r.size());
            const QRect e = pane->replyEditor()->widget()->geometry();
            if (c.wide) {
                EXPECT_EQ(e.size(), QSize(t.width() / 2, t.height()));
                EXPECT_EQ(e.left(), std::min(itemRect.left() + itemRect.width(), t.left() + t.width() - e.width()));
                EXPECT_EQ(e.top(), t.top());
            } else {
                EXPECT_EQ(e.size(), QSize(t.width(), t.height() / 2));
                EXPECT_EQ(e.left(), t.left());
                EXPECT_EQ(e.top(), std::min(itemRect.top() + itemRect.height(), t.top() + t.height() - e.height()));
            }
        }
    }
    // Close Reply commits once and closes.
    const int before = commits;
    ASSERT_TRUE(pane->RunCommand(kCmdAnnotCloseReply));
    EXPECT_EQ(commits, before + 1);
    EXPECT_EQ(pane->replyEditor(), nullptr);
    SetReplyEditorMaker({});
}

TEST(ReplyEditorPlace, NearTheEndItIsMovedBackInside) {
    // A tall tree: the editor would run past the bottom.
    EXPECT_EQ(PlaceReplyEditor({0, 0, 200, 400}, {0, 380, 200, 400}), (plat::ui::Rect{0, 200, 200, 400}));
    EXPECT_EQ(PlaceReplyEditor({0, 0, 200, 400}, {0, 20, 200, 40}), (plat::ui::Rect{0, 40, 200, 240}));
    // A wide tree: past the right edge.
    EXPECT_EQ(PlaceReplyEditor({0, 0, 600, 300}, {0, 20, 500, 40}), (plat::ui::Rect{300, 0, 600, 300}));
    EXPECT_EQ(PlaceReplyEditor({0, 0, 600, 300}, {0, 20, 120, 40}), (plat::ui::Rect{120, 0, 420, 300}));
}

}  // namespace
