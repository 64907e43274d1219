#pragma once
// The current date as a PDF date string: D:YYYYMMDDHHmmSS followed by the
// time-zone offset, e.g. +09'00'.
#include <ctime>

class DynString;

// Local time with the zone's standard offset (daylight saving is not
// counted in the offset). UTC itself is written with "-".
DynString *CurrentPDFDateString();

namespace tavro {
// The same text for a given local time and offset in minutes west of UTC
// (negative east of it).
DynString *CurrentPDFDateString(const std::tm &localTime, long minutesWest);
}  // namespace tavro
