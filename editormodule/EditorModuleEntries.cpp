#include "editormodule/EditorModuleEntries.h"

#include <sys/stat.h>

#include <vector>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "editormodule/CInputBM.h"
#include "editormodule/CPDFPageChange.h"
#include "editormodule/CPageToAsFile.h"
#include "editormodule/TavroEditorModule.h"
#include "panes/OutlineText.h"
#include "panes/PaneBook.h"
#include "writer/update/OutlineEditor.h"

namespace tavro {
namespace {

std::string PathOf(const char16_t *path) { return path ? plat::Utf16ToUtf8(path) : std::string(); }

// An entry position past every sibling: the entry goes last.
constexpr int kOutlineAppend = 1 << 30;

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

namespace {

// The book's outline replaced by the one the text gives, written to a new
// file of the module's folder; empty when that failed.
std::string RebuildOutlineCopy(const CTavroEditorModuleApp &app, CPDFBook &book, const std::u16string &text) {
    COutlineEditor *editor = OutlineEditorOf(&book);
    if (!editor) return {};
    editor->DeleteAll(true);
    std::vector<OutlineEntry *> made;
    ParseOutlineText(text, [&](int parent, const std::u16string &title, int page) {
        OutlineEntry *under = parent >= 0 && size_t(parent) < made.size() ? made[size_t(parent)] : nullptr;
        OutlineEntry *entry = editor->AddItem(under, kOutlineAppend, title.c_str(), page);
        if (!entry) return -1;
        made.push_back(entry);
        return int(made.size()) - 1;
    });
    // A book saves its edits only once it knows it changed.
    book.m_modified = 1;
    return SaveBookCopy(app, book);
}

}  // namespace

int ShowInputBM(const CTavroEditorModuleApp &app, const char16_t *pdfPath, char16_t *outPath) {
    // A book of its own: the editor opens on its outline as text, and Apply
    // writes a copy with the outline the text gives.
    const std::string path = PathOf(pdfPath);
    CPDFBook book("InputBM");
    const bool opened = !path.empty() && book.OpenFile(path) == 1;
    CInputBM dialog(app, pdfPath ? std::u16string(pdfPath) : std::u16string(), opened ? &book : nullptr);
    if (opened) dialog.SetText(BuildOutlineText(&book, nullptr, 0));
    if (!dialog.DoModal()) return kModuleCancelled;
    if (!outPath) return kModuleNoBuffer;
    return ReportProducedPath(opened ? RebuildOutlineCopy(app, book, dialog.text()) : std::string(), outPath);
}

int ShowInputBMEx(const CTavroEditorModuleApp &app, const char16_t *pdfPath, std::u16string *outText, CPDFBook *book,
                  const std::u16string *initial) {
    CInputBM dialog(app, pdfPath ? std::u16string(pdfPath) : std::u16string(), book);
    if (initial) dialog.SetText(*initial);
    if (!dialog.DoModal()) return kModuleCancelled;
    if (outText) *outText = dialog.text();
    return kModuleDone;
}

int ShowSaveAs(const CTavroEditorModuleApp &app, const char16_t *pdfPath, char16_t *outPath,
               const char16_t *defaultName, int imageSize, int format) {
    CPageToAsFile dialog(app, PathOf(pdfPath), imageSize);
    dialog.SetFormat(format);
    dialog.SetDefaultName(defaultName ? plat::Utf16ToUtf8(defaultName) : std::string());
    if (!dialog.DoModal()) return kModuleCancelled;
    return ReportProducedPath(dialog.outputPath(), outPath);
}

}  // namespace tavro
