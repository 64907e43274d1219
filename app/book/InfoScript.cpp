#include "book/InfoScript.h"

#include "base/Utf16.h"

namespace tavro {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char16_t c) { return c >= '0' && c <= '9'; }

// Where the separators go in "YYYYMMDDHHmmSS" (from the end, so earlier
// positions stay valid).
constexpr size_t kDateColonSeconds = 12;
constexpr size_t kDateColonMinutes = 10;
constexpr size_t kDateTime = 8;
constexpr size_t kDateDashDay = 6;
constexpr size_t kDateDashMonth = 4;
// "YYYY-MM-DDTHH:mm:SS" is this long; an offset "+hhmm" may follow.
constexpr size_t kDateTimeLength = 19;
constexpr size_t kOffsetDigits = 4;

const char *const kShortcuts[] = {
    "this.author = this.info.Author;\n",   "this.creationDate = this.info.CreationDate;\n",
    "this.creator = this.info.Creator;\n", "this.keywords = this.info.Keywords;\n",
    "this.modDate = this.info.ModDate;\n", "this.producer = this.info.Producer;\n",
    "this.subject = this.info.Subject;\n", "this.title = this.info.Title;\n",
};

std::string ScriptKey(const std::string &key) {
    std::string out = key;
    for (char &c : out)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(char16_t(static_cast<unsigned char>(c)))) c = '_';
    return out;
}

bool IsDateKey(const std::string &key) { return key == "CreationDate" || key == "ModDate"; }

}  // namespace

std::string QuoteScriptString(const std::u16string &text) {
    std::u16string out = u"'";
    for (char16_t c : text) {
        switch (c) {
            case u'\\': out += u"\\\\"; break;
            case u'"': out += u"\\\""; break;
            case u'\'': out += u"\\'"; break;
            case u'\r': out += u"\\r"; break;
            case u'\n': out += u"\\n"; break;
            case 0x2028: out += u"\\u2028"; break;
            case 0x2029: out += u"\\u2029"; break;
            default: out += c; break;
        }
    }
    out += u"'";
    return plat::Utf16ToUtf8(out);
}

std::u16string PdfDateToScriptDate(const std::u16string &date) {
    std::u16string d;
    for (size_t i = 2; i < date.size(); ++i)
        if (date[i] != u'\'') d += date[i];
    const auto insertAt = [&](size_t at, const char16_t *what) {
        if (at < d.size()) d.insert(at, what);  // only between digits
    };
    insertAt(kDateColonSeconds, u":");
    insertAt(kDateColonMinutes, u":");
    insertAt(kDateTime, u"T");
    insertAt(kDateDashDay, u"-");
    insertAt(kDateDashMonth, u"-");
    // "+0900" is no offset in the ISO form the script engine reads.
    if (d.size() == kDateTimeLength + 1 + kOffsetDigits && (d[kDateTimeLength] == u'+' || d[kDateTimeLength] == u'-')) {
        bool digits = true;
        for (size_t i = kDateTimeLength + 1; i < d.size(); ++i) digits = digits && IsAsciiDigit(d[i]);
        if (digits) d.insert(kDateTimeLength + 3, u":");
    }
    return d;
}

std::string BuildInfoScript(const std::vector<InfoEntry> &entries) {
    std::string script = "this.info = {\n";
    bool first = true;
    for (const auto &[key, value] : entries) {
        if (key.empty() || !IsAsciiLetter(key[0])) continue;
        if (!first) script += ",\n";
        first = false;
        script += ScriptKey(key) + " : ";
        if (IsDateKey(key))
            script += " new Date(" + QuoteScriptString(PdfDateToScriptDate(value)) + ")";
        else
            script += QuoteScriptString(value);
    }
    script += "\n};\n";
    for (const char *line : kShortcuts) script += line;
    return script;
}

}  // namespace tavro
