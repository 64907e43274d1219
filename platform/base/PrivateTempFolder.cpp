#include "base/PrivateTempFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

namespace plat {

namespace {

constexpr const char *kOwnerFile = "owner";
// A short-lived file is written and removed within one start-up; one this
// old was left by a process that ended in between.
constexpr time_t kStaleShortLivedSeconds = 60;

// The process's start time in clock ticks since boot (field 22 of
// /proc/<pid>/stat), or 0 when unknown; tells a live owner from a later
// process that got the same id.
unsigned long long processStartTime(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE *f = std::fopen(path, "re");
    if (!f) return 0;
    char buf[1024];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // The command name in parentheses may hold blanks: count from the last ')'.
    char *p = std::strrchr(buf, ')');
    if (!p) return 0;
    ++p;
    for (int field = 3; field < 22 && *p; ++field) {
        while (*p == ' ') ++p;
        while (*p && *p != ' ') ++p;
    }
    return std::strtoull(p, nullptr, 10);
}

int removeEntry(const char *path, const struct stat *, int, struct FTW *) {
    std::remove(path);
    return 0;
}

void removeTree(const std::string &path) {
    // Depth first, never following links.
    nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

// "<pid>-XXXXXX": the pid, or 0 when the name is not an instance folder's.
pid_t instancePid(const char *name) {
    const char *dash = std::strchr(name, '-');
    if (!dash || dash == name || std::strlen(dash + 1) != 6) return 0;
    long long v = 0;
    for (const char *p = name; p < dash; ++p) {
        if (*p < '0' || *p > '9' || v > 100000000) return 0;
        v = v * 10 + (*p - '0');
    }
    return static_cast<pid_t>(v);
}

// Six letters and digits, as mkdtemp picks them.
std::string randomSuffix() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr size_t kSuffixLength = 6;
    unsigned char bytes[kSuffixLength];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Without the system's source the name is still unique among this
        // user's live processes: the pid leads it, and open() refuses a
        // folder that is already there.
        static std::atomic<unsigned> counter{0};
        unsigned long long x = static_cast<unsigned long long>(time(nullptr)) ^ (counter.fetch_add(1) * 0x9E3779B9u);
        for (unsigned char &b : bytes) b = static_cast<unsigned char>(x >>= 5);
    }
    std::string out;
    for (unsigned char b : bytes) out.push_back(kLetters[b % (sizeof kLetters - 1)]);
    return out;
}

std::string defaultRoot() {
    const char *t = std::getenv("TMPDIR");
    if (t && t[0] == '/') return t;
    return "/tmp";
}

// True when the process recorded in an instance folder is still running.
bool instanceOwnerAlive(const std::string &folder, pid_t pid) {
    if (pid <= 0) return false;
    if (kill(pid, 0) != 0 && errno == ESRCH) return false;
    // The id is in use: it is still the owner unless the recorded start
    // time says it is a later process.
    unsigned long long recorded = 0;
    std::string owner = folder + "/" + kOwnerFile;
    if (FILE *f = std::fopen(owner.c_str(), "re")) {
        long long filePid = 0;
        if (std::fscanf(f, "%lld %llu", &filePid, &recorded) != 2 || filePid != pid) recorded = 0;
        std::fclose(f);
    }
    unsigned long long now = processStartTime(pid);
    return recorded == 0 || now == 0 || recorded == now;
}

}  // namespace

PrivateTempFolder::PrivateTempFolder(std::string rootFolder) : root(std::move(rootFolder)) {
    if (root.empty()) root = defaultRoot();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    user = root + "/tavro-" + std::to_string(static_cast<unsigned long>(geteuid()));
    planned = user + "/" + std::to_string(static_cast<long>(getpid())) + "-" + randomSuffix();
}

bool PrivateTempFolder::openUserFolder() {
    if (mkdir(user.c_str(), 0700) != 0 && errno != EEXIST) {
        err = errno;
        return false;
    }
    // Whatever is there must be a real directory of this user: a link or a
    // folder that someone else made could hand our files to them.
    struct stat st;
    if (lstat(user.c_str(), &st) != 0) {
        err = errno;
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        err = EPERM;
        return false;
    }
    if ((st.st_mode & 077) != 0 && chmod(user.c_str(), 0700) != 0) {
        err = errno;
        return false;
    }
    return true;
}

