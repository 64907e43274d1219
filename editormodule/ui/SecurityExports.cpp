// The exported entry points of Save As Type, Set Password, the password
// prompt and Reduce File Size.
#include "editormodule/EditorModuleEntries.h"
#include "editormodule/SecurityEntries.h"
#include "editormodule/TavroEditorModule.h"
#include "editormodule/ui/EditorModuleInstance.h"

#define TAVRO_EXPORT __attribute__((visibility("default")))

using tavro::EditorModuleApp;

extern "C" {

TAVRO_EXPORT int TAVRO_ShowEncrypt(const char16_t *pdfPath, char16_t *outPath) {
    return tavro::ShowEncrypt(EditorModuleApp(), pdfPath, outPath);
}

TAVRO_EXPORT int TAVRO_ShowDecrypt(const char16_t *pdfPath, char16_t *outPassword) {
    return tavro::ShowDecrypt(EditorModuleApp(), pdfPath, outPassword);
}

TAVRO_EXPORT int TAVRO_ShowFileCompactAsW(const char16_t *pdfPath, char16_t *outPath) {
    return tavro::ShowFileCompactAs(EditorModuleApp(), pdfPath, outPath);
}

TAVRO_EXPORT int TAVRO_ShowSaveAsDlgW(const char16_t *pdfPath, char16_t *outPath, const char16_t *defaultName,
                                      int imageSize, int format) {
    return tavro::ShowSaveAs(EditorModuleApp(), pdfPath, outPath, defaultName, imageSize, format);
}

}  // extern "C"
