#include "shell/AccountTexts.h"

namespace tavro {

std::string FormatGroupedNumber(int32_t value) {
    // In 64 bits, so that the lowest value has a magnitude.
    const int64_t wide = value;
    const std::string digits = std::to_string(wide < 0 ? -wide : wide);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return wide < 0 ? "-" + out : out;
}

std::string FormatCashLine(const std::string &format, int32_t cash) {
    std::string line = format;
    const std::string number = FormatGroupedNumber(cash);
    if (const size_t at = line.find("%s"); at != std::string::npos)
        line.replace(at, 2, number);
    else
        line += number;
    return line;
}

}  // namespace tavro
