#include "document/RichTextStyle.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "content/font/FontSource.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/PDFDocEncoding.h"
#include "core/PtrList.h"
#include "core/TextString.h"
#include "core/TokenLexer.h"
#include "core/WideText.h"
#include "document/DefaultAppearance.h"

namespace {

constexpr int kColorComponentMax = 255;
// "#RRGGBB"
constexpr size_t kHexColorLength = 7;
// Shorter rgb() values cannot hold three components.
constexpr size_t kRgbColorMinLength = 10;
constexpr int kRgbComponents = 3;

bool IsQuote(char c) { return c == '\'' || c == '"'; }
bool IsWhite(char c) { return IsPDFWhitespace(static_cast<unsigned char>(c)); }

std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Quotation marks removed from both ends while more than one byte is left.
std::string StripQuotes(std::string v) {
    while (v.size() > 1 && IsQuote(v.front())) v.erase(0, 1);
    while (v.size() > 1 && IsQuote(v.back())) v.pop_back();
    return v;
}

std::string CleanFamily(std::string v) {
    const size_t comma = v.find(',');
    if (comma != std::string::npos) v.resize(comma);
    return StripQuotes(std::move(v));
}

std::string TakeString(DynString *s) { return tavro::DynStringPtr(s)->toStdString(); }

std::string Formatted(const char *format, double v) { return TakeString(DynString::format(format, v)); }

int HexPair(const char *p) {
    // Unchecked, as stored styles were always read this way.
    auto digit = [](char c) { return (c >= 'A' && c <= 'Z') ? c - 55 : c - 48; };
    return digit(p[0]) * 16 + digit(p[1]);
}

// The decimal integer at the start of text (after blanks and a sign),
// saturating at the int range; 0 when there is none.
int ReadLeadingInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsWhite(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t v = 0;
    constexpr int64_t kLimit = int64_t(1) << 31;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(kLimit, v * 10 + (text[i] - '0'));
    if (negative) v = -v;
    return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

std::vector<std::string> tavro::SplitQuotedTokens(const char *delimiters, std::string_view text) {
    std::vector<std::string> out;
    auto isDelim = [delimiters](char c) { return c != '\0' && strchr(delimiters, c) != nullptr; };
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && isDelim(text[i])) ++i;
        if (i >= n) break;
        const size_t start = i;
        size_t j = i;
        if (text[j] == '\'') {
            const size_t close = text.find('\'', j + 1);
            j = close == std::string_view::npos ? n : close;
        }
        if (j < n && text[j] == '"') {
            const size_t close = text.find('"', j + 1);
            j = close == std::string_view::npos ? n : close;
        }
        while (j < n && !isDelim(text[j])) ++j;
        out.emplace_back(text.substr(start, j - start));
        i = j;
    }
    return out;
}

RichTextStyle::RichTextStyle(const DynString *text, const RichTextStyle *base, bool keepEncoding) {
    if (base) {
        entries = base->entries;
        index = base->index;
    }
    if (text) {
        std::string source = text->toStdString();
        bool converted = false;
        if (!keepEncoding && (text->hasUtf16BEMark() || text->hasUtf16LEMark())) {
            source = TakeString(TextStringToUtf8(text));
            converted = true;
        }
        const size_t n = source.size();
        size_t i = 0;
        while (i < n) {
            while (i < n && IsWhite(source[i])) ++i;
            if (i >= n) break;
            size_t colon = source.find(':', i);
            if (colon == std::string::npos) colon = n;
            std::string name = source.substr(i, colon - i);
            i = colon < n ? colon + 1 : n;
            while (i < n && IsWhite(source[i])) ++i;
            size_t semi = source.find(';', i);
            if (semi == std::string::npos) semi = n;
            size_t end = semi;
            while (end > i && IsWhite(source[end - 1])) --end;
            std::string value = source.substr(i, end - i);
            i = semi < n ? semi + 1 : n;
            if (value.empty()) continue;  // a name without a value
            if (!keepEncoding && !converted) value = TakeString(LocalTextToUtf8(value.c_str()));
            setProperty(name.c_str(), DynString::fromBytes(value.data(), int(value.size())));
        }
    }
    expandFontShorthand();
}

