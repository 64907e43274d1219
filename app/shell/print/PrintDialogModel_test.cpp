#include "print/PrintDialogModel.h"

#include <gtest/gtest.h>

#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"

namespace {

TEST(PrintRanges, ParsingAndPrintOrder) {
    struct Case {
        const char *text;
        PageRangeList ranges;
        const char *normalised;
    } cases[] = {
        {" 3-1, 7 ,,9-200", {{3, 3}, {7, 7}, {9, 20}}, "3,7,9-20"},
        {"0", {{1, 1}}, "1"},
        {"abc", {{1, 1}}, "1"},
        {"5-3", {{5, 5}}, "5"},
        {",-2-4-,", {{2, 4}}, "2-4"},
        {"2~5", {{2, 5}}, "2-5"},
        {"99999999999", {{20, 20}}, "20"},
        {"", {}, ""},
        {" ,, ", {}, ""},
    };
    for (const Case &c : cases) {
        PageRangeList ranges;
        std::string text;
        EXPECT_EQ(ParsePageRanges(c.text, 20, &ranges, &text), !c.ranges.empty()) << c.text;
        EXPECT_EQ(ranges, c.ranges) << c.text;
        EXPECT_EQ(text, c.normalised) << c.text;
    }
    const PageRangeList r{{3, 3}, {7, 7}, {9, 20}};
    EXPECT_EQ(CountPages(r), 14);
    const std::pair<int, int> map[] = {{1, 3}, {2, 7}, {3, 9}, {14, 20}, {15, 0}, {0, 0}};
    for (const auto &[n, page] : map) EXPECT_EQ(MapPrintIndexToPage(r, n), page) << n;
    const std::pair<int, int> back[] = {{3, 1}, {7, 2}, {9, 3}, {20, 14}, {4, 0}, {21, 0}};
    for (const auto &[page, n] : back) EXPECT_EQ(PageToPrintIndex(r, page), n) << page;
    PageRangeList cut;
    EXPECT_EQ(TruncatePageRanges(&cut, r, 4), 4);
    EXPECT_EQ(cut, (PageRangeList{{3, 3}, {7, 7}, {9, 10}}));
    EXPECT_EQ(TruncatePageRanges(&cut, r, 99), 14);
    EXPECT_EQ(cut, r);
    EXPECT_EQ(PageRangesText({{1, 2}, {4, 4}}), "1-2,4");
}

TEST(PrintDialogModel, StatusTexts) {
    EXPECT_EQ(tavro::PrinterStatusText(0), "Ready");
    EXPECT_EQ(tavro::PrinterStatusText(0x10), "Out of Paper");
    EXPECT_EQ(tavro::PrinterStatusText(0x1 | 0x200 | 0x400), "Busy;Pause;Printing");
    EXPECT_EQ(tavro::PrinterStatusText(tavro::PrinterStateBits(plat::PrinterError)), "Printer Error");
    EXPECT_EQ(tavro::PrinterStateBits(plat::PrinterIdle), 0u);
    // The queue's jobs follow any status but Ready.
    EXPECT_EQ(tavro::PrinterStatusLine(0, 3), "Ready");
    EXPECT_EQ(tavro::PrinterStatusLine(0x400, 2), "Printing; 2 Documents");
    EXPECT_EQ(tavro::PrinterStatusLine(0x1 | 0x200, 0), "Busy;Pause; 0 Documents");
}

TEST(PrintDialogModel, PaperFollowsTheFirstPage) {
    struct Case {
        double w, h;
        int rotate;
        tavro::PaperOrientation paper;
        bool changed;
    } cases[] = {
        {612, 792, 0, {false, false, 595, 842}, false},  // portrait page, portrait paper
        {792, 612, 0, {false, false, 595, 842}, true},   // landscape page
        {612, 792, 90, {false, false, 595, 842}, true},  // turned by its Rotate
        {612, 792, 0, {true, false, 595, 842}, true},    // portrait page, landscape paper
        {792, 612, 0, {true, false, 595, 842}, false},
        {792, 612, 0, {false, true, 900, 500}, false},  // user size wider than long
        {612, 792, 0, {false, true, 900, 500}, true},
        {612, 792, 0, {true, true, 500, 900}, true},  // landscape of a long sheet is wide
    };
    for (const Case &c : cases) {
        tavro::PaperOrientation p = c.paper;
        EXPECT_EQ(OrientPaperToFirstPage(c.w, c.h, c.rotate, &p), c.changed) << c.w << "x" << c.h << " " << c.rotate;
        EXPECT_EQ(p.landscape, c.paper.landscape != c.changed);
    }
}

TEST(PrintDialogModel, PolicyAndSubSkin) {
    tavro::test::TempDir dir;
    tavro::ResetViewSettings();
    const std::string skin = dir.writeFile("skin.ini", "[Skin]\nPrint=print.ini\n");
    struct Case {
        const char *policy;  // name=value of the settings key
        const char *subSkin;
        std::function<bool(const tavro::PrintPolicy &)> check;
    } cases[] = {
        {"PrintAsImage_Enable=0", "", [](auto &p) { return p.asImageEnabled == 0 && p.asImageApply == 0; }},
        {"PrintAutoRotate_Enable=0", "", [](auto &p) { return p.autoRotateEnabled == 0 && p.autoRotateApply == 1; }},
        {"PrintAutoFit_Enable=0", "", [](auto &p) { return p.autoFitApply == 0; }},
        {"", "[Duplex]\nEnable=1\nDirection=1\n",
         [](auto &p) { return p.duplexEnabled == 1 && p.duplexDirection == 2 && p.duplexAutoSet == 1; }},
        {"", "[Duplex]\nEnable=1\nDirection=3\nAutoSet=0\n",
         [](auto &p) { return p.duplexDirection == 3 && p.duplexAutoSet == 0; }},
        {"", "[Copies]\nMax=3\n", [](auto &p) { return p.copiesMax == 3 && p.copiesEnabled == 1; }},
        {"", "[InfoMessage]\nMsg=Line one\\nLine two\n", [](auto &p) { return p.infoMessage == "Line one\nLine two"; }},
        {"", "[PrintAsImage]\nEnable=0\nApply=1\n", [](auto &p) { return p.asImageApply == 0; }},
        {"", "[PrintToFile]\nEnable=0\n", [](auto &p) { return p.printToFileEnabled == 0; }},
    };
    for (const Case &c : cases) {
        plat::test::TestUi ui;  // an empty settings store
        const std::string setting = c.policy;
        if (!setting.empty()) {
            const size_t eq = setting.find('=');
            ASSERT_TRUE(WriteSettingDword(setting.substr(0, eq).c_str(), std::stoi(setting.substr(eq + 1))));
        }
        dir.writeFile("print.ini", c.subSkin);
        const tavro::PrintPolicy p = tavro::ReadPrintPolicy(*c.subSkin ? skin : "");
        EXPECT_TRUE(c.check(p)) << c.policy << " " << c.subSkin;
    }
    EXPECT_EQ(tavro::ReadPrintPolicy("").asImageDpi, 600);
}

TEST(PrintDialogModel, PreviewLayout) {
    // A4 at 600 dpi with quarter-inch margins.
    tavro::PreviewPaper a4{4960, 7016, 600, 600, {150, 150, 4810, 6866}};
    // A landscape page turned and centred, or upright in the corner and cut.
    tavro::PreviewLayout turned = tavro::LayoutPreview(300, 400, a4, 842, 595, false, true);
    ASSERT_TRUE(turned.valid);
    EXPECT_TRUE(turned.rotated);
    EXPECT_LT(turned.page.width(), turned.page.height());
    EXPECT_NEAR(turned.page.left - turned.paper.left, turned.paper.right - turned.page.right, 1);
    tavro::PreviewLayout upright = tavro::LayoutPreview(300, 400, a4, 842, 595, false, false);
    EXPECT_FALSE(upright.rotated);
    EXPECT_EQ(upright.page.left, upright.paper.left);
    EXPECT_EQ(upright.page.top, upright.paper.top);
    EXPECT_FALSE(upright.clip.empty());
    EXPECT_EQ(upright.printScale, 1.0);
    // Fitting a page twice the printable width shows about 50 %.
    const double printableWidthPt = 4660 * 72.0 / 600;
    tavro::PreviewLayout fitted = tavro::LayoutPreview(300, 400, a4, 2 * printableWidthPt, 100, true, false);
    EXPECT_NEAR(fitted.printScale, 0.5, 0.01);
    EXPECT_TRUE(fitted.clip.empty());
    EXPECT_FALSE(tavro::LayoutPreview(300, 400, tavro::PreviewPaper{}, 842, 595, true, true).valid);
    EXPECT_EQ(tavro::PaperInfoText(595.28, 841.89), "Paper: 210.0 x 297.0 mm");
    EXPECT_EQ(tavro::DocumentInfoText(612, 792, 0.5, true), "Document: 215.9 x 279.4 mm (50%) (Rotate:90)");
    EXPECT_EQ(tavro::PageCounterText(3, 4, 7), "3/4 (7) ");
}

}  // namespace
