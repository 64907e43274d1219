#include "document/DefaultAppearance.h"

#include <charconv>
#include <cstring>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/HexDigit.h"
#include "core/TokenLexer.h"

namespace {

// Operands each recognised operator takes.
constexpr int kFontOperands = 2;
constexpr int kMatrixOperands = 6;
constexpr int kRGBOperands = 3;
constexpr int kOneOperand = 1;

std::string FormatNumber(const char *format, double v) { return tavro::FormatDynString(format, v)->toStdString(); }

// 0 and 1 exactly, anything else with three decimals.
std::string ColorComponent(double c) {
    if (c == 0) return "0";
    if (c == 1) return "1";
    return FormatNumber("{0:.3g}", c);
}

bool NameByteNeedsEscape(unsigned char c) {
    if (c < '!' || c > '~') return true;
    return strchr("#%()/<>[]{}", c) != nullptr;
}

}  // namespace

DefaultAppearance::DefaultAppearance(const DynString *text) {
    if (!text) return;
    const char *p = text->getCString();
    const int n = text->getLength();
    int i = 0;
    while (i < n) {
        while (i < n && IsPDFWhitespace(static_cast<unsigned char>(p[i]))) ++i;
        const int start = i;
        while (i < n && !IsPDFWhitespace(static_cast<unsigned char>(p[i]))) ++i;
        if (i > start) tokens.emplace_back(p + start, size_t(i - start));
    }
    // An operator counts when it has all its operands before it, so a string
    // that begins with its colour ("0.5 g /Helv 12 Tf") keeps that colour.
    for (int32_t k = 0; k < int32_t(tokens.size()); ++k) {
        const std::string &t = tokens[size_t(k)];
        if (t == "Tf" && k >= kFontOperands)
            fontNameIndex = k - kFontOperands;
        else if (t == "Tm" && k >= kMatrixOperands)
            matrixIndex = k - kMatrixOperands;
        else if (t == "rg" && k >= kRGBOperands)
            fillIndex = k - kRGBOperands;
        else if (t == "RG" && k >= kRGBOperands)
            strokeIndex = k - kRGBOperands;
        else if (t == "g" && k >= kOneOperand)
            grayIndex = k - kOneOperand;
        else if (t == "TL" && k >= kOneOperand)
            leadingIndex = k - kOneOperand;
    }
    // The size token is kept as written: rounding it on every parse would
    // turn 9.75 into 9.8 and 0.04 into 0 (automatic size).
    if (fillIndex < 0 && strokeIndex >= 0) fillIndex = strokeIndex;
}

DynString *DefaultAppearance::toString() const {
    DynString *out = new DynString();
    for (const std::string &t : tokens) {
        out->appendBytes(t.data(), int(t.size()));
        out->appendChar(' ');
    }
    return out;
}

double DefaultAppearance::numberAt(int32_t index) const {
    if (index < 0 || index >= int32_t(tokens.size())) return 0;
    return tavro::ReadLeadingDecimal(tokens[size_t(index)]);
}

double DefaultAppearance::getFontSize() const { return fontNameIndex < 0 ? 0 : numberAt(fontNameIndex + 1); }

void DefaultAppearance::setFontSize(double size) {
    std::string value = FormatNumber("{0:.2g}", size);
    if (fontNameIndex >= 0) {
        tokens[size_t(fontNameIndex) + 1] = value;
        return;
    }
    fontNameIndex = int32_t(tokens.size());
    tokens.emplace_back("/Helv");
    tokens.push_back(std::move(value));
    tokens.emplace_back("Tf");
}

double DefaultAppearance::getLeading() const { return leadingIndex < 0 ? 0 : numberAt(leadingIndex); }

void DefaultAppearance::setLeading(double leading) {
    std::string value = FormatNumber("{0:.2g}", leading);
    if (leadingIndex >= 0) {
        tokens[size_t(leadingIndex)] = value;
        return;
    }
    leadingIndex = int32_t(tokens.size());
    tokens.push_back(std::move(value));
    tokens.emplace_back("TL");
}

DynString *DefaultAppearance::getFontName() const {
    if (fontNameIndex < 0) return nullptr;
    return DecodePDFNameToken(tokens[size_t(fontNameIndex)].c_str());
}

void DefaultAppearance::setFontName(const char *name) {
    DynString written;
    WritePDFName(&written, name);
    std::string value = written.toStdString();
    if (fontNameIndex >= 0) {
        tokens[size_t(fontNameIndex)] = value;
        return;
    }
    fontNameIndex = int32_t(tokens.size());
    tokens.push_back(std::move(value));
    tokens.emplace_back("10");
    tokens.emplace_back("Tf");
}

bool DefaultAppearance::rgbAt(int32_t index, double *r, double *g, double *b) const {
    if (index >= 0) {
        *r = numberAt(index);
        *g = numberAt(index + 1);
        *b = numberAt(index + 2);
        return true;
    }
    if (grayIndex >= 0) {
        *r = *g = *b = numberAt(grayIndex);
        return true;
    }
    return false;
}

bool DefaultAppearance::getFillRGB(double *r, double *g, double *b) const { return rgbAt(fillIndex, r, g, b); }

bool DefaultAppearance::getStrokeRGB(double *r, double *g, double *b) const { return rgbAt(strokeIndex, r, g, b); }

void DefaultAppearance::setRGB(int32_t *index, const char *op, double r, double g, double b) {
    const double c[kRGBOperands] = {r, g, b};
    if (*index < 0) {
        *index = int32_t(tokens.size());
        for (double v : c) tokens.push_back(ColorComponent(v));
        tokens.emplace_back(op);
        return;
    }
    for (int i = 0; i < kRGBOperands; ++i) tokens[size_t(*index + i)] = ColorComponent(c[i]);
}

void DefaultAppearance::setFillRGB(double r, double g, double b) { setRGB(&fillIndex, "rg", r, g, b); }

void DefaultAppearance::setStrokeRGB(double r, double g, double b) { setRGB(&strokeIndex, "RG", r, g, b); }

void WritePDFName(DynString *out, const char *name) {
    out->appendChar('/');
    for (const char *p = name; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (NameByteNeedsEscape(c))
            out->appendFormat("#{0:02x}", unsigned(c));
        else
            out->appendChar(char(c));
    }
}

DynString *DecodePDFNameToken(const char *token) {
    DynString *out = new DynString();
    if (!*token) return out;
    for (const char *p = token + 1; *p; ++p) {
        if (*p != '#') {
            out->appendChar(*p);
            continue;
        }
        const int hi = tavro::HexDigitValue(p[1]);
        const int lo = hi < 0 ? -1 : tavro::HexDigitValue(p[2]);
        if (lo < 0) break;
        out->appendChar(char(hi * 16 + lo));
        p += 2;
    }
    return out;
}

double tavro::ReadLeadingDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsPDFWhitespace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    double v = 0;
    const auto res = std::from_chars(text.data() + i, text.data() + text.size(), v, std::chars_format::general);
    if (res.ec != std::errc()) return 0;
    return negative ? -v : v;
}
