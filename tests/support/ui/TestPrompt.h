#pragma once
// Prompts answered from a script, in order. A prompt with no scripted
// answer, or of another kind than the next answer, fails the running test
// and is answered Cancel; answers left over when it is destroyed fail it too.
#include "ui/core/Prompt.h"

#include <deque>
#include <variant>

namespace plat::test {

class TestPrompt : public Prompt {
public:
    ~TestPrompt() override;

    // The script.
    void answerMessageBox(Answer answer) { script_.push_back(answer); }
    // Made in place: a moved variant trips g++ 12's maybe-uninitialized
    // warning on the font answer's optional.
    void answerFileDialog(std::optional<FileDialogResult> result) {
        script_.emplace_back(std::in_place_type<FileAnswer>, FileAnswer{std::move(result)});
    }
    void answerColor(std::optional<ColorRef> color) { script_.push_back(ColorAnswer{color}); }
    void answerFont(std::optional<FontChoice> font) { script_.push_back(FontAnswer{std::move(font)}); }
    // The named dialog answers with these fields merged into the caller's.
    void answerDialog(std::string name, Answer answer, DialogFields fields = {}) {
        script_.push_back(DialogAnswer{std::move(name), answer, std::move(fields)});
    }
    size_t unanswered() const { return script_.size(); }

    Answer messageBox(const MessageBoxRequest &request) override;
    using Prompt::messageBox;
    std::optional<FileDialogResult> fileDialog(const FileDialogRequest &request) override;
    std::optional<ColorRef> chooseColor(ColorRef initial) override;
    std::optional<FontChoice> chooseFont(const FontChoice &initial) override;
    Answer runDialog(const std::string &name, DialogFields &fields) override;
    std::unique_ptr<Progress> beginProgress(const std::string &title, bool cancellable) override;

    // What was asked, in order.
    const std::vector<MessageBoxRequest> &messageBoxes() const { return messageBoxes_; }
    const std::vector<FileDialogRequest> &fileDialogs() const { return fileDialogs_; }
    const std::vector<std::string> &dialogs() const { return dialogs_; }
    const std::vector<std::string> &progressTitles() const { return progressTitles_; }
    // Makes the next progress boxes report Cancel.
    void setProgressCancelled(bool cancelled) { progressCancelled_ = cancelled; }

private:
    struct FileAnswer {
        std::optional<FileDialogResult> result;
    };
    struct ColorAnswer {
        std::optional<ColorRef> color;
    };
    struct FontAnswer {
        std::optional<FontChoice> font;
    };
    struct DialogAnswer {
        std::string name;
        Answer answer;
        DialogFields fields;
    };
    using Scripted = std::variant<Answer, FileAnswer, ColorAnswer, FontAnswer, DialogAnswer>;

    // Takes the next answer when it is of kind T; otherwise fails the test.
    template <class T>
    bool next(const std::string &what, T *answer);

    std::deque<Scripted> script_;
    std::vector<MessageBoxRequest> messageBoxes_;
    std::vector<FileDialogRequest> fileDialogs_;
    std::vector<std::string> dialogs_;
    std::vector<std::string> progressTitles_;
    bool progressCancelled_ = false;
};

}  // namespace plat::test
