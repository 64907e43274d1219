#include "content/ResourceFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/DynString.h"
#include "core/EngineFiles.h"

namespace tavro {

bool IsSafeResourceName(const char *name, int length) {
    if (!name || length <= 0 || name[0] == '.') return false;
    for (int i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
        if (c == '.' && i + 1 < length && name[i + 1] == '.') return false;
    }
    return true;
}

bool IsSafeResourceName(const DynString *name) {
    return name && IsSafeResourceName(name->getCString(), name->getLength());
}

FILE *OpenRegularFileForReading(const char *path, const char *mode) {
    if (!path || !mode) return nullptr;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the
    // descriptor is checked before any byte is read.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetLastSystemErrorCode(errno);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        SetLastSystemErrorCode(EINVAL);
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE *f = fdopen(fd, mode);
    if (!f) {
        SetLastSystemErrorCode(errno);
        ::close(fd);
        return nullptr;
    }
    SetLastSystemErrorCode(0);
    return f;
}

FILE *OpenResourceFile(const char *folder, const DynString *name, const char *mode) {
    if (!folder || !IsSafeResourceName(name)) return nullptr;
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path.append(name->getCString(), static_cast<size_t>(name->getLength()));
    return OpenRegularFileForReading(path.c_str(), mode);
}

}  // namespace tavro
