#pragma once
// Outside programs: the desktop's opener for addresses and files, and a new
// process of this program. Never through a shell.
#include <string>
#include <vector>

namespace plat {

class Launcher {
public:
    virtual ~Launcher() = default;
    // Opens a web or mail address (http, https, ftp, mailto) or an existing
    // local file with the desktop's opener, after the user agreed to the
    // question (an empty question: the caller has asked already). False when
    // refused, not allowed or not started.
    virtual bool open(const std::string &target, const std::string &question) = 0;
    // Starts this program again with these arguments (not including argv[0]).
    virtual bool startSelf(const std::vector<std::string> &arguments) = 0;
};

// True for the addresses and files open() may hand to the desktop.
bool IsOpenableTarget(const std::string &target);

}  // namespace plat
