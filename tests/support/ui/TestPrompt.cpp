#include "support/ui/TestPrompt.h"

#include <gtest/gtest.h>

namespace plat::test {
namespace {

class TestProgress : public Progress {
public:
    TestProgress(bool cancelled, std::vector<std::string> *log) : cancelled_(cancelled), log_(log) {}
    void setText(const std::string &text) override { log_->push_back("text " + text); }
    void setRange(int minimum, int maximum) override {
        log_->push_back("range " + std::to_string(minimum) + " " + std::to_string(maximum));
    }
    void setPosition(int position) override { log_->push_back("position " + std::to_string(position)); }
    bool cancelled() const override { return cancelled_; }

private:
    bool cancelled_;
    std::vector<std::string> *log_;
};

}  // namespace

void TestPrompt::answerMessageBox(Answer answer) { script_.push_back(answer); }

void TestPrompt::answerFileDialog(std::optional<FileDialogResult> result) {
    script_.push_back(FileAnswer{std::move(result)});
}

void TestPrompt::answerColor(std::optional<ColorRef> color) { script_.push_back(ColorAnswer{color}); }

void TestPrompt::answerFont(std::optional<FontChoice> font) { script_.push_back(FontAnswer{std::move(font)}); }

void TestPrompt::answerDialog(std::string name, Answer answer, DialogFields fields) {
    script_.push_back(DialogAnswer{std::move(name), answer, std::move(fields)});
}

TestPrompt::~TestPrompt() {
    if (!script_.empty()) ADD_FAILURE() << script_.size() << " scripted prompt answer(s) were never asked for";
}

template <class T>
bool TestPrompt::next(const std::string &what, T *answer) {
    if (script_.empty()) {
        ADD_FAILURE() << "unscripted prompt: " << what;
        return false;
    }
    if (!std::holds_alternative<T>(script_.front())) {
        ADD_FAILURE() << "prompt out of script order: " << what;
        return false;
    }
    *answer = std::get<T>(std::move(script_.front()));
    script_.pop_front();
    return true;
}

Answer TestPrompt::messageBox(const MessageBoxRequest &request) {
    messageBoxes_.push_back(request);
    Answer a = Answer::Cancel;
    next("message box \"" + request.text + "\"", &a);
    return a;
}

std::optional<FileDialogResult> TestPrompt::fileDialog(const FileDialogRequest &request) {
    fileDialogs_.push_back(request);
    FileAnswer a;
    next("file dialog \"" + request.title + "\"", &a);
    return a.result;
}

std::optional<ColorRef> TestPrompt::chooseColor(ColorRef) {
    ColorAnswer a;
    next("colour dialog", &a);
    return a.color;
}

std::optional<FontChoice> TestPrompt::chooseFont(const FontChoice &) {
    FontAnswer a;
    next("font dialog", &a);
    return a.font;
}

Answer TestPrompt::runDialog(const std::string &name, DialogFields &fields) {
    dialogs_.push_back(name);
    DialogAnswer a{name, Answer::Cancel, {}};
    if (!next("dialog " + name, &a)) return Answer::Cancel;
    EXPECT_EQ(a.name, name) << "the script answers another dialog";
    for (auto &[field, value] : a.fields) fields[field] = value;
    return a.answer;
}

std::unique_ptr<Progress> TestPrompt::beginProgress(const std::string &title, bool) {
    progressTitles_.push_back(title);
    return std::make_unique<TestProgress>(progressCancelled_, &progressLog_);
}

}  // namespace plat::test
