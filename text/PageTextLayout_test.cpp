#include "text/PageTextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "text/PageWordArray.h"
#include "text/TextGeometry.h"

namespace {
constexpr double kSize = 10;
constexpr double kPage = 600;

// A horizontal glyph of width w at (x, y), ascent 0.8 and descent 0.2 of size.
TextCharRec Glyph(double x, double y, double w, double size = kSize) {
    TextCharRec c;
    c.x = x;
    c.y = y;
    c.dx = w;
    c.ascentY = -0.8 * size;
    c.descentY = 0.2 * size;
    return c;
}

PageFontInfo Font(int objNum, const char *collection = nullptr) {
    PageFontInfo f;
    f.objNum = objNum;
    if (collection) {
        f.isCID = true;
        f.collection = collection;
    }
    return f;
}

// Lays out glyphs on one page and answers its words as UTF-32 strings.
class Page {
public:
    Page() : layout(1) {
        layout.beginPage(kPage, kPage);
        setFont(latin, kSize);
    }
    void setFont(const PageFontInfo &font, double size) { layout.updateFont(font, size); }
    void put(const TextCharRec &g, std::u32string text) {
        layout.addChar(g, text.empty() ? 0 : 1, 1, reinterpret_cast<const uint32_t *>(text.data()),
                       static_cast<int>(text.size()));
    }
    // A string from x with each glyph w wide; returns the x after it.
    double show(double x, double y, const std::u32string &s, double w = 5, double size = kSize) {
        for (char32_t ch : s) {
            put(Glyph(x, y, w, size), std::u32string(1, ch));
            x += w;
        }
        return x;
    }
    std::vector<std::u32string> words() {
        layout.finishPage();
        std::vector<std::u32string> out;
        for (TextWordRec *w = layout.getFirstWord(); w; w = w->next) out.emplace_back(w->text.begin(), w->text.end());
        return out;
    }
    TextWordRec *word(int i) {
        PageWordArray array(layout);
        return array.getWord(i);
    }

