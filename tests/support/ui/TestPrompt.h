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
    // (Out of line: inlined into a large test, g++ 12 warns of the
    // variant's storage being used uninitialised.)
    void answerMessageBox(Answer answer);
    void answerFileDialog(std::optional<FileDialogResult> result);
    void answerColor(std::optional<ColorRef> color);
    void answerFont(std::optional<FontChoice> font);
    // The named dialog answers with these fields merged into the caller's.
    void answerDialog(std::string name, Answer answer, DialogFields fields = {});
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
    // What the progress boxes were told, in order: "text T", "range A B",
    // "position N".
    const std::vector<std::string> &progressLog() const { return progressLog_; }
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
    std::vector<std::string> progressLog_;
    bool progressCancelled_ = false;
};

}  // namespace plat::test
