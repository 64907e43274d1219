#pragma once
// plat::Prompt over QMessageBox, QFileDialog, QColorDialog, QFontDialog and
// QProgressDialog; the application's own dialogs are registered by name.
#include "ui/core/Prompt.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

namespace plat {

// Runs one modal dialog over parent on the fields; Ok or Cancel.
using DialogRunner = std::function<Answer(QWidget *parent, DialogFields &fields)>;

// Makes the progress box of beginProgress (the application's own look).
using ProgressFactory =
    std::function<std::unique_ptr<Progress>(QWidget *parent, const std::string &title, bool cancellable)>;

class QtPrompt : public Prompt {
public:
    // Dialogs open over this window (none: over the active window).
    void setParent(QWidget *parent) { parent_ = parent; }
    void registerDialog(const std::string &name, DialogRunner runner) { dialogs_[name] = std::move(runner); }
    // Progress boxes come from the factory (none: a QProgressDialog).
    void setProgressFactory(ProgressFactory factory) { progressFactory_ = std::move(factory); }

    Answer messageBox(const MessageBoxRequest &request) override;
    using Prompt::messageBox;
    std::optional<FileDialogResult> fileDialog(const FileDialogRequest &request) override;
    std::optional<ColorRef> chooseColor(ColorRef initial) override;
    std::optional<FontChoice> chooseFont(const FontChoice &initial) override;
    Answer runDialog(const std::string &name, DialogFields &fields) override;
    std::unique_ptr<Progress> beginProgress(const std::string &title, bool cancellable) override;

private:
    QWidget *parent() const;
    QPointer<QWidget> parent_;
    std::map<std::string, DialogRunner> dialogs_;
    ProgressFactory progressFactory_;
};

// "PDF Files (*.pdf)" lines of a request's filters, joined by ";;".
QString FileDialogFilterText(const std::vector<FileFilter> &filters);

}  // namespace plat
