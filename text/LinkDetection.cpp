// Web and e-mail addresses written as plain text on a page.
#include "text/LinkDetection.h"

#include <memory>
#include <unordered_set>

#include "text/PDFTextExtractor.h"
#include "text/PageTextLock.h"
#include "text/PageTextSupport.h"

namespace {
const char16_t kDefaultPattern[] = u"http:// https:// ftp:// mailto: @ www.";
constexpr int kMinWwwBody = 5;  // "www." and at least one more character

bool IsAlnum(uint32_t v) { return (v >= '0' && v <= '9') || (v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z'); }

uint32_t Closer(uint32_t c) {
    switch (c) {
        case '(': return ')';
        case '<': return '>';
        case '[': return ']';
        case '{': return '}';
        default: return 0;
    }
}

bool IsTrailingPunctuation(uint32_t v) {
    return v == '.' || v == ',' || v == ';' || v == ':' || v == '!' || v == '?' || v == '\'' || v == '"';
}

uint32_t Opener(uint32_t v) {
    switch (v) {
        case ')': return '(';
        case ']': return '[';
        case '}': return '{';
        default: return 0;
    }
}

struct Form {
    const char *marker;
    int length;
};
constexpr Form kSchemes[] = {{"http://", 7}, {"https://", 8}, {"ftp://", 6}, {"ftps://", 7}};
constexpr Form kMailto = {"mailto:", 7};
constexpr Form kWww = {"www.", 4};

bool At(const uint32_t *text, int n, int j, const Form &f) {
    if (j + f.length > n) return false;
    for (int i = 0; i < f.length; ++i)
        if (text[j + i] != uint32_t(uint8_t(f.marker[i]))) return false;
    return true;
}

bool Enabled(const std::u16string &pattern, const Form &f) {
    return pattern.find(std::u16string(f.marker, f.marker + f.length)) != std::u16string::npos;
}
}  // namespace

int UrlRunLength(const uint32_t *text, int n, uint32_t c) {
    const uint32_t closer = Closer(c);
    int k = 0;
    while (k < n) {
        uint32_t v = text[k];
        if (v == ' ' || v == ',' || v == '<' || v == '>' || v == '\\' || v == '|' || v >= 0x80 ||
            (closer && v == closer))
            break;
        ++k;
    }
    // Readers end an address before the sentence's punctuation and before a
    // closing bracket that the address itself did not open.
    while (k > 0) {
        uint32_t v = text[k - 1];
        if (IsTrailingPunctuation(v)) {
            --k;
            continue;
        }
        if (uint32_t open = Opener(v)) {
            int depth = 0;
            for (int i = 0; i < k - 1; ++i) depth += text[i] == open ? 1 : text[i] == v ? -1 : 0;
            if (depth <= 0) {
                --k;
                continue;
            }
        }
        break;
    }
    return k;
}

int MailLocalPartLength(const uint32_t *text, int bound, int p) {
    if (p < bound || text[p] == '.') return 0;
    int k = p;
    while (k >= bound && (IsAlnum(text[k]) || text[k] == '.')) --k;
    int count = p - k;
    if (count == 0 || text[k + 1] == '.') return 0;
    return count;
}

int MailDomainLength(const uint32_t *text, int n, int s) {
    int k = s;
    bool innerDot = false;
    while (k < n && (IsAlnum(text[k]) || text[k] == '.')) {
        if (text[k] == '.' && k > s) innerDot = true;
        ++k;
    }
    int count = k - s;
    if (count == 0 || text[s] == '.' || text[k - 1] == '.' || !innerDot) return 0;
    return count;
}

std::vector<std::unique_ptr<CTextSelection>> CPDFTextExtractor::FindLinksInText(int page, const char16_t *patternIn) {
    std::vector<std::unique_ptr<CTextSelection>> links;
    if (page < 1 || page > pageCount) return links;
    const std::u16string pattern = patternIn && *patternIn ? patternIn : kDefaultPattern;
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!PageContainsText(page, pattern.c_str(), false, false, 1, false)) return links;
    std::unique_ptr<CTextSelection> hits(FindTextOnPage(page, pattern.c_str(), false, false, 1, false));
    if (!hits) return links;
    PageTextLock held(*this, page, false, true);
    CTextPageCacheEntry *entry = held.entry;
    if (!entry || entry->WordCount() == 0) return links;
    bool schemes[4];
    for (int i = 0; i < 4; ++i) schemes[i] = Enabled(pattern, kSchemes[i]);
    const bool mailto = Enabled(pattern, kMailto), www = Enabled(pattern, kWww);
    const bool at = pattern.find(u'@') != std::u16string::npos;
    // A word with two markers is a hit twice: each word is scanned once.
    std::unordered_set<int> scanned;
    for (int h = 0; h < hits->GetRangeCount(); ++h) {
        const int g = (*hits->GetRange(h))[0];
        const TextWordRec *w = entry->Word(g);
        if (!w || !scanned.insert(g).second) continue;
        const uint32_t *text = w->text.data();
        const int n = w->count;
        int scanStart = 0;
        for (int j = 0; j < n;) {
            int from = -1, to = -1;
            std::u16string address;
            auto take = [&](int a, int b, const char *prefix) {
                from = a, to = b;
                for (const char *p = prefix; *p; ++p) address += char16_t(*p);
                for (int i = a; i < b; ++i) AppendUtf16(address, text[i]);
            };
            uint32_t before = j > 0 ? text[j - 1] : 0;
            for (int s = 0; s < 4 && from < 0; ++s) {
                if (!schemes[s] || !At(text, n, j, kSchemes[s])) continue;
                int body = UrlRunLength(text + j + kSchemes[s].length, n - j - kSchemes[s].length, before);
                if (body > 0) take(j, j + kSchemes[s].length + body, "");
            }
            if (from < 0 && mailto && At(text, n, j, kMailto)) {
                int m = j + kMailto.length, a = m;
                while (a < n && text[a] != '@') ++a;
                if (a < n && a > m) {
                    int l = MailLocalPartLength(text, m, a - 1), d = MailDomainLength(text, n, a + 1);
                    if (l > 0 && d > 0) take(j, j + kMailto.length + 1 + l + d, "");
                }
            }
            if (from < 0 && www && At(text, n, j, kWww)) {
                int body = UrlRunLength(text + j, n - j, before);
                if (body >= kMinWwwBody) take(j, j + body, "http://");
            }
            if (from < 0 && at && j > 0 && text[j] == '@') {
                int l = MailLocalPartLength(text, scanStart, j - 1), d = MailDomainLength(text, n, j + 1);
                if (l > 0 && d > 0) take(j - l, j + d + 1, "mailto:");
            }
            if (from < 0) {
                ++j;
                continue;
            }
            auto sel = std::make_unique<CTextSelection>(page, g, from, g, to);
            AddRangeToSelection(page, *entry->words, sel.get(), false, false, true, false, {g, from}, {g, to});
            sel->ReserveText(int(address.size()));
            sel->text = address;
            links.push_back(std::move(sel));
            j = scanStart = to;
        }
    }
    return links;
}
