// The frame's commands that run the shell's dialogs: the quick-access
// customisation, the preferences, the document properties (the view leaves
// its command to the frame) and its security tab, the shortcut list and the
// dialog of the form download command.
#include <QMetaObject>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "shell/FramePanes.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CAcceleratorDlg.h"
#include "shell/ui/CAccessFacebook.h"
#include "shell/ui/CCustomQuickAccessPage.h"
#include "shell/ui/CDocInfoDlg.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CPreferencesDlg.h"

namespace tavro {

namespace {
constexpr int kSecurityTab = 1;
}  // namespace

bool CMainFrame::RunDialogCommand(int id) {
    CPDFBook *book = activeView_ ? activeView_->book() : nullptr;
    switch (id) {
        case kCmdCustomizeQuickAccess: {
            CustomizeDialog dialog(ribbon_, QuickAccessCandidates(), this);
            dialog.exec();
            return true;
        }
        case kCmdPreferences: {
            CPreferencesDlg dialog(this);
            if (dialog.exec() == QDialog::Accepted) {
                // The backdrop and the page options as the dialog stored them.
                view()->redrawAll();
            }
            return true;
        }
        case kCmdDocumentProperties:
        case kCmdSecuredDocument: {
            if (!book || !book->IsOpen()) return true;
            CDocInfoDlg dialog(this);
            dialog.m_book = book;
            dialog.m_initialTab = id == kCmdSecuredDocument ? kSecurityTab : 0;
            dialog.m_refreshView = [this] {
                // Posted, as the view's Refresh command reaches it after OK.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (activeView_) activeView_->runCommand(kCmdRefresh);
                    },
                    Qt::QueuedConnection);
            };
            dialog.exec();
            return true;
        }
        case kCmdShortcut: {
            CAcceleratorDlg dialog(this);
            dialog.exec();
            return true;
        }
        case kCmdDownloadForm: {
            CAccessFacebook dialog(this);
            dialog.exec();
            return true;
        }
        default: return RunStampCommand(id) || RunFileRewriteCommand(id);
    }
}

}  // namespace tavro
