#pragma once
// The question whether a document may play multimedia, as the dialog
// "CProtectDlg" of the Qt prompt, and the program's media players over Qt
// Multimedia.
class QWidget;

namespace plat {
class QtPrompt;
}

namespace tavro {

// Registers the dialog on the prompt.
void RegisterProtectDialog(plat::QtPrompt *prompt);
// The Qt Multimedia backend, the players, the trust check and the clip
// preparation, installed for the program.
void InstallProgramMedia(plat::QtPrompt *prompt);

}  // namespace tavro
