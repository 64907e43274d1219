// Finding a query on a page: terms, phrases or all terms, with case
// folding, ligatures expanded in the query, soft hyphens skipped and words
// joined across hyphenated line ends. Each term is matched with a
// precomputed failure table, so a page is searched in time linear in its
// text for each term.
#include <algorithm>

#include "text/PDFTextExtractor.h"
#include "text/PageTextLock.h"
#include "text/PageTextSupport.h"

namespace {
constexpr size_t kMaxQueryUnits = 1023;
constexpr size_t kMaxTerms = 100;
constexpr int kAnyTerm = 1;
constexpr int kAllTerms = 2;
enum Where { kPrefix = -1, kAnywhere = 0, kSuffix = 1 };

bool IsSeparator(uint32_t v) { return v == '\t' || v == '\n' || v == '\r' || v == ' '; }

uint32_t Fold(uint32_t v, bool matchCase) { return !matchCase && v >= 'a' && v <= 'z' ? v - ('a' - 'A') : v; }

struct Term {
    std::vector<uint32_t> chars;
    std::vector<int> failure;
};

struct Query {
    std::vector<Term> terms;
    bool cross = false;
};

Query Prepare(const char16_t *text, bool rtlReversed, bool matchCase, bool crossLineEnds) {
    std::vector<uint32_t> units;
    for (const char16_t *p = text; p && *p && units.size() < kMaxQueryUnits; ++p) {
        uint32_t v = *p;
        if (v >= 0xD800 && v <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            v = 0x10000 + ((v - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
            ++p;
        }
        if (const char *letters = LigatureLetters(v)) {
            for (const char *l = letters; *l && units.size() < kMaxQueryUnits; ++l)
                units.push_back(*l == '\x01' ? 0x017F : uint32_t(uint8_t(*l)));
        } else {
            units.push_back(v);
        }
    }
    Query q;
    if (rtlReversed && std::any_of(units.begin(), units.end(), IsRightToLeftChar))
        std::reverse(units.begin(), units.end());
    q.cross = crossLineEnds || std::any_of(units.begin(), units.end(), IsHangulChar);
    size_t i = 0;
    while (i < units.size()) {
        while (i < units.size() && IsSeparator(units[i])) ++i;
        if (i == units.size()) break;
        Term t;
        // The last term allowed takes the rest of the query, separators and all.
        bool rest = q.terms.size() + 1 == kMaxTerms;
        while (i < units.size() && (rest || !IsSeparator(units[i]))) t.chars.push_back(Fold(units[i++], matchCase));
        t.failure.assign(t.chars.size(), 0);
        for (size_t k = 1, j = 0; k < t.chars.size(); ++k) {
            while (j > 0 && t.chars[k] != t.chars[j]) j = size_t(t.failure[j - 1]);
            if (t.chars[k] == t.chars[j]) ++j;
            t.failure[k] = int(j);
        }
        q.terms.push_back(std::move(t));
    }
    return q;
}

// A word (or a word joined with the next one) with soft hyphens skipped,
// folded for comparison, and where each value sits.
struct Folded {
    std::vector<uint32_t> v;
    std::vector<std::pair<int, int>> at;  // (0 this word / 1 the next, caret)
    int firstLength = 0;                  // values from the first word

    void clear() {
        v.clear();
        at.clear();
        firstLength = 0;
    }
    void add(const TextWordRec &w, int which, int count, bool matchCase) {
        for (int i = 0; i < count; ++i) {
            uint32_t c = w.text[size_t(i)];
            if (c == kSoftHyphenChar) continue;
            v.push_back(Fold(c, matchCase));
            at.push_back({which, i});
        }
    }
};

// Where the term lies in the text from start, or -1.
int FindTerm(const Term &t, const Folded &f, int start, int where, bool whole) {
    const int n = int(f.v.size()), m = int(t.chars.size());
    auto equalAt = [&](int p) { return std::equal(t.chars.begin(), t.chars.end(), f.v.begin() + p); };
    if (m == 0 || n < m) return -1;
    if (whole) return n == m && start == 0 && equalAt(0) ? 0 : -1;
    if (where == kPrefix) return start == 0 && equalAt(0) ? 0 : -1;
    if (where == kSuffix) return n - m >= start && equalAt(n - m) ? n - m : -1;
    for (int i = std::max(start, 0), j = 0; i < n; ++i) {
        while (j > 0 && f.v[size_t(i)] != t.chars[size_t(j)]) j = t.failure[size_t(j - 1)];
        if (f.v[size_t(i)] == t.chars[size_t(j)]) ++j;
        if (j == m) return i - m + 1;
    }
    return -1;
}

struct Hit {
    TextPosition start, end;
    bool intoNext = false;
};

class PageSearch {
public:
    PageSearch(const CTextPageCacheEntry &e, const Query &q, bool matchCaseA, bool wholeWordA)
        : entry(e), query(q), matchCase(matchCaseA), wholeWord(wholeWordA) {}

    // Term t in word g from folded position start: a hit that begins in g.
    bool Match(const Term &t, int g, int start, int where, bool whole, Hit *hit) {
        const TextWordRec &w = *entry.Word(g);
        plain.clear();
        plain.add(w, 0, w.count, matchCase);
        plain.firstLength = int(plain.v.size());
        int p = FindTerm(t, plain, start, where, whole);
        const Folded *f = &plain;
        if (p < 0) {
            const TextWordRec *next = Joinable(g);
            if (!next) return false;
            joined.clear();
            int keep = w.count;
            if (keep > 1 && w.text[size_t(keep - 1)] == kSoftHyphenChar) --keep;
            if (keep > 1 && w.text[size_t(keep - 1)] == '-' && IsJoinLetter(w.text[size_t(keep - 2)]) &&
                next->count > 0 && IsJoinLetter(next->text[0]))
                --keep;
            joined.add(w, 0, keep, matchCase);
            joined.firstLength = int(joined.v.size());
            joined.add(*next, 1, next->count, matchCase);
            p = FindTerm(t, joined, start, where, whole);
            if (p < 0 || p >= joined.firstLength) return false;
            f = &joined;
        }
        const int m = int(t.chars.size());
        auto [sw, sc] = f->at[size_t(p)];
        auto [ew, ec] = f->at[size_t(p + m - 1)];
        hit->start = {g + sw, sc};
        hit->end = {g + ew, ec + 1};
        hit->intoNext = ew == 1;
        foldedEnd = p + m;
        return sw == 0;
    }

    const TextWordRec *Joinable(int g) const {
        const TextWordRec &w = *entry.Word(g);
        const TextWordRec *next = entry.Word(g + 1);
        if (!next || w.count == 0) return nullptr;
        uint32_t last = w.text[size_t(w.count - 1)];
        if (!(w.flags & TextWordRec::kSpaceAfter) || ((w.flags & TextWordRec::kLineEnd) && query.cross) ||
            last == '-' || last == kSoftHyphenChar)
            return next;
        return nullptr;
    }

    // Every hit of any term in word g.
    template <typename Record>
    bool AnyTerm(int g, Record record) {
        bool found = false;
        for (const Term &t : query.terms) {
            Hit hit;
            int start = 0;
            while (Match(t, g, start, kAnywhere, wholeWord, &hit)) {
                found = true;
                if (!record(hit)) return true;
                if (wholeWord || hit.intoNext) break;
                start = foldedEnd;
            }
        }
        return found;
    }

    // A phrase starting in word g; its range and the word after it.
    bool Phrase(int g, Hit *range, int *after) {
        const int n = entry.WordCount(), terms = int(query.terms.size());
        int cursor = g;
        for (int k = 0; k < terms; ++k) {
            if (cursor >= n) return false;
            int where = k == 0 ? kSuffix : k == terms - 1 ? kPrefix : kAnywhere;
            bool whole = wholeWord || (k > 0 && k < terms - 1);
            Hit hit;
            if (!Match(query.terms[size_t(k)], cursor, 0, where, whole, &hit)) return false;
            if (k == 0) range->start = hit.start;
            range->end = hit.end;
            cursor += hit.intoNext ? 2 : 1;
        }
        *after = range->end.word + 1;
        return true;
    }

    const CTextPageCacheEntry &entry;
    const Query &query;
    bool matchCase, wholeWord;
    Folded plain, joined;
    int foldedEnd = 0;
};

bool IsPhrase(int termMode, const Query &q) {
    return q.terms.size() > 1 && termMode != kAnyTerm && termMode != kAllTerms;
}
bool IsAllTerms(int termMode, const Query &q) { return q.terms.size() > 1 && termMode == kAllTerms; }

// Whether every term occurs on the page.
bool AllTermsOccur(PageSearch &s) {
    std::vector<bool> found(s.query.terms.size(), false);
    size_t left = found.size();
    for (int g = 0; g < s.entry.WordCount() && left; ++g) {
        for (size_t k = 0; k < found.size(); ++k) {
            Hit hit;
            if (!found[k] && s.Match(s.query.terms[k], g, 0, kAnywhere, s.wholeWord, &hit)) {
                found[k] = true;
                --left;
            }
        }
    }
    return left == 0;
}

// Every hit on the page in word order; with stopAtFirst only whether one exists.
bool Search(PageSearch &s, int termMode, bool stopAtFirst, std::vector<Hit> *hits) {
    if (IsAllTerms(termMode, s.query) && !AllTermsOccur(s)) return false;
    const int n = s.entry.WordCount();
    bool any = false;
    for (int g = 0; g < n;) {
        if (IsPhrase(termMode, s.query)) {
            Hit range;
            int after = g + 1;
            if (s.Phrase(g, &range, &after)) {
                any = true;
                if (stopAtFirst) return true;
                hits->push_back(range);
                g = after;
                continue;
            }
        } else {
            bool found = s.AnyTerm(g, [&](const Hit &h) {
                if (!stopAtFirst) hits->push_back(h);
                return !stopAtFirst;
            });
            any = any || found;
            if (any && stopAtFirst) return true;
        }
        ++g;
    }
    return any;
}
}  // namespace

std::unique_ptr<CTextSelection> CPDFTextExtractor::FindTextOnPage(int page, const char16_t *query, bool matchCase,
                                                                  bool wholeWord, int termMode, bool crossLineEnds) {
    PageTextLock held(*this, page, false, false, true);
    CTextPageCacheEntry *entry = held.entry;
    if (!entry || entry->WordCount() == 0) return nullptr;
    std::vector<Hit> hits;
    for (int pass = 0; pass < 2; ++pass) {
        const bool analysed = entry->Analysed();
        Query q = Prepare(query, !analysed, matchCase, crossLineEnds);
        if (q.terms.empty()) return nullptr;
        if (q.cross && !entry->lineIndex) BuildLineIndex(page, entry);
        PageSearch search(*entry, q, matchCase, wholeWord);
        hits.clear();
        if (!Search(search, termMode, false, &hits)) return nullptr;
        if (analysed || pass == 1) break;
        // Ranges refer to the analysed word order: analyse, then search again.
        if (!entry->lineIndex) BuildLineIndex(page, entry);
        if (!AnalyseBlocks(entry)) break;
    }
    // The hits are shown next (their boxes, their text): from this extraction.
    KeepPending(entry);
    auto result = std::make_unique<CTextSelection>(page);
    for (const Hit &h : hits) result->AddRange(h.start.word, h.start.caret, h.end.word, h.end.caret);
    return result;
}

int CPDFTextExtractor::PageContainsText(int page, const char16_t *query, bool matchCase, bool wholeWord, int termMode,
                                        bool crossLineEnds) {
    PageTextLock held(*this, page, false, false, false);
    CTextPageCacheEntry *entry = held.entry;
    if (!entry || entry->WordCount() == 0) return 0;
    Query q = Prepare(query, !entry->Analysed(), matchCase, crossLineEnds);
    if (q.terms.empty()) return 0;
    if (q.cross && !entry->lineIndex) BuildLineIndex(page, entry);
    PageSearch search(*entry, q, matchCase, wholeWord);
    return Search(search, termMode, true, nullptr) ? 1 : 0;
}
