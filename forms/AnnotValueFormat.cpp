#include "forms/AnnotValueFormat.h"

#include <cstdio>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/TextString.h"
#include "forms/FormText.h"

namespace {

constexpr char16_t kSpace[] = u" \a\b\f\n\r\t\v";

bool IsSpace(char16_t c) {
    for (const char16_t *p = kSpace; *p; ++p)
        if (*p == c) return true;
    return false;
}

// Trimmed of blanks, and with quotes also of the quotes of either kind
// around a string.
std::u16string Trim(const std::u16string &s, bool quotes = false) {
    auto trimmed = [quotes](char16_t c) { return IsSpace(c) || (quotes && (c == '"' || c == '\'')); };
    size_t a = 0, b = s.size();
    while (a < b && trimmed(s[a])) ++a;
    while (b > a && trimmed(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// The text after fn's opening parenthesis to the end, or none.
bool ArgumentText(const std::u16string &script, const char16_t *fn, std::u16string *out) {
    const size_t at = script.find(fn);
    if (at == std::u16string::npos) return false;
    *out = script.substr(at + std::char_traits<char16_t>::length(fn));
    return true;
}

int HexDigit(char16_t c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

// Up to count hex digits at s[*i] as one code unit; *i moves past them.
char16_t ReadHex(const std::u16string &s, size_t *i, size_t count) {
    unsigned code = 0;
    for (size_t n = 0; n < count && *i < s.size() && HexDigit(s[*i]) >= 0; ++n, ++*i)
        code = (code << 4 | unsigned(HexDigit(s[*i]))) & 0xFFFF;
    return char16_t(code);
}

// A JavaScript string literal starting at the quote s[*i] (single or
// double), its escapes decoded; *i moves past the closing quote (to the
// end when there is none).
std::u16string ReadStringLiteral(const std::u16string &s, size_t *i) {
    const char16_t quote = s[(*i)++];
    std::u16string out;
    while (*i < s.size() && s[*i] != quote) {
        const char16_t c = s[(*i)++];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (*i >= s.size()) break;
        const char16_t e = s[(*i)++];
        switch (e) {
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'b': out += u'\b'; break;
            case 'f': out += u'\f'; break;
            case 'v': out += u'\v'; break;
            case '0': out += u'\0'; break;
            case 'u':
            case 'x':
                // Without hex digits the letter stands for itself.
                if (*i < s.size() && HexDigit(s[*i]) >= 0)
                    out += ReadHex(s, i, e == 'u' ? 4 : 2);
                else
                    out += e;
                break;
            case '\n': break;  // a line continuation
            default: out += e; break;
        }
    }
    if (*i < s.size()) ++*i;
    return out;
}

// The arguments of a call as the script gives them, to its closing
// parenthesis: string literals (in either quote) decoded, other arguments
// as their trimmed text.
std::vector<std::u16string> SplitArguments(const std::u16string &args) {
    std::vector<std::u16string> pieces(1);
    int depth = 0;
    for (size_t i = 0; i < args.size();) {
        const char16_t c = args[i];
        if (c == '\'' || c == '"') {
            pieces.back() += ReadStringLiteral(args, &i);
            continue;
        }
        ++i;
        if (c == '(' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == ']') && depth > 0) {
            --depth;
        } else if (c == ')') {
            break;
        } else if (c == ',' && depth == 0) {
            pieces.back() = Trim(pieces.back());
            pieces.emplace_back();
            continue;
        }
        if (!IsSpace(c) || !pieces.back().empty()) pieces.back() += c;
    }
    pieces.back() = Trim(pieces.back());
    return pieces;
}

// An optional "-", then digits to the first other character; 0 without.
int ParseDecimal(const std::u16string &s) {
    size_t i = 0;
    bool minus = false;
    if (i < s.size() && s[i] == '-') minus = true, ++i;
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (v < 1000000000) v = v * 10 + (s[i] - '0');
    return int(minus ? -v : v);
}

bool AllDigits(const std::u16string &s) {
    if (s.empty()) return false;
    for (char16_t c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::u16string DigitsOnly(const std::u16string &s) {
    std::u16string out;
    for (char16_t c : s)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

// Adds one to a decimal digit string; true when it carried out.
bool Increment(std::u16string *digits) {
    for (size_t i = digits->size(); i-- > 0;) {
        if ((*digits)[i] == '9') {
            (*digits)[i] = '0';
        } else {
            ++(*digits)[i];
            return false;
        }
    }
    return true;
}

void IncrementInteger(std::u16string *integer) {
    if (Increment(integer)) integer->insert(integer->begin(), u'1');
}

struct Digits {
    std::u16string integer, fraction;
    bool negative = false;
    bool empty = true;
};

// Steps 1 to 3 of the number rules: blanks skipped, the sign read, the
// digits of the integer part and of the fraction kept.
Digits ReadDigits(const char16_t *value) {
    Digits d;
    if (!value) return d;
    std::u16string text(value);
    size_t start = 0;
    while (start < text.size() &&
           (text[start] == '\t' || text[start] == '\n' || text[start] == '\r' || text[start] == ' '))
        ++start;
    text = text.substr(start);
    if (text.empty()) return d;
    d.empty = false;
    d.negative = text[0] == '-';
    const size_t dot = text.find(u'.');
    d.integer = DigitsOnly(text.substr(0, dot));
    if (dot != std::u16string::npos) {
        const size_t next = text.find(u'.', dot + 1);
        d.fraction = DigitsOnly(text.substr(dot + 1, next == std::u16string::npos ? next : next - dot - 1));
    }
    if (d.integer.empty()) d.integer = u"0";
    if (d.fraction.empty()) d.fraction = u"0";
    return d;
}

void Round(Digits *d, int decimals) {
    if (decimals > 0 && int(d->fraction.size()) > decimals) {
        const bool up = d->fraction[size_t(decimals)] >= '5';
        d->fraction.resize(size_t(decimals));
        if (up && Increment(&d->fraction)) IncrementInteger(&d->integer);
    } else if (decimals > 0) {
        d->fraction.append(size_t(decimals) - d->fraction.size(), u'0');
    } else if (decimals == 0) {
        if (!d->fraction.empty() && d->fraction[0] >= '5') IncrementInteger(&d->integer);
    }
}

std::u16string Group(const std::u16string &integer, const std::u16string &separator) {
    std::u16string out;
    const size_t n = integer.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += integer[i];
    }
    return out;
}

tavro::DynStringPtr Text(const std::u16string &s) { return tavro::DynStringPtr(MakePDFTextString(s.c_str(), nullptr)); }

const char16_t *const kMonthNames[12] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                         u"July",    u"August",   u"September", u"October", u"November", u"December"};

// The pictures of AFDate_Format by number.
const char16_t *const kDatePictures[] = {u"m/d",         u"m/d/yy",       u"mm/dd/yy",       u"mm/yy",       u"d-mmm",
                                         u"d-mmm-yy",    u"dd-mmm-yy",    u"yy-mm-dd",       u"mmm-yy",      u"mmmm-yy",
                                         u"mmm d, yyyy", u"mmmm d, yyyy", u"m/d/yy h:MM tt", u"m/d/yy HH:MM"};
const char16_t *const kTimePictures[] = {u"HH:MM", u"h:MM tt", u"HH:MM:ss", u"h:MM:ss tt"};

// Tokens of a picture, tried in this order at each position.
const char16_t *const kTokens[] = {u"yyyy", u"yy", u"mmmm", u"mmm", u"mm", u"m",  u"dd",
                                   u"d",    u"HH", u"hh",   u"h",   u"MM", u"ss", u"tt"};

const char16_t *TokenAt(const std::u16string &picture, size_t i) {
    for (const char16_t *t : kTokens)
        if (picture.compare(i, std::char_traits<char16_t>::length(t), t) == 0) return t;
    return nullptr;
}

bool IsLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct DateFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool afternoon = false;
};

class ValueReader {
public:
    explicit ValueReader(const std::u16string &v) : text(v) {}
    int number(int maxDigits) {
        while (pos < text.size() && !(text[pos] >= '0' && text[pos] <= '9')) ++pos;
        int v = 0;
        for (int n = 0; n < maxDigits && pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++n)
            v = v * 10 + (text[pos++] - '0');
        return v;
    }
    int month(bool fullNames) {
        while (pos < text.size() && !IsLetter(text[pos])) ++pos;
        for (int m = 0; m < 12; ++m) {
            const std::u16string full = kMonthNames[m];
            if (fullNames && text.compare(pos, full.size(), full) == 0) {
                pos += full.size();
                return m + 1;
            }
            if (text.compare(pos, 3, full.substr(0, 3)) == 0) {
                pos += 3;
                return m + 1;
            }
        }
        return 0;
    }
    // Sets afternoon for pm; consumes am or pm.
    bool meridiem() {
        while (pos < text.size() && !IsLetter(text[pos])) ++pos;
        const std::u16string two = text.substr(pos, 2);
        if (two == u"pm" || two == u"PM") return pos += 2, true;
        if (two == u"am" || two == u"AM") pos += 2;
        return false;
    }

private:
    const std::u16string &text;
    size_t pos = 0;
};

std::u16string Printed(const char *format, int v) {
    char buffer[32];
    snprintf(buffer, sizeof buffer, format, v);
    std::u16string out;
    for (const char *p = buffer; *p; ++p) out += char16_t(*p);
    return out;
}

}  // namespace

tavro::DynStringPtr AnnotValueFormat::Format(const char16_t *value) { return Text(value ? value : u""); }

AnnotValueFormatNumber::AnnotValueFormatNumber(const DynString *script) {
    std::u16string args;
    if (!ArgumentText(tavro::TextStringToU16(script), u"AFNumber_Format(", &args)) return;
    const auto pieces = SplitArguments(args);
    auto piece = [&](size_t i) { return i < pieces.size() ? pieces[i] : std::u16string(); };
    decimals = ParseDecimal(piece(0));
    separatorStyle = ParseDecimal(piece(1));
    negativeStyle = ParseDecimal(piece(2));
    currencyStyle = ParseDecimal(piece(3));
    if (separatorStyle >= 2) thousands = u".", point = u",";
    currency = piece(4);
    currencyFirst = piece(5).find(u"true") != std::u16string::npos ? 1 : 0;
    parsed = pieces.size() >= 6 ? 1 : 0;
}

tavro::DynStringPtr AnnotValueFormatNumber::Format(const char16_t *value) {
    Digits d = ReadDigits(value);
    if (d.empty) return Text(u"");
    negative = d.negative ? 1 : 0;
    Round(&d, decimals);
    std::u16string text = separatorStyle == 0 || separatorStyle == 2 ? Group(d.integer, thousands) : d.integer;
    if (decimals != 0) text += point + d.fraction;
    if (!currency.empty()) text = currencyFirst ? currency + text : text + currency;
    if (negative) {
        if (negativeStyle == 2 || negativeStyle == 3)
            text = u"(" + text + u")";
        else if (negativeStyle != 1)
            text = u"-" + text;
    }
    return Text(text);
}

int AnnotValueFormatNumber::IsNegativeRed() { return negative && (negativeStyle % 2 != 0) ? 1 : 0; }

AnnotValueFormatPercent::AnnotValueFormatPercent(const DynString *script) {
    std::u16string args;
    if (!ArgumentText(tavro::TextStringToU16(script), u"AFPercent_Format(", &args)) return;
    const auto pieces = SplitArguments(args);
    decimals = ParseDecimal(pieces[0]);
    separatorStyle = pieces.size() > 1 ? ParseDecimal(pieces[1]) : 0;
    parsed = pieces.size() == 2 ? 1 : 0;
}

tavro::DynStringPtr AnnotValueFormatPercent::Format(const char16_t *value) {
    Digits d = ReadDigits(value);
    if (d.empty) return Text(u"");
    // A percent shows the value times 100: the point moves two places.
    std::u16string moved = d.fraction == u"0" ? u"00" : d.fraction;
    if (moved.size() < 2) moved.append(2 - moved.size(), u'0');
    d.integer += moved.substr(0, 2);
    d.fraction = moved.size() > 2 ? moved.substr(2) : u"0";
    const size_t firstDigit = d.integer.find_first_not_of(u'0');
    d.integer = firstDigit == std::u16string::npos ? u"0" : d.integer.substr(firstDigit);
    Round(&d, decimals);
    std::u16string text = separatorStyle == 0 ? Group(d.integer, u",") : d.integer;
    if (decimals != 0) text += u"." + d.fraction;
    if (d.negative) text = u"-" + text;
    return Text(text + u"%");
}

void AnnotValueFormatDate::ReadPicture(const std::u16string &script, const char16_t *fnEx, const char16_t *fn,
                                       const char16_t *const *names, int count) {
    std::u16string args;
    bool named = false;
    if (!ArgumentText(script, fnEx, &args)) {
        if (!ArgumentText(script, fn, &args)) return;
        named = true;
    }
    size_t end = args.size();
    while (end > 0 && (args[end - 1] == ')' || args[end - 1] == ';')) --end;
    picture = Trim(args.substr(0, end), true);
    if (named && AllDigits(picture)) {
        const int n = ParseDecimal(picture);
        picture = n >= 0 && n < count ? names[n] : u"";
    }
    parsed = picture.empty() ? 0 : 1;
}

AnnotValueFormatDate::AnnotValueFormatDate(const DynString *script) {
    ReadPicture(tavro::TextStringToU16(script), u"AFDate_FormatEx(", u"AFDate_Format(", kDatePictures,
                int(std::size(kDatePictures)));
}

AnnotValueFormatTime::AnnotValueFormatTime(const DynString *script) {
    ReadPicture(tavro::TextStringToU16(script), u"AFTime_FormatEx(", u"AFTime_Format(", kTimePictures,
                int(std::size(kTimePictures)));
}

tavro::DynStringPtr AnnotValueFormatDate::Format(const char16_t *value) {
    std::u16string text = value ? value : u"";
    size_t start = 0;
    while (start < text.size() &&
           (text[start] == '\t' || text[start] == '\n' || text[start] == '\r' || text[start] == ' '))
        ++start;
    text = text.substr(start);
    if (text.empty()) return Text(u"");
    DateFields f;
    ValueReader reader(text);
    for (size_t i = 0; i < picture.size();) {
        const char16_t *t = TokenAt(picture, i);
        if (!t) {
            ++i;
            continue;
        }
        const std::u16string token = t;
        if (token == u"yyyy")
            f.year = reader.number(4);
        else if (token == u"yy")
            f.year = reader.number(2);
        else if (token == u"mmmm")
            f.month = reader.month(true);
        else if (token == u"mmm")
            f.month = reader.month(false);
        else if (token == u"mm" || token == u"m")
            f.month = reader.number(2);
        else if (token == u"dd" || token == u"d")
            f.day = reader.number(2);
        else if (token == u"HH" || token == u"hh" || token == u"h")
            f.hour = reader.number(2);
        else if (token == u"MM")
            f.minute = reader.number(2);
        else if (token == u"ss")
            f.second = reader.number(2);
        else if (token == u"tt")
            f.afternoon = reader.meridiem() || f.afternoon;
        i += token.size();
    }
    f.month = f.month < 1 ? 1 : f.month > 12 ? 12 : f.month;
    f.day = f.day < 1 ? 1 : f.day > 31 ? 31 : f.day;
    if (f.hour >= 12) f.afternoon = true;
    // One pass: each token written at its place, other characters copied.
    std::u16string out;
    const int hour24 = f.hour % 24;
    const int hour12 = hour24 % 12 == 0 && hour24 != 0 ? 12 : hour24 % 12;
    for (size_t i = 0; i < picture.size();) {
        const char16_t *t = TokenAt(picture, i);
        if (!t) {
            out += picture[i++];
            continue;
        }
        const std::u16string token = t;
        if (token == u"yyyy")
            out += Printed("%4d", f.year % 10000);
        else if (token == u"yy")
            out += Printed("%02d", f.year % 100);
        else if (token == u"mmmm")
            out += kMonthNames[f.month - 1];
        else if (token == u"mmm")
            out += std::u16string(kMonthNames[f.month - 1]).substr(0, 3);
        else if (token == u"mm")
            out += Printed("%02d", f.month);
        else if (token == u"m")
            out += Printed("%d", f.month);
        else if (token == u"dd")
            out += Printed("%02d", f.day % 100);
        else if (token == u"d")
            out += Printed("%d", f.day % 100);
        else if (token == u"HH")
            out += Printed("%02d", hour24);
        else if (token == u"hh")
            out += Printed("%02d", hour12);
        else if (token == u"h")
            out += Printed("%d", hour12);
        else if (token == u"MM")
            out += Printed("%02d", f.minute % 60);
        else if (token == u"ss")
            out += Printed("%02d", f.second % 60);
        else if (token == u"tt")
            out += f.afternoon ? u"pm" : u"am";
        i += token.size();
    }
    return Text(out);
}

std::unique_ptr<AnnotValueFormat> CreateAnnotValueFormat(const DynString *script) {
    if (!script) return nullptr;
    std::unique_ptr<AnnotValueFormat> f;
    if (FindWideInTextString(script, u"AFNumber_Format(") >= 0)
        f = std::make_unique<AnnotValueFormatNumber>(script);
    else if (FindWideInTextString(script, u"AFDate_FormatEx(") >= 0 ||
             FindWideInTextString(script, u"AFDate_Format(") >= 0)
        f = std::make_unique<AnnotValueFormatDate>(script);
    else if (FindWideInTextString(script, u"AFTime_FormatEx(") >= 0 ||
             FindWideInTextString(script, u"AFTime_Format(") >= 0)
        f = std::make_unique<AnnotValueFormatTime>(script);
    else if (FindWideInTextString(script, u"AFPercent_Format(") >= 0)
        f = std::make_unique<AnnotValueFormatPercent>(script);
    if (f && !f->IsValid()) f.reset();
    return f;
}
