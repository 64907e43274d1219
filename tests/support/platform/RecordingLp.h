#pragma once
// A stand-in "lp" first on PATH for the life of the object: it records its
// arguments (one a line) and a copy of the job file, then exits with the
// given status (complaining on standard error when it is not 0). Also the
// spool files print jobs left in this instance's private folder.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/PrivateTempFolder.h"
#include "support/TempDir.h"

namespace tavro::test {

class RecordingLp {
public:
    explicit RecordingLp(int status) {
        const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + dir_.file("args") +
                                   "'\nfor last; do :; done\ncp \"$last\" '" + dir_.file("job.pdf") + "'\n" +
                                   (status ? "echo 'lp: The printer or class does not exist.' >&2\n" : "") + "exit " +
                                   std::to_string(status) + "\n";
        const std::string lp = dir_.writeFile("bin/lp", script);
        chmod(lp.c_str(), 0755);
        const char *old = std::getenv("PATH");
        oldPath_ = old ? old : "";
        setenv("PATH", (dir_.file("bin") + ":" + oldPath_).c_str(), 1);
    }
    ~RecordingLp() { setenv("PATH", oldPath_.c_str(), 1); }
    RecordingLp(const RecordingLp &) = delete;
    RecordingLp &operator=(const RecordingLp &) = delete;

    // The arguments, each followed by a line feed; empty when lp never ran.
    std::string args() const {
        std::string s;
        dir_.readFile("args", &s);
        return s;
    }
    // The copy of the file lp was given.
    std::string job() const { return dir_.file("job.pdf"); }

private:
    TempDir dir_;
    std::string oldPath_;
};

inline std::vector<std::string> SpoolFiles() {
    std::vector<std::string> names;
    const std::string folder = plat::ProcessTempFolder().instanceFolder();
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name).rfind("print-", 0) == 0) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

}  // namespace tavro::test
