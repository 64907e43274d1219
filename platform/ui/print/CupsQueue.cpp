#include "ui/print/CupsQueue.h"

#include <cups/cups.h>

#include <algorithm>

namespace plat {
namespace {

// The scheduler's job list, freed with the count it came with.
class JobList {
public:
    JobList() = default;
    JobList(const JobList &) = delete;
    JobList &operator=(const JobList &) = delete;
    ~JobList() {
        if (jobs_) cupsFreeJobs(count_, jobs_);
    }
    int fetch(const std::string &printer) {
        count_ = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs_, printer.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
        return std::max(count_, 0);
    }

private:
    cups_job_t *jobs_ = nullptr;
    int count_ = 0;
};

}  // namespace

int QueuedJobCount(const std::string &printer) {
    if (printer.empty()) return 0;
    JobList list;
    return list.fetch(printer);
}

}  // namespace plat
