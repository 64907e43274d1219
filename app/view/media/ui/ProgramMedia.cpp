#include "view/media/ui/ProgramMedia.h"

#include "ui/qt/QtMediaModule.h"
#include "view/media/MediaPlayers.h"
#include "view/media/ui/CMediaDlg.h"
#include "view/media/ui/CProtectDlg.h"

namespace tavro {

void InstallProgramMedia(plat::QtPrompt *prompt) {
    RegisterProtectDialog(prompt);
    plat::InstallQtMediaModule();
    InstallMediaWindows();
    InstallMediaPlayers();
}

}  // namespace tavro
