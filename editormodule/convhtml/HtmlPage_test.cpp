#include "editormodule/convhtml/HtmlPage.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(HtmlPage, TextIsEscapedAndCharactersXmlForbidsAreLeftOut) {
    struct Case {
        std::u32string text;
        std::string xml;
    } cases[] = {
        {U"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c'"},
        {U"\u00e9\uD55C\U0001F600", "\xc3\xa9\xed\x95\x9c\xf0\x9f\x98\x80"},
        {std::u32string{U'x', 0x1, 0xB, 0xFFFE, 0xFFFF, 0xD800, 0x110000, U'y'}, "xy"},
        {U"\t", "\t"},
    };
    for (const Case &c : cases) EXPECT_EQ(XmlText(c.text), c.xml);
}

TEST(HtmlPage, WordsSitOverThePictureInPixelsWithAPoint) {
    HtmlPageLayout page;
    page.width = 612;
    page.height = 792.5;
    page.picture = "image/page_1.jpg";
    page.words.push_back({72, 80.125, 30, 12, 12, U"Alpha"});
    page.words.push_back({0, 0, 1, 1, 1, std::u32string{0x1}});  // nothing left to show
    const std::string html = BuildHtmlPage("<html>", page);
    EXPECT_EQ(html.rfind("<html><body>", 0), 0u);
    EXPECT_NE(html.find("<img src=\"image/page_1.jpg\""), std::string::npos);
    EXPECT_NE(html.find("width:612.00px;height:792.50px"), std::string::npos);
    EXPECT_NE(html.find("left:72.00px;top:80.12px;width:30.00px;height:12.00px;font-size:12.00px"), std::string::npos)
        << html;
    EXPECT_NE(html.find(">Alpha</div>"), std::string::npos);
    EXPECT_EQ(html.find("left:0.00px;top:0.00px;width:1.00px"), std::string::npos);
    EXPECT_EQ(html.substr(html.size() - 8), "</html>\n");
}

}  // namespace
}  // namespace tavro
