// The exported entry points of libTavroEditorModule.so.
#include <cstdlib>

#include "editormodule/CPDFPageChange.h"
#include "editormodule/CTavroEditorModuleApp.h"
#include "editormodule/EditorModuleEntries.h"
#include "editormodule/TavroEditorModule.h"
#include "editormodule/ui/EditorModuleInstance.h"

#define TAVRO_EXPORT __attribute__((visibility("default")))

using tavro::EditorModuleApp;

extern "C" {

TAVRO_EXPORT uint16_t TAVRO_Alloc(void *startGdiplus) { return EditorModuleApp().NewDialogSession(startGdiplus); }

TAVRO_EXPORT int TAVRO_Free(uint16_t session) { return EditorModuleApp().FreeDialogSession(session); }

TAVRO_EXPORT void TAVRO_FreeObj(void *block) { free(block); }

TAVRO_EXPORT int TAVRO_ShowAddEmptyPage(const char16_t *pdfPath, char16_t *outPath, int page) {
    return tavro::ShowPageChange(EditorModuleApp(), tavro::kPageChangeInsert, pdfPath, outPath, page);
}

TAVRO_EXPORT int TAVRO_ShowDeletePage(const char16_t *pdfPath, char16_t *outPath, int page) {
    return tavro::ShowPageChange(EditorModuleApp(), tavro::kPageChangeDelete, pdfPath, outPath, page);
}

TAVRO_EXPORT int TAVRO_ShowDuplicatePage(const char16_t *pdfPath, char16_t *outPath, int page) {
    return tavro::ShowPageChange(EditorModuleApp(), tavro::kPageChangeDuplicate, pdfPath, outPath, page);
}

TAVRO_EXPORT int TAVRO_ShowExportPage(const char16_t *pdfPath, char16_t *outPath) {
    return tavro::ShowPageChange(EditorModuleApp(), tavro::kPageChangeExtract, pdfPath, outPath, 0);
}

TAVRO_EXPORT int TAVRO_ShowImportPage(const char16_t *pdfPath, char16_t *outPath, int page) {
    return tavro::ShowPageChange(EditorModuleApp(), tavro::kPageChangeImport, pdfPath, outPath, page);
}

TAVRO_EXPORT int TAVRO_ShowExportPage_Ex(const char16_t *pdfPath, int, CPDFBook *book) {
    return tavro::ShowExportPageEx(EditorModuleApp(), pdfPath, book);
}

TAVRO_EXPORT int TAVRO_ShowImportPage_Ex(const char16_t *pdfPath, int page, std::u16string *outPath, CPDFBook *book) {
    return tavro::ShowImportPageEx(EditorModuleApp(), pdfPath, page, outPath, book);
}

TAVRO_EXPORT int TAVRO_ShowInputBM(const char16_t *pdfPath, char16_t *outPath) {
    return tavro::ShowInputBM(EditorModuleApp(), pdfPath, outPath);
}

TAVRO_EXPORT int TAVRO_ShowInputBM_Ex(const char16_t *pdfPath, std::u16string *outText, CPDFBook *book) {
    return tavro::ShowInputBMEx(EditorModuleApp(), pdfPath, outText, book, nullptr);
}

TAVRO_EXPORT int TAVRO_ShowInputBM_Ex_InputString(const char16_t *pdfPath, std::u16string *outText, CPDFBook *book,
                                                  const std::u16string *initialText) {
    return tavro::ShowInputBMEx(EditorModuleApp(), pdfPath, outText, book, initialText);
}

}  // extern "C"
