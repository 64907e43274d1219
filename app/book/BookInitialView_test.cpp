#include "book/BookInitialView.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(BookInitialView, PageLayoutNames) {
    struct Case {
        const char *name;
        int mode, startAtLeft;
    };
    for (const Case &c :
         {Case{"SinglePage", 1, 7}, Case{"OneColumn", 3, 7}, Case{"TwoColumnLeft", 4, 1}, Case{"TwoColumnRight", 4, 0},
          Case{"TwoPageLeft", 2, 1}, Case{"TwoPageRight", 2, 0}, Case{"UseNone", 9, 7}, Case{nullptr, 9, 7}}) {
        InitialView v{9, 7, 0};
        ApplyPageLayoutName(c.name, &v);
        EXPECT_EQ(v.viewMode, c.mode) << (c.name ? c.name : "null");
        EXPECT_EQ(v.startAtLeft, c.startAtLeft) << (c.name ? c.name : "null");
    }
    InitialView v{9, 7, 5};
    ClampInitialView(&v);
    EXPECT_EQ(v.viewMode, 1);
    EXPECT_EQ(v.startAtLeft, 0);
    EXPECT_EQ(v.rightToLeft, 0);
}

TEST(BookInitialView, PageDirectionOverridesDirection) {
    InitialView v;
    ApplyDirectionName("R2L", &v);
    EXPECT_EQ(v.rightToLeft, 1);
    ApplyDirectionName("L2R", &v);
    EXPECT_EQ(v.rightToLeft, 0);
    ApplyDirectionName("R2L", &v);
    ApplyDirectionName(nullptr, &v);
    EXPECT_EQ(v.rightToLeft, 1);
}

TEST(BookInitialView, FirstShownPage) {
    struct Case {
        int mode, start, pages;
        bool startAtLeft;
        int expected;
    };
    for (const Case &c :
         {Case{1, 0, 5, false, 1}, Case{1, 9, 5, false, 5}, Case{3, 3, 5, false, 3}, Case{4, -2, 5, true, 1},
          Case{2, 4, 5, true, 3}, Case{2, 0, 5, true, 1}, Case{2, 3, 5, false, 2}, Case{2, 1, 5, false, 0},
          Case{2, 9, 5, false, 4}, Case{0, 42, 5, false, 42}})
        EXPECT_EQ(InitialFirstShownPage(c.mode, c.start, c.pages, c.startAtLeft), c.expected)
            << c.mode << " " << c.start << " " << c.startAtLeft;
}

}  // namespace
}  // namespace tavro
