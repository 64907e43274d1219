#pragma once
// The texts of the content service's account pop-up: numbers with
// thousands separators, and the cash line made from its table format.
#include <cstdint>
#include <string>

namespace tavro {

// "%d" grouped by three with ",": 1234567 gives "1,234,567", -1234 "-1,234".
std::string FormatGroupedNumber(int32_t value);
// The format's first "%s" replaced by the grouped cash balance (the format
// comes from a string table that is read from a file: it is never a printf
// format).
std::string FormatCashLine(const std::string &format, int32_t cash);

}  // namespace tavro
