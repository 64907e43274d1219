#pragma once
// The start-up steps "--timing" prints: each step's start and end in
// milliseconds since the program was launched, written to standard error
// as the step ends, once per step name (the first page render, not every
// one). Nothing is measured or printed unless the program turned it on.
#include <string>

namespace plat {

// Turns the timing on; called first thing in main. The launch is placed
// the process's CPU time before now: until main, loading the program and
// its static initialisers are all the process has done.
void EnableStartupTiming();
bool StartupTimingEnabled();
// Milliseconds since the launch (0 when the timing is off).
double StartupMs();
// Prints "timing: NAME START -> END ms (LENGTH) DETAIL" the first time a
// step of that name ends; later ones are dropped. Safe from any thread.
void ReportStartupStep(const char *name, double startMs, double endMs, const std::string &detail = {});
// Whether a step of that name has been reported.
bool StartupStepReported(const char *name);

// One step over a scope: started when made, reported when it goes (or at
// finish(), with a detail), with the CPU time its thread spent in it (on a
// loaded machine the wall time includes waiting for a processor).
class StartupStep {
public:
    explicit StartupStep(const char *name);
    ~StartupStep() { finish(); }
    StartupStep(const StartupStep &) = delete;
    StartupStep &operator=(const StartupStep &) = delete;
    void finish(const std::string &detail = {});

private:
    const char *name_;
    double start_ = 0;
    double cpuStart_ = 0;
    bool done_ = false;
};

}  // namespace plat
