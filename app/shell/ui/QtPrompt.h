#pragma once
// Message boxes and file dialogs on Qt widgets, for the shell until the
// seam's own Qt prompt is in. Dialogs are Qt's own widgets (never the
// desktop's), so a screenshot of the main window can show them.
#include <QPointer>
#include <QWidget>

#include "ui/core/Prompt.h"

namespace tavro {

class QtPrompt : public plat::Prompt {
public:
    // Boxes are owned by the active window, else by this one.
    void setMainWindow(QWidget *window) { main_ = window; }

    plat::Answer messageBox(const plat::MessageBoxRequest &request) override;
    using Prompt::messageBox;
    std::optional<plat::FileDialogResult> fileDialog(const plat::FileDialogRequest &request) override;
    std::optional<plat::ColorRef> chooseColor(plat::ColorRef initial) override;
    std::optional<plat::FontChoice> chooseFont(const plat::FontChoice &initial) override;
    plat::Answer runDialog(const std::string &name, plat::DialogFields &fields) override;
    std::unique_ptr<plat::Progress> beginProgress(const std::string &title, bool cancellable) override;

private:
    QWidget *owner() const;
    QPointer<QWidget> main_;
};

}  // namespace tavro
