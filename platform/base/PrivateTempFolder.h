#pragma once
// The program's temporary folder: one folder per user under the system's
// temporary folder ("tavro-<uid>", mode 0700, checked to be the user's own
// directory and not a link), and in it one subfolder per running instance
// (made with mkdtemp, named after the process id), so that cleaning at
// start and exit never touches another running instance's files.
#include <string>

namespace plat {

class PrivateTempFolder {
public:
    // root: the system's temporary folder; empty means $TMPDIR when it is
    // an absolute path, else /tmp.
    explicit PrivateTempFolder(std::string root = {});
    // Leaves the folder in place: clean() removes it.
    ~PrivateTempFolder() = default;

    PrivateTempFolder(const PrivateTempFolder &) = delete;
    PrivateTempFolder &operator=(const PrivateTempFolder &) = delete;

    // Makes or checks the per-user folder, then makes this instance's
    // folder under the name plannedFolder() gives. False, with error() set,
    // when the per-user folder is not a directory of this user or a folder
    // cannot be made.
    bool open();
    // Makes or checks the per-user folder alone; false, with error() set,
    // as open() fails for it.
    bool openUserFolder();

    const std::string &userFolder() const { return user; }
    // The name this instance's folder has once open() made it, chosen at
    // construction: "<pid>-" and six random letters and digits.
    const std::string &plannedFolder() const { return planned; }
    // This instance's folder; empty until open() succeeded.
    const std::string &instanceFolder() const { return instance; }
    int error() const { return err; }

    // Removes this instance's folder with everything in it.
    void clean();

    // Removes the instance folders whose owning process is gone, and
    // configuration files (see ProcessUserTempFolder) left by a process
    // that ended between writing and removing one; gives how many were
    // removed. Works on the per-user folder, which must be valid.
    int cleanStale();

private:
    std::string root;
    std::string user;
    std::string planned;
    std::string instance;
    int err = 0;
};

// The first use of any of the four below checks the per-user folder and
// sweeps the folders of gone instances.

// This process's folder, made on first use (an empty instance folder when
// it could not be made) and removed when the process exits.
PrivateTempFolder &ProcessTempFolder();

// What this process's folder is or will be named, without making it: for
// files named now and created later, so that a process that never creates
// one makes no folder and removes nothing at exit. Empty when the per-user
// folder is not the user's own.
const std::string &ProcessTempFolderPath();
// Makes this process's folder, as ProcessTempFolder() does, when path names
// a file in it; called before such a file is created.
void MakeProcessTempFolderFor(const char *path);

// The per-user folder: for a short-lived file made exclusively and removed
// at once. Empty when it is not the user's own.
const std::string &ProcessUserTempFolder();

// Names of the short-lived files that cleanStale() removes once they are a
// minute old: "tavro-<hex pid>.cfg".
bool IsShortLivedTempName(const char *name);

}  // namespace plat
