#include "base/ReplacedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace plat {

namespace {

constexpr mode_t kFolderMode = 0700;

// Names tried for the new file before giving up.
constexpr int kNameAttempts = 100;
constexpr int kSuffixLength = 8;

std::string FolderOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// "target.XXXXXXXX" with random letters and digits; with shortName
// ".tavro.XXXXXXXX" in the target's folder (for a target whose name leaves
// no room for the suffix).
std::string TempNameFor(const std::string &target, bool shortName, std::mt19937 &random) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<int> pick(0, int(sizeof kChars) - 2);
    std::string name = shortName ? FolderOf(target) + "/.tavro." : target + ".";
    for (int i = 0; i < kSuffixLength; ++i) name.push_back(kChars[pick(random)]);
    return name;
}

void SyncFolderOf(const std::string &path) {
    const std::string dir = FolderOf(path);
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
}

bool Fail(std::string *error, const std::string &what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

}  // namespace

ReplacedFile::~ReplacedFile() { Discard(); }

void ReplacedFile::Discard() {
    if (stream) fclose(stream);
    stream = nullptr;
    if (!temp.empty()) unlink(temp.c_str());
    temp.clear();
}

FILE *ReplacedFile::Open(const char *path, mode_t newFileMode) {
    Discard();
    error = 0;
    target = path;
    if (char *real = realpath(path, nullptr)) {
        target = real;
        free(real);
    }
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    std::random_device seed;
    std::mt19937 random(seed());
    int fd = -1;
    bool shortName = false;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        temp = TempNameFor(target, shortName, random);
        // The system applies the umask.
        fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, newFileMode);
        if (fd < 0 && errno == ENAMETOOLONG && !shortName) {
            shortName = true;
            continue;
        }
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = errno;
        temp.clear();
        return nullptr;
    }
    // The replacement keeps the file's mode.
    if (exists) fchmod(fd, st.st_mode & 07777);
    stream = fdopen(fd, "w+b");
    if (!stream) {
        error = errno;
        close(fd);
        unlink(temp.c_str());
        temp.clear();
    }
    return stream;
}

bool ReplacedFile::Commit() {
    if (!stream) return false;
    error = 0;
    errno = 0;
    bool ok = fflush(stream) == 0 && fsync(fileno(stream)) == 0 && !ferror(stream);
    // An earlier failed write leaves only the stream's error flag.
    if (!ok) error = errno ? errno : EIO;
    if (fclose(stream) != 0 && ok) {
        error = errno;
        ok = false;
    }
    stream = nullptr;
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        Discard();
        return false;
    }
    temp.clear();
    // Make the rename itself durable.
    SyncFolderOf(target);
    return true;
}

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
