// The exported entry points of Set Password, the password prompt and
// Reduce File Size.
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

}  // extern "C"
