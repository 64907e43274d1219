#pragma once
// A CUPS scheduler of the test's own: cupsd in the foreground on a socket
// in a private folder, with its spool, state and logs there, reached by
// every CUPS client of the process (CUPS_SERVER) while the object lives.
// Stopped, and CUPS_SERVER put back, when it goes away.
#include <sys/types.h>

#include <string>

#include "support/TempDir.h"

namespace tavro::test {

class PrivateCupsd {
public:
    PrivateCupsd();
    ~PrivateCupsd();
    PrivateCupsd(const PrivateCupsd &) = delete;
    PrivateCupsd &operator=(const PrivateCupsd &) = delete;

    // Empty when the scheduler answers; else why it does not.
    const std::string &failure() const { return failure_; }
    const std::string &socket() const { return socket_; }
    // Runs a CUPS command (lpadmin, cupsenable, ...) against this scheduler;
    // its exit status, its output in *out.
    int run(const std::string &commandLine, std::string *out = nullptr) const;
    // The scheduler's log, for a failing test's message.
    std::string log() const;

private:
    TempDir folder_;
    std::string socket_;
    std::string failure_;
    std::string oldServer_;
    bool hadServer_ = false;
    pid_t pid_ = -1;
};

}  // namespace tavro::test
