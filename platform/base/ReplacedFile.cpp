#include "base/ReplacedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "base/OwnedTemp.h"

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

// Bytes copied at a time when a save writes through the target's own file.
constexpr size_t kCopyBlock = size_t(1) << 20;

// "target.tavro-save-PID-XXXXXXXX" with random letters and digits; with
// shortName ".tavro-save-PID-XXXXXXXX" in the target's folder (for a target
// whose name leaves no room for the suffix).
std::string TempNameFor(const std::string &target, bool shortName, std::mt19937 &random) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<int> pick(0, int(sizeof kChars) - 2);
    std::string name = shortName ? ShortOwnedTempPrefix(target, kSaveTempKind) : OwnedTempPrefix(target, kSaveTempKind);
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

// Writes the bytes of from (count of them) over the file at path in place,
// syncs it and reads it back to compare; the errno of a failure, 0 on
// success.
int WriteThrough(int from, off_t count, const std::string &path) {
    const int to = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (to < 0) return errno;
    // Space first, so a full disk fails before the first byte changes.
    int err = count > 0 ? posix_fallocate(to, 0, count) : 0;
    if (err == EOPNOTSUPP || err == EINVAL) err = 0;
    std::vector<char> block(kCopyBlock), check(kCopyBlock);
    for (off_t at = 0; err == 0 && at < count;) {
        const ssize_t n = pread(from, block.data(), std::min<off_t>(off_t(kCopyBlock), count - at), at);
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        if (pwrite(to, block.data(), size_t(n), at) != n) err = errno ? errno : EIO;
        at += n;
    }
    if (err == 0 && (ftruncate(to, count) != 0 || fsync(to) != 0)) err = errno;
    for (off_t at = 0; err == 0 && at < count;) {
        const size_t want = size_t(std::min<off_t>(off_t(kCopyBlock), count - at));
        if (pread(from, block.data(), want, at) != ssize_t(want) ||
            pread(to, check.data(), want, at) != ssize_t(want) || std::memcmp(block.data(), check.data(), want) != 0)
            err = EIO;
        at += off_t(want);
    }
    close(to);
    return err;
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
    // Copies a killed save left here go first.
    SweepOrphanedTemps(target, kSaveTempKind);
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    // A file the user may not write, or that nobody may (as its mode
    // says, whatever the user's rights), is not replaced behind its mode.
    if (exists && (access(target.c_str(), W_OK) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)) {
        error = EACCES;
        return nullptr;
    }
    // Another name of the same file would keep the old bytes after a rename.
    throughInode = exists && S_ISREG(st.st_mode) && st.st_nlink > 1;
    kept.clear();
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
    if (ok && throughInode) return CommitThroughInode();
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

bool ReplacedFile::CommitThroughInode() {
    const int from = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    error = from < 0 ? errno : fstat(from, &st) != 0 ? errno : 0;
    if (error == 0) error = WriteThrough(from, st.st_size, target);
    if (from >= 0) close(from);
    if (error != 0) {
        // The target may be part written: the whole new copy stays.
        kept = temp;
        temp.clear();
        return false;
    }
    unlink(temp.c_str());
    temp.clear();
    return true;
}

}  // namespace plat
