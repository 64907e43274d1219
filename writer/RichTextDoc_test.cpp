#include "writer/RichTextDoc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Utf16.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/TextString.h"
#include "document/RichContentsEdit.h"
#include "document/RichTextStyle.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/AnnotTestDoc.h"
#include "support/engine/RecordingFontManager.h"
#include "writer/RichContentsRuns.h"

using tavro::ScopedValue;
using tavro::test::RunTool;
using tavro::test::TempDir;

namespace {

tavro::DynStringPtr Str(const std::string &s) { return tavro::MakeDynString(std::string_view(s)); }

std::unique_ptr<CRichTextStyle> StyleFrom(const std::string &css, const CRichTextStyle *base = nullptr) {
    auto text = Str(css);
    RichTextStyle props(text.get(), nullptr, true);
    return std::make_unique<CRichTextStyle>(base, &props, nullptr);
}

std::string Css(const CRichTextStyle &s, const CRichTextStyle *base) {
    DynString out;
    s.ToCss(base, &out);
    return out.toStdString();
}

std::string Utf8(DynString *given) {
    const tavro::DynStringPtr text(given);
    return tavro::DynStringPtr(TextStringToUtf8(text.get()))->toStdString();
}

std::string Text(const CRichTextDoc &doc) {
    std::string s;
    for (int i = 0; i < doc.getCount(); ++i) s += char(doc.getCell(i).ch);
    return s;
}

const char *const kHead = "<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\" "
                          "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\" xfa:spec=\"3.3\"";

}  // namespace

TEST(CRichTextStyle, PropertiesIntoFields) {
    auto base = StyleFrom("text-decoration: line-through; font-size: 12pt");
    struct Case {
        const char *css;
        const CRichTextStyle *base;
        int32_t CRichTextStyle::*field;
        int32_t expected;
    } cases[] = {
        {"line-height: 1.5", nullptr, &CRichTextStyle::lineHeight, 1500},
        {"line-height: 150%", nullptr, &CRichTextStyle::lineHeight, 1500},
        {"line-height: 18pt", base.get(), &CRichTextStyle::lineHeight, 1500},
        {"line-height: 18pt", nullptr, &CRichTextStyle::lineHeight, -1800},
        {"margin-top: 1in", nullptr, &CRichTextStyle::marginTop, 7200},
        {"margin-top: 1cm", nullptr, &CRichTextStyle::marginTop, 2835},
        {"margin-bottom: 2.5pt", nullptr, &CRichTextStyle::marginBottom, 250},
        {"font-weight: 700", nullptr, &CRichTextStyle::bold, 0},
        {"font-weight: bold", nullptr, &CRichTextStyle::bold, 1},
        {"font-style: oblique", nullptr, &CRichTextStyle::italic, 0},
        {"text-decoration: inherit underline", base.get(), &CRichTextStyle::lineThrough, 1},
        {"text-decoration: inherit underline", base.get(), &CRichTextStyle::underline, 1},
        {"text-decoration: underline", base.get(), &CRichTextStyle::lineThrough, 0},
        {"text-decoration: word", nullptr, &CRichTextStyle::underline, 1},
        {"xfa-font-horizontal-scale: 85%", nullptr, &CRichTextStyle::horizontalScale, 85},
        {"letter-spacing: 0.5", nullptr, &CRichTextStyle::wordSpacing, 50},
        {"text-align: justify", nullptr, &CRichTextStyle::textAlign, CRichTextStyle::AlignJustify},
        {"text-align: middle", nullptr, &CRichTextStyle::textAlign, CRichTextStyle::AlignLeft},
        {"vertical-align: +0pt", nullptr, &CRichTextStyle::superscript, 1},
        {"vertical-align: -3pt", nullptr, &CRichTextStyle::verticalAlign, -300},
        // Read, so that an indent survives a round trip.
        {"text-indent: 10pt", nullptr, &CRichTextStyle::textIndent, 1000},
        // Sizes from documents saturate.
        {"margin-top: 1e400pt", nullptr, &CRichTextStyle::marginTop, 100},
        {"margin-top: 99999999999999999999pt", nullptr, &CRichTextStyle::marginTop, INT32_MAX},
    };
    for (const Case &c : cases) {
        auto s = StyleFrom(c.css, c.base);
        EXPECT_EQ((*s).*c.field, c.expected) << c.css;
    }
    auto red = StyleFrom("color: #FF0000; font-family: Arial; font-weight: bold; font-size: 9.75pt");
    EXPECT_EQ(red->r, 1.0);
    EXPECT_EQ(red->fontSize, 9.75);
    EXPECT_STREQ(red->fontName->getCString(), "Arial-Bold");

    CRichTextStyle named(nullptr, nullptr, nullptr);
    ParseFontStyleSuffix(&named, "Minion-BoldItalic");
    EXPECT_EQ(named.bold + named.italic, 2);
    EXPECT_STREQ(named.fontName->getCString(), "Minion-BoldItalic");
}

