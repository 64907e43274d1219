#pragma once
// Set Password, the password prompt and Reduce File Size on a PDF file:
// the named dialogs' fields, the Apply checks of the password dialog, and
// what the entry points do (tested headless on the seam's prompt).
#include <string>

#include "editormodule/saveas/FileRewrite.h"
#include "ui/core/Prompt.h"

namespace tavro {

class CTavroEditorModuleApp;

constexpr const char *kEncryptDialog = "CEncryptDlg";
constexpr const char *kDecryptDialog = "CDecryptDlg";
// The password dialog's fields: the level list's selection ("0" to "2"),
// the check boxes ("0" or "1") and the four password edits (UTF-8).
constexpr const char *kEncryptLevel = "level";
constexpr const char *kEncryptNewId = "compress";
constexpr const char *kEncryptRead = "read";
constexpr const char *kEncryptReadPassword = "readPassword";
constexpr const char *kEncryptReadConfirm = "readConfirm";
constexpr const char *kEncryptEdit = "edit";
constexpr const char *kEncryptEditPassword = "editPassword";
constexpr const char *kEncryptEditConfirm = "editConfirm";
constexpr const char *kEncryptNoCopy = "noCopy";
constexpr const char *kEncryptNoPrint = "noPrint";
constexpr const char *kEncryptNoAnnots = "noAnnots";
// The prompt's fields: the file's name, and the password typed.
constexpr const char *kDecryptName = "name";
constexpr const char *kDecryptPassword = "password";

// Passwords shorter than this many characters are refused.
constexpr int kMinPasswordChars = 5;

// What Apply finds wrong: 0, or the string to show (23 no password, 24 a
// short or unconfirmed one) with the field of the edit to focus.
struct EncryptProblem {
    int message = 0;
    const char *focus = nullptr;
};
EncryptProblem CheckEncryptFields(const plat::DialogFields &fields);
// The choice the fields make.
SecurityChoice EncryptChoiceOf(const plat::DialogFields &fields);
// The fields the dialog opens with: captions, the first level, the three
// restrictions and "compress" checked.
plat::DialogFields InitialEncryptFields(const CTavroEditorModuleApp &app);

// The entry points: 2 with the produced file (or the typed password) in
// out, 3 when nothing was produced (or the password is empty), 1 when the
// dialog was cancelled, 255 without out.
int ShowEncrypt(const CTavroEditorModuleApp &app, const char16_t *pdfPath, char16_t *outPath);
int ShowDecrypt(const CTavroEditorModuleApp &app, const char16_t *pdfPath, char16_t *outPassword);
int ShowFileCompactAs(const CTavroEditorModuleApp &app, const char16_t *pdfPath, char16_t *outPath);

}  // namespace tavro
