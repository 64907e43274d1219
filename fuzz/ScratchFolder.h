#pragma once
// A fresh folder for one fuzzing process, under $TMPDIR when it is set
// (scripts/run-fuzz points it into its own work folder and removes that
// afterwards), else under /tmp. Empty when none can be made.
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace tavro::fuzz {

inline std::string MakeScratchFolder(const char *prefix) {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

}  // namespace tavro::fuzz
