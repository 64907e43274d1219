// util.printf: a format of the document's with %s, %d, %x and %f
// conversions over the arguments. The conversions go through the C
// library only after their specification is checked, each into storage
// sized for its result.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "forms/js/ScriptBinding.h"

namespace tavro::js {
namespace {

// Longest conversion specification, "%" and letter included.
constexpr size_t kMaxSpecification = 99;
// Widths and precisions above this are no usable specification.
constexpr long kMaxWidthOrPrecision = 1000;
// Most text one call makes (each conversion is at most about a thousand
// characters, but a script passes any number of values).
constexpr size_t kMaxOutput = size_t(16) << 20;

bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The conversion starting at format[at] ("%"): its length to the letter
// included when it is usable, else 0. Flags, a width, then "." and a
// precision, in that order; anything else would leave the C library's
// behaviour undefined.
size_t Specification(const std::string &format, size_t at) {
    size_t i = at + 1;
    while (i < format.size() && IsFlag(format[i])) ++i;
    long width = 0, precision = 0;
    for (; i < format.size() && IsDigit(format[i]); ++i) width = std::min(width * 10 + (format[i] - '0'), 1L << 20);
    if (i < format.size() && format[i] == '.')
        for (++i; i < format.size() && IsDigit(format[i]); ++i)
            precision = std::min(precision * 10 + (format[i] - '0'), 1L << 20);
    if (i >= format.size() || (format[i] != 'd' && format[i] != 'x' && format[i] != 'f')) return 0;
    const size_t length = i - at + 1;
    if (length > kMaxSpecification || width > kMaxWidthOrPrecision || precision > kMaxWidthOrPrecision) return 0;
    return length;
}

// One conversion of a checked specification.
template <class T>
void Convert(std::string spec, T value, std::string *out) {
    if (spec.back() == 'd') {
        // "#" means nothing for a decimal conversion.
        std::string plain;
        for (char c : spec)
            if (c != '#') plain += c;
        spec.swap(plain);
    }
    const int size = snprintf(nullptr, 0, spec.c_str(), value);
    if (size <= 0) return;
    std::vector<char> text(size_t(size) + 1);
    snprintf(text.data(), text.size(), spec.c_str(), value);
    out->append(text.data(), size_t(size));
}

}  // namespace

bool JsUtilPrintf(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (args.length() == 0) {
        args.rval().setNull();
        return true;
    }
    if (args.length() == 1) {
        args.rval().set(args[0]);
        return true;
    }
    std::string format, out;
    if (!ValueToText(cx, args[0], &format)) return false;
    unsigned next = 1;
    for (size_t i = 0; i < format.size();) {
        if (out.size() > kMaxOutput) {
            JS_ReportErrorASCII(cx, "util.printf: the result is too long");
            return false;
        }
        const char c = format[i];
        if (c == '\\') {
            if (i + 1 >= format.size()) {
                out += c;
                ++i;
                continue;
            }
            const char e = format[i + 1];
            out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
            i += 2;
            continue;
        }
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        const bool haveValue = next < args.length();
        if (haveValue && i + 1 < format.size() && format[i + 1] == 's') {
            std::string text;
            if (!ValueToText(cx, args[next++], &text)) return false;
            out += text;
            i += 2;
            continue;
        }
        const size_t length = haveValue ? Specification(format, i) : 0;
        if (length == 0) {
            // Not a usable conversion: the "%" is text.
            out += '%';
            ++i;
            continue;
        }
        const std::string spec = format.substr(i, length);
        const JS::Value v = args[next++];
        if (spec.back() == 'f') {
            Convert(spec, v.isNumber() ? v.toNumber() : 0.0, &out);
        } else {
            const int n = IsInteger(v) ? int(v.toNumber()) : 0;
            if (spec.back() == 'x')
                Convert(spec, unsigned(n), &out);
            else
                Convert(spec, n, &out);
        }
        i += length;
    }
    return TextToValue(cx, out, args.rval());
}

}  // namespace tavro::js
