#pragma once
// The engine's small file and folder functions. Paths are UTF-8 POSIX paths
// used as they are.
#include <atomic>
#include <cstdio>
#include <memory>

#include "core/DynStringPtr.h"

// The last failing system call's error code (errno), 0 after a success.
extern std::atomic<int> LastSystemErrorCode;
inline void SetLastSystemErrorCode(int code) { LastSystemErrorCode.store(code); }

// fopen with at most 3 characters of mode.
FILE *OpenFileUtf8(const char *path, const char *mode);
bool DeleteFileUtf8(const char *path);

// Reads one line (LF, CR or CR LF kept) of at most size - 1 bytes; null at
// the end of the file.
char *ReadFileLine(char *buf, int size, FILE *file);

// Process-wide folder settings, at most 1024 bytes each; written at start.
void SetEngineTempDir(const char *dir);
DynString *GetHomeDir();

void AppendPathComponent(DynString *path, const char *name);
// The text before the last "/" (else "\"), else up to and including the
// last ":", else empty.
DynString *GetDirPart(const char *path);

// folder + "/" + prefix ("_tmp_" when null) + a random part. The tag is not
// used in the name. Create the file with tavro::CreateTempFileExclusive.
DynString *MakeTempFileName(const char *folder, const char *prefix, const void *tag);

class DirEntry {
public:
    DirEntry(const char *dirPath, const char *name);
    DirEntry(const DirEntry &) = delete;
    DirEntry &operator=(const DirEntry &) = delete;

    const DynString *getName() const { return name.get(); }
    // Symbolic links count as what they point to.
    bool isDir() const { return dir; }

private:
    tavro::DynStringPtr name;
    bool dir;
};

// Lists a folder; "." and ".." come back like other entries.
class DirReader {
public:
    explicit DirReader(const char *path);
    ~DirReader();
    DirReader(const DirReader &) = delete;
    DirReader &operator=(const DirReader &) = delete;

    // A new entry, or null at the end (the listing is closed then).
    std::unique_ptr<DirEntry> next();

private:
    tavro::DynStringPtr path;
    void *handle;  // DIR *
};

namespace tavro {

// The folder SetEngineTempDir set, else this instance's private folder
// (made when a temporary file is first created in it; empty when the
// user's folder is not usable).
const char *GetEngineTempDir();
// The home-folder setting.
void SetEngineHomeDir(const char *dir);

// Creates a new file named as MakeTempFileName does, exclusively and
// readable only by the user (mode 0600), opened for reading and writing.
// Gives the stream and, when outPath is not null, the new file's path;
// null on failure with LastSystemErrorCode set.
FILE *CreateTempFileExclusive(const char *folder, const char *prefix, DynStringPtr *outPath);

}  // namespace tavro
