// The File backstage's Header, Footer, Watermark and Remove Watermarks: the
// editor module's dialogs on the open book, whose results go in as pending
// edits of the book, saved with the document.
#include <QCoreApplication>

#include "book/CPDFBook.h"
#include "editormodule/ModuleStrings.h"
#include "editormodule/stamps/BookStamps.h"
#include "editormodule/stamps/HeaderFooterData.h"
#include "editormodule/stamps/StampHost.h"
#include "editormodule/stamps/ui/CHeaderFooterDlg.h"
#include "editormodule/stamps/ui/CWatermarkDlg.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CTavroEditorApp.h"

namespace tavro {

namespace {

// The dialogs' texts: the module's table, Korean beside the program when
// the program speaks Korean.
stamps::StampTexts ModuleDialogTexts() {
    static const ModuleStrings *strings = [] {
        auto *s = new ModuleStrings;
        CTavroEditorApp *app = CTavroEditorApp::instance();
        if (app && app->language() == "kor")
            s->LoadTable(QCoreApplication::applicationDirPath().toStdString() + "/" + kModuleKoreanTable);
        return s;
    }();
    return [](int id) { return QString::fromStdString(strings->text(id)); };
}

}  // namespace

bool CMainFrame::RunStampCommand(int id) {
    if (id != kCmdHeader && id != kCmdFooter && id != kCmdWatermark && id != kCmdRemoveWatermarks) return false;
    CPDFBook *book = activeView_ ? activeView_->book() : nullptr;
    if (!book || !book->IsOpen()) return true;
    switch (id) {
        case kCmdHeader:
        case kCmdFooter: {
            const bool footer = id == kCmdFooter;
            stamps::HeaderFooterList items = stamps::ReadHeaderFooterItems(*book);
            stamps::CHeaderFooterDlg dialog(u"", this, &items, footer, book, ModuleDialogTexts());
            if (dialog.exec() == QDialog::Accepted) stamps::ApplyHeaderFooterItems(*book, items, footer);
            break;
        }
        case kCmdWatermark: {
            const std::vector<stamps::ListedWatermark> listed = stamps::ListWatermarks(*book);
            stamps::CWatermarkData record;
            stamps::CWatermarkDlg dialog(u"", listed.empty() ? 1 : 0, this, ModuleDialogTexts());
            dialog.SetBook(book);
            dialog.SetRecord(&record);
            if (dialog.exec() != QDialog::Accepted) break;
            const int chosen = dialog.chosenIndex();
            const int32_t replacing = chosen >= 0 && chosen < int(listed.size()) ? listed[size_t(chosen)].form : 0;
            stamps::ApplyWatermarkRecord(*book, record, replacing);
            break;
        }
        case kCmdRemoveWatermarks: stamps::RemoveWatermark(*book, 0); break;
        default: break;
    }
    return true;
}

}  // namespace tavro
