#pragma once

// The record behind REQUIRE_TOOL and REQUIRE_CORPUS (support/Require.h):
// what the running test said it needs and what it did, so TestLabels.cpp
// can hold the two and the test's name together. No gtest here: tools and
// benchmarks link the support library too.

#include <initializer_list>
#include <string>
#include <vector>

namespace tavro::test {

// Records the needs of the running test; the skip message, or an empty
// string when everything is there.
std::string RequireTools(std::initializer_list<const char *> tools);
std::string RequireCorpus();

// Whether a tool is one of the reference tools, whose tests carry the
// label "reference" (the single-format tools and fontTools included).
bool IsReferenceTool(const std::string &name);

struct TestNeeds {
    std::vector<std::string> required, ran;  // reference tools only in ran
    bool corpusRequired = false, corpusRead = false;
};
// RunTool notes the reference tools a command line starts; the corpus
// listings note a read.
void NoteToolsRun(const std::string &commandLine);
void NoteToolRun(const std::string &tool);
void NoteCorpusRead();
// The needs since the last call, which starts them afresh.
TestNeeds TakeTestNeeds();

}  // namespace tavro::test