TEST(CRichTextStyle, CssWholeAndAgainstABase) {
    CRichTextStyle fresh(nullptr, nullptr, nullptr);
    EXPECT_EQ(Css(fresh, nullptr), "color:#000000; font-style:normal; font-weight:normal; text-align:left ");
    auto s = StyleFrom("font-size: 12pt; color: #336699; line-height: 18pt; text-decoration: underline");
    auto same = StyleFrom("font-size: 12pt; color: #336699; line-height: 18pt; text-decoration: underline");
    EXPECT_TRUE(s->Equals(*same));
    EXPECT_EQ(s->hash(), same->hash());
    EXPECT_EQ(Css(*s, same.get()), "");
    auto bigger = StyleFrom("font-size: 14pt", s.get());
    EXPECT_EQ(Css(*bigger, s.get()), "font-size:14pt; line-height:21pt ");
    // Dropping the base's decoration is written, so reading it back does
    // not inherit the decoration again.
    auto plain = StyleFrom("text-decoration: none", s.get());
    EXPECT_EQ(Css(*plain, s.get()), "text-decoration:none ");
}

TEST(CRichTextDoc, XhtmlReadAndWritten) {
    const std::string body = std::string(kHead) + " style=\"font-size:10pt\"><p dir=\"ltr\">";
    CRichTextDoc doc;
    auto rc = Str(body + "<span style=\"font-weight:bold\">B</span>a&lt;b<br/>\xC3\xA9</p><p>x</p></body>");
    ASSERT_EQ(doc.LoadXhtml(nullptr, rc.get()), 9);
    // A line feed between two paragraphs; the loader adds the last one.
    EXPECT_EQ(Text(doc), std::string("Ba<b\n") + char(0xE9) + "\nx\n");
    const CRichTextStyle *bold = doc.GetStyleAt(0);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->bold, 1);
    EXPECT_EQ(bold->fontSize, 10);
    EXPECT_EQ(doc.GetStyleAt(1), bold);                  // after a character: the one before
    EXPECT_EQ(doc.GetStyleAt(5), doc.getCell(5).style);  // after a line feed: the one at
    EXPECT_EQ(doc.getCell(1).style->bold, 0);

    const std::string xhtml = Utf8(doc.ToXhtml(0, -1));
    EXPECT_EQ(xhtml, std::string(kHead) +
                         " style=\"color:#000000; font-size:10pt; font-style:normal; font-weight:normal; "
                         "text-align:left \"><p dir=\"ltr\"><span style=\"font-weight:bold \">B</span>"
                         "<span style=\"\">a&lt;b<br/>&#233;<br/>x</span></p></body>");
    // Read again: the same characters and equal styles.
    CRichTextDoc again;
    auto text = Str(xhtml);
    ASSERT_EQ(again.LoadXhtml(nullptr, text.get()), doc.getCount());
    EXPECT_EQ(Text(again), Text(doc));
    for (int i = 0; i < doc.getCount(); ++i) EXPECT_TRUE(again.getCell(i).style->Equals(*doc.getCell(i).style)) << i;

    // Text outside any styled element takes a default style, so that it
    // is written again after a styled span; junk and empty text leave the
    // document alone.
    CRichTextDoc unstyled;
    auto plain = Str("<body><p>hi</p></body>");
    EXPECT_EQ(unstyled.LoadXhtml(nullptr, plain.get()), 3);
    ASSERT_NE(unstyled.getCell(0).style, nullptr);
    EXPECT_TRUE(unstyled.getCell(0).style->Equals(CRichTextStyle(nullptr, nullptr, nullptr)));
    for (const char *bad : {"", "not xml"}) {
        auto junk = Str(bad);
        EXPECT_EQ(unstyled.LoadXhtml(nullptr, junk.get()), 0) << bad;
    }
    EXPECT_EQ(unstyled.getCount(), 3);
}

