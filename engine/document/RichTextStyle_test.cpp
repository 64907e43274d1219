#include "document/RichTextStyle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/DynStringPtr.h"
#include "core/PtrList.h"

namespace {

std::unique_ptr<RichTextStyle> Parse(const std::string &text, bool keep = false) {
    const tavro::DynStringPtr s(DynString::fromBytes(text.data(), int(text.size())));
    auto style = std::make_unique<RichTextStyle>(s.get(), nullptr, keep);
    return style;
}

std::string Prop(const RichTextStyle &s, const char *name) {
    const std::string *v = s.getProperty(name);
    return v ? *v : "(none)";
}

std::string Str(RichTextStyle &s, bool keepUtf8 = true) {
    const tavro::DynStringPtr out(s.toString(nullptr, keepUtf8));
    std::string r = out->toStdString();
    return r;
}

std::string FontName(const RichTextStyle &s) {
    const tavro::DynStringPtr n(s.getFontName());
    std::string r = n.get() ? n->toStdString() : "(null)";
    return r;
}

TEST(RichTextStyle, FontShorthand) {
    struct Case {
        const char *text;
        const char *family, *style, *weight, *size, *font;
    };
    const Case cases[] = {
        {"font: italic bold 12pt 'Times New Roman'", "Times New Roman", "italic", "bold", "12pt",
         "Times New Roman-BoldItalic"},
        {"font: italic bold 12pt Helvetica", "Helvetica", "italic", "bold", "12pt", "Helvetica-BoldOblique"},
        {"font: 9pt/11pt Arial", "Arial", "(none)", "(none)", "9pt", "Arial"},
        {"font-style: italic; font: normal 10pt Arial,Bold", "Arial", "(none)", "bold", "10pt", "Arial-Bold"},
        {"font: 12 \"Courier\"", "Courier", "(none)", "(none)", "(none)", "Courier"},
        {"font-family: emb_F1; font-weight: bold", "emb_F1", "(none)", "bold", "(none)", "emb_F1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto s = Parse(c.text);
        EXPECT_EQ(Prop(*s, "font"), "(none)");
        EXPECT_EQ(Prop(*s, "font-family"), c.family);
        EXPECT_EQ(Prop(*s, "font-style"), c.style);
        EXPECT_EQ(Prop(*s, "font-weight"), c.weight);
        EXPECT_EQ(Prop(*s, "font-size"), c.size);
        EXPECT_EQ(FontName(*s), c.font);
    }
}

TEST(RichTextStyle, Colours) {
    double r = -1, g = -1, b = -1;
    auto hex = Parse("color:#ff8000");
    ASSERT_TRUE(hex->getColor(&r, &g, &b));
    EXPECT_DOUBLE_EQ(r, 1);
    EXPECT_DOUBLE_EQ(g, 128 / 255.0);
    EXPECT_DOUBLE_EQ(b, 0);
    EXPECT_EQ(Prop(*hex, "color"), "#FF8000");
    auto rgb = Parse("color: rgb(0, 128, 255)");
    ASSERT_TRUE(rgb->getColor(&r, &g, &b));
    EXPECT_DOUBLE_EQ(r, 0);
    EXPECT_DOUBLE_EQ(g, 128 / 255.0);
    EXPECT_DOUBLE_EQ(b, 1);
    // Components are integers: an exponent is not read.
    ASSERT_TRUE(Parse("color: rgb(0,128E255,1e9)")->getColor(&r, &g, &b));
    EXPECT_DOUBLE_EQ(g, 128 / 255.0);
    EXPECT_DOUBLE_EQ(b, 1 / 255.0);
    r = -1;
    for (const char *bad : {"color:#fff", "color:red", "colour:#ff0000", "color:rgb(1,2)"})
        EXPECT_FALSE(Parse(bad)->getColor(&r, &g, &b)) << bad;
    EXPECT_EQ(r, -1);
    auto set = Parse("");
    set->setColor(1, 0.5, -2);
    EXPECT_EQ(Prop(*set, "color"), "#FF8000");
    set->setColor(1e300, -1e300, 0);
    EXPECT_EQ(Prop(*set, "color"), "#FF0000");
}

TEST(RichTextStyle, RoundTripKeepsUnknownPropertiesAndOrder) {
    auto s = Parse("font-size:10pt;text-decoration : word;  x-custom:a  b ;text-align:right;color:#000000;broken");
    // A blank before the colon stays part of the name.
    EXPECT_EQ(Prop(*s, "text-decoration"), "(none)");
    EXPECT_EQ(Prop(*s, "text-decoration "), "word");
    EXPECT_EQ(s->getTextAlign(), 2);
    EXPECT_DOUBLE_EQ(s->getFontSize(), 10);
    EXPECT_EQ(Str(*s), "font-size:10pt; text-decoration :word; x-custom:a  b; text-align:right; color:#000000 ");
    s->setTextAlign(7);
    s->setFontSize(9.75);
    EXPECT_EQ(Str(*s), "font-size:9.75pt; text-decoration :word; x-custom:a  b; text-align:left; color:#000000 ");
    auto family = Parse("font-family:\"Times New Roman\"");
    EXPECT_EQ(Str(*family), "font-family:'Times New Roman' ");
    // Base properties are replaced by parsed ones of the same name.
    const tavro::DynStringPtr over(DynString::fromCStr("font-size:8pt"));
    RichTextStyle derived(over.get(), s.get(), false);
    EXPECT_EQ(Prop(derived, "font-size"), "8pt");
    EXPECT_EQ(Prop(derived, "x-custom"), "a  b");
}

TEST(RichTextStyle, Encodings) {
    // UTF-16 text is read as UTF-8; text PDFDocEncoding cannot hold is
    // written back as UTF-16BE.
    const std::string utf16("\xfe\xff\x00"
                            "f\x00o\x00n\x00t\x00-\x00"
                            "f\x00"
                            "a\x00m\x00i\x00l\x00y\x00:\xac\x00",
                            28);
    auto s = Parse(utf16);
    EXPECT_EQ(Prop(*s, "font-family"), "\xea\xb0\x80");
    const std::string back = Str(*s, false);
    ASSERT_GE(back.size(), 2u);
    EXPECT_EQ(back.substr(0, 2), "\xfe\xff");
    // Latin-1 values become UTF-8; plain text is written unchanged.
    auto latin = Parse("font-family:Caf\xe9");
    EXPECT_EQ(Prop(*latin, "font-family"), "Caf\xc3\xa9");
    EXPECT_EQ(Str(*latin, false), "font-family:Caf\xc3\xa9 ");
    EXPECT_EQ(Prop(*Parse("font-family:Caf\xe9", true), "font-family"), "Caf\xe9");
}

TEST(RichTextStyle, ParseFontFamily) {
    struct Case {
        const char *name, *family, *style, *weight;
    };
    const Case cases[] = {
        {"Arial-BoldItalic", "Arial", "italic", "bold"},
        {"Arial-Oblique", "Arial", "italic", "normal"},
        {"'Segoe UI'-bold", "Segoe UI", "normal", "bold"},
        {"Arial-Narrow", "Arial-Narrow", "normal", "normal"},
        {"Gulim", "Gulim", "normal", "normal"},
    };
    for (const Case &c : cases) {
        auto s = Parse("");
        s->parseFontFamily(c.name);
        EXPECT_EQ(Prop(*s, "font-family"), c.family) << c.name;
        EXPECT_EQ(Prop(*s, "font-style"), c.style) << c.name;
        EXPECT_EQ(Prop(*s, "font-weight"), c.weight) << c.name;
    }
}

TEST(RichTextStyle, SplitQuoted) {
    const std::vector<std::string> list = tavro::SplitQuotedTokens(" ", "  a 'b c' \"d e\"f  g");
    const std::vector<std::string> expect = {"a", "'b c'", "\"d e\"f", "g"};
    EXPECT_EQ(list, expect);
    // An unclosed quotation runs to the end.
    EXPECT_EQ(tavro::SplitQuotedTokens(" ", "'abc def").size(), 1u);
}

}  // namespace
