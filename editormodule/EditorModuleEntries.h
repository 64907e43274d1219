#pragma once
// What the exported entry points do, apart from the export itself, so that
// hosts' calls are tested headless on the seam's prompt. Paths are UTF-16
// at the boundary and UTF-8 inside.
#include <string>

class CPDFBook;

namespace tavro {

class CTavroEditorModuleApp;

// A file entry point's answer for what its dialog produced: 255 without a
// buffer, 3 when nothing exists at the path or it does not fit in
// kModuleBufferUnits with its NUL, else 2 with the path copied.
int ReportProducedPath(const std::string &produced, char16_t *outPath);

// The five page changes on a file (mode 4 with page 0).
int ShowPageChange(const CTavroEditorModuleApp &app, int mode, const char16_t *pdfPath, char16_t *outPath, int page);
// The extraction dialog on the host's book: 2 when confirmed, else 1.
int ShowExportPageEx(const CTavroEditorModuleApp &app, const char16_t *pdfPath, CPDFBook *book);
// The import file dialog for the host's book: 2 with the chosen path in
// outPath, else 1 (outPath unchanged).
int ShowImportPageEx(const CTavroEditorModuleApp &app, const char16_t *pdfPath, int page, std::u16string *outPath,
                     CPDFBook *book);
// The table-of-contents editor on a file: it opens on the file's outline as
// text, and Apply writes a copy whose outline the edited text gives (2 with
// its path; 3 when the file did not open or the copy failed); 1 when
// cancelled, 255 without a buffer.
int ShowInputBM(const CTavroEditorModuleApp &app, const char16_t *pdfPath, char16_t *outPath);
// The editor on the host's book, preset to initial (none: empty): 2 with
// the edited text in outText when applied, else 1 (outText unchanged).
int ShowInputBMEx(const CTavroEditorModuleApp &app, const char16_t *pdfPath, std::u16string *outText, CPDFBook *book,
                  const std::u16string *initial);

// Save As Type on a file: 2 with the produced file or folder, 3 when
// nothing was produced, 1 when cancelled, 255 without a buffer. format 0
// lets the user choose; defaultName may be null.
int ShowSaveAs(const CTavroEditorModuleApp &app, const char16_t *pdfPath, char16_t *outPath,
               const char16_t *defaultName, int imageSize, int format);

}  // namespace tavro