bool PrivateTempFolder::open() {
    if (!instance.empty()) return true;
    if (!openUserFolder()) return false;
    // Made exclusively: a folder already there is someone else's.
    if (mkdir(planned.c_str(), 0700) != 0) {
        err = errno;
        return false;
    }
    instance = planned;
    std::string owner = instance + "/" + kOwnerFile;
    int fd = ::open(owner.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        char line[64];
        int n = std::snprintf(line, sizeof line, "%ld %llu\n", static_cast<long>(getpid()), processStartTime(getpid()));
        // Without the record the folder is still usable: the cleaner then
        // goes by the process id alone.
        ssize_t written = write(fd, line, static_cast<size_t>(n));
        (void)written;
        close(fd);
    }
    err = 0;
    return true;
}

void PrivateTempFolder::clean() {
    if (instance.empty()) return;
    removeTree(instance);
    instance.clear();
}

int PrivateTempFolder::cleanStale() {
    if (!openUserFolder()) return 0;
    DIR *d = opendir(user.c_str());
    if (!d) {
        err = errno;
        return 0;
    }
    std::vector<std::string> stale;
    while (struct dirent *e = readdir(d)) {
        if (IsShortLivedTempName(e->d_name)) {
            std::string path = user + "/" + e->d_name;
            struct stat st;
            if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                time(nullptr) - st.st_mtime > kStaleShortLivedSeconds)
                stale.push_back(path);
            continue;
        }
        pid_t pid = instancePid(e->d_name);
        // Folders of this process (other instances of this class) are
        // never stale.
        if (pid <= 0 || pid == getpid()) continue;
        std::string path = user + "/" + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
        if (!instanceOwnerAlive(path, pid)) stale.push_back(path);
    }
    closedir(d);
    for (const std::string &path : stale) removeTree(path);
    return static_cast<int>(stale.size());
}

namespace {

struct ProcessFolder {
    ProcessFolder() : userValid(folder.openUserFolder()) {
        // The folders of instances that ended without removing theirs
        // (killed, crashed) go at the first use of any of these folders.
        if (userValid) folder.cleanStale();
    }
    PrivateTempFolder folder;
    const bool userValid;
    std::once_flag made;
};

ProcessFolder &TheProcessFolder() {
    // Never destroyed: the exit handler below removes the folder, and
    // threads may still write temp files while statics are torn down.
    static ProcessFolder *p = new ProcessFolder();
    return *p;
}

}  // namespace

PrivateTempFolder &ProcessTempFolder() {
    ProcessFolder &p = TheProcessFolder();
    std::call_once(p.made, [&p] {
        p.folder.open();
        // Removed at exit, also when an error ends the program through
        // exit(); a killed process leaves it to the next start's sweep.
        std::atexit([] { TheProcessFolder().folder.clean(); });
    });
    return p.folder;
}

const std::string &ProcessTempFolderPath() {
    static const std::string none;
    const ProcessFolder &p = TheProcessFolder();
    return p.userValid ? p.folder.plannedFolder() : none;
}

void MakeProcessTempFolderFor(const char *path) {
    const std::string &planned = ProcessTempFolderPath();
    if (path && !planned.empty() && std::strncmp(path, planned.c_str(), planned.size()) == 0 &&
        path[planned.size()] == '/')
        ProcessTempFolder();
}

const std::string &ProcessUserTempFolder() {
    static const std::string none;
    const ProcessFolder &p = TheProcessFolder();
    return p.userValid ? p.folder.userFolder() : none;
}

bool IsShortLivedTempName(const char *name) {
    constexpr const char *kPrefix = "tavro-";
    constexpr const char *kSuffix = ".cfg";
    const size_t n = std::strlen(name), prefix = std::strlen(kPrefix), suffix = std::strlen(kSuffix);
    if (n <= prefix + suffix || std::strncmp(name, kPrefix, prefix) != 0 ||
        std::strcmp(name + n - suffix, kSuffix) != 0)
        return false;
    for (size_t i = prefix; i < n - suffix; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

}  // namespace plat