    PageFontInfo latin = Font(1);
    PageTextLayout layout;
};

using Words = std::vector<std::u32string>;

TEST(TextGeometry, AxisLengthsAndAngles) {
    EXPECT_DOUBLE_EQ(NearAxisLength(0, 0, 3, 0.0005), 3);
    EXPECT_DOUBLE_EQ(NearAxisLength(0, 0, 3, 4), 5);
    EXPECT_DOUBLE_EQ(NearAxisLength(0, 0, 1, 20), 20);
    struct {
        double vx, vy;
        int angle;
    } cases[] = {{1, 0, 0}, {-1, 0, 180}, {0, 1, 90}, {0, -1, 270}, {1, 1, 45}, {1, -1, 315}, {-1, 1, 135}};
    for (const auto &c : cases) EXPECT_EQ(DirectionAngle(c.vx, c.vy), c.angle) << c.vx << "," << c.vy;
    EXPECT_DOUBLE_EQ(DistanceToLine(0, 0, 10, 10, 0, 10), std::sqrt(50.0));
    EXPECT_TRUE(IsOnLine(-1, 1, 0, 100, 5, 0, 50, 101, 5, 0, 2));
    EXPECT_FALSE(IsOnLine(-1, 1, 0, 100, 5, 0, 50, 103, 5, 0, 2));
    EXPECT_FALSE(IsOnLine(-1, 1, 0, 100, 5, 0, 50, 100, 0, 5, 2));
}

TEST(PageWords, SpacesAndGapsSeparateWords) {
    Page a;
    a.show(10, 100, U"Hello world");
    EXPECT_EQ(a.words(), (Words{U"Hello", U"world"}));
    EXPECT_TRUE(a.word(0)->flags & TextWordRec::kSpaceAfter);

    struct {
        double gap;
        Words expected;
    } gaps[] = {{0.3 * kSize, {U"Hello", U"world"}}, {0.05 * kSize, {U"Helloworld"}}};
    for (const auto &g : gaps) {
        Page p;
        double x = p.show(10, 100, U"Hello");
        p.show(x + g.gap, 100, U"world");
        EXPECT_EQ(p.words(), g.expected) << g.gap;
    }

    Page blank;
    EXPECT_TRUE(blank.words().empty());
    Page spaces;
    spaces.show(10, 100, U"   ");
    spaces.show(10, 200, U" ");
    EXPECT_TRUE(spaces.words().empty());
}

TEST(PageWords, IdeographsUseTheWiderGap) {
    PageFontInfo cjk = Font(2, "Adobe-Japan1");
    for (double step : {1.0, 2.0}) {
        Page p;
        p.setFont(cjk, kSize);
        p.put(Glyph(10, 100, kSize), U"\u65E5");
        p.put(Glyph(10 + kSize + step * kSize, 100, kSize), U"\u672C");
        Words w = p.words();
        if (step == 1.0) {
            EXPECT_EQ(w, (Words{U"\u65E5\u672C"}));
        } else {
            ASSERT_EQ(w.size(), 2u);
            EXPECT_EQ(p.word(0)->flags & (TextWordRec::kSpaceBefore | TextWordRec::kSpaceAfter), 0);
        }
    }
}

TEST(PageWords, LigaturesSplitIntoLetters) {
    Page p;
    p.put(Glyph(10, 100, 8), U"\uFB01");
    p.words();
    TextWordRec *w = p.word(0);
    ASSERT_TRUE(w);
    EXPECT_EQ(std::u32string(w->text.begin(), w->text.end()), U"fi");
    EXPECT_DOUBLE_EQ(w->xs[1] - w->xs[0], 4);
    EXPECT_DOUBLE_EQ(w->xs[2] - w->xs[1], 4);

    Page d;
    double x = d.show(10, 100, U"Di");
    d.put(Glyph(x, 100, 12), U"\uFB03");
    d.put(Glyph(x + 12, 100, 0.5), U" ");
    d.show(x + 12.5, 100, U"cult");
    EXPECT_EQ(d.words(), (Words{U"Difficult"}));
}

TEST(PageWords, SizeFontAndDirectionChangesSplitWithoutSpace) {
    Page p;
    double x = p.show(10, 100, U"T", 6);
    p.setFont(p.latin, kSize - 2);
    p.show(x, 100, U"he", 4, kSize - 2);
    EXPECT_EQ(p.words(), (Words{U"T", U"he"}));
    EXPECT_FALSE(p.word(0)->flags & TextWordRec::kSpaceAfter);

    Page h;
    x = h.show(10, 100, U"\u05E9\u05DC\u05D5\u05DD");
    h.show(x, 100, U"12");
    EXPECT_EQ(h.words(), (Words{U"\u05E9\u05DC\u05D5\u05DD", U"12"}));
    EXPECT_FALSE(h.word(0)->flags & TextWordRec::kSpaceAfter);
    EXPECT_FALSE(h.word(1)->flags & TextWordRec::kSpaceBefore);
}

TEST(PageWords, GlyphBelowALoneGlyphMakesAColumn) {
    PageFontInfo cjk = Font(2, "Adobe-Japan1");
    Page p;
    p.setFont(cjk, kSize);
    // Each ideograph a size wide and high, the next one directly below.
    p.put(Glyph(10, 100, kSize), U"\u65E5");
    p.put(Glyph(10, 100 + kSize, kSize), U"\u672C");
    EXPECT_EQ(p.words(), (Words{U"\u65E5\u672C"}));
    TextWordRec *w = p.word(0);
    EXPECT_TRUE(w->flags & TextWordRec::kVertical);
    EXPECT_EQ(w->angle, 90);
}

TEST(PageWords, RotatedAndVerticalText) {
    // Text turned a quarter: the advance runs down the page.
    Page r;
    for (int i = 0; i < 3; ++i) {
        TextCharRec g;
        g.x = 100;
        g.y = 100 + 5 * i;
        g.dy = 5;
        g.ascentX = 8;
        g.descentX = -2;
        r.put(g, std::u32string(1, U"abc"[i]));
    }
    EXPECT_EQ(r.words(), (Words{U"abc"}));
    EXPECT_EQ(r.word(0)->angle, 90);

    // Glyphs of vertical writing stay one column word.
    PageFontInfo cjk = Font(2, "Adobe-Japan1");
    Page v;
    v.setFont(cjk, kSize);
    for (int i = 0; i < 3; ++i) {
        TextCharRec g;
        g.vertical = 1;
        g.x = 100;
        g.y = 100 + kSize * i;
        g.dy = kSize;
        g.ascentX = kSize / 2;
        g.descentX = -kSize / 2;
        v.put(g, std::u32string(1, U"\u65E5\u672C\u8A9E"[i]));
    }
    EXPECT_EQ(v.words(), (Words{U"\u65E5\u672C\u8A9E"}));
    EXPECT_TRUE(v.word(0)->flags & TextWordRec::kVertical);
}

TEST(PageLayout, AccentsCombineWithTheirLetter) {
    struct {
        const char *name;
        std::u32string first, second;
        bool accentFirst;
        std::u32string expected;
    } cases[] = {
        {"accent after", U"e", U"\u00B4", false, U"\u00E9"},
        {"accent before", U"\u00B4", U"e", true, U"\u00E9"},
        {"breve", U"a", U"\u02D8", false, U"\u0103"},
        {"no composite", U"x", U"\u00B4", false, U"x\u00B4"},
    };
    for (const auto &c : cases) {
        Page p;
        p.put(Glyph(10, 100, 5), c.first);
        p.put(Glyph(10, 100, 5), c.second);
        EXPECT_EQ(p.words(), (Words{c.expected})) << c.name;
    }
    Page x;
    x.put(Glyph(10, 100, 5), U"x");
    x.put(Glyph(10, 100, 5), U"\u00B4");
    x.words();
    TextWordRec *w = x.word(0);
    EXPECT_DOUBLE_EQ(w->xs[1], 15.5);  // just past the x, a tenth as wide
    EXPECT_DOUBLE_EQ(w->xs[2], 16.0);
}

TEST(PageLayout, OverprintedCopiesAreDropped) {
    struct {
        double offset;
        Words expected;
    } cases[] = {{0.1, {U"bold"}}, {0.5, {U"bboolldd"}}};
    for (const auto &c : cases) {
        Page p;
        p.show(10, 100, U"bold");
        p.show(10 + c.offset * 5, 100, U"bold");
        EXPECT_EQ(p.words(), c.expected) << c.offset;
    }
    // A shadow painted after other lines: the copy is a run of its own.
    Page shadow;
    shadow.show(10, 100, U"bold");
    shadow.show(10, 200, U"next");
    shadow.show(10.5, 100, U"bold");
    EXPECT_EQ(shadow.words(), (Words{U"bold", U"next"}));
}

TEST(PageLayout, GlyphsDrawnRightToLeftAreStoredAlongTheLine) {
    Page p;
    const std::u32string s = U"abc";
    for (int i = 2; i >= 0; --i) p.put(Glyph(10 + 5 * i, 100, 5), std::u32string(1, s[static_cast<size_t>(i)]));
    EXPECT_EQ(p.words(), (Words{U"abc"}));

    // Two glyphs at one place keep content order.
    Page same;
    same.put(Glyph(10, 100, 5), U"a");
    same.put(Glyph(15, 100, 5), U"b");
    same.put(Glyph(15, 100, 5), U"c");
    EXPECT_EQ(same.words(), (Words{U"abc"}));
}

TEST(PageLayout, RunStartsAndPageEdges) {
    Page p;
    p.show(10, 100, U"one");
    p.show(10, 200, U" two");  // a space opening a line is dropped
    p.show(kPage + 10, 300, U"off");
    p.put(Glyph(10, 400, kPage + 1), U"w");
    p.put(Glyph(10, std::nan(""), 5), U"n");
    EXPECT_EQ(p.words(), (Words{U"one", U"two"}));

    Page raw;
    raw.layout.rawOrder = 1;
    raw.show(kPage + 10, 300, U"off");
    EXPECT_EQ(raw.words(), (Words{U"off"}));
}

TEST(PageLayout, ReplacementTextOverridesGlyphs) {
    struct {
        const char *name;
        int glyphLines;  // glyphs per line; a second line changes the run
        int lines;
        std::u32string replacement;
        Words expected;
    } cases[] = {
        {"same count", 2, 1, U"XY", {U"XY"}},
        {"one glyph more", 3, 1, U"XY", {U"abc"}},
        {"across a run change", 2, 2, U"WXYZ", {U"WX", U"YZ"}},
        {"longer than the glyphs", 2, 2, U"WXYZV", {U"WX", U"ab"}},
    };
    for (const auto &c : cases) {
        Page p;
        p.layout.beginReplacementText(reinterpret_cast<const uint32_t *>(c.replacement.data()),
                                      static_cast<int>(c.replacement.size()));
        for (int line = 0; line < c.lines; ++line)
            p.show(10, 100 + 20 * line, std::u32string(U"abc").substr(0, static_cast<size_t>(c.glyphLines)));
        p.layout.endReplacementText();
        EXPECT_EQ(p.words(), c.expected) << c.name;
    }
}
}  // namespace
