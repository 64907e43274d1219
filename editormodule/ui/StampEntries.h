#pragma once
// What the watermark and header/footer entry points do with their dialogs,
// apart from the export itself: on a file (the dialog's own book; only
// mode 2 produces a file) and on the host's open book with its settings
// record or item list, changed in place.
#include "editormodule/stamps/StampDialogRules.h"

class CPDFBook;

namespace tavro {

class CTavroEditorModuleApp;

// Modes 0 and 1 produce nothing, so a confirmed dialog gives 3 (255
// without outPath); mode 2 gives 2 with the copy without watermarks; 1
// when the dialog did not end with OK.
int ShowSetWatermark(const CTavroEditorModuleApp &app, const char16_t *pdfPath, char16_t *outPath, int mode);
// The dialog on the host's book, pdfPath its working file (none: the
// dialog writes one): 2 when confirmed, with data changed in place, else 1.
int ShowSetWatermarkEx(const CTavroEditorModuleApp &app, const char16_t *pdfPath, int mode, CPDFBook *book,
                       stamps::CWatermarkData *data);
// The header (footer nonzero: the footer) dialog on the host's book: 2
// when confirmed, with items replaced by the edited ones, else 1 (items
// unchanged).
int ShowSetHeaderFooter(const CTavroEditorModuleApp &app, int footer, const char16_t *pdfPath, CPDFBook *book,
                        stamps::HeaderFooterList *items);

}  // namespace tavro
