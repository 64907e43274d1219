#pragma once
// The boundary of libTavroEditorModule.so: the functions it exports by name
// (nothing else leaves it, so its own copies of the engine and the book never
// meet the host's). Texts are UTF-16; a caller's output buffer holds
// kModuleBufferUnits units, the terminating NUL included. Book-based entry
// points take the host's open book and hand texts back through the host's
// strings.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPDFBook;

namespace tavro::stamps {
class CHeaderFooterData;
class CWatermarkData;
}  // namespace tavro::stamps

namespace tavro {

// Units of a caller's output buffer.
constexpr size_t kModuleBufferUnits = 4096;

// What an entry point answers.
constexpr int kModuleCancelled = 1;   // cancelled, or not confirmed
constexpr int kModuleDone = 2;        // done; a file entry point's path copied out
constexpr int kModuleNoFile = 3;      // nothing was produced (or the path did not fit)
constexpr int kModuleNoBuffer = 255;  // no output buffer was given

// The module's file name in the program folder.
constexpr const char *kEditorModuleLibrary = "libTavroEditorModule.so";

}  // namespace tavro

extern "C" {

// Dialog sessions: a handle from 100 on; TAVRO_Free gives nonzero when the
// handle was open.
uint16_t TAVRO_Alloc(void *startGdiplus);
int TAVRO_Free(uint16_t session);
// A block the module allocated, released with the module's free.
void TAVRO_FreeObj(void *block);

// The page changes on a PDF file: an empty page after page, page deleted,
// page duplicated after itself, a page range extracted (to a file, or each
// page to a file of its own in a folder), the pages of another file
// imported after page. outPath receives the produced file (or folder):
// 2 done, 3 nothing produced, 255 without outPath.
int TAVRO_ShowAddEmptyPage(const char16_t *pdfPath, char16_t *outPath, int page);
int TAVRO_ShowDeletePage(const char16_t *pdfPath, char16_t *outPath, int page);
int TAVRO_ShowDuplicatePage(const char16_t *pdfPath, char16_t *outPath, int page);
int TAVRO_ShowExportPage(const char16_t *pdfPath, char16_t *outPath);
int TAVRO_ShowImportPage(const char16_t *pdfPath, char16_t *outPath, int page);
// The same dialogs for the host's open book, which they do not change: 2
// when confirmed (and, for the import, a file was chosen: its path in
// outPath), else 1.
int TAVRO_ShowExportPage_Ex(const char16_t *pdfPath, int ignored, CPDFBook *book);
int TAVRO_ShowImportPage_Ex(const char16_t *pdfPath, int page, std::u16string *outPath, CPDFBook *book);

// The table-of-contents editor: on a file (Apply writes a copy with the
// edited outline: 2 with its path, 3 when nothing was written, 1 when
// cancelled, 255 without outPath); on the host's book from an empty text or
// from initialText: 2 with the edited text in outText when applied, else 1.
int TAVRO_ShowInputBM(const char16_t *pdfPath, char16_t *outPath);
int TAVRO_ShowInputBM_Ex(const char16_t *pdfPath, std::u16string *outText, CPDFBook *book);
int TAVRO_ShowInputBM_Ex_InputString(const char16_t *pdfPath, std::u16string *outText, CPDFBook *book,
                                     const std::u16string *initialText);

// Set Password on a file: an encrypted copy in the module's folder (2 with
// its path, 3 when none was written, 1 when cancelled, 255 without
// outPath). The password prompt: 2 with the typed password in outPassword,
// 3 when it is empty, 1 when cancelled, 255 without outPassword. Reduce
// File Size: the compacted file where the user chose (2 with its path, 3
// when none, 255 without outPath).
int TAVRO_ShowEncrypt(const char16_t *pdfPath, char16_t *outPath);
int TAVRO_ShowDecrypt(const char16_t *pdfPath, char16_t *outPassword);
int TAVRO_ShowFileCompactAsW(const char16_t *pdfPath, char16_t *outPath);

// The watermark dialog on a file: mode 0 edits the file's watermarks, 1
// adds one, 2 writes a copy without any. Only mode 2 produces a file: 2
// with its path; a confirmed mode 0 or 1 gives 3 (255 without outPath); 1
// when cancelled. On the host's book, pdfPath its working file (empty: the
// dialog writes one), the record changed in place: 2 when confirmed, else
// 1. The header (footer nonzero: footer) dialog on the host's book, the
// items replaced by the edited ones on OK: 2 when confirmed, else 1.
int TAVRO_ShowSetWatermark(const char16_t *pdfPath, char16_t *outPath, int mode);
int TAVRO_ShowSetWatermark_Ex(const char16_t *pdfPath, int mode, CPDFBook *book, tavro::stamps::CWatermarkData *data);
int TAVRO_ShowSetHeaderFooter(int footer, const char16_t *pdfPath, CPDFBook *book,
                              std::vector<std::unique_ptr<tavro::stamps::CHeaderFooterData>> *items);
// Save As Type: the pages as text, JPEG pictures (in a folder named after
// defaultName inside the chosen one), HTML or, through a converter of the
// program folder, HWP or Office; format 1 to 7 presets it, 0 lets the user
// choose. 2 with the produced file or folder, 3 when nothing was produced,
// 1 when cancelled, 255 without outPath.
int TAVRO_ShowSaveAsDlgW(const char16_t *pdfPath, char16_t *outPath, const char16_t *defaultName, int imageSize,
                         int format);

}  // extern "C"

// The entry points' types, for hosts that bind them by name.
typedef uint16_t (*TAVRO_AllocFn)(void *);
typedef int (*TAVRO_FreeFn)(uint16_t);
typedef void (*TAVRO_FreeObjFn)(void *);
typedef int (*TAVRO_ShowPageFn)(const char16_t *, char16_t *, int);
typedef int (*TAVRO_ShowExportPageFn)(const char16_t *, char16_t *);
typedef int (*TAVRO_ShowExportPageExFn)(const char16_t *, int, CPDFBook *);
typedef int (*TAVRO_ShowImportPageExFn)(const char16_t *, int, std::u16string *, CPDFBook *);
typedef int (*TAVRO_ShowInputBMFn)(const char16_t *, char16_t *);
typedef int (*TAVRO_ShowInputBMExFn)(const char16_t *, std::u16string *, CPDFBook *);
typedef int (*TAVRO_ShowSetWatermarkFn)(const char16_t *, char16_t *, int);
typedef int (*TAVRO_ShowSetWatermarkExFn)(const char16_t *, int, CPDFBook *, tavro::stamps::CWatermarkData *);
typedef int (*TAVRO_ShowSetHeaderFooterFn)(int, const char16_t *, CPDFBook *,
                                           std::vector<std::unique_ptr<tavro::stamps::CHeaderFooterData>> *);
typedef int (*TAVRO_ShowInputBMExInputStringFn)(const char16_t *, std::u16string *, CPDFBook *, const std::u16string *);
typedef int (*TAVRO_ShowSaveAsDlgWFn)(const char16_t *, char16_t *, const char16_t *, int, int);
