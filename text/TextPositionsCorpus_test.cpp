// The caret and hit-test operations on the first pages of real files: a
// caret stepping right always moves forward and leaves the page's end,
// every word's first character hits a character near it, and a whole-page
// selection gives finite boxes no more than the words.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "support/Corpus.h"
#include "support/Require.h"
#include "support/text/TextPageDoc.h"
#include "text/PDFTextExtractor.h"
#include "text/PageTextLock.h"

using namespace tavro::test;

namespace {

constexpr int kPagesPerFile = 2;
constexpr int kWordsPerPage = 400;

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The arrow that moves the caret one character on in the text of a word
// at the angle (in degrees): the arrows follow the text as it is shown.
std::pair<int, int> ForwardKey(int angle) {
    if (angle < 0 || (angle % 90 >= 5 && angle % 90 <= 85)) return {1, 0};
    switch ((angle + 5) / 90) {
        case 1: return {0, 1};
        case 2: return {-1, 0};
        case 3: return {0, -1};
        default: return {1, 0};
    }
}

bool Before(const TextPosition &a, const TextPosition &b) {
    return a.word < b.word || (a.word == b.word && a.caret < b.caret);
}

TEST(TextPositionsCorpus, CaretsHitsAndSelectionsOnRealPages) {
    REQUIRE_CORPUS();
    const std::vector<std::string> files = CorpusPdfFiles();
    TextTestEngine engine;
    int pagesWithWords = 0;
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        TextBookStandIn book(ReadFile(file));
        CPDFTextExtractor *text = book.GetTextPage();
        if (!text) {
            EXPECT_FALSE(CorpusFileShouldOpen(file)) << "does not open";
            continue;
        }
        for (int page = 1; page <= std::min(kPagesPerFile, text->GetPageCount()); ++page) {
            int words = 0, characters = 0;
            std::vector<std::array<double, 3>> firsts;  // user-space centre and size
            std::vector<int> angles;
            {
                PageTextLock held(*text, page, true, true);
                if (!held.entry) continue;
                words = held.entry->WordCount();
                for (int w = 0; w < words; ++w) {
                    characters += held.entry->Word(w)->count;
                    angles.push_back(held.entry->Word(w)->angle);
                }
            }
            if (words == 0) continue;
            ++pagesWithWords;
            for (int w = 0; w < std::min(words, kWordsPerPage); ++w) {
                TextPosition pos{w, 0};
                double edge[4];
                ASSERT_TRUE(text->GetCharRect(page, &pos, edge));
                firsts.push_back({(edge[0] + edge[2]) / 2, (edge[1] + edge[3]) / 2,
                                  std::hypot(edge[0] - edge[2], edge[1] - edge[3])});
            }

            // Steps along the text: each one forward, the end reached within
            // a step per character and per word joint.
            TextPosition pos{0, 0};
            double edge[4] = {0, 0, 0, 0};
            int steps = 0, r = 1;
            while (r == 1 && steps <= characters + words + 1) {
                const TextPosition before = pos;
                const auto [dx, dy] = ForwardKey(angles[size_t(pos.word)]);
                r = text->GetCharPositionRect(page, &pos, edge, dx, dy);
                ++steps;
                if (r == 1) {
                    ASSERT_TRUE(Before(before, pos)) << "page " << page << " step " << steps << " from " << before.word
                                                     << "," << before.caret << " to " << pos.word << "," << pos.caret;
                }
                for (double v : edge) ASSERT_TRUE(std::isfinite(v));
            }
            EXPECT_EQ(r, kAfterLastWord) << "page " << page << " after " << steps << " steps";

            // Each first character finds a character whose caret is near.
            int far = 0;
            for (const auto &c : firsts) {
                TextPosition hit;
                double e[4];
                ASSERT_TRUE(text->HitTestChar(page, &hit, e, c[0], c[1])) << "page " << page;
                const double d = std::hypot((e[0] + e[2]) / 2 - c[0], (e[1] + e[3]) / 2 - c[1]);
                far += d > 2 * c[2] + 1;
            }
            EXPECT_EQ(far, 0) << "page " << page;

            std::unique_ptr<CTextSelection> all(
                text->SelectTextRange(page, true, false, 0, 0, kAfterLastWord, kAfterLastWord));
            ASSERT_TRUE(all) << "page " << page;
            EXPECT_LE(all->quads.size(), size_t(words));
            EXPECT_FALSE(all->text.empty());
            double b[4];
            all->GetBounds(b);
            for (double v : b) EXPECT_TRUE(std::isfinite(v));
        }
    }
    EXPECT_GT(pagesWithWords, 10);
}

}  // namespace
