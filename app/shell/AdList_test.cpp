// The advertisement list: its lines, the rate tables on a seeded
// generator, the cache names and the links that may open.
#include "shell/AdList.h"

#include <gtest/gtest.h>

#include <array>

namespace {

tavro::AdList Parsed(const std::string &text) {
    tavro::AdList list;
    EXPECT_TRUE(tavro::ParseAdList(text, &list));
    return list;
}

std::string Entries(int n) {
    std::string text = "MinAd_Cnt=" + std::to_string(n) + "\r\n";
    for (int i = 1; i <= n; ++i) text += "MinAd" + std::to_string(i) + "=https://a/" + std::to_string(i) + "|l\r\n";
    return text;
}

// How often each entry is chosen in 3000 draws of a generator seeded 7.
std::vector<int> Counts(const tavro::AdList &list) {
    std::mt19937 random(7);
    std::vector<int> counts(list.entries.size());
    for (int i = 0; i < 3000; ++i) ++counts[size_t(tavro::ChooseAd(list, random))];
    return counts;
}

TEST(AdList, LinesEntriesAndTimes) {
    const tavro::AdList list =
        Parsed(" MinAd_Cnt \t= 3\r\n\r\nMinAd1= https://a/x.gif | https://b/page \r\nMinAd3=noslash|http://c\n"
               "MinAd_Time=5000|60000\nignored\n=x\nkey=\nMinAd_Cnt=3\n");
    ASSERT_EQ(list.entries.size(), 2u);  // MinAd2 is missing
    EXPECT_EQ(list.entries[0].imageUrl, "https://a/x.gif ");
    EXPECT_EQ(list.entries[0].link, " https://b/page");
    EXPECT_EQ(list.entries[1].imageUrl, "noslash");
    EXPECT_EQ(list.displayMs, 5000);
    EXPECT_EQ(list.pauseMs, 60000);
    const tavro::AdList one = Parsed("MinAd_Time=7000\n");
    EXPECT_EQ(one.displayMs, 7000);
    EXPECT_EQ(one.pauseMs, 1200000);
    tavro::AdList big;
    EXPECT_FALSE(tavro::ParseAdList(std::string(tavro::kMaxAdListBytes + 1, 'x'), &big));
    EXPECT_EQ(Parsed("MinAd_Cnt=1000000000\n").entries.size(), 0u);
}

TEST(AdList, RateTablesOnASeededGenerator) {
    const tavro::AdList three = Parsed(Entries(3) + "Rate=50,30,20\n");
    EXPECT_EQ(three.thresholds, (std::vector<uint32_t>{50, 80, 100}));
    const std::vector<int> c3 = Counts(three);
    // 51, 30 and 20 of 101 draws.
    EXPECT_NEAR(c3[0], 3000 * 51 / 101, 120);
    EXPECT_NEAR(c3[1], 3000 * 30 / 101, 120);
    EXPECT_NEAR(c3[2], 3000 * 20 / 101, 120);

    // 10,10: every draw above 20 falls to the first entry.
    const tavro::AdList two = Parsed(Entries(2) + "Rate=10,10\n");
    EXPECT_EQ(two.thresholds, (std::vector<uint32_t>{10, 20}));
    const std::vector<int> c2 = Counts(two);
    EXPECT_NEAR(c2[1], 3000 * 10 / 101, 90);
    EXPECT_GT(c2[0], 2500);

    // 50,50 with three entries is ignored: equal chances.
    const tavro::AdList equal = Parsed(Entries(3) + "Rate=50,50\n");
    EXPECT_TRUE(equal.thresholds.empty());
    for (int c : Counts(equal)) EXPECT_NEAR(c, 1000, 120);
    std::mt19937 random(1);
    EXPECT_EQ(tavro::ChooseAd(tavro::AdList{}, random), -1);
}

TEST(AdList, CacheNamesAndLinks) {
    const std::string climbing = tavro::AdCacheName("https://a/../../x");
    EXPECT_EQ(climbing.find('/'), std::string::npos);
    EXPECT_EQ(climbing.find(".."), std::string::npos);
    EXPECT_EQ(tavro::AdCacheName("https://a/b.gif"), tavro::AdCacheName("https://a/b.gif"));
    EXPECT_NE(tavro::AdCacheName("https://a/b.gif"), tavro::AdCacheName("https://a/c.gif"));
    EXPECT_TRUE(tavro::AdLinkOpens("https://example.com/x"));
    EXPECT_TRUE(tavro::AdLinkOpens("HTTP://example.com"));
    for (const char *refused : {"javascript:alert(1)", "file:///etc/passwd", "example.com", "", "ftp://x"})
        EXPECT_FALSE(tavro::AdLinkOpens(refused)) << refused;
}

}  // namespace