TEST(CRichTextDoc, EscapesSubscriptsAndCompaction) {
    CRichTextDoc doc;
    auto rc = Str(std::string("<body><p><span style=\"font-family:'A&quot;B'\">q\"&amp;'&gt;</span>"
                              "<span style=\"color:#FF0000\">H<sub>2</sub>O</span>"
                              "<span style=\"color:#FF0000\">&#128512;</span></p></body>"));
    ASSERT_GT(doc.LoadXhtml(nullptr, rc.get()), 0);
    // Equal spans share one style.
    EXPECT_EQ(doc.getCell(5).style, doc.getCell(8).style);
    const std::string xhtml = Utf8(doc.ToXhtml(0, -1));
    EXPECT_NE(xhtml.find("q&quot;&amp;&apos;&gt;"), std::string::npos) << xhtml;
    EXPECT_NE(xhtml.find("<sub>2</sub>"), std::string::npos) << xhtml;
    // One reference for a character beyond 16 bits.
    EXPECT_NE(xhtml.find("&#128512;"), std::string::npos) << xhtml;
    // Quotation marks in a style stay inside their attribute.
    CRichTextDoc again;
    auto text = Str(xhtml);
    ASSERT_EQ(again.LoadXhtml(nullptr, text.get()), doc.getCount()) << xhtml;

    // UTF-16 contents: characters beyond U+FFFF stay one character.
    const std::u16string wide = u"<body><p>\uD55C\U0001F600</p></body>";
    std::string bytes = "\xFE\xFF";
    for (char16_t u : wide) {
        bytes += char(u >> 8);
        bytes += char(u & 0xFF);
    }
    CRichTextDoc korean;
    auto utf16 = Str(bytes);
    ASSERT_EQ(korean.LoadXhtml(nullptr, utf16.get()), 4);
    EXPECT_NE(Utf8(korean.ToXhtml(0, -1)).find("&#54620;&#128512;</span>"), std::string::npos);

    // Styles changed to equal ones are shared once compacted.
    doc.getCell(0).style->r = 1;
    const int listed = doc.getStyleCount();
    EXPECT_EQ(doc.CompactStyles(), listed);
}

// The free-text setters keep the runs of RC in step through the model.
TEST(RichContentsRuns, SettersChangeEveryRun) {
    tavro::InstallRichContentsEditor();
    const std::string rc = std::string(kHead) +
                           "><p dir=\"ltr\"><span style=\"font-size:10pt;color:#000000\">One</span>"
                           "<span style=\"font-size:12pt;font-weight:bold;color:#000000\">Two</span></p></body>";
    tavro::test::OneAnnot a("<< /Subtype /FreeText /Rect [0 0 100 50] /DA (0 g /Helv 10 Tf) /RC (" + rc + ") >>");
    auto runs = [&](auto check) {
        ScopedValue v;
        a.dict()->getResolved("RC", &v);
        ASSERT_TRUE(v->isString());
        CRichTextDoc doc;
        ASSERT_GT(doc.LoadXhtml(nullptr, v->getString()), 6);
        for (int i = 0; i < 6; ++i) check(*doc.getCell(i).style);
    };
    a->setFontSize(a.dict(), 14);
    runs([](const CRichTextStyle &s) { EXPECT_EQ(s.fontSize, 14); });
    a->setFontColor(a.dict(), 1, 0, 0);
    runs([](const CRichTextStyle &s) { EXPECT_EQ(s.r, 1); });
    a->setTextDecoration(a.dict(), "underline line-through");
    runs([](const CRichTextStyle &s) { EXPECT_EQ(s.underline + s.lineThrough, 2); });
    a->setTextDecoration(a.dict(), nullptr);
    runs([](const CRichTextStyle &s) { EXPECT_EQ(s.underline + s.lineThrough, 0); });
    a->setQuadding(a.dict(), 3);
    runs([](const CRichTextStyle &s) { EXPECT_EQ(s.textAlign, CRichTextStyle::AlignJustify); });
    a->setLineHeight(a.dict(), 14);
    // Read back as thousandths of the 14-point size.
    runs([](const CRichTextStyle &s) { EXPECT_EQ(s.lineHeight, 1000); });
    a->setFontName(a.dict(), "Times-BoldItalic");
    runs([](const CRichTextStyle &s) {
        EXPECT_STREQ(s.fontName->getCString(), "Times-BoldItalic");
        EXPECT_EQ(s.bold + s.italic, 2);
    });
    ScopedValue before;
    a.dict()->getResolved("RC", &before);
    const std::string kept = before->getString()->toStdString();
    a->setFontSize(a.dict(), 14);  // nothing differs: RC stays as it was
    ScopedValue after;
    a.dict()->getResolved("RC", &after);
    EXPECT_EQ(after->getString()->toStdString(), kept);
    tavro::SetRichContentsEditor(nullptr);
}

