#include "editormodule/EditorModuleEntries.h"

#include <sys/stat.h>

#include "base/Utf16.h"
#include "editormodule/CInputBM.h"
#include "editormodule/CPDFPageChange.h"
#include "editormodule/TavroEditorModule.h"

namespace tavro {
namespace {

std::string PathOf(const char16_t *path) { return path ? plat::Utf16ToUtf8(path) : std::string(); }

}  // namespace

int ReportProducedPath(const std::string &produced, char16_t *outPath) {
    if (!outPath) return kModuleNoBuffer;
    struct stat st;
    if (produced.empty() || stat(produced.c_str(), &st) != 0) return kModuleNoFile;
    const std::u16string wide = plat::Utf8ToUtf16(produced);
    // The caller's buffer holds kModuleBufferUnits units with the NUL.
    if (wide.size() + 1 > kModuleBufferUnits) return kModuleNoFile;
    wide.copy(outPath, wide.size());
    outPath[wide.size()] = 0;
    return kModuleDone;
}

int ShowPageChange(const CTavroEditorModuleApp &app, int mode, const char16_t *pdfPath, char16_t *outPath, int page) {
    CPDFPageChange dialog(app, mode, PathOf(pdfPath), page);
    // How the dialog ended does not matter: what it produced does.
    dialog.DoModal();
    return ReportProducedPath(dialog.outputPath(), outPath);
}

int ShowExportPageEx(const CTavroEditorModuleApp &app, const char16_t *pdfPath, CPDFBook *book) {
    if (!book) return kModuleCancelled;
    CPDFPageChange dialog(app, kPageChangeExtract, PathOf(pdfPath), 0, book);
    return dialog.DoModal() ? kModuleDone : kModuleCancelled;
}

int ShowImportPageEx(const CTavroEditorModuleApp &app, const char16_t *pdfPath, int page, std::u16string *outPath,
                     CPDFBook *book) {
    if (!book) return kModuleCancelled;
    CPDFPageChange dialog(app, kPageChangeImport, PathOf(pdfPath), page, book);
    if (!dialog.DoModal() || dialog.importPath().empty()) return kModuleCancelled;
    if (outPath) *outPath = plat::Utf8ToUtf16(dialog.importPath());
    return kModuleDone;
}

int ShowInputBM(const CTavroEditorModuleApp &app, const char16_t *pdfPath, char16_t *outPath) {
    CInputBM dialog(app, pdfPath ? std::u16string(pdfPath) : std::u16string(), nullptr);
    if (!dialog.DoModal()) return kModuleCancelled;
    return ReportProducedPath({}, outPath);
}

int ShowInputBMEx(const CTavroEditorModuleApp &app, const char16_t *pdfPath, std::u16string *outText, CPDFBook *book,
                  const std::u16string *initial) {
    CInputBM dialog(app, pdfPath ? std::u16string(pdfPath) : std::u16string(), book);
    if (initial) dialog.SetText(*initial);
    if (!dialog.DoModal()) return kModuleCancelled;
    if (outText) *outText = dialog.text();
    return kModuleDone;
}

}  // namespace tavro
