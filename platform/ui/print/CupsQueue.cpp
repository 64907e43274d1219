#include "ui/print/CupsQueue.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>
#include <mutex>

namespace plat {
namespace {

// libcups, loaded when a queue is first asked about: linked, it and the
// dozen libraries below it (TLS, Kerberos, DNS-SD) would be loaded and bound
// at every start of every program. The soname the headers describe.
constexpr char kCupsLibrary[] = "libcups.so.2";

struct CupsLibrary {
    int (*getJobs2)(http_t *http, cups_job_t **jobs, const char *name, int myjobs, int whichjobs);
    void (*freeJobs)(int count, cups_job_t *jobs);
};

// Null when the library cannot be loaded or lacks a function.
const CupsLibrary *LoadCups() {
    static CupsLibrary cups;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        // Kept for the life of the process.
        void *handle = dlopen(kCupsLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        cups.getJobs2 = reinterpret_cast<decltype(cups.getJobs2)>(dlsym(handle, "cupsGetJobs2"));
        cups.freeJobs = reinterpret_cast<decltype(cups.freeJobs)>(dlsym(handle, "cupsFreeJobs"));
        loaded = cups.getJobs2 && cups.freeJobs;
    });
    return loaded ? &cups : nullptr;
}

// The scheduler's job list, freed with the count it came with.
class JobList {
public:
    explicit JobList(const CupsLibrary &cups) : cups_(cups) {}
    JobList(const JobList &) = delete;
    JobList &operator=(const JobList &) = delete;
    ~JobList() {
        if (jobs_) cups_.freeJobs(count_, jobs_);
    }
    int fetch(const std::string &printer) {
        count_ = cups_.getJobs2(CUPS_HTTP_DEFAULT, &jobs_, printer.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
        return std::max(count_, 0);
    }

private:
    const CupsLibrary &cups_;
    cups_job_t *jobs_ = nullptr;
    int count_ = 0;
};

}  // namespace

int QueuedJobCount(const std::string &printer) {
    if (printer.empty()) return 0;
    const CupsLibrary *cups = LoadCups();
    if (!cups) return 0;
    JobList list(*cups);
    return list.fetch(printer);
}

}  // namespace plat