// Rich contents as annotation editors commonly store them: the body
// carries the whole style, families come with fallbacks, and the
// paragraph holds one span.
TEST(CRichTextDoc, CommonEditorContents) {
    const std::string rc = std::string(kHead) +
                           " style=\"font-size:12.0pt;text-align:left;color:#FF0000;font-weight:normal;"
                           "font-style:normal;font-family:Helvetica,sans-serif;font-stretch:normal\">"
                           "<p dir=\"ltr\"><span style=\"font-family:Times New Roman;font-weight:bold\">Hello</span>"
                           " world</p></body>";
    CRichTextDoc doc;
    auto text = Str(rc);
    ASSERT_EQ(doc.LoadXhtml(nullptr, text.get()), 12);
    const CRichTextStyle *hello = doc.getCell(0).style;
    const CRichTextStyle *world = doc.getCell(6).style;
    ASSERT_TRUE(hello && world);
    EXPECT_STREQ(hello->fontName->getCString(), "Times New Roman-Bold");
    EXPECT_STREQ(world->fontName->getCString(), "Helvetica");
    for (const CRichTextStyle *s : {hello, world}) {
        EXPECT_EQ(s->fontSize, 12);
        EXPECT_EQ(s->r, 1);
    }
    CRichTextDoc again;
    auto written = Str(Utf8(doc.ToXhtml(0, -1)));
    ASSERT_EQ(again.LoadXhtml(nullptr, written.get()), doc.getCount());
    for (int i = 0; i < doc.getCount(); ++i) EXPECT_TRUE(again.getCell(i).style->Equals(*doc.getCell(i).style)) << i;
}

// Rich contents read, written and read again keep their characters,
// breaks and styles, and what is written is well-formed XML.
TEST(CRichTextDocReference, RoundTrips) {
    REQUIRE_TOOL("xmllint");
    const std::string body = std::string(kHead) + "><p dir=\"ltr\">";
    const struct {
        const char *what;
        std::string xhtml;
        std::string text;  // UTF-8, without the final line feed
    } cases[] = {
        {"two paragraphs", "<body><p>one</p><p>two</p></body>", "one\ntwo"},
        {"unstyled text after a styled span", body + "<span style=\"font-weight:bold\">A</span> b</p></body>", "A b"},
        {"escapes", "<body><p>a&lt;b &amp; \xC3\xA9 &#128512;</p></body>", "a<b & \xC3\xA9 \xF0\x9F\x98\x80"},
        {"nested b, i, sub, sup and br", "<body><p><b>B<i>I<sub>2</sub></i></b><sup>n</sup><br/>x</p></body>",
         "BI2n\nx"},
        {"a body style",
         std::string(kHead) + " style=\"font-size:9pt;color:#00FF00;text-indent:12pt;margin-top:3pt\"><p>in</p></body>",
         "in"},
    };
    TempDir dir;
    for (const auto &c : cases) {
        CRichTextDoc doc;
        auto rc = Str(c.xhtml);
        ASSERT_GT(doc.LoadXhtml(nullptr, rc.get()), 0) << c.what;
        std::u16string units;
        for (int i = 0; i + 1 < doc.getCount(); ++i) units += char16_t(doc.getCell(i).ch);
        EXPECT_EQ(plat::Utf16ToUtf8(units), c.text) << c.what;
        const std::string written = Utf8(doc.ToXhtml(0, -1));
        CRichTextDoc again;
        auto text = Str(written);
        ASSERT_EQ(again.LoadXhtml(nullptr, text.get()), doc.getCount()) << c.what << ": " << written;
        for (int i = 0; i < doc.getCount(); ++i) {
            EXPECT_EQ(again.getCell(i).ch, doc.getCell(i).ch) << c.what << " " << i;
            EXPECT_TRUE(again.getCell(i).style->Equals(*doc.getCell(i).style)) << c.what << " " << i << ": " << written;
        }
        EXPECT_EQ(Utf8(again.ToXhtml(0, -1)), written) << c.what;
        const std::string file = dir.writeFile("rc.xml", written);
        std::string out;
        EXPECT_EQ(RunTool("xmllint --noout " + file + " 2>&1", &out), 0) << c.what << ": " << out;
    }
    // The indent is read, kept and written.
    CRichTextDoc indented;
    auto rc = Str(cases[4].xhtml);
    indented.LoadXhtml(nullptr, rc.get());
    EXPECT_EQ(indented.getCell(0).style->textIndent, 1200);
    EXPECT_NE(Utf8(indented.ToXhtml(0, -1)).find("text-indent:12pt"), std::string::npos);
}

