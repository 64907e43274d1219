// The value formats on the cases that matter: rounding carries, signs,
// separators, currencies, percent scaling, named and written pictures, and
// scripts with odd blanks, quotes and text after the call.
#include "forms/AnnotValueFormat.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/DynStringPtr.h"
#include "core/TextString.h"
#include "forms/FormText.h"
#include "platform/base/Utf16.h"

namespace {

std::unique_ptr<AnnotValueFormat> Make(const char *script) {
    const tavro::DynStringPtr s(MakePDFTextString(plat::Utf8ToUtf16(script).c_str(), nullptr));
    return CreateAnnotValueFormat(s.get());
}

std::string Format(AnnotValueFormat *f, const char *value) {
    return tavro::TextStringToUtf8String(f->Format(plat::Utf8ToUtf16(value).c_str()).get());
}

struct FormatCase {
    const char *script;
    const char *value;
    const char *expected;
    int negativeRed;
};

}  // namespace

TEST(AnnotValueFormat, FormatsValuesByTheirScripts) {
    const FormatCase cases[] = {
        {"AFNumber_Format(2, 0, 0, 0, \"$\", true);", "1234.567", "$1,234.57", 0},
        {"AFNumber_Format(2, 0, 0, 0, \"$\", true);", "-1234.5", "-$1,234.50", 0},
        {"AFNumber_Format(2, 0, 3, 0, \"$\", true);", "-1234.5", "($1,234.50)", 1},
        {"AFNumber_Format(2, 0, 1, 0, \"\", false);", "-5", "5.00", 1},
        {"AFNumber_Format(2, 0, 2, 0, \"\", false);", "-5", "(5.00)", 0},
        {"AFNumber_Format(2, 0, 5, 0, \"\", false);", "-5", "-5.00", 1},
        {"AFNumber_Format(2, 0, 0, 0, \"\", false);", "9.995", "10.00", 0},
        {"AFNumber_Format(0, 0, 0, 0, \"\", false);", "999.5", "1,000", 0},
        {"AFNumber_Format(0, 1, 0, 0, \"\", false);", "0.5", "1", 0},
        {"AFNumber_Format(0, 1, 0, 0, \"\", false);", "-0.4", "-0", 0},
        {"AFNumber_Format(2, 1, 0, 0, \"\", false);", "1,234abc.5x", "1234.50", 0},
        {"AFNumber_Format(2, 2, 0, 0, \"\", false);", "1234567.891", "1.234.567,89", 0},
        {"AFNumber_Format(2, 3, 0, 0, \"\", false);", "1234567.891", "1234567,89", 0},
        {"AFNumber_Format(2, 0, 0, 0, \" \\u20AC\", false);", "3", "3.00€", 0},
        {"AFNumber_Format(2, 0, 0, 0, \"\\x\", false);", "3", "3.00x", 0},
        {"AFNumber_Format(2, 0, 0, 0, \"\", false);", "  ", "", 0},
        // String arguments in either quote, read as the script engine reads them.
        {"AFNumber_Format(2,0,0,0,'$',true)", "7", "$7.00", 0},
        {"AFNumber_Format(2, 0, 0, 0, ' \\u20AC', false);", "3", "3.00€", 0},
        {"AFNumber_Format(2, 0, 0, 0, 'it\\'s \"x\"', false);", "1", "1.00it's \"x\"", 0},
        {"AFNumber_Format(2, 0, 0, 0, \"a,b\", true);", "1", "a,b1.00", 0},
        {"AFNumber_Format(0, 0, 0, 0, \"\\x41\", true)", "1", "A1", 0},
        {"AFDate_FormatEx('mm/dd/yyyy');", "3/5/2024", "03/05/2024", 0},
        // Odd blanks and quotes around arguments, text after the call.
        {"\tAFNumber_Format( 1 ,\v0,\f0 , 0, \"\" , \"true\" ) ; event.rc = true;", "2.25", "2.3", 0},
        // A percent shows the value times 100.
        {"AFPercent_Format(2, 0);", "0.25", "25.00%", 0},
        {"AFPercent_Format(1, 0);", "12.25", "1,225.0%", 0},
        {"AFPercent_Format(0, 1);", "-0.125", "-13%", 0},
        {"AFPercent_Format(2, 0);", "", "", 0},
        {"AFDate_FormatEx(\"mm/dd/yyyy\");", "3/5/2024", "03/05/2024", 0},
        {"AFDate_FormatEx(\"d mmm yy\");", "5 Mar 2024", "5 Mar 20", 0},
        // Each token at its own place: the h of March stays.
        {"AFDate_FormatEx(\"mmmm h\");", "March 3", "March 3", 0},
        {"AFDate_FormatEx(\"hh:MM tt\");", "15:07", "03:07 pm", 0},
        {"AFDate_FormatEx(\"yyyy-mm-dd\");", "24 12 31", "  24-12-31", 0},
        // Text after the call stays in the picture, as literal text.
        {"AFDate_FormatEx(\"mm/dd\"); // ok", "1/2", "01/02\"); // ok", 0},
        // Named pictures.
        {"AFDate_Format(2);", "3/5/24", "03/05/24", 0},
        {"AFDate_Format(11);", "July 4 1999", "July 4, 1999", 0},
        {"AFDate_Format(12);", "1/2/03 13:04 x", "1/2/03 1:04 pm", 0},
        {"AFTime_Format(1);", "15:07", "3:07 pm", 0},
        {"AFTime_Format(0);", "15:07", "15:07", 0},
        {"AFTime_Format(3);", "0:05:09", "0:05:09 am", 0},
        {"AFTime_FormatEx(\"HH:MM:ss\");", "1:2:3", "01:02:03", 0},
    };
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(std::string(c.script) + " | " + c.value);
        auto f = Make(c.script);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(Format(f.get(), c.value), c.expected);
        EXPECT_EQ(f->IsNegativeRed(), c.negativeRed);
    }
}

TEST(AnnotValueFormat, IncompleteOrUnknownScriptsGiveNoFormatter) {
    for (const char *script : {"AFNumber_Format(2, 0, 0, 0, \"$\");", "AFPercent_Format(2);",
                               "AFPercent_Format(2, 0, 1);", "AFDate_FormatEx(\"\");", "AFTime_Format(7);",
                               "AFDate_Format(14);", "AFSpecial_Format(0);", "event.value = 1;", ""}) {
        SCOPED_TRACE(script);
        EXPECT_EQ(Make(script), nullptr);
    }
}