void RichTextStyle::expandFontShorthand() {
    const std::string *font = getProperty("font");
    if (!font) return;
    const std::string value = *font;
    remove("font");
    for (const std::string &token : tavro::SplitQuotedTokens(" ", value)) {
        if (token[0] >= '0' && token[0] <= '9') {
            const size_t pt = token.find("pt");
            if (pt != std::string::npos) set("font-size", token.substr(0, pt + 2));
        } else if (token == "normal") {
            remove("font-style");
            remove("font-weight");
        } else if (token == "italic") {
            set("font-style", "italic");
        } else if (token == "bold") {
            set("font-weight", "bold");
        } else if (token.find(',') == std::string::npos) {
            setProperty("font-family", DynString::fromBytes(token.data(), int(token.size())));
        } else {
            const std::vector<std::string> parts = tavro::SplitQuotedTokens(",", token);
            for (size_t k = 0; k < parts.size(); ++k) {
                if (k == 0) {
                    setProperty("font-family", DynString::fromBytes(parts[0].data(), int(parts[0].size())));
                    continue;
                }
                const std::string part = Lower(parts[k]);
                if (part == "italic")
                    set("font-style", "italic");
                else if (part == "bold")
                    set("font-weight", "bold");
            }
        }
    }
}

void RichTextStyle::set(std::string_view name, std::string value) {
    auto it = index.find(std::string(name));
    if (it != index.end()) {
        entries[it->second].second = std::move(value);
        return;
    }
    index.emplace(std::string(name), entries.size());
    entries.emplace_back(std::string(name), std::move(value));
}

void RichTextStyle::remove(std::string_view name) {
    auto it = index.find(std::string(name));
    if (it == index.end()) return;
    entries.erase(entries.begin() + std::ptrdiff_t(it->second));
    index.clear();
    for (size_t k = 0; k < entries.size(); ++k) index.emplace(entries[k].first, k);
}

void RichTextStyle::setProperty(const char *name, DynString *value) {
    if (!value) {
        remove(name);
        return;
    }
    std::string v = TakeString(value);
    if (strcmp(name, "font-family") == 0) v = CleanFamily(std::move(v));
    set(name, std::move(v));
}

const std::string *RichTextStyle::getProperty(const char *name) const {
    auto it = index.find(name);
    return it == index.end() ? nullptr : &entries[it->second].second;
}

DynString *RichTextStyle::toString(DynString *out, bool keepUtf8) {
    std::string text;
    for (size_t k = 0; k < entries.size(); ++k) {
        auto &[name, value] = entries[k];
        if (k > 0) text += "; ";
        text += name;
        text += ':';
        if (name == "font-family") {
            value = StripQuotes(value);
            if (value.find(' ') != std::string::npos)
                text += "'" + value + "'";
            else
                text += value;
        } else {
            text += value;
        }
    }
    if (!entries.empty()) text += ' ';
    if (!out) out = new DynString();
    if (!keepUtf8) {
        std::unique_ptr<char16_t, decltype(&free)> wide(Utf8ToWideAlloc(text.c_str()), &free);
        const int count = WideStrLen(wide.get());
        if (!IsPDFDocEncodable(wide.get(), count)) {
            out->append(tavro::DynStringPtr(MakePDFTextString(wide.get(), nullptr)).get());
            return out;
        }
    }
    out->appendBytes(text.data(), int(text.size()));
    return out;
}

