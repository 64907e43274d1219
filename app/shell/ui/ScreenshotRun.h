#pragma once
// The screenshot run of "--screenshot": waits until the visible pages are
// painted (at most 30 s), runs the steps in order, each once the view has
// settled, waits the given time, saves the main window with any open dialog
// over it and ends the program.
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

#include "shell/ScreenshotOptions.h"

class CTavroEditorApp;

namespace plat {
class Prompt;
}

namespace tavro {

class AnsweringPrompt;

class ScreenshotRun {
public:
    // The longest wait for the pages, in milliseconds.
    static constexpr int kMaxWaitMs = 30000;

    ScreenshotRun(CTavroEditorApp &app, ScreenshotOptions options);
    ~ScreenshotRun();

    // Starts watching; before start-up, so that a box start-up shows is
    // seen too.
    void start();
    // Start-up is over (the event loop is about to run).
    void startupDone();
    // The picture is saved; the program ends.
    bool done() const { return state_ == State::Done; }
    // 0, or 1 when the document did not open, the wait ran out or a step
    // failed (a save among them).
    int exitCode() const { return exitCode_; }

private:
    enum class State { Waiting, Steps, Commands, Done };
    void poll();
    // The next step; false (and the run finished) when it failed.
    bool runStep(const ScreenshotStep &step);
    void finish(int code);
    bool save();
    void answer(bool yes);
    // Every pane's rows or tree, in the order of their show commands.
    bool dumpPanes(const std::string &path, std::string *error);

    CTavroEditorApp &app_;
    ScreenshotOptions options_;
    QTimer poll_;
    QElapsedTimer clock_;
    State state_ = State::Waiting;
    bool started_ = false;
    qint64 modalSeenAt_ = -1;
    qint64 commandsAt_ = 0;
    size_t nextStep_ = 0;
    size_t nextPassword_ = 0;
    // A step is running (a drag's mouse loop polls too).
    bool inStep_ = false;
    int exitCode_ = 1;
    std::unique_ptr<AnsweringPrompt> answers_;
    plat::Prompt *previousPrompt_ = nullptr;
};

}  // namespace tavro
