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
    // folder. False, with error() set, when the per-user folder is not a
    // directory of this user or a folder cannot be made.
    bool open();

    const std::string &userFolder() const { return user; }
    // This instance's folder; empty until open() succeeded.
    const std::string &instanceFolder() const { return instance; }
    int error() const { return err; }

    // Removes this instance's folder with everything in it.
    void clean();

    // Removes the instance folders whose owning process is gone; gives how
    // many were removed. Works on the per-user folder, which must be valid.
    int cleanStale();

private:
    bool checkUserFolder();

    std::string root;
    std::string user;
    std::string instance;
    int err = 0;
};

// This process's folder, opened on first use (an empty instance folder when
// it could not be made) after the folders of gone instances are swept, and
// removed when the process exits.
PrivateTempFolder &ProcessTempFolder();

}  // namespace plat
