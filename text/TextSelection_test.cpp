#include "text/TextSelection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A character box of height h at (x, y), width w, turned by degrees about
// its own origin.
TOrientedBox Char(double x, double y, double w, double h, double degrees = 0) {
    const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
    return TOrientedBox{x, y, -s * h, c * h, c * w, s * w};
}

struct MergeCase {
    const char *name;
    std::vector<TOrientedBox> boxes;
    std::vector<bool> newRun;  // per box; empty: none
    int code;
    bool sameRotation;
    int boxCount;
};

TEST(TextSelection, MergesBoxesOfOneRun) {
    const std::vector<MergeCase> cases = {
        {"alike heights 3 units apart", {Char(0, 100, 10, 10), Char(13, 100.2, 10, 10.5)}, {}, 0, false, 1},
        {"third 20 units further",
         {Char(0, 100, 10, 10), Char(13, 100.2, 10, 10.5), Char(43, 100, 10, 10)},
         {},
         0,
         false,
         2},
        {"heights 10 and 25", {Char(0, 100, 10, 10), Char(10, 100, 10, 25)}, {}, 0, false, 2},
        {"middles outside each other", {Char(0, 100, 10, 10), Char(10, 106, 10, 10)}, {}, 0, false, 2},
        {"new run flag", {Char(0, 100, 10, 10), Char(10, 100, 10, 10)}, {false, true}, 0, false, 2},
        {"vertical run", {TOrientedBox{100, 0, 10, 0, 0, 10}, TOrientedBox{100, 12, 10, 0, 0, 10}}, {}, 1, false, 1},
        {"vertical run far apart",
         {TOrientedBox{100, 0, 10, 0, 0, 10}, TOrientedBox{100, 40, 10, 0, 0, 10}},
         {},
         1,
         false,
         2},
        {"turned 30 and 30.8 degrees",
         {Char(0, 0, 10, 10, 30), Char(10 * std::cos(kPi / 6), 10 * std::sin(kPi / 6), 10, 10, 30.8)},
         {},
         0,
         false,
         1},
        {"turned 30 and 31.2 degrees",
         {Char(0, 0, 10, 10, 30), Char(10 * std::cos(kPi / 6), 10 * std::sin(kPi / 6), 10, 10, 31.2)},
         {},
         0,
         false,
         2},
        {"turned half round, exactly",
         {TOrientedBox{100, 100, 0, -10, -10, 0}, TOrientedBox{87, 100, 0, -10, -10, 0}},
         {},
         0,
         true,
         1},
        {"turned half round, far apart",
         {TOrientedBox{100, 100, 0, -10, -10, 0}, TOrientedBox{60, 100, 0, -10, -10, 0}},
         {},
         0,
         true,
         2},
        {"same rotation given",
         {Char(0, 0, 10, 10, 30), Char(10 * std::cos(kPi / 6), 10 * std::sin(kPi / 6), 10, 10, 31.2)},
         {},
         0,
         true,
         1},
    };
    for (const MergeCase &c : cases) {
        CTextSelection sel(1);
        int count = 0;
        for (size_t i = 0; i < c.boxes.size(); ++i)
            count = sel.AddBox(&c.boxes[i], nullptr, !c.newRun.empty() && c.newRun[i], c.code != 0, c.sameRotation,
                               nullptr);
        EXPECT_EQ(count, c.boxCount) << c.name;
        EXPECT_EQ(sel.quads.size(), size_t(c.boxCount)) << c.name;
    }
}

