#include "ui/core/Launcher.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace plat {
namespace {

bool StartsWithNoCase(const std::string &text, const char *prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool IsOpenableTarget(const std::string &target) {
    if (target.empty()) return false;
    // Control characters could end the address early in the opener.
    if (std::any_of(target.begin(), target.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return false;
    for (const char *scheme : {"http://", "https://", "ftp://", "mailto:"})
        if (StartsWithNoCase(target, scheme)) return true;
    // Anything else must be a local file that exists, given by an absolute path;
    // other schemes (javascript:, smb:, ...) are refused.
    struct stat st;
    return target[0] == '/' && stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace plat
