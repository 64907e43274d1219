#include "editormodule/SecurityEntries.h"

#include <sys/stat.h>

#include <algorithm>

#include "base/Utf16.h"
#include "editormodule/CTavroEditorModuleApp.h"
#include "editormodule/EditorModuleEntries.h"
#include "editormodule/ModuleStringIds.h"
#include "editormodule/SecurityStringIds.h"
#include "editormodule/TavroEditorModule.h"
#include "ui/core/Services.h"

namespace tavro {
namespace {

std::string PathOf(const char16_t *path) { return path ? plat::Utf16ToUtf8(path) : std::string(); }

const std::string &Field(const plat::DialogFields &fields, const char *name) {
    static const std::string none;
    auto it = fields.find(name);
    return it == fields.end() ? none : it->second;
}

bool Checked(const plat::DialogFields &fields, const char *name) { return Field(fields, name) == "1"; }

// Characters, not bytes, of UTF-8 text.
int CharCount(const std::string &utf8) {
    return int(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool PasswordPairOk(const plat::DialogFields &fields, const char *first, const char *second) {
    const std::string &a = Field(fields, first);
    return a == Field(fields, second) && CharCount(a) >= kMinPasswordChars;
}

}  // namespace

EncryptProblem CheckEncryptFields(const plat::DialogFields &fields) {
    const bool read = Checked(fields, kEncryptRead), edit = Checked(fields, kEncryptEdit);
    if (!read && !edit) return {kStrNoPasswordSet, nullptr};
    if (read && !PasswordPairOk(fields, kEncryptReadPassword, kEncryptReadConfirm))
        return {kStrPasswordTooShort, kEncryptReadPassword};
    if (edit && !PasswordPairOk(fields, kEncryptEditPassword, kEncryptEditConfirm))
        return {kStrPasswordTooShort, kEncryptEditPassword};
    return {};
}

SecurityChoice EncryptChoiceOf(const plat::DialogFields &fields) {
    SecurityChoice c;
    if (Checked(fields, kEncryptRead)) c.openPassword = Field(fields, kEncryptReadPassword);
    if (Checked(fields, kEncryptEdit)) c.permissionsPassword = Field(fields, kEncryptEditPassword);
    // The restrictions count whether or not the permissions password is on.
    c.allowPrint = !Checked(fields, kEncryptNoPrint);
    c.allowCopy = !Checked(fields, kEncryptNoCopy);
    c.allowAnnots = !Checked(fields, kEncryptNoAnnots);
    c.level = std::clamp(std::atoi(Field(fields, kEncryptLevel).c_str()), 0, 2) + kSecurityRc4;
    c.newIdentifier = Checked(fields, kEncryptNewId);
    return c;
}

plat::DialogFields InitialEncryptFields(const CTavroEditorModuleApp &app) {
    plat::DialogFields fields = ModuleDialogCaptions(app, kEncryptCaptions);
    fields[kEncryptLevel] = "0";
    for (const char *on : {kEncryptNewId, kEncryptNoCopy, kEncryptNoPrint, kEncryptNoAnnots}) fields[on] = "1";
    fields[kEncryptRead] = fields[kEncryptEdit] = "0";
    return fields;
}

int ShowEncrypt(const CTavroEditorModuleApp &app, const char16_t *pdfPath, char16_t *outPath) {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return kModuleCancelled;
    plat::DialogFields fields = InitialEncryptFields(app);
    if (prompt->runDialog(kEncryptDialog, fields) != plat::Answer::Ok) return kModuleCancelled;
    if (!outPath) return kModuleNoBuffer;
    // The dialog ends only when the checks pass; a host's fields may not.
    if (CheckEncryptFields(fields).message) return kModuleNoFile;
    const std::string target = app.NewOutputFile();
    if (target.empty()) return kModuleNoFile;
    if (SaveEncryptedFile(PathOf(pdfPath), {}, target, EncryptChoiceOf(fields)) != kRewriteDone) {
        unlink(target.c_str());
        return kModuleNoFile;
    }
    return ReportProducedPath(target, outPath);
}

int ShowDecrypt(const CTavroEditorModuleApp &app, const char16_t *pdfPath, char16_t *outPassword) {
    // The prompt must hand its password somewhere.
    if (!outPassword) return kModuleNoBuffer;
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return kModuleCancelled;
    plat::DialogFields fields = ModuleDialogCaptions(app, kDecryptCaptions);
    const std::string path = PathOf(pdfPath);
    fields[kDecryptName] = path.substr(path.find_last_of('/') + 1);
    if (prompt->runDialog(kDecryptDialog, fields) != plat::Answer::Ok) return kModuleCancelled;
    const std::u16string password = plat::Utf8ToUtf16(Field(fields, kDecryptPassword));
    if (password.empty() || password.size() + 1 > kModuleBufferUnits) return kModuleNoFile;
    password.copy(outPassword, password.size());
    outPassword[password.size()] = 0;
    return kModuleDone;
}

int ShowFileCompactAs(const CTavroEditorModuleApp &app, const char16_t *pdfPath, char16_t *outPath) {
    plat::Prompt *prompt = plat::services().prompt;
    const std::string source = PathOf(pdfPath);
    std::string produced;
    if (prompt && !source.empty()) {
        plat::FileDialogRequest request;
        request.mode = plat::FileDialogRequest::Mode::Save;
        request.title = app.strings().text(kStrCompactTitle);
        request.filters = {{app.strings().text(kStrPdfFilter), {"*.pdf"}}};
        request.defaultExtension = "pdf";
        const size_t slash = source.find_last_of('/'), dot = source.find_last_of('.');
        const std::string stem =
            dot != std::string::npos && (slash == std::string::npos || dot > slash) ? source.substr(0, dot) : source;
        request.fileName = stem + ".pdf";
        const std::optional<plat::FileDialogResult> chosen = prompt->fileDialog(request);
        // The writer replaces a target by rename, the source itself too.
        if (chosen && !chosen->paths.empty() && !chosen->paths[0].empty() &&
            SaveCompactedFile(source, chosen->paths[0]) == kRewriteDone)
            produced = chosen->paths[0];
    }
    return ReportProducedPath(produced, outPath);
}

}  // namespace tavro
