#include "book/PrintPageRanges.h"

#include <algorithm>
#include <cstdint>

namespace {

// Pages of one pair, counted in 64 bits: a pair is never below 1 page.
int64_t PairPages(const std::pair<int, int> &r) { return std::max<int64_t>(1, int64_t(r.second) - r.first + 1); }

// The decimal number at the start of the text, 0 when there is none; at
// most 9 digits are read, so the value stays in an int.
int LeadingNumber(const std::string &s) {
    int64_t v = 0;
    size_t i = 0;
    for (; i < s.size() && i < 9 && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
    return int(v);
}

}  // namespace

int MapPrintIndexToPage(const PageRangeList &ranges, int n) {
    if (n < 1) return 0;
    int64_t left = n;
    for (const auto &r : ranges) {
        const int64_t count = PairPages(r);
        if (left <= count) return int(r.first + left - 1);
        left -= count;
    }
    return 0;
}

int PageToPrintIndex(const PageRangeList &ranges, int page) {
    int64_t before = 0;
    for (const auto &r : ranges) {
        if (page >= r.first && page <= std::max(r.first, r.second)) return int(before + page - r.first + 1);
        before += PairPages(r);
    }
    return 0;
}

int TruncatePageRanges(PageRangeList *out, const PageRangeList &ranges, int n) {
    out->clear();
    int64_t left = std::max(0, n);
    for (const auto &r : ranges) {
        if (left <= 0) break;
        const int64_t count = PairPages(r);
        if (left < count) {
            out->push_back({r.first, int(r.first + left - 1)});
            return n;
        }
        out->push_back(r);
        left -= count;
    }
    return left > 0 ? CountPages(ranges) : n;
}

int CountPages(const PageRangeList &ranges) {
    int64_t total = 0;
    for (const auto &r : ranges) total += PairPages(r);
    return int(std::min<int64_t>(total, INT32_MAX));
}

bool ParsePageRanges(const std::string &text, int pageCount, PageRangeList *ranges, std::string *normalised) {
    ranges->clear();
    normalised->clear();
    std::string t;
    for (char c : text)
        if (c != '\t' && c != '\r' && c != '\n' && c != ' ') t += c;
    const auto edge = [](char c) { return c == ',' || c == '-'; };
    while (!t.empty() && edge(t.front())) t.erase(t.begin());
    while (!t.empty() && edge(t.back())) t.pop_back();
    size_t at = 0;
    while (at < t.size()) {
        size_t comma = t.find(',', at);
        if (comma == std::string::npos) comma = t.size();
        const std::string piece = t.substr(at, comma - at);
        at = comma + 1;
        if (piece.empty()) continue;
        const size_t dash = piece.find_first_of("-~");
        const int a = LeadingNumber(piece.substr(0, dash));
        const int b = dash == std::string::npos ? 0 : LeadingNumber(piece.substr(dash + 1));
        const int first = a <= 0 ? 1 : std::min(a, std::max(1, pageCount));
        const int last = b >= first ? std::min(b, std::max(first, pageCount)) : first;
        ranges->push_back({first, last});
    }
    *normalised = PageRangesText(*ranges);
    return !ranges->empty();
}

std::string PageRangesText(const PageRangeList &ranges) {
    std::string s;
    for (const auto &r : ranges) {
        if (!s.empty()) s += ',';
        s += std::to_string(r.first);
        if (r.first < r.second) s += '-' + std::to_string(r.second);
    }
    return s;
}
