// The exported entry points of the watermark and header/footer dialogs.
#include "editormodule/TavroEditorModule.h"
#include "editormodule/ui/EditorModuleInstance.h"
#include "editormodule/ui/StampEntries.h"

#define TAVRO_EXPORT __attribute__((visibility("default")))

using tavro::EditorModuleApp;

extern "C" {

TAVRO_EXPORT int TAVRO_ShowSetWatermark(const char16_t *pdfPath, char16_t *outPath, int mode) {
    return tavro::ShowSetWatermark(EditorModuleApp(), pdfPath, outPath, mode);
}

TAVRO_EXPORT int TAVRO_ShowSetWatermark_Ex(const char16_t *pdfPath, int mode, CPDFBook *book,
                                           tavro::stamps::CWatermarkData *data) {
    return tavro::ShowSetWatermarkEx(EditorModuleApp(), pdfPath, mode, book, data);
}

TAVRO_EXPORT int TAVRO_ShowSetHeaderFooter(int footer, const char16_t *pdfPath, CPDFBook *book,
                                           std::vector<std::unique_ptr<tavro::stamps::CHeaderFooterData>> *items) {
    return tavro::ShowSetHeaderFooter(EditorModuleApp(), footer, pdfPath, book, items);
}

}  // extern "C"
