#pragma once
// A fresh folder for one fuzzing process, under $TMPDIR when it is set
// (scripts/run-fuzz points it into its own work folder and removes that
// afterwards), else under /tmp; removed with what it holds when the process
// exits. Empty when none can be made.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace tavro::fuzz {

inline std::vector<std::string> &ScratchFolders() {
    static std::vector<std::string> folders;
    return folders;
}

inline void RemoveScratchFolders() {
    for (const std::string &folder : ScratchFolders()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

inline std::string MakeScratchFolder(const char *prefix) {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return std::string();
    // The list is made before the exit handler is registered, so it is
    // still there when the handler runs.
    std::vector<std::string> &folders = ScratchFolders();
    static const int registered = std::atexit(RemoveScratchFolders);
    (void)registered;
    folders.emplace_back(buf.data());
    return folders.back();
}

}  // namespace tavro::fuzz
