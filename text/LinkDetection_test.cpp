#include "text/LinkDetection.h"

#include <gtest/gtest.h>

#include "support/text/TextPageDoc.h"

using namespace tavro::test;

namespace {

struct LinkCase {
    const char *name;
    std::string text;
    std::vector<std::u16string> addresses;
    std::vector<TextRange> ranges;
};

class LinkDetection : public ::testing::TestWithParam<LinkCase> {
protected:
    TextTestEngine engine;
};

TEST_P(LinkDetection, FindsEachAddressOnce) {
    const LinkCase &c = GetParam();
    TextBookStandIn book(TextDocBytes({{"BT /F1 10 Tf 20 250 Td (" + c.text + ") Tj ET"}}));
    auto links = book.GetTextPage()->FindLinksInText(1, nullptr);
    std::vector<std::u16string> addresses;
    std::vector<TextRange> ranges;
    for (const auto &l : links) {
        addresses.push_back(l->text);
        ranges.push_back(l->mainRange);
        EXPECT_FALSE(l->quads.empty());
    }
    EXPECT_EQ(addresses, c.addresses);
    if (!c.ranges.empty()) {
        EXPECT_EQ(ranges, c.ranges);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkDetection,
    ::testing::Values(
        LinkCase{"WwwGetsHttp", "go to www.ab now", {u"http://www.ab"}, {{2, 0, 2, 6}}},
        LinkCase{"WwwAloneIsNone", "just www. here", {}, {}},
        LinkCase{"ParenthesesEndTheAddress", "see \\(http://x.y/z\\) there", {u"http://x.y/z"}, {{1, 1, 1, 13}}},
        LinkCase{"SentenceFullStopEndsIt", "read http://x.y/a.html.", {u"http://x.y/a.html"}, {{1, 0, 1, 17}}},
        LinkCase{"BalancedBracketsStay", "at http://x.y/a_\\(b\\)", {u"http://x.y/a_(b)"}, {}},
        LinkCase{"MailAddress", "mail a.b@c.de today", {u"mailto:a.b@c.de"}, {{1, 0, 1, 8}}},
        LinkCase{"MailtoWord", "mailto:a@b.cd", {u"mailto:a@b.cd"}, {{0, 0, 0, 13}}},
        LinkCase{"TwoMailsInOneWord", "a@b.cd,e@f.gh", {u"mailto:a@b.cd", u"mailto:e@f.gh"}, {}},
        LinkCase{"TwoMarkersOneLink", "http://www.x.yz", {u"http://www.x.yz"}, {}},
        LinkCase{"BadMails", "a.@c.de b@cde c@.de d@e.f.", {}, {}}),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST(LinkMeasures, NonAsciiEndsAWebAddress) {
    const uint32_t text[] = {'a', '.', 'b', 0xE9, 'c'};
    EXPECT_EQ(UrlRunLength(text, 5, 0), 3);
}

}  // namespace
