#pragma once
// The question whether a document may play multimedia, as the dialog
// "CProtectDlg" of the Qt prompt.
class QWidget;

namespace plat {
class QtPrompt;
}

namespace tavro {

// Registers the dialog on the prompt.
void RegisterProtectDialog(plat::QtPrompt *prompt);

}  // namespace tavro