TEST(TextSelection, MergedBoxReachesTheLastCharacter) {
    CTextSelection sel(1);
    const TOrientedBox a = Char(0, 100, 10, 10), b = Char(13, 100.2, 10, 10.5);
    const TextBaseline baseA{0, 100, 10, 100}, baseB{13, 100.2, 23, 100.2};
    sel.AddBox(&a, &baseA, false, false, false, nullptr);
    sel.AddBox(&b, &baseB, false, false, false, nullptr);
    ASSERT_EQ(sel.quads.size(), 1u);
    const TOrientedBox &m = sel.quads[0];
    EXPECT_DOUBLE_EQ(m.hx, 23);
    EXPECT_DOUBLE_EQ(m.y1, 100);
    EXPECT_DOUBLE_EQ(m.vy, 10.7);
    ASSERT_TRUE(sel.baselines[0]);
    EXPECT_EQ(*sel.baselines[0], (TextBaseline{0, 100, 23, 100.2}));

    // A turned run grows along its own direction.
    CTextSelection turned(1);
    const TOrientedBox t1 = Char(0, 0, 10, 10, 90), t2 = Char(0, 11, 10, 10, 90);
    turned.AddBox(&t1, nullptr, false, false, true, nullptr);
    turned.AddBox(&t2, nullptr, false, false, true, nullptr);
    ASSERT_EQ(turned.quads.size(), 1u);
    EXPECT_NEAR(turned.quads[0].hy, 21, 1e-9);
    EXPECT_NEAR(turned.quads[0].hx, 0, 1e-9);
    EXPECT_NEAR(turned.quads[0].x1, 0, 1e-9);
}

TEST(TextSelection, WordsAreRegisteredWithOrWithoutBox) {
    CTextSelection sel(1);
    const auto *word = reinterpret_cast<const TextWordRec *>(&sel);  // never read
    EXPECT_EQ(sel.AddBox(nullptr, nullptr, false, false, false, word), 0);
    const TOrientedBox a = Char(0, 0, 10, 10);
    EXPECT_EQ(sel.AddBox(&a, nullptr, false, false, false, word), 1);
    EXPECT_EQ(sel.words.size(), 2u);
}

TEST(TextSelection, TextGrowsInSteps) {
    CTextSelection sel(1);
    const std::u16string many(5000, u'x');
    EXPECT_EQ(sel.AppendText(many.data(), 5000, false, false), 5000);
    EXPECT_EQ(sel.GetTextCapacity(), 8192);

    struct Case {
        bool lineBreak, space;
        std::u16string text;
    };
    for (const Case &c : {Case{true, false, u"ab\r\ncd"}, Case{true, true, u"ab\r\ncd"}, Case{false, true, u"ab cd"},
                          Case{false, false, u"abcd"}}) {
        CTextSelection s(1);
        s.AppendText(u"ab", 2, false, false);
        EXPECT_EQ(s.AppendText(u"cd", 2, c.lineBreak, c.space), int(c.text.size()));
        EXPECT_EQ(s.text, c.text);
    }
    CTextSelection first(1);
    first.AppendText(u"ab", 2, true, false);
    EXPECT_EQ(first.text, u"\r\nab");
    EXPECT_EQ(first.AppendText(u"", 0, false, false), 4);
}

TEST(TextSelection, BoundsAndRanges) {
    CTextSelection empty(1);
    double b[4] = {9, 9, 9, 9};
    EXPECT_EQ(empty.GetBounds(b), 1);
    EXPECT_EQ(std::vector<double>(b, b + 4), (std::vector<double>{0, 0, 0, 0}));

    CTextSelection sel(2, 1, 2, 3, 4);
    const TOrientedBox a = Char(10, 20, 30, 10), c = Char(100, 200, 10, 10, 90);
    sel.AddBox(&a, nullptr, false, false, false, nullptr);
    sel.AddBox(&c, nullptr, true, false, false, nullptr);
    sel.GetBounds(b);
    EXPECT_NEAR(b[0], 10, 1e-9);
    EXPECT_NEAR(b[1], 20, 1e-9);
    EXPECT_NEAR(b[2], 100, 1e-9);
    EXPECT_NEAR(b[3], 210, 1e-9);

    EXPECT_EQ(sel.GetRangeCount(), 1);
    EXPECT_EQ(sel.AddRange(5, 6, 7, 8), 2);
    ASSERT_NE(sel.GetRange(1), nullptr);
    EXPECT_EQ(*sel.GetRange(0), (TextRange{1, 2, 3, 4}));
    EXPECT_EQ(sel.GetRange(2), nullptr);
    EXPECT_EQ(sel.GetRange(-1), nullptr);
    std::unique_ptr<CTextSelection> made(NewTextSelection(3));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->page, 3);
    EXPECT_EQ(made->GetRangeCount(), 0);
}

}  // namespace
