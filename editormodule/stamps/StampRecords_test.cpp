#include <gtest/gtest.h>

#include <string>

#include "editormodule/stamps/HeaderFooterData.h"
#include "editormodule/stamps/WatermarkData.h"

using namespace tavro::stamps;

namespace {

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

}  // namespace

TEST(HeaderFooterData, DefaultItemXmlByteForByte) {
    CHeaderFooterData item;
    EXPECT_EQ(item.ToXml(), kDeclaration +
                                "<HeaderFooterSettings version=\"\"><Info name=\"\" mctag=\"\" position=\"0\" "
                                "format=\"\"/><Color r=\"0.0\" b=\"0.0\" g=\"0.0\"/><Font fontname=\"\" "
                                "size=\"12.0\"/><PageRange end=\"-1\" start=\"-1\" even=\"1\" odd=\"1\"/><Margin "
                                "left=\"0\" top=\"0\" right=\"0\" bottom=\"0\"/></HeaderFooterSettings>");
}

TEST(HeaderFooterData, FilledItemXmlAndReadBack) {
    CHeaderFooterData item;
    item.version = u"1.0";
    item.name = u"H4";
    item.position = 4;
    item.format = u"- %d - & <\"\uD55C\uAE00\">";
    item.mctag = u"TAVRO_FOOTER";
    item.fontname = u"Gulim";
    item.postScriptName = "NanumGothic-Bold";
    item.color = RgbColor(255, 128, 0);
    item.size = 10;
    item.pageSubset = kOddPages;
    item.left = 1, item.top = 2, item.right = 3, item.bottom = 4;
    const std::string xml = item.ToXml();
    // Channels in r, b, g order with one decimal; the name in Base64.
    EXPECT_NE(xml.find("<Color r=\"1.0\" b=\"0.0\" g=\"0.5\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Font fontname=\"Gulim\" PSFont=\"TmFudW1Hb3RoaWMtQm9sZA==\" size=\"10.0\"/>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("even=\"0\" odd=\"1\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("format=\"- %d - &amp; &lt;&quot;\xED\x95\x9C\xEA\xB8\x80&quot;&gt;\""), std::string::npos)
        << xml;

    CHeaderFooterData back;
    ASSERT_EQ(ReadHeaderFooterXml(xml, &back), 1);
    EXPECT_EQ(back.ToXml(), xml);
    EXPECT_EQ(back.color, item.color) << "channels round back to their bytes";
    EXPECT_EQ(back.postScriptName, item.postScriptName);
    EXPECT_EQ(back.pageSubset, kOddPages);
    EXPECT_EQ(back.format, item.format);

    item.pageSubset = kPageRange, item.start = 2, item.end = 4;
    ASSERT_EQ(ReadHeaderFooterXml(item.ToXml(), &back), 1);
    EXPECT_EQ(back.pageSubset, kPageRange);
    EXPECT_EQ(back.start, 2);
    EXPECT_EQ(back.end, 4);
}

TEST(HeaderFooterData, AppliesToPage) {
    struct Case {
        int subset, start, end;
        const char *pages;  // pages 1..6 marked 1 when stamped
    } cases[] = {
        {kEveryPage, -1, -1, "111111"}, {kOddPages, -1, -1, "101010"}, {kEvenPages, -1, -1, "010101"},
        {kPageRange, 2, 4, "011100"},   {kPageRange, -1, 4, "000000"}, {7, 1, 6, "000000"},
    };
    for (const Case &c : cases) {
        CHeaderFooterData item;
        item.pageSubset = c.subset, item.start = c.start, item.end = c.end;
        std::string got;
        for (int p = 1; p <= 6; ++p) got += item.AppliesToPage(p) ? '1' : '0';
        EXPECT_EQ(got, c.pages) << "subset " << c.subset << " " << c.start << ".." << c.end;
    }
}

TEST(HeaderFooterData, StampTextNeverAPrintfPattern) {
    struct Case {
        const char16_t *format, *printed;
    } cases[] = {
        {u"- %d -", u"- 7 -"},
        {u"%d/%d", u"7/12"},
        {u"Page %d of %d", u"Page 7 of 12"},
        {u"100%", u"100%"},
        {u"%s %n %x", u"%s %n %x"},
        {u"%d %d %d", u"7 12 %d"},
        {u"plain", u"plain"},
        {u"%", u"%"},
        {u"%%d", u"%7"},
    };
    for (const Case &c : cases) EXPECT_EQ(FormatStampText(c.format, 7, 12), c.printed);
}

