#include "ui/core/AtomicFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/ReplacedFile.h"

namespace plat {
namespace {

constexpr mode_t kFolderMode = 0700;

std::string FolderOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool Fail(std::string *error, const std::string &what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

}  // namespace

bool MakeFolders(const std::string &folder) {
    if (folder.empty()) return false;
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent)) return false;
    return mkdir(folder.c_str(), kFolderMode) == 0 || errno == EEXIST;
}

bool ReplaceFileAtomically(const std::string &path, std::string_view bytes, std::string *error) {
    const std::string folder = FolderOf(path);
    if (!MakeFolders(folder)) return Fail(error, "cannot make " + folder);
    // Settings and stored styles are the user's own: a new file is private.
    ReplacedFile file;
    FILE *out = file.Open(path.c_str(), ReplacedFile::kPrivateMode);
    if (!out) {
        errno = file.lastError();
        return Fail(error, "cannot create a temporary file in " + folder);
    }
    if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        const int written = errno;
        file.Discard();
        errno = written;
        return Fail(error, "cannot write a temporary file in " + folder);
    }
    if (!file.Commit()) {
        errno = file.lastError();
        return Fail(error, "cannot replace " + path);
    }
    return true;
}

}  // namespace plat
