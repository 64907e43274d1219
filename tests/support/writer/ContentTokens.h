#pragma once
// Content streams compared by tokens, and what mutool says when it draws a
// file (header only).
#include <sstream>
#include <string>
#include <vector>

#include "support/Fixtures.h"

namespace tavro::test {

// The white-space separated tokens of content text.
inline std::vector<std::string> ContentTokens(const std::string &content) {
    std::istringstream in(content);
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

// The warnings and errors of `mutool draw` on every page of the file
// (its note on missing ICC support left out); empty when it has none.
inline std::string MutoolDrawMessages(const std::string &path) {
    std::string log;
    RunTool("mutool draw -q -o /dev/null " + ShellQuote(path) + " 2>&1 | grep -v 'ICC support'", &log);
    return log;
}

}  // namespace tavro::test
