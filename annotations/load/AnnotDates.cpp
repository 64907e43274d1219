#include "annotations/load/AnnotDates.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/Utf16.h"
#include "core/DynString.h"
#include "core/TextString.h"

namespace {

constexpr int kMinYear = 1900;
constexpr int kSecondsPerMinute = 60;
constexpr int kMinutesPerHour = 60;
constexpr size_t kCompactDigits = 14;
// "D:" and the four year digits: the shortest valid date.
constexpr size_t kDatePrefix = 2;

// Two (or n) decimal digits at pos; false when the text ends or holds
// another character there.
bool Digits(std::string_view text, size_t pos, size_t n, int *out) {
    if (pos + n > text.size()) return false;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    *out = v;
    return true;
}

int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - kMinYear;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return int64_t(timegm(&t));
}

bool LocalTime(int64_t time, std::tm *out) {
    const std::time_t t = std::time_t(time);
    tzset();
    return localtime_r(&t, out) != nullptr;
}

}  // namespace

int64_t ParsePdfDate(std::string_view text) {
    if (text.size() < kDatePrefix + 4 || text.substr(0, kDatePrefix) != "D:") return 0;
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    if (!Digits(text, 2, 4, &year) || year < kMinYear) return 0;
    // Each further field is optional, but only in order and only whole.
    size_t pos = 6;
    int *fields[] = {&month, &day, &hour, &minute, &second};
    for (int *field : fields) {
        if (!Digits(text, pos, 2, field)) break;
        pos += 2;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return 0;
    int offsetMinutes = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const int sign = text[pos] == '-' ? -1 : 1;
        int hours = 0, minutes = 0;
        if (Digits(text, pos + 1, 2, &hours)) {
            size_t m = pos + 3;
            if (m < text.size() && text[m] == '\'') ++m;
            if (!Digits(text, m, 2, &minutes)) minutes = 0;
            if (hours <= 23 && minutes <= 59) offsetMinutes = sign * (hours * kMinutesPerHour + minutes);
        }
    }
    return UtcSeconds(year, month, day, hour, minute, second) - int64_t(offsetMinutes) * kSecondsPerMinute;
}

int64_t ParsePdfDate(const DynString *text) { return text ? ParsePdfDate(text->view()) : 0; }

std::string MakePdfDate(int64_t time) {
    std::tm t{};
    char buffer[48];
    if (!LocalTime(time, &t)) {
        std::snprintf(buffer, sizeof buffer, "D:%04d%02d%02d%02d%02d%02d", 0, 0, 0, -1, -1, -1);
        return buffer;
    }
    int n = std::snprintf(buffer, sizeof buffer, "D:%04d%02d%02d%02d%02d%02d", t.tm_year + kMinYear, t.tm_mon + 1,
                          t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    const long east = t.tm_gmtoff / kSecondsPerMinute;
    if (east == 0) {
        std::snprintf(buffer + n, sizeof buffer - size_t(n), "Z");
    } else {
        const long a = east < 0 ? -east : east;
        std::snprintf(buffer + n, sizeof buffer - size_t(n), "%c%02ld'%02ld'", east < 0 ? '-' : '+',
                      a / kMinutesPerHour, a % kMinutesPerHour);
    }
    return buffer;
}

int64_t ParseCompactDateTime(const std::u16string &text) {
    if (text.size() < kCompactDigits) return 0;
    std::string ascii;
    for (size_t i = 0; i < kCompactDigits; ++i) {
        if (text[i] < u'0' || text[i] > u'9') return 0;
        ascii += char(text[i]);
    }
    int f[6];
    const size_t at[6] = {0, 4, 6, 8, 10, 12}, len[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i) Digits(ascii, at[i], len[i], &f[i]);
    std::tm t{};
    t.tm_year = f[0] - kMinYear;
    t.tm_mon = f[1] - 1;
    t.tm_mday = f[2];
    t.tm_hour = f[3];
    t.tm_min = f[4];
    t.tm_sec = f[5];
    t.tm_isdst = -1;
    tzset();
    const std::time_t r = mktime(&t);
    return r == std::time_t(-1) ? 0 : int64_t(r);
}

std::u16string MakeTalkTimeStamp(int64_t time) {
    std::tm t{};
    if (!LocalTime(time, &t)) return u"00000000000000000";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%4d%02d%02d%02d%02d%02d%03d", t.tm_year + kMinYear, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, 0);
    return std::u16string(buffer, buffer + std::strlen(buffer));
}

std::u16string DecodeTextString(const DynString *text) {
    if (!text) return {};
    const std::string_view bytes = text->view();
    // PDF 2.0 UTF-8 text strings carry the EF BB BF mark.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return plat::Utf8ToUtf16(bytes.substr(3));
    const int n = DecodePDFTextString(text, nullptr, 0);
    if (n <= 0) return {};
    std::vector<char16_t> wide(size_t(n) + 1);
    DecodePDFTextString(text, wide.data(), n + 1);
    return std::u16string(wide.data(), size_t(n));
}
