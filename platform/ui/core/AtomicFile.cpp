#include "ui/core/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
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
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return Fail(error, "cannot create a temporary file in " + folder);
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    const int savedErrno = errno;
    if (close(fd) != 0 || !written) {
        errno = written ? errno : savedErrno;
        unlink(temp.c_str());
        return Fail(error, "cannot write " + temp);
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        unlink(temp.c_str());
        errno = renameErrno;
        return Fail(error, "cannot replace " + path);
    }
    // The rename itself reaches the disk with the folder's entry.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace plat