namespace {

// A manager whose fonts are one and a half em tall.
class TallFonts : public tavro::test::RecordingFontManager, public RichTextFontMetrics {
public:
    int GetFontHeight(int index) const override { return index >= 0 ? 1500 : 0; }
};

}  // namespace

TEST(CRichTextDoc, Editing) {
    CRichTextDoc doc;
    CRichTextStyle *plain = doc.InternStyle(std::make_unique<CRichTextStyle>(nullptr, nullptr, nullptr));
    auto boldCss = Str("font-weight: bold");
    RichTextStyle boldProps(boldCss.get(), nullptr, true);
    CRichTextStyle *bold = doc.InternStyle(std::make_unique<CRichTextStyle>(plain, &boldProps, nullptr));
    // Past the first hundred cells the array grows by a hundred.
    for (int i = 0; i < 100; ++i) doc.InsertChar(i, u'a', plain);
    EXPECT_EQ(doc.getCapacity(), 100);
    EXPECT_EQ(doc.InsertChar(0, u'B', bold), 1);
    EXPECT_EQ(doc.getCapacity(), 200);
    // Without a style: the style at the position (the cell before it).
    EXPECT_EQ(doc.InsertText(1, u"xy", nullptr), 2);
    EXPECT_EQ(doc.getCell(2).style, bold);
    EXPECT_EQ(doc.DeleteChars(1, 2), 2);
    EXPECT_EQ(doc.getCount(), 101);
    EXPECT_EQ(doc.getCell(1).ch, u'a');
    // Counts and positions out of range are clamped.
    EXPECT_EQ(doc.DeleteChars(99, 50), 2);
    EXPECT_EQ(doc.InsertChar(1000, u'\n', nullptr), 1);
    EXPECT_EQ(doc.getCell(doc.getCount() - 1).style, plain);

    // Runs of another document arrive with equal styles of this one.
    CRichTextDoc other;
    auto rc = Str("<body style=\"font-size:20pt\"><p><i>it</i>x</p></body>");
    ASSERT_EQ(other.LoadXhtml(nullptr, rc.get()), 4);
    EXPECT_EQ(doc.InsertRuns(0, other, 3), 3);
    EXPECT_EQ(doc.getCell(0).style->italic, 1);
    EXPECT_EQ(doc.getCell(0).style->fontSize, 20);
    EXPECT_NE(doc.getCell(0).style, other.getCell(0).style);
    EXPECT_EQ(doc.getCell(0).style, doc.getCell(1).style);
    EXPECT_EQ(doc.getCell(2).style->italic, 0);

    const RichTextCell cells[] = {{plain, u'z', 7}};
    EXPECT_EQ(doc.SetCells(cells, 1), 1);
    EXPECT_EQ(doc.getCount(), 1);
    EXPECT_EQ(doc.getCell(0).docCode, 7);
}

TEST(CRichTextStyle, DeriveKeepsTheStyleInAnotherFont) {
    auto css = Str("font-size: 10pt; font-weight: bold; font-style: italic; line-height: 1.0; color: #FF0000");
    RichTextStyle props(css.get(), nullptr, true);
    TallFonts fonts;
    CRichTextStyle base(nullptr, &props, &fonts);
    EXPECT_EQ(base.fontIndex, -1);  // no font named
    EXPECT_EQ(base.Derive(nullptr, &fonts), nullptr);
    // The new name's style suffix decides bold and italic.
    std::unique_ptr<CRichTextStyle> derived = base.Derive("Courier-Bold", &fonts);
    ASSERT_TRUE(derived);
    EXPECT_EQ(derived->bold, 1);
    EXPECT_EQ(derived->italic, 0);
    EXPECT_EQ(derived->r, 1);
    EXPECT_EQ(derived->fontSize, 10);
    EXPECT_STREQ(derived->fontName->getCString(), "Courier-Bold");
    EXPECT_EQ(derived->fontIndex, 0);  // resolved by the manager
    EXPECT_EQ(fonts.selected.back(), "Courier-Bold");
    // The old font's index is not resolved: the font size is the minimum.
    EXPECT_EQ(derived->lineHeight, 1000);
    // A font taller than its em: 1.5 x 10 x 1.2 = 18 points.
    std::unique_ptr<CRichTextStyle> taller = derived->Derive("Times", &fonts);
    EXPECT_EQ(taller->lineHeight, 1800);
}
