#pragma once
// Writing a file without ever losing the one it replaces: the bytes go to a
// new file beside the target, created exclusively with the target's mode
// (0644, or 0600 for a private file, less the umask for a new file; the
// umask itself is never changed), which is flushed to disk and renamed over
// the target only when everything was written; the folder is synced after
// the rename. A link is replaced at its target. Until Commit succeeds the
// target is untouched; an uncommitted file is removed with the object.
// The new file's name says it is a save's and whose (base/OwnedTemp.h):
// those of gone processes beside the target are removed at the next Open.
// A target the user may not write is refused. A target with more than one
// name (hard links) is written through in place once the new file is
// complete, and compared; should that fail, the new file is kept. Every
// save goes through it.
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace plat {

class ReplacedFile {
public:
    ReplacedFile() = default;
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile &) = delete;
    ReplacedFile &operator=(const ReplacedFile &) = delete;

    // A new file's mode before the umask: documents are readable by all,
    // private files (settings) by their owner only.
    static constexpr mode_t kDocumentMode = 0644;
    static constexpr mode_t kPrivateMode = 0600;

    // The stream to write to, or null (lastError() set) when the folder
    // cannot take the new file. An existing target's mode is kept; a new
    // file gets newFileMode less the umask.
    FILE *Open(const char *path, mode_t newFileMode = kDocumentMode);
    // Flushes, syncs and renames into place; false (the target as it was)
    // when any step failed.
    bool Commit();
    // Removes the new file at once; the target stays as it was.
    void Discard();
    FILE *file() const { return stream; }
    // The file replaced (the link's target when path was a link).
    const std::string &targetPath() const { return target; }
    // The errno of the step that failed last, 0 when none has.
    int lastError() const { return error; }
    // Where the complete new copy was kept after a failed write through
    // the target's other names; empty otherwise.
    const std::string &keptCopy() const { return kept; }

private:
    bool CommitThroughInode();

    std::string target;
    std::string temp;
    std::string kept;
    bool throughInode = false;
    FILE *stream = nullptr;
    int error = 0;
};

// The whole of bytes written through a ReplacedFile at path, making missing
// parent folders, so a reader sees the old or the new file and never a part
// of either. A new file is private to its owner (settings, stored styles);
// an existing one keeps its mode. On failure the old file is untouched, the
// temporary file is gone and *error (when given) says why.
bool ReplaceFileAtomically(const std::string &path, std::string_view bytes, std::string *error = nullptr);

// Makes a folder and its parents (mode 0700 for new ones).
bool MakeFolders(const std::string &folder);

}  // namespace plat
