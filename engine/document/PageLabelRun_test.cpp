#include "document/PageLabelRun.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/Utf16.h"
#include "core/DynString.h"
#include "core/PtrList.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "support/PdfBuilder.h"
#include "support/engine/DocumentTestUtil.h"

using tavro::test::OpenPdfBytes;
using tavro::test::PdfBuilder;

namespace {

// A document of `pages` pages whose catalog has the given PageLabels.
std::unique_ptr<EngineDocument> WithLabels(int pages, const std::string &labels) {
    PdfBuilder b;
    const int cat = b.addPageTree(pages, "");
    b.replaceAll("<< /Type /Catalog ", "<< /Type /Catalog /PageLabels " + labels + " ");
    (void)cat;
    return OpenPdfBytes(b.build());
}

// The label the document controller shows: the run's text, else the
// decimal page number.
std::string Label(DocCatalog *cat, int page) {
    const PageLabelRun *run = cat->findLabelRun(page);
    if (!run) return std::to_string(page);
    std::u16string text(size_t(run->formatLabel(page, nullptr, 0)), u'\0');
    run->formatLabel(page, text.data(), int(text.size()));
    return plat::Utf16ToUtf8(text);
}

std::string Labels(DocCatalog *cat) {
    std::string s;
    for (int i = 1; i <= cat->getPageCount(); ++i) s += (i > 1 ? " " : "") + Label(cat, i);
    return s;
}

TEST(PageLabels, StylesPrefixesAndStarts) {
    struct Case {
        int pages;
        std::string labels;
        std::string expected;
    } cases[] = {
        {6, "<< /Nums [0 << /S /r >> 4 << /S /D /P (A-) /St 1 >>] >>", "i ii iii iv A-1 A-2"},
        {3, "<< /Nums [0 << /P (Cover) >>] >>", "Cover Cover Cover"},
        {4, "<< /Nums [0 << /S /R /St 3998 >>] >>", "MMMCMXCVIII MMMCMXCIX 4000 4001"},
        {3, "<< /Nums [0 << /S /A /St 26 >>] >>", "Z AA BB"},
        {2, "<< /Nums [0 << /S /a /St 52 >>] >>", "zz aaa"},
        {3, "<< /Nums [0 << /S /D /St -1 >>] >>", "-1 0 1"},
        {2, "<< /Nums [0 << /S /A /St 0 /P (x) >>] >>", "x xA"},
        {3, "<< /Nums [0 << /S /r /St 0 >>] >>", "0 i ii"},
        {2, "<< /Nums [0 << /S /Q >>] >>", " "},  // unknown style: no text
        // The first run starts at index 2: pages 1 and 2 show numbers.
        {4, "<< /Nums [2 << /S /D /P (p) >>] >>", "1 2 p1 p2"},
        // A name in place of a key ends the reading of this array.
        {3, "<< /Nums [0 << /S /D >> /Bad << /S /r >> 1 << /S /A >>] >>", "1 2 3"},
        // Kids first (depth first), then the node's own Nums; the last run
        // in that order that starts before a page applies.
        {4,
         "<< /Kids [<< /Nums [0 << /S /r >>] >> << /Kids [<< /Nums [2 << /S /A >>] >>] >>] /Nums [1 << /S /D /St 7 "
         ">>] >>",
         "i 7 8 9"},
        // UTF-16 prefix with a byte-order mark.
        {2, "<< /Nums [0 << /S /D /P <FEFF00E9002D> >>] >>", "\xc3\xa9-1 \xc3\xa9-2"},
        // UTF-8 prefix after its byte-order mark (PDF 2.0).
        {2, "<< /Nums [0 << /S /r /P <EFBBBFC3A92D> >>] >>", "\xc3\xa9-i \xc3\xa9-ii"},
        // Integer overflow of start + page stays exact.
        {2, "<< /Nums [0 << /S /D /St 2147483647 >>] >>", "2147483647 2147483648"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.labels);
        auto doc = WithLabels(c.pages, c.labels);
        ASSERT_TRUE(doc->isOk());
        ASSERT_NE(doc->getCatalog()->getPageLabels(), nullptr);
        EXPECT_EQ(Labels(doc->getCatalog()), c.expected);
    }
}

TEST(PageLabels, BothDirections) {
    // Label to page, as the document controller builds it: by formatting
    // every page's label.
    auto doc = WithLabels(8, "<< /Nums [0 << /S /r >> 3 << /S /D /P (A-) >> 6 << /S /A /P (App ) >>] >>");
    ASSERT_TRUE(doc->isOk());
    DocCatalog *cat = doc->getCatalog();
    std::map<std::string, int> byLabel;
    for (int i = 1; i <= cat->getPageCount(); ++i) byLabel.emplace(Label(cat, i), i);
    EXPECT_EQ(Labels(cat), "i ii iii A-1 A-2 A-3 App A App B");
    EXPECT_EQ(byLabel.at("iii"), 3);
    EXPECT_EQ(byLabel.at("A-1"), 4);
    EXPECT_EQ(byLabel.at("App B"), 8);
    EXPECT_EQ(byLabel.count("iv"), 0u);
    EXPECT_EQ(cat->getPageLabels()->size(), 3u);
}

TEST(PageLabels, FormatIntoShortBuffers) {
    auto doc = WithLabels(12, "<< /Nums [0 << /S /D /P (A-) >>] >>");
    ASSERT_TRUE(doc->isOk());
    const PageLabelRun *run = doc->getCatalog()->findLabelRun(12);
    ASSERT_NE(run, nullptr);
    char16_t buf[8];
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(run->formatLabel(12, buf, 3), 3);
    EXPECT_EQ(std::u16string(buf, 4), u"A-1#");  // no terminator
    EXPECT_EQ(run->formatLabel(12, buf, 1), 1);
    EXPECT_EQ(std::u16string(buf, 2), u"A-");  // the prefix cut, then the rest as it was
    EXPECT_EQ(run->formatLabel(12, buf, 8), 4);
    EXPECT_EQ(std::u16string(buf, 5), std::u16string(u"A-12\0", 5));
    EXPECT_EQ(run->formatLabel(12, nullptr, 8), 4);
    EXPECT_EQ(run->formatLabel(12, buf, 0), 4);
}

TEST(PageLabels, FormatRoman) {
    struct {
        int value;
        const char *upper;
    } cases[] = {{1, "I"},    {4, "IV"},         {9, "IX"},           {14, "XIV"}, {40, "XL"}, {90, "XC"},
                 {400, "CD"}, {1994, "MCMXCIV"}, {3999, "MMMCMXCIX"}, {0, "0"},    {-3, "-3"}, {4000, "4000"}};
    for (const auto &c : cases) {
        DynString up, low;
        FormatRoman(c.value, &up, true);
        FormatRoman(c.value, &low, false);
        EXPECT_EQ(up.toStdString(), c.upper) << c.value;
        std::string lower = c.upper;
        for (char &ch : lower) ch = char(tolower(ch));
        EXPECT_EQ(low.toStdString(), lower) << c.value;
    }
}

}  // namespace