bool RichTextStyle::getColor(double *r, double *g, double *b) {
    auto it = index.find("color");
    if (it == index.end()) return false;
    std::string &v = entries[it->second].second;
    if (v.size() == kHexColorLength && v[0] == '#') {
        for (char &c : v)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        *r = HexPair(&v[1]) / double(kColorComponentMax);
        *g = HexPair(&v[3]) / double(kColorComponentMax);
        *b = HexPair(&v[5]) / double(kColorComponentMax);
        return true;
    }
    if (v.size() >= kRgbColorMinLength && v.compare(0, 3, "rgb") == 0) {
        const std::vector<std::string> parts = tavro::SplitQuotedTokens("rgb(,) ", v);
        if (parts.size() != size_t(kRgbComponents)) return false;
        double *outs[kRgbComponents] = {r, g, b};
        for (int k = 0; k < kRgbComponents; ++k)
            *outs[k] = ReadLeadingInt(parts[size_t(k)]) / double(kColorComponentMax);
        return true;
    }
    return false;
}

void RichTextStyle::setColor(double r, double g, double b) {
    auto byte = [](double c) {
        // Clamped before the conversion, which a huge value would overflow.
        const double v = c * kColorComponentMax + 0.5;
        return unsigned(v < 0 ? 0 : v > kColorComponentMax ? kColorComponentMax : int(v));
    };
    DynString *s = DynString::format("#{0:02x}{1:02x}{2:02x}", byte(r), byte(g), byte(b));
    s->toUpper();
    setProperty("color", s);
}

int RichTextStyle::getTextAlign() const {
    const std::string *v = getProperty("text-align");
    if (!v) return -1;
    if (*v == "left") return 0;
    if (*v == "center") return 1;
    if (*v == "right") return 2;
    if (*v == "justify") return 3;
    return -1;
}

void RichTextStyle::setTextAlign(int align) {
    static const char *const kNames[] = {"left", "center", "right", "justify"};
    set("text-align", kNames[(align >= 1 && align <= 3) ? align : 0]);
}

double RichTextStyle::getFontSize() const {
    const std::string *v = getProperty("font-size");
    return v ? tavro::ReadLeadingDecimal(*v) : 0;
}

void RichTextStyle::setFontSize(double size) { set("font-size", Formatted("{0:.2g}pt", size)); }

double RichTextStyle::getLineHeight() const {
    const std::string *v = getProperty("line-height");
    return v ? tavro::ReadLeadingDecimal(*v) : 0;
}

DynString *RichTextStyle::getFontName() const {
    const std::string *family = getProperty("font-family");
    if (!family || family->empty()) return nullptr;
    const std::string name = CleanFamily(*family);
    if (name.compare(0, 4, "emb_") == 0) return DynString::fromBytes(name.data(), int(name.size()));
    const std::string *weight = getProperty("font-weight");
    const std::string *style = getProperty("font-style");
    const bool bold = weight && *weight == "bold";
    const bool italic = style && *style == "italic";
    if (IsBase14FontName(name.c_str())) return NormalizeBase14FontName(name.c_str(), bold, italic).release();
    std::string out = name;
    if (bold || italic) {
        out += '-';
        if (bold) out += "Bold";
        if (italic) out += "Italic";
    }
    return DynString::fromBytes(out.data(), int(out.size()));
}

void RichTextStyle::parseFontFamily(const char *name) {
    std::string family = name;
    auto trimmable = [](char c) { return IsQuote(c) || c == ' '; };
    while (family.size() > 1 && trimmable(family.front())) family.erase(0, 1);
    while (family.size() > 1 && trimmable(family.back())) family.pop_back();
    bool bold = false;
    bool italic = false;
    const char *dash = strrchr(name, '-');
    if (dash) {
        const std::string suffix = Lower(dash + 1);
        bold = suffix == "bold" || suffix == "bolditalic" || suffix == "boldoblique";
        italic = suffix == "italic" || suffix == "oblique" || suffix == "bolditalic" || suffix == "boldoblique";
        const std::string cut = std::string(dash);
        if ((bold || italic) && family.size() >= cut.size() &&
            family.compare(family.size() - cut.size(), cut.size(), cut) == 0)
            family.resize(family.size() - cut.size());
    }
    set("font-family", CleanFamily(family));
    set("font-style", italic ? "italic" : "normal");
    set("font-weight", bold ? "bold" : "normal");
}
