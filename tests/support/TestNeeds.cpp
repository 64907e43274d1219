#include "support/TestNeeds.h"

#include <algorithm>
#include <mutex>

#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/FontBuilder.h"

namespace tavro::test {

namespace {

// Tests may start tools from worker threads.
std::mutex &NeedsLock() {
    static std::mutex lock;
    return lock;
}

TestNeeds &Needs() {
    static TestNeeds needs;
    return needs;
}

void AddOnce(std::vector<std::string> &list, const std::string &name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

bool ToolPresent(const std::string &tool) {
    return tool == "fonttools" ? !FontToolsPython().empty() : HaveTool(tool.c_str());
}

}  // namespace

std::string RequireTools(std::initializer_list<const char *> tools) {
    std::string missing;
    for (const char *tool : tools) {
        {
            std::lock_guard<std::mutex> hold(NeedsLock());
            AddOnce(Needs().required, tool);
        }
        if (ToolPresent(tool)) continue;
        if (!missing.empty()) missing += ", ";
        missing += tool;
    }
    return missing.empty() ? "" : "needs " + missing + ", not found on PATH";
}

std::string RequireCorpus() {
    {
        std::lock_guard<std::mutex> hold(NeedsLock());
        Needs().corpusRequired = true;
    }
    return FindCorpusFolder().empty() ? "needs the corpus (../shared/corpus), not found" : "";
}

bool IsReferenceTool(const std::string &name) {
    static const char *const kTools[] = {"mutool",     "qpdf", "gs",   "jbig2dec", "fonttools", "ttx",
                                         "pyftsubset", "sox",  "soxi", "xmllint",  "djpeg"};
    const bool plainName = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (plainName && (name.rfind("opj_", 0) == 0 || name.rfind("tiff", 0) == 0)) return true;
    return std::find(std::begin(kTools), std::end(kTools), name) != std::end(kTools);
}

void NoteToolsRun(const std::string &commandLine) {
    // Every word of the line that names a reference tool, quoted or not and
    // with or without its folder, so "timeout 60 mutool ..." and pipelines
    // count too.
    size_t at = 0;
    while (at < commandLine.size()) {
        const size_t start = commandLine.find_first_not_of(" \t\n|;&()'\"", at);
        if (start == std::string::npos) break;
        size_t end = commandLine.find_first_of(" \t\n|;&()'\"", start);
        if (end == std::string::npos) end = commandLine.size();
        std::string word = commandLine.substr(start, end - start);
        const size_t slash = word.rfind('/');
        if (slash != std::string::npos) word = word.substr(slash + 1);
        if (IsReferenceTool(word)) NoteToolRun(word);
        at = end;
    }
}

void NoteToolRun(const std::string &tool) {
    std::lock_guard<std::mutex> hold(NeedsLock());
    AddOnce(Needs().ran, tool);
}

void NoteCorpusRead() {
    std::lock_guard<std::mutex> hold(NeedsLock());
    Needs().corpusRead = true;
}

TestNeeds TakeTestNeeds() {
    std::lock_guard<std::mutex> hold(NeedsLock());
    TestNeeds needs = std::move(Needs());
    Needs() = TestNeeds();
    return needs;
}

}  // namespace tavro::test