TEST(HeaderFooterData, HostileXml) {
    CHeaderFooterData item;
    item.name = u"kept";
    EXPECT_EQ(ReadHeaderFooterXml("", &item), -1);
    EXPECT_EQ(ReadHeaderFooterXml("<HeaderFooterSettings>", &item), -1);
    EXPECT_EQ(ReadHeaderFooterXml("<Other/>", &item), 0);
    EXPECT_EQ(ReadHeaderFooterXml(std::string(kMaxSettingsBytes + 1, ' '), &item), -1);
    EXPECT_EQ(item.name, u"kept");
    // An entity never expands; a huge number clamps; a bad PSFont is no name.
    const std::string external =
        "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><HeaderFooterSettings><Info name=\"&e;\"/>"
        "</HeaderFooterSettings>";
    if (ReadHeaderFooterXml(external, &item) == 1) {
        EXPECT_EQ(item.name.find(u"root"), std::u16string::npos);
    }
    const std::string hostile =
        "<HeaderFooterSettings><Info position=\"99999999999\"/><Color r=\"nan\" g=\"1e308\"/><Font "
        "PSFont=\"!!!\" size=\"1e300\"/></HeaderFooterSettings>";
    ASSERT_EQ(ReadHeaderFooterXml(hostile, &item), 1);
    EXPECT_EQ(item.position, INT32_MAX);
    EXPECT_EQ(GreenOf(item.color), 255);
    EXPECT_EQ(RedOf(item.color), 0);
    EXPECT_FALSE(item.postScriptName);
    EXPECT_EQ(item.size, 12);
}

TEST(WatermarkData, ReadsPartialElement) {
    CWatermarkData w;
    ASSERT_EQ(w.FromXml("<Watermark Type=\"0\" ColorText=\"255,0,0\"><Text>one\ntwo</Text></Watermark>"), 1);
    EXPECT_EQ(w.type, 0);
    EXPECT_EQ(w.color, RgbColor(255, 0, 0));
    EXPECT_EQ(w.text, u"one\r\ntwo");
    // Absent attributes read 0, not the defaults.
    EXPECT_EQ(w.zoom, 0);
    EXPECT_EQ(w.alpha, 0);
    EXPECT_EQ(w.viewType, 0);
    EXPECT_EQ(w.fontSize, 0);
    EXPECT_EQ(w.scopeEndPage, 0);

    CWatermarkData two;
    two.color = RgbColor(1, 2, 3);
    ASSERT_EQ(two.FromXml("<Watermark ColorText=\"9,9\"/>"), 1);
    EXPECT_EQ(two.color, RgbColor(1, 2, 3)) << "two numbers keep the colour";

    CWatermarkData kept;
    kept.guid = u"g";
    EXPECT_EQ(kept.FromXml("not xml"), -1);
    EXPECT_EQ(kept.FromXml("<Other><Watermark/></Other>"), 0);
    EXPECT_EQ(kept.FromXml(std::string(kMaxSettingsBytes + 1, ' ')), -1);
    EXPECT_EQ(kept.guid, u"g");
    EXPECT_EQ(kept.zoom, 100);
}

TEST(WatermarkData, CopyFromKeepsNameAndSecondString) {
    CWatermarkData target(u"{target}");
    target.postScriptName = "Target-Font";
    target.secondString = u"second";
    CWatermarkData source(u"{source}");
    source.text = u"DRAFT";
    source.rotate = 45;
    target.CopyFrom(source);
    EXPECT_EQ(target.guid, u"{source}");
    EXPECT_EQ(target.text, u"DRAFT");
    EXPECT_EQ(target.rotate, 45);
    EXPECT_EQ(target.postScriptName, "Target-Font");
    EXPECT_EQ(target.secondString, u"second");
    source.postScriptName = "Source-Font";
    target.CopyFrom(source);
    EXPECT_EQ(target.postScriptName, "Source-Font");
}

TEST(WatermarkData, WrittenXmlReadsBackTheSameRecord) {
    CWatermarkData w(u"{1234-ABCD}");
    w.type = kFileWatermark;
    w.text = u"CONFIDENTIAL\r\n\uD55C\uAE00 & <draft>";
    w.font = u"Nanum Gothic";
    w.postScriptName = "NanumGothic";
    w.color = RgbColor(10, 20, 30);
    w.fontSize = 48, w.textAlign = 2, w.file = u"/tmp/logo & co.png", w.fileType = kPdfFile, w.page = 3;
    w.zoom = 50, w.rotate = -45, w.alpha = 30, w.vPos = 2, w.hPos = 0, w.posX = 10, w.posY = -20;
    w.scopeType = 1, w.scopeSubType = 2, w.scopeStartPage = 2, w.scopeEndPage = 9, w.viewType = 1;
    const std::string xml = w.ToXml();
    EXPECT_NE(xml.find("ColorText=\"10,20,30\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Text>CONFIDENTIAL\n"), std::string::npos) << "LF line breaks: " << xml;
    CWatermarkData back;
    ASSERT_EQ(back.FromXml(xml), 1);
    EXPECT_EQ(back.ToXml(), xml);
    EXPECT_EQ(back.text, w.text);
    EXPECT_EQ(back.file, w.file);
    EXPECT_EQ(back.postScriptName, w.postScriptName);
    EXPECT_EQ(back.guid, w.guid);
    EXPECT_EQ(back.posY, -20);
    EXPECT_EQ(back.viewType, 1);
}
