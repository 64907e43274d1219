#include "view/PageViewInfo.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<CPageViewInfo> Entry(int page) {
    auto info = std::make_unique<CPageViewInfo>();
    info->page = page;
    return info;
}

std::vector<int> Pages(const CViewHistoryManager &h) {
    std::vector<int> pages;
    for (const auto &e : h.entries) pages.push_back(e->page);
    return pages;
}

TEST(ViewHistory, PushAfterGoingBackDropsTheForwardPart) {
    CViewHistoryManager h;
    h.Push(Entry(1));
    EXPECT_EQ(h.current, 0);
    h.Push(Entry(2));
    h.Push(Entry(3));
    h.current = 0;  // two Backs
    h.Push(Entry(4));
    EXPECT_EQ(Pages(h), (std::vector<int>{1, 4}));
    EXPECT_EQ(h.current, 1);
    h.suppress = true;
    h.Push(Entry(5));
    EXPECT_EQ(Pages(h), (std::vector<int>{1, 4}));
    h.Clear();
    EXPECT_TRUE(h.entries.empty());
    EXPECT_EQ(h.current, -1);
}

TEST(ViewHistory, ANewViewHasItsDefaults) {
    CPageViewInfo info;
    EXPECT_EQ(info.zoom, 100);
    EXPECT_EQ(info.color, 255u);
    EXPECT_TRUE(info.title.empty());
    info.SetTitle(u"Tag");
    info.SetTitle(nullptr);
    EXPECT_TRUE(info.title.empty());
}

}  // namespace
