#include "panes/RedactPatterns.h"

namespace tavro {
namespace {

constexpr int kFirstNameId = 562;         // "E-Mail" .. "Credit Cards"
constexpr int kFirstDescriptionId = 540;  // "This pattern retrieve ..."
// Offsets and lengths in a reply have at most this many digits: a page
// text is far shorter than 10^9 units.
constexpr int kMaxDigits = 9;

int Entry(int index) { return index >= 0 && index < kRedactPatternCount ? index : kRedactPatternCount - 1; }

}  // namespace

const std::vector<std::u16string> &RedactPatternsOf(int index) {
    // The e-mail local part takes '.', '+' and '%' as well, so a dotted name
    // is marked whole; social security numbers take the 3-2-4 form too.
    static const std::vector<std::u16string> kPatterns[kRedactPatternCount] = {
        {uR"(\b[_a-zA-Z0-9.+%\-]+@[\._a-zA-Z0-9\-]+\.[a-zA-Z]{2,}\b)"},
        {uR"(\b[0-9]{2,3}-[0-9]{3,4}-[0-9]{4}\b)", uR"(\b[0-9]{2,3}[)][0-9]{3,4}-[0-9]{4}\b)",
         uR"(\b[0-9]{2,3} [0-9]{3,4} [0-9]{4}\b)"},
        {uR"(\b\d{6}-[1-4]\d{6}\b)", uR"(\b\d{6} [1-4]\d{6}\b)", uR"(\b\d{3}-\d{2}-\d{5}\b)",
         uR"(\b\d{3} \d{2} \d{5}\b)", uR"(\b\d{3}-\d{2}-\d{4}\b)", uR"(\b\d{3} \d{2} \d{4}\b)"},
        {uR"(\b[0-9]{4}-[0-9]{4}-[0-9]{4}-[0-9]{4}\b)", uR"(\b[0-9]{4} [0-9]{4} [0-9]{4} [0-9]{4}\b)"},
    };
    return kPatterns[Entry(index)];
}

int RedactPatternNameId(int index) { return kFirstNameId + Entry(index); }
int RedactPatternDescriptionId(int index) { return kFirstDescriptionId + Entry(index); }

const std::u16string &RedactPatternScript() {
    // An empty match steps lastIndex on by one, so an expression that can
    // match nothing ends; only non-empty matches are reported.
    static const std::u16string kScript = u"var aryRedacts = new Array();\n"
                                          u"Tavro_SetRegEx = function(ex, opt) {\n"
                                          u"  var reRedact = new RegExp(ex, opt);\n"
                                          u"  aryRedacts.push(reRedact);\n"
                                          u"};\n"
                                          u"Tavro_ClearRegEx = function() {\n"
                                          u"  aryRedacts.splice(0, aryRedacts.length + 1);\n"
                                          u"};\n"
                                          u"Tavro_SearchPattern = function(myRe, str) {\n"
                                          u"  var rtn = '';\n"
                                          u"  var myArray;\n"
                                          u"  myRe.lastIndex = 0;\n"
                                          u"  while ((myArray = myRe.exec(str)) != null)\n"
                                          u"  {\n"
                                          u"    if (myArray[0].length == 0) { myRe.lastIndex++; continue; }\n"
                                          u"    rtn += ':' + myArray.index;\n"
                                          u"    rtn += ',' + (myRe.lastIndex - myArray.index);\n"
                                          u"  }\n"
                                          u"  return rtn;\n"
                                          u"};\n"
                                          u"Tavro_SearchPatterns = function(str) {\n"
                                          u"  var rtn = '';\n"
                                          u"  for(var idx=0; idx < aryRedacts.length; idx++) {\n"
                                          u"    rtn += Tavro_SearchPattern (aryRedacts[idx], str);\n"
                                          u"  }\n"
                                          u"  \n"
                                          u"  return rtn;\n"
                                          u"}\n";
    return kScript;
}

const std::u16string &RedactScriptProbe() {
    static const std::u16string kProbe = u"typeof Tavro_SearchPatterns";
    return kProbe;
}

std::u16string ScriptStringLiteral(const std::u16string &text) {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\'' && c != u'\\') {
            out += c;
            continue;
        }
        out += u"\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    }
    out += u'"';
    return out;
}

std::u16string RegisterPatternCall(const std::u16string &pattern, bool caseSensitive) {
    return u"Tavro_SetRegEx(" + ScriptStringLiteral(pattern) + (caseSensitive ? u", \"gm\");" : u", \"gmi\");");
}

std::u16string SearchPatternsCall(const std::u16string &text) {
    return u"Tavro_SearchPatterns(" + ScriptStringLiteral(text) + u");";
}

bool ParsePatternMatches(const std::u16string &reply, int textLength, std::vector<int32_t> *pairs) {
    pairs->clear();
    size_t at = 0;
    const auto number = [&](int64_t *value) {
        const size_t first = at;
        *value = 0;
        while (at < reply.size() && reply[at] >= u'0' && reply[at] <= u'9' && at - first < kMaxDigits)
            *value = *value * 10 + (reply[at++] - u'0');
        return at > first;
    };
    while (at < reply.size()) {
        int64_t start = 0, length = 0;
        if (reply[at++] != u':' || !number(&start) || at >= reply.size() || reply[at++] != u',' || !number(&length))
            return false;
        if (length <= 0 || start + length > textLength) return false;
        pairs->push_back(int32_t(start));
        pairs->push_back(int32_t(start + length));
    }
    return true;
}

}  // namespace tavro
