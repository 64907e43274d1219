#include "core/PDFDate.h"

#include <cstdlib>
#include <ctime>

#include "core/DynString.h"

namespace tavro {

DynString *CurrentPDFDateString(const std::tm &t, long minutesWest) {
    char sign = minutesWest < 0 ? '+' : '-';
    long m = std::labs(minutesWest);
    return DynString::format("D:{0:04d}{1:02d}{2:02d}{3:02d}{4:02d}{5:02d}{6:c}{7:02d}'{8:02d}'", t.tm_year + 1900,
                             t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(sign),
                             static_cast<int>(m / 60), static_cast<int>(m % 60));
}

}  // namespace tavro

DynString *CurrentPDFDateString() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // tzset sets `timezone`: seconds west of UTC for standard time.
    tzset();
    localtime_r(&now, &local);
    return tavro::CurrentPDFDateString(local, timezone / 60);
}
