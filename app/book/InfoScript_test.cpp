#include "book/InfoScript.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(InfoScript, ValuesCannotLeaveTheirLiteral) {
    struct Case {
        std::u16string value;
        const char *quoted;
    };
    for (const Case &c : {
             Case{u"plain", "'plain'"},
             Case{u"say \"hi\"", "'say \\\"hi\\\"'"},
             Case{u"\\', a: f(), //", "'\\\\\\', a: f(), //'"},
             Case{u"ends in \\", "'ends in \\\\'"},
             Case{u"a\rb", "'a\\rb'"},
             Case{u"a\nb", "'a\\nb'"},
             Case{u"a\r\nb", "'a\\r\\nb'"},
             Case{u"a\u2028b\u2029", "'a\\u2028b\\u2029'"},
             Case{u"\uD55C", "'\xED\x95\x9C'"},
         })
        EXPECT_EQ(QuoteScriptString(c.value), c.quoted) << c.quoted;
}

TEST(InfoScript, DatesBecomeIsoText) {
    EXPECT_EQ(PdfDateToScriptDate(u"D:20200708123456+09'00'"), u"2020-07-08T12:34:56+09:00");
    EXPECT_EQ(PdfDateToScriptDate(u"D:20200708123456Z"), u"2020-07-08T12:34:56Z");
    EXPECT_EQ(PdfDateToScriptDate(u"D:20200708"), u"2020-07-08");
    EXPECT_EQ(PdfDateToScriptDate(u"D:"), u"");
    // A quote in a damaged date is removed, a backslash escaped.
    EXPECT_EQ(BuildInfoScript({{"ModDate", u"D:2020\\')"}}).substr(0, 40), "this.info = {\nModDate :  new Date('2020-");
}

TEST(InfoScript, WholeScript) {
    const std::string script = BuildInfoScript({{"Title (x)", u"It's"},
                                                {"1st", u"skipped"},
                                                {"CreationDate", u"D:20200708123456+09'00'"},
                                                {"Author", u"A\nB"}});
    EXPECT_EQ(script, "this.info = {\n"
                      "Title__x_ : 'It\\'s',\n"
                      "CreationDate :  new Date('2020-07-08T12:34:56+09:00'),\n"
                      "Author : 'A\\nB'\n"
                      "};\n"
                      "this.author = this.info.Author;\n"
                      "this.creationDate = this.info.CreationDate;\n"
                      "this.creator = this.info.Creator;\n"
                      "this.keywords = this.info.Keywords;\n"
                      "this.modDate = this.info.ModDate;\n"
                      "this.producer = this.info.Producer;\n"
                      "this.subject = this.info.Subject;\n"
                      "this.title = this.info.Title;\n");
}

}  // namespace
}  // namespace tavro
