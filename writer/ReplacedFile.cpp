#include "writer/ReplacedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/EngineFiles.h"

namespace tavro {

ReplacedFile::~ReplacedFile() {
    if (stream) fclose(stream);
    if (!temp.empty()) unlink(temp.c_str());
}

FILE *ReplacedFile::Open(const char *path) {
    target = path;
    if (char *real = realpath(path, nullptr)) {
        target = real;
        free(real);
    }
    struct stat st;
    mode_t mode;
    if (stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    temp = target + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        SetLastSystemErrorCode(errno);
        temp.clear();
        return nullptr;
    }
    fchmod(fd, mode);
    stream = fdopen(fd, "w+b");
    if (!stream) {
        SetLastSystemErrorCode(errno);
        close(fd);
    }
    return stream;
}

bool ReplacedFile::Commit() {
    if (!stream) return false;
    bool ok = fflush(stream) == 0 && fsync(fileno(stream)) == 0 && !ferror(stream);
    if (!ok) SetLastSystemErrorCode(errno);
    if (fclose(stream) != 0 && ok) {
        SetLastSystemErrorCode(errno);
        ok = false;
    }
    stream = nullptr;
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        SetLastSystemErrorCode(errno);
        ok = false;
    }
    if (!ok) return false;
    temp.clear();
    // Make the rename itself durable.
    const size_t slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

}  // namespace tavro
