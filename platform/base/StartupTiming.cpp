#include "base/StartupTiming.h"

#include <time.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace {

std::atomic<bool> gEnabled{false};
double gLaunchMs = 0;  // on the monotonic clock; set before any reader runs

double ClockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::mutex &ReportLock() {
    static std::mutex lock;
    return lock;
}

std::set<std::string> &Reported() {
    static std::set<std::string> reported;
    return reported;
}

}  // namespace

namespace plat {

void EnableStartupTiming() {
    gLaunchMs = ClockMs(CLOCK_MONOTONIC) - ClockMs(CLOCK_PROCESS_CPUTIME_ID);
    gEnabled.store(true);
    ReportStartupStep("program load/static init", 0, StartupMs());
}

bool StartupTimingEnabled() { return gEnabled.load(std::memory_order_relaxed); }

double StartupMs() { return StartupTimingEnabled() ? ClockMs(CLOCK_MONOTONIC) - gLaunchMs : 0; }

void ReportStartupStep(const char *name, double startMs, double endMs, const std::string &detail) {
    if (!StartupTimingEnabled()) return;
    std::lock_guard<std::mutex> hold(ReportLock());
    if (!Reported().insert(name).second) return;
    fprintf(stderr, "timing: %-26s %8.1f -> %8.1f ms (%7.1f)%s%s\n", name, startMs, endMs, endMs - startMs,
            detail.empty() ? "" : " ", detail.c_str());
    fflush(stderr);
}

bool StartupStepReported(const char *name) {
    if (!StartupTimingEnabled()) return false;
    std::lock_guard<std::mutex> hold(ReportLock());
    return Reported().count(name) != 0;
}

StartupStep::StartupStep(const char *name)
    : name_(name), start_(StartupMs()), cpuStart_(StartupTimingEnabled() ? ClockMs(CLOCK_THREAD_CPUTIME_ID) : 0) {}

void StartupStep::finish(const std::string &detail) {
    if (done_ || !StartupTimingEnabled()) return;
    done_ = true;
    char cpu[32];
    snprintf(cpu, sizeof cpu, "cpu %.1f", ClockMs(CLOCK_THREAD_CPUTIME_ID) - cpuStart_);
    ReportStartupStep(name_, start_, StartupMs(), detail.empty() ? cpu : std::string(cpu) + " " + detail);
}

}  // namespace plat
