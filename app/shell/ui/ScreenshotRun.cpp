#include "shell/ui/ScreenshotRun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <cstdio>

#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CTavroEditorApp.h"
#include "shell/ui/CUserPasswdDlg.h"
#include "shell/ui/ScreenshotAnswers.h"
#include "shell/ui/ScreenshotInput.h"
#include "shell/ui/fullscreen/CFullScreenFrame.h"
#include "shell/ui/fullscreen/CFullScreenWnd.h"
#include "shell/ui/fullscreen/FullScreenSession.h"
#include "ui/core/Services.h"

namespace tavro {
namespace {

constexpr int kPollMs = 50;
// A box is given this long to paint before the picture is taken.
constexpr int kModalPaintMs = 300;

// A step on the box on top: its control pressed, or its file dialog's
// choice made; both after this poll, since either may start another box.
bool RunDialogStep(QWidget *top, const ScreenshotStep &step, std::string *error) {
    const QString text = QString::fromStdString(step.text);
    if (step.kind == ScreenshotStep::Kind::DialogFile) {
        auto *files = qobject_cast<QFileDialog *>(top);
        if (!files) {
            *error = "the box on top is not a file dialog";
            return false;
        }
        // A folder choice takes the folder itself, not the entry of that
        // name in the folder it was opened on.
        const QString path = QFileInfo(text).absoluteFilePath();
        if (files->fileMode() == QFileDialog::Directory)
            files->setDirectory(path);
        else
            files->selectFile(path);
        QTimer::singleShot(0, files, [files] { static_cast<QDialog *>(files)->accept(); });
        return true;
    }
    auto *button = top->findChild<QAbstractButton *>(text);
    if (!button || !button->isEnabled()) {
        *error = "no enabled control " + step.text + " in the box on top";
        return false;
    }
    QTimer::singleShot(0, button, &QAbstractButton::click);
    return true;
}

}  // namespace

ScreenshotRun::ScreenshotRun(CTavroEditorApp &app, ScreenshotOptions options)
    : app_(app), options_(std::move(options)) {
    poll_.setInterval(kPollMs);
    QObject::connect(&poll_, &QTimer::timeout, [this] { poll(); });
}

ScreenshotRun::~ScreenshotRun() {
    if (!answers_ || plat::services().prompt != answers_.get()) return;
    plat::Services installed = plat::services();
    installed.prompt = previousPrompt_;
    plat::InstallServices(installed);
}

void ScreenshotRun::answer(bool yes) {
    if (answers_) {
        answers_->setAnswer(yes);
        return;
    }
    plat::Services installed = plat::services();
    previousPrompt_ = installed.prompt;
    answers_ = std::make_unique<AnsweringPrompt>(previousPrompt_, yes);
    installed.prompt = answers_.get();
    plat::InstallServices(installed);
}

bool ScreenshotRun::dumpPanes(const std::string &path, std::string *error) {
    auto *frame = dynamic_cast<CMainFrame *>(app_.mainWindow());
    if (!frame) {
        *error = "there is no main frame";
        return false;
    }
    std::string text;
    for (int i = 0; i < kPaneCount; ++i) {
        QDockWidget *dock = frame->paneDock(i);
        text += "# " + dock->objectName().toStdString() + "\t" + dock->windowTitle().toStdString();
        text += dock->isVisible() ? " {shown}\n" : " {hidden}\n";
        if (FramePane *pane = frame->pane(i)) text += pane->dumpRows();
    }
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    FILE *f = fopen(path.c_str(), "wb");
    const bool written = f && fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = f && fclose(f) == 0;
    if (written && closed) return true;
    *error = "cannot write " + path;
    return false;
}

void ScreenshotRun::start() {
    clock_.start();
    poll_.start();
}

void ScreenshotRun::startupDone() {
    started_ = true;
    poll();
}

void ScreenshotRun::poll() {
    if (state_ == State::Done || inStep_) return;
    ShellMainWindow *frame = app_.mainWindow();
    if (!frame) return;
    const bool open = app_.document() && app_.document()->book().IsOpen();
    // The password prompt takes the given answers in order; one more is
    // cancelled as any box left open is.
    if (auto *prompt = dynamic_cast<CUserPasswdDlg *>(QApplication::activeModalWidget());
        prompt && nextPassword_ < options_.passwords.size()) {
        prompt->edit()->setText(QString::fromStdString(options_.passwords[nextPassword_++]));
        prompt->accept();
        modalSeenAt_ = -1;
        return;
    }
    const bool dialogStep =
        state_ == State::Steps && nextStep_ < options_.steps.size() && IsDialogStep(options_.steps[nextStep_].kind);
    if (QWidget *top = QApplication::activeModalWidget()) {
        // A box or dialog is up: it is part of the picture once painted.
        if (modalSeenAt_ < 0) modalSeenAt_ = clock_.elapsed();
        if (dialogStep) {
            if (clock_.elapsed() - modalSeenAt_ < kModalPaintMs) return;
            std::string error;
            modalSeenAt_ = -1;
            if (!RunDialogStep(top, options_.steps[nextStep_++], &error)) {
                fprintf(stderr, "TavroReader: %s\n", error.c_str());
                finish(1);
            }
            return;
        }
        const bool commandsWaited = state_ != State::Commands || clock_.elapsed() >= commandsAt_ + options_.waitMs;
        if (clock_.elapsed() - modalSeenAt_ >= kModalPaintMs && commandsWaited) finish(open ? 0 : 1);
        return;
    }
    modalSeenAt_ = -1;
    if (clock_.elapsed() > kMaxWaitMs) {
        finish(1);
        return;
    }
    if (state_ == State::Waiting) {
        if (started_ && !open) {
            finish(1);
            return;
        }
        if (!open || !frame->view()->settled()) return;
        state_ = State::Steps;
    }
    if (state_ == State::Steps) {
        if (open && !frame->view()->settled()) return;
        // A step on a box waits for the box (at most the run's bound).
        if (dialogStep) return;
        if (nextStep_ < options_.steps.size()) {
            runStep(options_.steps[nextStep_++]);
            return;
        }
        commandsAt_ = clock_.elapsed();
        state_ = State::Commands;
        return;
    }
    // A command may have put the document in full-screen mode: its window is the picture then.
    CFullScreenFrame *fullScreen = ActiveFullScreenFrame();
    const bool settled = fullScreen ? fullScreen->pageWindow()->settled() : frame->view()->settled();
    if (clock_.elapsed() >= commandsAt_ + options_.waitMs && (!open || settled)) finish(0);
}

bool ScreenshotRun::runStep(const ScreenshotStep &step) {
    std::string error;
    bool ok = true;
    inStep_ = true;
    switch (step.kind) {
        case ScreenshotStep::Kind::Command: app_.mainWindow()->postCommand(step.command); break;
        case ScreenshotStep::Kind::Backstage:
            ok = app_.mainWindow()->OpenBackstagePage(step.command);
            if (!ok) error = "no backstage page " + std::to_string(step.command);
            break;
        case ScreenshotStep::Kind::SaveAs:
            ok = app_.document() && app_.document()->book().SaveCopyAs(step.text);
            if (!ok) error = "cannot save " + step.text;
            break;
        case ScreenshotStep::Kind::Answer: answer(step.yes); break;
        case ScreenshotStep::Kind::DumpPanes: ok = dumpPanes(step.text, &error); break;
        default: ok = RunScreenshotInput(app_.mainWindow()->view(), step, &error); break;
    }
    inStep_ = false;
    if (ok) return true;
    fprintf(stderr, "TavroReader: %s\n", error.c_str());
    finish(1);
    return false;
}

bool ScreenshotRun::save() {
    QWidget *frame = app_.mainWindow();
    if (CFullScreenFrame *fullScreen = ActiveFullScreenFrame()) frame = fullScreen;
    QImage shot = frame->grab().toImage();
    QPainter painter(&shot);
    const QPoint origin = frame->mapToGlobal(QPoint(0, 0));
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == frame || !w->isVisible() || !qobject_cast<QDialog *>(w)) continue;
        const QPoint at = w->mapToGlobal(QPoint(0, 0)) - origin;
        // A shaped window shows only inside its mask (platforms without
        // masks draw it whole).
        painter.setClipping(!w->mask().isEmpty());
        if (!w->mask().isEmpty()) painter.setClipRegion(w->mask().translated(at));
        painter.drawPixmap(at, w->grab());
    }
    painter.end();
    const QString path = QString::fromStdString(options_.output);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return shot.save(path, "PNG");
}

void ScreenshotRun::finish(int code) {
    state_ = State::Done;
    poll_.stop();
    if (save()) {
        printf("%s\n", options_.output.c_str());
        fflush(stdout);
        exitCode_ = code;
    } else {
        fprintf(stderr, "TavroReader: cannot write %s\n", options_.output.c_str());
        exitCode_ = 1;
    }
    // Boxes and dialogs are closed, so start-up and the loop can end.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible()) dialog->reject();
    QTimer::singleShot(0, [] { QApplication::exit(0); });
}

}  // namespace tavro
