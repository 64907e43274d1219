#pragma once
// The real files made by other programs (../shared/corpus beside the
// project, or beside the folder of worktrees), for tests that check the
// engine on them and skip when the folder is absent.
#include <string>
#include <vector>

namespace tavro::test {

// The corpus folder, or an empty string when there is none.
std::string CorpusFolder();
// Every PDF of the corpus folders, sorted; empty without a corpus.
std::vector<std::string> CorpusPdfFiles();
// A long corpus test runs as kCorpusShards tests (one a shard, so that
// ctest runs them side by side): shard k of them takes every
// kCorpusShards-th file from the k-th on.
constexpr int kCorpusShards = 4;
std::vector<std::string> CorpusPdfShard(int shard);
// Whether a corpus file is expected to open without a password: false only
// for the files the corpus's pages.tsv lists as failing in mutool (ERR) or
// as having no pages; every other file, listed or not, must open.
bool CorpusFileShouldOpen(const std::string &path);

}  // namespace tavro::test
