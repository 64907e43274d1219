#include "editormodule/stamps/StampDialogRules.h"

#include <gtest/gtest.h>

#include "content/font/SystemFontTable.h"
#include "editormodule/stamps/HeaderFooterData.h"
#include "editormodule/stamps/WatermarkData.h"
#include "support/FontBuilder.h"
#include "support/TempDir.h"

using namespace tavro::stamps;
using namespace tavro::test;

TEST(StampDialogRules, DatePatternsOnTheEleventhOfJuly2019) {
    const struct {
        const char16_t *pattern, *text;
    } cases[] = {{u"yyyy.m.d", u"2019.7.11"}, {u"dd/mm/yy", u"11/07/19"},     {u"yy-mm-dd", u"19-07-11"},
                 {u"m.d.yy", u"7.11.19"},     {u"mm.dd.yyyy", u"07.11.2019"}, {u"m/d", u"7/11"}};
    for (const auto &c : cases) EXPECT_EQ(ExpandDatePattern(c.pattern, 2019, 7, 11), c.text);
    // Every short field is replaced, and a single-digit day keeps no zero.
    EXPECT_EQ(ExpandDatePattern(u"d.m d", 2026, 1, 2), u"2.1 2");
    EXPECT_EQ(kDatePatterns.size(), 24u);
    EXPECT_STREQ(kDatePatterns[15], "mm/dd/yyyy");
}

TEST(StampDialogRules, PageNumberPatternsBecomeFormats) {
    EXPECT_EQ(PageNumberFormat(u"1/n page"), u"%d/%d page");
    EXPECT_EQ(PageNumberFormat(u"- 1 -"), u"- %d -");
    EXPECT_EQ(PageNumberFormat(u"1/n \uD398\uC774\uC9C0"), u"%d/%d \uD398\uC774\uC9C0");
    EXPECT_EQ(FormatStampText(PageNumberFormat(u"1/n"), 3, 4), u"3/4");
}

TEST(StampDialogRules, MarginsEnabledPerPositionInBothModes) {
    // left, top, right, bottom per position; the top never in footer mode.
    const struct {
        int position;
        bool footer;
        MarginUse use;
    } cases[] = {
        {0, false, {true, true, false, false}}, {1, false, {false, true, false, false}},
        {2, false, {false, true, true, false}}, {3, true, {true, false, false, true}},
        {4, true, {false, false, false, true}}, {5, true, {false, false, true, true}},
        {0, true, {true, false, false, false}}, {2, true, {false, false, true, false}},
    };
    for (const auto &c : cases) {
        const MarginUse u = MarginsUsed(c.position, c.footer);
        EXPECT_EQ(u.left, c.use.left) << c.position << c.footer;
        EXPECT_EQ(u.top, c.use.top) << c.position << c.footer;
        EXPECT_EQ(u.right, c.use.right) << c.position << c.footer;
        EXPECT_EQ(u.bottom, c.use.bottom) << c.position << c.footer;
    }
    EXPECT_EQ(PositionOfColumn(1, true), 4);
    EXPECT_EQ(PositionOfColumn(2, false), 2);
}

TEST(StampDialogRules, PagesAndTypedValuesAreClamped) {
    EXPECT_EQ(SnapLastPage(3, 2), 3);
    EXPECT_EQ(SnapLastPage(3, 4), 4);
    EXPECT_EQ(ClampPage(0, 4), 1);
    EXPECT_EQ(ClampPage(9, 4), 4);
    EXPECT_EQ(ClampPage(5, 0), 1);

    EXPECT_EQ(ClampRotation(ReadTypedNumber(u"400", u'\u00B0')), 359);
    EXPECT_EQ(DegreesText(ClampRotation(400)), u"359\u00B0");
    EXPECT_EQ(ReadTypedNumber(u"45\u00B0", u'\u00B0'), 45);
    EXPECT_EQ(ClampRotation(-3), 0);
    EXPECT_EQ(ClampOpacity(ReadTypedNumber(u"-5", u'%')), 0);
    EXPECT_EQ(PercentText(ClampOpacity(-5)), u"0%");
    EXPECT_EQ(ClampOpacity(150), 100);
    EXPECT_EQ(ClampZoom(ReadTypedNumber(u"0%", u'%')), 1);
    EXPECT_EQ(ClampZoom(ReadTypedNumber(u"250%", u'%')), 250);
    EXPECT_EQ(ReadTypedNumber(u"", u'%'), 0);
    EXPECT_EQ(ReadTypedNumber(u"99999999999999999999", u'%'), 999999999);
}

