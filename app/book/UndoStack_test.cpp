#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestUi.h"

namespace {

// A record that logs what it does; it fails while fail is set.
class Step : public CUndoInfo {
public:
    Step(std::vector<std::string> &logA, std::string nameA, int pageA = 0, int reloadA = 0)
        : log(logA), name(std::move(nameA)), page(pageA), reload(reloadA) {}
    int Undo() override {
        log.push_back("undo " + name);
        return fail ? -1 : 1;
    }
    int Redo() override {
        log.push_back("redo " + name);
        return fail ? -1 : 1;
    }
    int NeedsReload() override { return reload; }
    int GetUndoPage() override { return page; }
    int GetRedoPage() override { return page; }

    std::vector<std::string> &log;
    std::string name;
    int page, reload;
    bool fail = false;
};

class UndoTest : public ::testing::Test {
protected:
    Step *PushStep(std::string name, int page = 0, int reload = 0) {
        auto step = std::make_unique<Step>(log, std::move(name), page, reload);
        Step *raw = step.get();
        stack.Push(std::move(step));
        return raw;
    }
    // One group holding the named steps.
    void Group(int page, std::initializer_list<const char *> names) {
        stack.BeginGroup(page);
        for (const char *n : names) PushStep(n);
        stack.EndGroup();
    }

    plat::test::TestUi ui;
    tavro::test::ScopedBookStandIns standIns;
    CPDFBook book{nullptr};
    CUndoStack stack{&book};
    std::vector<std::string> log;
};

TEST_F(UndoTest, NestedGroupsMakeOneStepWithTheOuterPage) {
    EXPECT_EQ(stack.BeginGroup(5), 1);
    EXPECT_EQ(stack.BeginGroup(7), 2);
    PushStep("a");
    EXPECT_EQ(stack.EndGroup(), 1);
    PushStep("b");
    EXPECT_EQ(stack.EndGroup(), 1);
    EXPECT_EQ(stack.GetCount(), 1);
    EXPECT_EQ(stack.PeekUndo()->GetUndoPage(), 5);
    EXPECT_EQ(book.m_modified, 1);
    EXPECT_EQ(stack.Undo(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"undo b", "undo a"}));
}

TEST_F(UndoTest, EdgeCases) {
    // An empty group changes nothing.
    stack.BeginGroup(1);
    EXPECT_EQ(stack.EndGroup(), 1);
    EXPECT_EQ(stack.GetCount(), 0);
    EXPECT_EQ(book.m_modified, 0);
    // Outside a group a record is refused.
    EXPECT_EQ(stack.Push(std::make_unique<Step>(log, "lost")), 0);
    EXPECT_EQ(stack.EndGroup(), 0);
    // Nothing to undo or redo, and nothing while a group is open.
    EXPECT_EQ(stack.Undo(), 0);
    EXPECT_EQ(stack.Redo(), 0);
    Group(0, {"one"});
    Group(0, {"two"});
    stack.BeginGroup(0);
    EXPECT_FALSE(stack.CanUndo());
    EXPECT_EQ(stack.Undo(), 0);
    stack.EndGroup();
    EXPECT_EQ(stack.Undo(), 1);
    EXPECT_TRUE(stack.CanRedo());
    // A new step drops the undone one.
    Group(0, {"three"});
    EXPECT_FALSE(stack.CanRedo());
    EXPECT_EQ(stack.Redo(), 0);
    EXPECT_EQ(stack.GetCount(), 2);
    EXPECT_EQ(stack.Clear(), 1);
    EXPECT_EQ(stack.GetCount(), 0);
}

TEST_F(UndoTest, PagesOfAGroupOpenedWithoutOne) {
    stack.BeginGroup(0);
    PushStep("a", 0);
    PushStep("b", 4);
    PushStep("c", 9);
    PushStep("d", 0);
    stack.EndGroup();
    EXPECT_EQ(stack.PeekUndo()->GetUndoPage(), 4);
    EXPECT_EQ(stack.PeekUndo()->GetRedoPage(), 9);
}

TEST_F(UndoTest, AStructuralChangeReloadsOnce) {
    plat::test::TestWindow window;
    book.m_bookView->Attach(&window);
    stack.SetWindow(&window);
    stack.BeginGroup(0);
    PushStep("a");
    PushStep("b", 0, 1);
    PushStep("c", 0, 1);
    stack.EndGroup();
    EXPECT_EQ(stack.Undo(), 1);
    EXPECT_EQ(stack.NeedsReload(), 1);
    const auto posts = window.takePosts();
    EXPECT_EQ(std::count(posts.begin(), posts.end(), std::make_pair(uint32_t(DOC_EVENT_DOC_CHANGED), intptr_t(0))), 1);
    EXPECT_EQ(window.invalidateAllCount(), 1);
    book.m_bookView->Attach(nullptr);
}

TEST_F(UndoTest, AFailingMemberLeavesDocumentAndPosition) {
    Group(0, {"a"});
    stack.BeginGroup(0);
    PushStep("b");
    Step *c = PushStep("c");
    PushStep("d");
    stack.EndGroup();
    c->fail = true;
    log.clear();
    EXPECT_LE(stack.Undo(), 0);
    // d was reverted, c failed, d was applied again: as before.
    EXPECT_EQ(log, (std::vector<std::string>{"undo d", "undo c", "redo d"}));
    EXPECT_EQ(stack.GetPosition(), 2);
    c->fail = false;
    log.clear();
    EXPECT_EQ(stack.Undo(), 1);  // the same step again
    EXPECT_EQ(log, (std::vector<std::string>{"undo d", "undo c", "undo b"}));
    EXPECT_EQ(stack.GetPosition(), 1);
    // Redo fails the same way and stays.
    c->fail = true;
    log.clear();
    EXPECT_LE(stack.Redo(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"redo b", "redo c", "undo b"}));
    EXPECT_EQ(stack.GetPosition(), 1);
}

}  // namespace
