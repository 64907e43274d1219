#pragma once
// The system's answers to font substitution kept between runs: matching a
// stand-in face needs fontconfig's whole configuration, whose rules cost
// more to load than a small page costs to draw, and the answers change only
// when the installed fonts or the configuration do. A small file of ours in
// the user's cache folder holds them under a stamp of the configuration
// files and font folders with their modification times; a file of another
// stamp, or damaged, counts as empty. The file lists the font folders its
// stamp was made of, so that a run checks it with a few stats and loads no
// configuration at all when every answer it needs is kept.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/font/FontSubstitute.h"

namespace tavro {

struct CachedSubstitute {
    bool found = false;  // false: the system has no stand-in
    SubstituteFace face;
};

class SubstituteCache {
public:
    // Reads the file when it was written under this stamp.
    void load(const std::string &file, const std::string &stamp);
    // Whether the last load found the file under its stamp.
    bool matched() const { return matched_; }
    // The stamp and font folders the file is written under from now on.
    void restamp(const std::string &stamp, std::vector<std::string> folders);
    // The font folders a file lists (none when it is absent or damaged).
    static std::vector<std::string> StoredFolders(const std::string &file);
    const CachedSubstitute *find(const std::string &key) const;
    // Keeps the answer and rewrites the file (a new file renamed into
    // place); false when the file cannot be written.
    bool store(const std::string &key, const CachedSubstitute &answer);
    // Several answers, with one rewrite of the file.
    bool storeAll(const std::map<std::string, CachedSubstitute> &answers);
    size_t size() const { return answers_.size(); }

private:
    std::string file_, stamp_;
    std::vector<std::string> folders_;
    bool matched_ = false;
    std::map<std::string, CachedSubstitute> answers_;
};

// What decides a request's answer, as one key.
std::string SubstituteKey(const SubstituteRequest &request);
// The configuration files and the font folders, with their modification
// times, as a digest.
std::string SystemFontStamp(const std::vector<std::string> &fontFolders);
// The same for the folders fontconfig reads now.
std::string SystemFontStamp();
// Every font folder fontconfig reads, with the folders below them.
std::vector<std::string> InstalledFontFolders();
// "$XDG_CACHE_HOME/tavro-reader/font-substitutes" (~/.cache without it);
// empty when neither is known.
std::string DefaultSubstituteCacheFile();
// The programs keep their answers in file (empty: none, the default, so
// that tests write nothing of the user's).
void UseSubstituteCache(const std::string &file);
// The answer kept for the key, false when none is; whether the kept face
// still opens is asked by the caller.
bool FindCachedSubstitute(const std::string &key, CachedSubstitute *out);
void StoreCachedSubstitute(const std::string &key, const CachedSubstitute &answer);
// Several answers, with one rewrite of the file.
void StoreCachedSubstitutes(const std::map<std::string, CachedSubstitute> &answers);

}  // namespace tavro
