#pragma once
// plat::Launcher: QDesktopServices for addresses and files after the user
// agreed, QProcess with an argument list for this program.
#include "ui/core/Launcher.h"

namespace plat {

class Prompt;

class QtLauncher : public Launcher {
public:
    // Questions go to this prompt (null: the installed one).
    explicit QtLauncher(Prompt *prompt = nullptr) : prompt_(prompt) {}
    bool open(const std::string &target, const std::string &question) override;
    bool startSelf(const std::vector<std::string> &arguments) override;

private:
    Prompt *prompt_;
};

}  // namespace plat
