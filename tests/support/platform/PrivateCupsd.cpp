#include "support/platform/PrivateCupsd.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "support/Fixtures.h"

namespace tavro::test {
namespace {

// cupsd opens its socket within a second; a slow machine gets ten.
constexpr int kStartPolls = 200;
constexpr auto kPollStep = std::chrono::milliseconds(50);

}  // namespace

PrivateCupsd::PrivateCupsd() {
    // Backends such as cups-pdf run with their own rights only under a
    // scheduler started by root.
    if (::geteuid() != 0) {
        failure_ = "a private cupsd runs its backends only when started by root";
        return;
    }
    if (!folder_.valid()) {
        failure_ = "no private folder for cupsd";
        return;
    }
    const std::string root = folder_.path();
    // Filters and backends run as the scheduler's unprivileged user: they
    // pass through the folder and write their scratch files in tmp.
    chmod(root.c_str(), 0755);
    for (const char *sub : {"spool", "cache", "state", "log", "tmp"}) mkdir(folder_.file(sub).c_str(), 0755);
    chmod(folder_.file("tmp").c_str(), 01777);
    socket_ = folder_.file("cups.sock");
    folder_.writeFile("cupsd.conf", "Listen " + socket_ +
                                        "\nLogLevel debug\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                        "</Policy>\n");
    folder_.writeFile("cups-files.conf", "ServerRoot " + root + "\nRequestRoot " + folder_.file("spool") +
                                             "\nCacheDir " + folder_.file("cache") + "\nStateDir " +
                                             folder_.file("state") + "\nTempDir " + folder_.file("tmp") +
                                             "\nErrorLog " + folder_.file("log/error_log") + "\nAccessLog " +
                                             folder_.file("log/access_log") + "\nPageLog " +
                                             folder_.file("log/page_log") + "\nSystemGroup root\n");
    const std::string conf = folder_.file("cupsd.conf"), files = folder_.file("cups-files.conf");
    // Made before the fork: the child only calls exec.
    std::vector<const char *> argv{"cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
        ::execvp("cupsd", const_cast<char *const *>(argv.data()));
        ::_exit(127);
    }
    if (pid_ < 0) {
        failure_ = "cupsd cannot be started";
        return;
    }
    if (const char *old = std::getenv("CUPS_SERVER")) {
        hadServer_ = true;
        oldServer_ = old;
    }
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    struct stat st;
    for (int i = 0; i < kStartPolls; ++i) {
        if (::stat(socket_.c_str(), &st) == 0 && run("lpstat -r") == 0) return;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            failure_ = "cupsd stopped at start: " + log();
            return;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    failure_ = "cupsd did not answer: " + log();
}

PrivateCupsd::~PrivateCupsd() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (hadServer_)
        setenv("CUPS_SERVER", oldServer_.c_str(), 1);
    else
        unsetenv("CUPS_SERVER");
}

int PrivateCupsd::run(const std::string &commandLine, std::string *out) const {
    std::string text;
    const int status = RunTool(commandLine + " 2>&1", &text);
    if (out) *out = text;
    return status;
}

std::string PrivateCupsd::log() const {
    std::string text;
    folder_.readFile("log/error_log", &text);
    return text;
}

}  // namespace tavro::test
