// PDF dates, talk time stamps and text strings as the loader reads them,
// under zones east of universal time with and without summer time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "annotations/load/AnnotDates.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"

namespace {

// The zone for the scope of a test.
class ScopedZone {
public:
    explicit ScopedZone(const char *zone) {
        if (const char *old = std::getenv("TZ")) {
            previous = old;
            had = true;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedZone() {
        if (had)
            setenv("TZ", previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string previous;
    bool had = false;
};

int64_t Utc(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return int64_t(timegm(&t));
}

}  // namespace

TEST(AnnotDates, ParsePdfDate) {
    const int64_t clock = Utc(2020, 7, 8, 14, 5, 30);
    struct Case {
        const char *text;
        int64_t expected;
    };
    const Case cases[] = {
        {"D:20200708140530+09'00'", clock - 9 * 3600},
        {"D:20200708140530+0900", clock - 9 * 3600},
        {"D:20200708140530-05'30'", clock + 5 * 3600 + 30 * 60},
        {"D:20200708140530Z", clock},
        {"D:20200708140530Z00'00'", clock},
        {"D:20200708140530", clock},
        // Shorter forms take the missing fields' defaults.
        {"D:2020", Utc(2020, 1, 1, 0, 0, 0)},
        {"D:202007081405", Utc(2020, 7, 8, 14, 5, 0)},
        {"D:20200708140530+09", clock - 9 * 3600},
        // Malformed: 0.
        {"D:18991231235959Z", 0},
        {"D:202", 0},
        {"20200708140530Z", 0},
        {"D:20201308", 0},
        {"D:2020x708", Utc(2020, 1, 1, 0, 0, 0)},
        {"", 0},
    };
    for (const char *zone : {"Asia/Seoul", "Europe/Berlin", "UTC"}) {
        ScopedZone z(zone);
        for (const Case &c : cases)
            EXPECT_EQ(ParsePdfDate(std::string_view(c.text)), c.expected) << zone << " " << c.text;
    }
    EXPECT_EQ(ParsePdfDate(static_cast<const DynString *>(nullptr)), 0);
}

// The offset written is the one in force at the date, summer time included;
// reading it back gives the same time.
TEST(AnnotDates, MakePdfDateRoundTrips) {
    struct Case {
        const char *zone;
        int64_t time;
        const char *expected;
    };
    const Case cases[] = {
        {"Asia/Seoul", Utc(2021, 1, 15, 3, 0, 0), "D:20210115120000+09'00'"},
        {"Asia/Seoul", Utc(2021, 7, 15, 3, 0, 0), "D:20210715120000+09'00'"},
        {"Europe/Berlin", Utc(2021, 1, 15, 3, 0, 0), "D:20210115040000+01'00'"},
        {"Europe/Berlin", Utc(2021, 7, 15, 3, 0, 0), "D:20210715050000+02'00'"},
        {"UTC", Utc(2021, 7, 15, 3, 0, 0), "D:20210715030000Z"},
        {"America/St_Johns", Utc(2021, 1, 15, 3, 0, 0), "D:20210114233000-03'30'"},
    };
    for (const Case &c : cases) {
        ScopedZone z(c.zone);
        const std::string text = MakePdfDate(c.time);
        EXPECT_EQ(text, c.expected) << c.zone;
        EXPECT_EQ(ParsePdfDate(std::string_view(text)), c.time) << c.zone;
    }
}

TEST(AnnotDates, CompactTimeStamps) {
    ScopedZone z("Europe/Berlin");
    const int64_t summer = Utc(2021, 7, 15, 3, 4, 5);
    EXPECT_EQ(MakeTalkTimeStamp(summer), u"20210715050405000");
    EXPECT_EQ(ParseCompactDateTime(u"20210715050405000"), summer);
    EXPECT_EQ(ParseCompactDateTime(u"20210715050405"), summer);
    // A peer's stamp of fewer than 14 digits, or with other characters.
    EXPECT_EQ(ParseCompactDateTime(u"2021071505040"), 0);
    EXPECT_EQ(ParseCompactDateTime(u"2021-07-15 05:04"), 0);
    EXPECT_EQ(ParseCompactDateTime(u""), 0);
}

TEST(AnnotDates, TextStrings) {
    const struct {
        std::string bytes;
        std::u16string expected;
    } cases[] = {
        {"abc", u"abc"},
        {std::string("\xFE\xFF\x00\x41\xAC\x00", 6), u"A\uAC00"},
        // PDF 2.0 UTF-8 with its mark: Thai text.
        {"\xEF\xBB\xBF\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5",
         u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35"},
        {"\xEF\xBB\xBF", u""},
        {"", u""},
    };
    for (const auto &c : cases) EXPECT_EQ(DecodeTextString(tavro::MakeDynString(c.bytes).get()), c.expected) << c.bytes;
    EXPECT_EQ(DecodeTextString(nullptr), u"");
}
