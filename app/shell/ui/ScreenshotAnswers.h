#pragma once
// The screenshot run's "--answer": the message boxes after it are answered
// yes (or OK) or no (or Cancel) without showing; every other question goes
// to the prompt that was installed before.
#include <memory>

#include "ui/core/Prompt.h"

namespace tavro {

class AnsweringPrompt : public plat::Prompt {
public:
    AnsweringPrompt(plat::Prompt *next, bool yes) : next_(next), yes_(yes) {}
    void setAnswer(bool yes) { yes_ = yes; }

    plat::Answer messageBox(const plat::MessageBoxRequest &request) override;
    using plat::Prompt::messageBox;
    std::optional<plat::FileDialogResult> fileDialog(const plat::FileDialogRequest &request) override {
        return next_ ? next_->fileDialog(request) : std::nullopt;
    }
    std::optional<plat::ColorRef> chooseColor(plat::ColorRef initial) override {
        return next_ ? next_->chooseColor(initial) : std::nullopt;
    }
    std::optional<plat::FontChoice> chooseFont(const plat::FontChoice &initial) override {
        return next_ ? next_->chooseFont(initial) : std::nullopt;
    }
    plat::Answer runDialog(const std::string &name, plat::DialogFields &fields) override {
        return next_ ? next_->runDialog(name, fields) : plat::Answer::Cancel;
    }
    std::unique_ptr<plat::Progress> beginProgress(const std::string &title, bool cancellable) override {
        return next_ ? next_->beginProgress(title, cancellable) : nullptr;
    }

private:
    plat::Prompt *next_;
    bool yes_;
};

// The answer a box with these buttons takes for yes or no.
plat::Answer AnswerFor(plat::Buttons buttons, bool yes);

}  // namespace tavro
