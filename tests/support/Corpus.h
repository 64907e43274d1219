#pragma once
// The real files made by other programs (../shared/corpus beside the
// project, or beside the folder of worktrees), for tests that check the
// engine on them and skip when the folder is absent.
#include <string>
#include <vector>

namespace tavro::test {

// The corpus folder, or an empty string when there is none. A test that
// reads it says so first with REQUIRE_CORPUS() (support/Require.h).
std::string CorpusFolder();
// The same, for the check itself: not noted as a read.
std::string FindCorpusFolder();
// Every PDF of the corpus folders, sorted; empty without a corpus.
std::vector<std::string> CorpusPdfFiles();
// A long corpus test runs as kCorpusShards tests (one a shard, so that
// ctest runs them side by side): shard k of them takes every
// kCorpusShards-th file from the k-th on.
constexpr int kCorpusShards = 4;
std::vector<std::string> CorpusPdfShard(int shard);
// Whether a corpus file (its path, or its name inside the corpus folder) is
// expected to open without a password: false only for the files named in
// Corpus.cpp, each with why; every other file, a new one too, must open, so
// a test that meets one that does not records a failure.
bool CorpusFileShouldOpen(const std::string &path);
// Whether the references read no page in a corpus file where the engine
// recovers pages (named in Corpus.cpp): page counts are not compared there.
bool CorpusPagesRecovered(const std::string &path);
// Whether mutool does not finish with a corpus file within minutes (it
// loops where we stop): tests compare such a file with nothing rather than
// wait out a timeout for a reference that never comes.
bool MutoolLoopsOn(const std::string &path);

}  // namespace tavro::test
