#include "shell/AdList.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace tavro {

namespace {

std::string Trim(const std::string &s) {
    size_t begin = 0, end = s.size();
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
    return s.substr(begin, end - begin);
}

// A decimal integer from the start (sign and leading blanks allowed), 0
// without digits; saturated to int.
int ReadInt(const std::string &s) {
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int(v);
}

// Split at the first '|': the bar dropped, spaces beside it kept.
std::pair<std::string, std::string> SplitAtBar(const std::string &s) {
    const size_t bar = s.find('|');
    if (bar == std::string::npos) return {s, std::string()};
    return {s.substr(0, bar), s.substr(bar + 1)};
}

}  // namespace

bool ParseAdList(const std::string &text, AdList *list) {
    if (text.size() > kMaxAdListBytes) return false;
    std::map<std::string, std::string> values;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        if (key.empty() || value.empty() || value.size() > kMaxAdValueBytes) continue;
        values[key] = value;  // a later line replaces an earlier one
    }
    if (auto count = values.find("MinAd_Cnt"); count != values.end()) {
        const int n = std::min(ReadInt(count->second), kMaxAdEntries);
        for (int i = 1; i <= n; ++i) {
            const auto entry = values.find("MinAd" + std::to_string(i));
            if (entry == values.end()) continue;
            AdEntry ad;
            std::tie(ad.imageUrl, ad.link) = SplitAtBar(entry->second);
            list->entries.push_back(std::move(ad));
        }
    }
    if (auto time = values.find("MinAd_Time"); time != values.end()) {
        const auto [display, pause] = SplitAtBar(time->second);
        list->displayMs = ReadInt(display);
        if (time->second.find('|') != std::string::npos) list->pauseMs = ReadInt(pause);
    }
    if (auto rate = values.find("Rate"); rate != values.end()) {
        uint32_t sum = 0;
        const std::string &r = rate->second;
        for (size_t at = 0; at <= r.size();) {
            size_t comma = r.find(',', at);
            if (comma == std::string::npos) comma = r.size();
            const std::string token = r.substr(at, comma - at);
            if (token.empty()) break;
            sum += uint32_t(ReadInt(token));
            list->thresholds.push_back(sum);
            at = comma + 1;
        }
        if (list->thresholds.size() != list->entries.size()) list->thresholds.clear();
    }
    return true;
}

int ChooseAd(const AdList &list, std::mt19937 &random) {
    const int n = int(list.entries.size());
    if (n == 0) return -1;
    if (list.thresholds.empty()) {
        std::uniform_int_distribution<int> draw(0, 100 * n - 1);
        return draw(random) % n;
    }
    std::uniform_int_distribution<uint32_t> draw(0, 100);
    const uint32_t value = draw(random);
    for (size_t i = 0; i < list.thresholds.size(); ++i)
        if (list.thresholds[i] >= value) return int(i);
    return 0;
}

std::string AdCacheName(const std::string &imageUrl) {
    // FNV-1a, 64 bits: stable across runs, and only hex digits.
    uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : imageUrl) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char name[24];
    snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(name) + ".img";
}

bool AdLinkOpens(const std::string &link) {
    std::string scheme;
    for (char c : link.substr(0, link.find(':'))) scheme += char(std::tolower(static_cast<unsigned char>(c)));
    return link.find(':') != std::string::npos && (scheme == "http" || scheme == "https");
}

}  // namespace tavro
