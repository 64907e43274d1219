#include "forms/js/PDFJSApi.h"

#include <memory>

#include "forms/js/PDFJSCallbackImpl.h"
#include "forms/js/PDFJSEngine.h"
#include "platform/base/Utf16.h"

namespace {

std::string Utf8(const std::u16string &text) { return plat::Utf16ToUtf8(text); }

// What an image field's action calls: asks the view to let the user pick
// an image for the field whose event is running.
constexpr char kImageEditDefinition[] =
    "function Tavro_ImageEdit() { return gg.sendAppMessage('SelectImage;' + 'focus=' + event.targetName); }";

PDFJSCallbackImpl *Host() { return dynamic_cast<PDFJSCallbackImpl *>(PDFJSEngine::Get()->GetCallback()); }

}  // namespace

bool PDFJS_Init(const std::u16string &library) {
    PDFJSEngine *engine = PDFJSEngine::Get();
    if (!engine->Start(Utf8(library), std::make_unique<PDFJSCallbackImpl>())) return false;
    engine->EvaluateGlobal(kImageEditDefinition);
    return true;
}

bool PDFJS_SetIdentity(const std::u16string &corporation, const std::u16string &email, const std::u16string &loginName,
                       const std::u16string &name) {
    PDFJSEngine::Get()->SetIdentity(Utf8(corporation).c_str(), Utf8(email).c_str(), Utf8(loginName).c_str(),
                                    Utf8(name).c_str());
    return true;
}

bool PDFJS_SelectDocument(const std::u16string &uid) { return PDFJSEngine::Get()->SelectDocument(Utf8(uid)); }

void PDFJS_Unlock(const std::u16string &) { PDFJSEngine::Get()->Unlock(); }

void PDFJS_RegisterDocument(const std::u16string &uid, tavro::ScriptDocument *doc) {
    if (PDFJSCallbackImpl *host = Host()) host->RegisterDocument(Utf8(uid), doc);
    PDFJSEngine::Get()->RegisterDocument(Utf8(uid));
}

void PDFJS_UnregisterDocument(const std::u16string &uid) {
    PDFJSEngine::Get()->UnregisterDocument(Utf8(uid));
    // The engine has stopped the document's timers.
    if (PDFJSCallbackImpl *host = Host()) host->UnregisterDocument(Utf8(uid));
}

void PDFJS_Shutdown() { PDFJSEngine::ShutdownLibrary(); }

void PDFJS_RunFieldEvent(const char16_t *source, const char16_t *target, const char16_t *trigger,
                         const std::u16string &script) {
    const std::string s = source ? Utf8(source) : "", t = target ? Utf8(target) : "", g = trigger ? Utf8(trigger) : "";
    PDFJSEngine::Get()->RunFieldEvent(source ? s.c_str() : nullptr, target ? t.c_str() : nullptr,
                                      trigger ? g.c_str() : nullptr, Utf8(script));
}

void PDFJS_RunScript(const std::u16string &script) { PDFJSEngine::Get()->RunScript(Utf8(script)); }

std::u16string PDFJS_Evaluate(const std::u16string &script) {
    return plat::Utf8ToUtf16(PDFJSEngine::Get()->EvaluateToString(Utf8(script)));
}

std::u16string PDFJS_GetLastError() {
    PDFJSCallbackImpl *host = Host();
    return host ? host->lastErrorMessage : std::u16string();
}

int PDFJS_GetLastErrorNumber() {
    PDFJSCallbackImpl *host = Host();
    return host ? host->lastErrorNumber : 0;
}

bool tavro::StartScriptEngine(const std::u16string &library, const std::u16string &loginName) {
    if (!PDFJS_Init(library)) return false;
    PDFJS_SetIdentity(u"", u"", loginName, u"");
    return true;
}
