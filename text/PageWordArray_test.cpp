#include "text/PageWordArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// A finished layout whose words are the given strings, one line each.
class WordPage {
public:
    explicit WordPage(const std::vector<std::u32string> &lines) : layout(1) {
        layout.beginPage(600, 600);
        layout.updateFont(font, 10);
        double y = 50;
        for (const std::u32string &line : lines) {
            double x = 10;
            for (char32_t ch : line) {
                TextCharRec c;
                c.x = x;
                c.y = y;
                c.dx = 5;
                c.ascentY = -8;
                c.descentY = 2;
                uint32_t v = ch;
                layout.addChar(c, v, 1, &v, 1);
                x += 5;
            }
            y += 20;
        }
        layout.finishPage();
    }
    PageFontInfo font;
    PageTextLayout layout;
};

std::u16string Q(const char16_t *s) { return s; }

int Match(const TextWordRec &w, const std::u16string &q, bool whole, bool ignoreCase, int where, int start = 0) {
    return w.match(reinterpret_cast<const uint16_t *>(q.data()), static_cast<int>(q.size()), whole, ignoreCase, where,
                   start);
}

TEST(PageWordArray, IndexesTheLayoutsWords) {
    WordPage page({U"alpha", U"beta"});
    PageWordArray words(page.layout);
    ASSERT_EQ(words.getLength(), 2);
    EXPECT_EQ(words.getWord(-1), nullptr);
    EXPECT_EQ(words.getWord(2), nullptr);
    uint16_t buf[8];
    EXPECT_EQ(words.getWord(1)->getText(nullptr, 0), 4);
    EXPECT_EQ(words.getWord(1)->getText(buf, 8), 4);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t *>(buf)), u"beta");
    buf[2] = 0xFFFF;
    EXPECT_EQ(words.getWord(0)->getText(buf, 2), 2);
    EXPECT_EQ(buf[2], 0xFFFF);  // no terminator when the buffer is full

    PageTextLayout dropping(0);
    dropping.beginPage(600, 600);
    PageWordArray none(dropping);
    EXPECT_EQ(none.getLength(), 0);
}

TEST(PageWordArray, MatchesCaseAndPlace) {
    WordPage page({U"Word", U"word", U"\U0001D400x"});
    PageWordArray words(page.layout);
    const TextWordRec &upper = *words.getWord(0);
    const TextWordRec &lower = *words.getWord(1);
    struct {
        const TextWordRec *word;
        std::u16string query;
        bool whole, ignoreCase;
        int where, start, expected;
    } cases[] = {
        {&upper, Q(u"WORD"), true, true, 0, 0, 0},
        {&lower, Q(u"WORD"), true, true, 0, 0, 0},
        {&upper, Q(u"word"), true, true, 0, 0, -1},
        {&lower, Q(u"WORD"), true, false, 0, 0, -1},
        {&lower, Q(u"rd"), false, false, 0, 0, 2},
        {&lower, Q(u"rd"), false, false, -1, 0, -1},
        {&lower, Q(u"rd"), false, false, 1, 0, 2},
        {&lower, Q(u"wo"), false, false, -1, 0, 0},
        {&lower, Q(u"rd"), true, false, 0, 0, -1},
        {&lower, Q(u"o"), false, false, 0, 2, -1},
        {&lower, Q(u"words"), false, false, 0, 0, -1},
        // A value beyond 16 bits matches nothing, not even its low half.
        {words.getWord(2), std::u16string(1, char16_t(0xD400)), false, false, 0, 0, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Match(*c.word, c.query, c.whole, c.ignoreCase, c.where, c.start), c.expected)
            << std::string(c.query.begin(), c.query.end()) << " where " << c.where;
}

TEST(PageWordArray, JoinsWordsAcrossHyphens) {
    WordPage page({U"infor-", U"mation", U"ABC-", U"123", U"soft\u00AD", U"ware", U"\u00E9t\u00E9-", U"x"});
    PageWordArray words(page.layout);
    auto joined = [&](int i, const std::u16string &q, bool whole, bool ignoreCase = false) {
        return words.getWord(i)->matchJoined(reinterpret_cast<const uint16_t *>(q.data()), static_cast<int>(q.size()),
                                             whole, ignoreCase, 0, words.getWord(i + 1), 0);
    };
    EXPECT_EQ(joined(0, u"information", true), 0);
    EXPECT_EQ(joined(0, u"formation", false), 2);
    EXPECT_EQ(joined(2, u"ABC123", true), -1);
    EXPECT_EQ(joined(2, u"ABC-123", true), 0);
    EXPECT_EQ(joined(4, u"software", true), 0);
    EXPECT_EQ(joined(4, u"SOFTWARE", true, true), 0);
    // Accented letters count as letters around the hyphen.
    EXPECT_EQ(joined(6, u"\u00E9t\u00E9x", true), 0);
}

TEST(PageWordArray, ReverseSwapsCharactersAndSpaceFlags) {
    WordPage page({U"abc"});
    PageWordArray words(page.layout);
    TextWordRec &w = *words.getWord(0);
    w.flags = TextWordRec::kSpaceBefore;
    double firstAscent = w.ascentYs[0] - w.ys[0];
    w.reverse();
    EXPECT_EQ(std::u32string(w.text.begin(), w.text.end()), U"cba");
    EXPECT_EQ(w.xs.front(), 25);
    EXPECT_EQ(w.xs.back(), 10);
    EXPECT_EQ(w.ascentYs[0] - w.ys[0], firstAscent);
    EXPECT_EQ(w.codes[0], 'a');  // codes keep content order
    EXPECT_EQ(w.flags, TextWordRec::kSpaceAfter | TextWordRec::kReversed);
}
}  // namespace
