#include "editormodule/ui/StampEntries.h"

#include <QString>

#include "base/Utf16.h"
#include "editormodule/CTavroEditorModuleApp.h"
#include "editormodule/EditorModuleEntries.h"
#include "editormodule/TavroEditorModule.h"
#include "editormodule/stamps/HeaderFooterData.h"
#include "editormodule/stamps/WatermarkData.h"
#include "editormodule/stamps/ui/CHeaderFooterDlg.h"
#include "editormodule/stamps/ui/CWatermarkDlg.h"

namespace tavro {
namespace {

stamps::StampTexts TextsOf(const CTavroEditorModuleApp &app) {
    return [&app](int id) { return QString::fromStdString(app.strings().text(id)); };
}

std::u16string PathOf(const char16_t *path) { return path ? std::u16string(path) : std::u16string(); }

}  // namespace

int ShowSetWatermark(const CTavroEditorModuleApp &app, const char16_t *pdfPath, char16_t *outPath, int mode) {
    stamps::CWatermarkDlg dialog(PathOf(pdfPath), mode, nullptr, TextsOf(app));
    if (dialog.exec() != QDialog::Accepted) return kModuleCancelled;
    return ReportProducedPath(dialog.resultPath(), outPath);
}

int ShowSetWatermarkEx(const CTavroEditorModuleApp &app, const char16_t *pdfPath, int mode, CPDFBook *book,
                       stamps::CWatermarkData *data) {
    if (!book) return kModuleCancelled;
    stamps::CWatermarkDlg dialog(PathOf(pdfPath), mode, nullptr, TextsOf(app));
    dialog.SetBook(book);
    dialog.SetRecord(data);
    // The host's working file, which the dialog never deletes.
    dialog.SetWorkingPath(plat::Utf16ToUtf8(PathOf(pdfPath)));
    return dialog.exec() == QDialog::Accepted ? kModuleDone : kModuleCancelled;
}

int ShowSetHeaderFooter(const CTavroEditorModuleApp &app, int footer, const char16_t *pdfPath, CPDFBook *book,
                        stamps::HeaderFooterList *items) {
    if (!book || !items) return kModuleCancelled;
    stamps::CHeaderFooterDlg dialog(PathOf(pdfPath), nullptr, items, footer != 0, book, TextsOf(app));
    return dialog.exec() == QDialog::Accepted ? kModuleDone : kModuleCancelled;
}

}  // namespace tavro
