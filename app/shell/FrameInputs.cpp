#include "shell/FrameInputs.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace tavro {

namespace {

constexpr int kOpacityMax = 100;
constexpr int kDefaultFontSize = 12;

const char kBlanks[] = " \t\r\n";

std::string TrimStart(const std::string &text, const char *chars) {
    const size_t at = text.find_first_not_of(chars);
    return at == std::string::npos ? std::string() : text.substr(at);
}

std::string TrimEnd(const std::string &text, const char *chars) {
    const size_t at = text.find_last_not_of(chars);
    return at == std::string::npos ? std::string() : text.substr(0, at + 1);
}

std::string Format(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

}  // namespace

double LeadingNumber(const std::string &text) {
    const std::string s = TrimStart(text, kBlanks);
    const char *first = s.c_str();
    const char *last = first + s.size();
    if (first != last && *first == '+') ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end == first) return 0;
    return value;
}

long LeadingInteger(const std::string &text) {
    const std::string s = TrimStart(text, kBlanks);
    const char *first = s.c_str();
    const char *last = first + s.size();
    if (first != last && *first == '+') ++first;
    long value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) return s[0] == '-' ? -kOpacityMax - 1 : kOpacityMax + 1;
    return error == std::errc() ? value : 0;
}

OpacityInput ReadOpacityInput(const std::string &text) {
    const long n = LeadingInteger(text);
    OpacityInput input;
    input.percent = int(std::clamp<long>(n, 0, kOpacityMax));
    if (n < 0) input.rewrite = "0";
    if (n > kOpacityMax) input.rewrite = Format(kOpacityMax);
    return input;
}

std::optional<std::string> StepOpacityText(const std::string &text, int step) {
    if (text.empty()) return std::nullopt;
    return Format(int(std::clamp<long>(LeadingInteger(text) + step, 0, kOpacityMax)));
}

int FontSizeEventValue(const std::string &text) {
    double size = LeadingNumber(TrimEnd(TrimStart(text, kBlanks), " pt\t\r\n"));
    if (!(size > 0)) size = kDefaultFontSize;
    // Sizes from the box beyond any font's reach stay within an int.
    size = std::min(size, 1e7);
    return int(size * 100 + 0.5);
}

std::optional<int> LineWidthEventValue(const std::string &text) {
    const double width = LeadingNumber(text);
    if (width < 0) return std::nullopt;
    return int(std::min(width, 1e7) * 100);
}

namespace {

// a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    return int((p >= 0 ? p + c / 2 : p - c / 2) / c);
}

}  // namespace

int ZoomToSliderPosition(int percent) {
    constexpr int kMiddle = 500, kEnd = 1000;
    const int position =
        percent >= 100 ? MulDiv(percent - 100, kMiddle, 300) + kMiddle : MulDiv(percent - 10, kMiddle, 90);
    return std::clamp(position, 0, kEnd);
}

std::string TrimFindText(const std::string &text) { return TrimEnd(TrimStart(text, kBlanks), kBlanks); }

}  // namespace tavro
