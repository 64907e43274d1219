#include "base/OwnedTemp.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace plat {
namespace {

std::string FolderOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ProcessGone(pid_t pid) { return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH; }

// The owner's id when name is lead (".<kind>-") followed by "<pid>-" and at
// least one more letter; 0 otherwise.
pid_t OwnerOf(const std::string &name, const std::string &lead) {
    if (name.compare(0, lead.size(), lead) != 0) return 0;
    const char *digits = name.c_str() + lead.size();
    char *end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || end[1] == '\0' || pid <= 0) return 0;
    return pid_t(pid);
}

}  // namespace

std::string OwnedTempPrefix(const std::string &target, const char *kind) {
    return target + "." + kind + "-" + std::to_string(long(getpid())) + "-";
}

std::string ShortOwnedTempPrefix(const std::string &target, const char *kind) {
    return FolderOf(target) + "/." + kind + "-" + std::to_string(long(getpid())) + "-";
}

int SweepOrphanedTemps(const std::string &target, const char *kind) {
    const std::string folder = FolderOf(target);
    const std::string full = NameOf(target) + "." + kind + "-", shortLead = std::string(".") + kind + "-";
    DIR *dir = opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        pid_t owner = OwnerOf(name, full);
        if (owner == 0) owner = OwnerOf(name, shortLead);
        if (owner != 0 && ProcessGone(owner) && unlink((folder + "/" + name).c_str()) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}

}  // namespace plat