TEST(StampDialogRules, WatermarkListsAndChecks) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(VPosOfIndex(i), std::abs(i - 2));
    EXPECT_EQ(VPosOfIndex(VPosOfIndex(0)), 0);
    // The view type keeps a bit: unchecking the last one checks the other.
    EXPECT_EQ(ToggleViewType(3, 1, false), 1);
    EXPECT_EQ(ToggleViewType(1, 0, false), 2);
    EXPECT_EQ(ToggleViewType(2, 1, false), 1);
    EXPECT_EQ(ToggleViewType(1, 1, true), 3);
    for (const char16_t *pdf : {u"/a/b.PDF", u"x.pdf", u"x.Pdf", u"a.b.pDf"}) EXPECT_TRUE(IsPdfSourcePath(pdf));
    for (const char16_t *other : {u"x.png", u"pdf", u"x.pdf.jpg", u"", u"x.pdfx"}) EXPECT_FALSE(IsPdfSourcePath(other));

    CWatermarkData record;
    for (WatermarkScopeChoice c : {kScopeSomePages, kScopeOddSide, kScopeEvenSide, kScopeFullDocument}) {
        ApplyScopeChoice(record, c);
        EXPECT_EQ(ScopeChoiceOf(record), c);
    }
    EXPECT_EQ(record.scopeType, 0);
    EXPECT_EQ(record.scopeSubType, 0);
}

TEST(StampDialogRules, ItemsOfPositionsColumnsAndDeleteByMode) {
    HeaderFooterList host;
    CHeaderFooterData &footer = ItemOfPosition(host, 4);
    EXPECT_EQ(footer.mctag, u"TAVRO_FOOTER");
    EXPECT_EQ(footer.name, u"H4");
    EXPECT_EQ(footer.version, u"1.0");
    EXPECT_EQ(footer.fontname, u"Gulim");
    footer.format = u"- %d -";
    EXPECT_EQ(&ItemOfPosition(host, 4), &footer);

    // The dialog's copies: the host's list stays as it was until OK.
    HeaderFooterList edits = CopyHeaderFooterList(host);
    ItemOfPosition(edits, 1).format = u"Title";
    ItemOfPosition(edits, 1).mctag = u"TAVRO_HEADER";
    EXPECT_EQ(host.size(), 1u);
    EXPECT_EQ(host[0]->format, u"- %d -");

    // Each column shows the last item's format.
    EXPECT_EQ(ColumnFormats(edits)[1], u"Title");
    ClearModeFormats(edits, false);
    EXPECT_EQ(ItemOfPosition(edits, 1).format, u"");
    EXPECT_EQ(ItemOfPosition(edits, 4).format, u"- %d -");
    EXPECT_EQ(ColumnFormats(edits)[1], u"");
    ClearModeFormats(edits, true);
    EXPECT_EQ(ItemOfPosition(edits, 4).format, u"");
    EXPECT_STREQ(ModeTag(true), "TAVRO_FOOTER");
}

TEST(StampDialogRules, FontListTakesStyledFacesOnceInTableOrder) {
    TempDir dir;
    auto face = [](const std::string &family, const std::string &style, const std::string &ps) {
        std::vector<Format4Segment> segs = {{'A', 'A', (1 - 'A') & 0xFFFF, 0}, {0xFFFF, 0xFFFF, 1, 0}};
        return TrueTypeFace(2, {{"cmap", CmapTable({{3, 1, CmapFormat4(segs)}})},
                                {"name", NameTable(EnglishNames(family, style, ps))}});
    };
    const std::string bold = dir.writeFile("b.ttf", BuildSfnt(0x00010000, face("Plain", "Bold", "Plain-Bold")));
    const std::string plain = dir.writeFile("p.ttf", BuildSfnt(0x00010000, face("Plain", "Regular", "Plain")));
    const std::string both =
        dir.writeFile("bi.ttf", BuildSfnt(0x00010000, face("Plain", "Bold Italic", "Plain-BoldItalic")));
    const std::string ttc = dir.writeFile("c.ttc", BuildTtc({{0x00010000, face("Coll", "Regular", "Coll")},
                                                             {0x00010000, face("Coll", "Italic", "CollI")}}));
    SystemFontTable table;
    table.addFace(plain.c_str(), 0, 2, 0);
    table.addFace(bold.c_str(), 0, 2, 0);
    table.addFace(plain.c_str(), 0, 2, 0);  // the same name again
    table.addFace(both.c_str(), 0, 2, 0);
    table.addFontFileFaces(ttc.c_str(), 0);
    const std::vector<std::string> names = StampFontNames(table);
    EXPECT_EQ(names, (std::vector<std::string>{"Plain", "Plain-Bold", "Plain-BoldItalic", "Coll", "Coll-Italic"}));
    // "Gulim" is absent on this system: the first entry stands in.
    EXPECT_EQ(StampFontIndex(names, kDefaultStampFont), 0);
    EXPECT_EQ(StampFontIndex(names, "Coll-Italic"), 4);
}
