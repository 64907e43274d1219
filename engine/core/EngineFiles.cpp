#include "core/EngineFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/PrivateTempFolder.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"

std::atomic<int> LastSystemErrorCode{0};

namespace {

constexpr int kFolderSettingMax = 1024;
char engineTempDir[kFolderSettingMax + 1];
char engineHomeDir[kFolderSettingMax + 1];

void setFolder(char *setting, const char *dir) {
    if (!dir || !*dir) return;
    size_t n = strnlen(dir, kFolderSettingMax);
    std::memcpy(setting, dir, n);
    setting[n] = 0;
}

void fillRandomBytes(void *buf, size_t n) {
    unsigned char *p = static_cast<unsigned char *>(buf);
    size_t done = 0;
    while (done < n) {
        ssize_t r = getrandom(p + done, n - done, 0);
        if (r > 0)
            done += static_cast<size_t>(r);
        else if (r < 0 && errno != EINTR)
            break;
    }
    if (done == n) return;
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        while (done < n) {
            ssize_t r = read(fd, p + done, n - done);
            if (r > 0)
                done += static_cast<size_t>(r);
            else if (r < 0 && errno == EINTR)
                continue;
            else
                break;
        }
        close(fd);
    }
    if (done == n) return;
    // No random source at all: the name is still unique enough with the
    // clock and a counter, and the file is created exclusively anyway.
    static std::atomic<uint64_t> counter{0};
    uint64_t x = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (static_cast<uint64_t>(getpid()) << 32) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    for (; done < n; ++done) {
        x += 0x9E3779B97F4A7C15ull;
        uint64_t z = x;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        p[done] = static_cast<unsigned char>(z ^ (z >> 31));
    }
}

// The folder a temporary name goes into: the caller's, else the engine's
// temporary folder, else this instance's private folder, made when a file
// is first created in it.
const char *tempFolderFor(const char *folder) {
    if (folder && *folder) return folder;
    if (engineTempDir[0]) return engineTempDir;
    return plat::ProcessTempFolderPath().c_str();
}

}  // namespace

FILE *OpenFileUtf8(const char *path, const char *mode) {
    if (!path || !mode) {
        LastSystemErrorCode = EINVAL;
        return nullptr;
    }
    char m[4];
    size_t n = strnlen(mode, 3);
    std::memcpy(m, mode, n);
    m[n] = 0;
    FILE *f = std::fopen(path, m);
    LastSystemErrorCode = f ? 0 : errno;
    return f;
}

bool DeleteFileUtf8(const char *path) {
    if (!path) {
        LastSystemErrorCode = EINVAL;
        return false;
    }
    bool ok = unlink(path) == 0;
    LastSystemErrorCode = ok ? 0 : errno;
    return ok;
}

char *ReadFileLine(char *buf, int size, FILE *file) {
    if (!buf || !file || size <= 1) return nullptr;
    int i = 0;
    while (i < size - 1) {
        int c = std::getc(file);
        if (c == EOF) break;
        buf[i++] = static_cast<char>(c);
        if (c == '\n') break;
        if (c == '\r') {
            // Keep LF of a CR LF pair when it fits; when it does not, it
            // starts the next call. Any other byte goes back.
            if (i < size - 1) {
                int d = std::getc(file);
                if (d == '\n')
                    buf[i++] = '\n';
                else if (d != EOF)
                    std::ungetc(d, file);
            }
            break;
        }
    }
    if (i == 0) return nullptr;
    buf[i] = 0;
    return buf;
}

void SetEngineTempDir(const char *dir) { setFolder(engineTempDir, dir); }

DynString *GetHomeDir() {
    if (engineHomeDir[0]) return DynString::fromCStr(engineHomeDir);
    const char *home = std::getenv("HOME");
    if (home && *home) return DynString::fromCStr(home);
    return DynString::fromCStr(".");
}

void AppendPathComponent(DynString *path, const char *name) {
    path->appendChar('/');
    if (name) path->appendCStr(name);
}

DynString *GetDirPart(const char *path) {
    if (!path) return new DynString();
    const char *p = std::strrchr(path, '/');
    if (!p) p = std::strrchr(path, '\\');
    if (p) return DynString::fromBytes(path, static_cast<int>(p - path));
    p = std::strrchr(path, ':');
    if (p) return DynString::fromBytes(path, static_cast<int>(p - path + 1));
    return new DynString();
}

DynString *MakeTempFileName(const char *folder, const char *prefix, const void *tag) {
    // A random part instead of a guessable name: the folder may be
    // reachable by others, and the files are created exclusively.
    unsigned long long r;
    fillRandomBytes(&r, sizeof r);
    DynString *name = DynString::fromCStr(tempFolderFor(folder));
    name->appendFormat("/{0:s}{1:016ullx}", prefix ? prefix : "_tmp_", r);
    return name;
}

DirEntry::DirEntry(const char *dirPath, const char *entryName) : name(tavro::MakeDynString(entryName)), dir(false) {
    const tavro::DynStringPtr full = tavro::MakeDynString(dirPath);
    AppendPathComponent(full.get(), entryName);
    struct stat st;
    dir = stat(full->getCString(), &st) == 0 && S_ISDIR(st.st_mode);
}

DirReader::DirReader(const char *dirPath) : path(tavro::MakeDynString(dirPath)), handle(nullptr) {
    if (dirPath) handle = opendir(dirPath);
}

DirReader::~DirReader() {
    if (handle) closedir(static_cast<DIR *>(handle));
}

std::unique_ptr<DirEntry> DirReader::next() {
    if (!handle) return nullptr;
    struct dirent *e = readdir(static_cast<DIR *>(handle));
    if (!e) {
        closedir(static_cast<DIR *>(handle));
        handle = nullptr;
        return nullptr;
    }
    return std::make_unique<DirEntry>(path->getCString(), e->d_name);
}

namespace tavro {

const char *GetEngineTempDir() { return tempFolderFor(nullptr); }

void SetEngineHomeDir(const char *dir) { setFolder(engineHomeDir, dir); }

FILE *CreateTempFileExclusive(const char *folder, const char *prefix, DynStringPtr *outPath) {
    if (outPath) outPath->reset();
    const char *dir = tempFolderFor(folder);
    if (!*dir) {
        LastSystemErrorCode = ENOENT;
        return nullptr;
    }
    // A clash with an existing name is retried with a new random part.
    for (int attempt = 0; attempt < 16; ++attempt) {
        DynStringPtr path(MakeTempFileName(dir, prefix, nullptr));
        plat::MakeProcessTempFolderFor(path->getCString());
        int fd = open(path->getCString(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            int err = errno;
            LastSystemErrorCode = err;
            if (err == EEXIST) continue;
            return nullptr;
        }
        FILE *f = fdopen(fd, "w+b");
        if (!f) {
            LastSystemErrorCode = errno;
            close(fd);
            unlink(path->getCString());
            return nullptr;
        }
        LastSystemErrorCode = 0;
        if (outPath) *outPath = std::move(path);
        return f;
    }
    return nullptr;
}

}  // namespace tavro
