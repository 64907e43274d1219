#pragma once
// The advertisement list of the content service: the "key=value" lines of
// its text, the entries with the pages they open, how long a pop-up stays
// and how often each entry is chosen; and where their pictures are cached.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tavro {

// Bounds of what a list may hold: longer texts, more entries or longer
// values are outside input that no real list needs.
constexpr size_t kMaxAdListBytes = 64 * 1024;
constexpr int kMaxAdEntries = 64;
constexpr size_t kMaxAdValueBytes = 2048;
// A picture is at most this long.
constexpr int64_t kMaxAdImageBytes = int64_t(4) << 20;

struct AdEntry {
    std::string imageUrl;
    std::string link;
    std::string localPath;  // the cached picture
    bool valid = false;     // the picture is in the cache
};

struct AdList {
    std::vector<AdEntry> entries;
    // The running sums of "Rate", one per entry, or none.
    std::vector<uint32_t> thresholds;
    int displayMs = 20000;
    int pauseMs = 1200000;
};

// Reads the list's text into list (entries without their pictures); false
// for a text over the bound.
bool ParseAdList(const std::string &text, AdList *list);
// The entry a draw chooses: with thresholds, the first whose sum is at
// least a draw of 0..100 (else the first); without, a draw of 0..100n-1
// modulo n. -1 for an empty list.
int ChooseAd(const AdList &list, std::mt19937 &random);
// The picture's file name in the cache: a hash of its address, so no
// address names a file outside the folder.
std::string AdCacheName(const std::string &imageUrl);
// Only web pages open: http and https.
bool AdLinkOpens(const std::string &link);

}  // namespace tavro
