#include "forms/js/PDFJSApi.h"

#include <memory>
#include <utility>
#include <vector>

#include "base/StartupTiming.h"
#include "forms/js/PDFJSCallbackImpl.h"
#include "forms/js/PDFJSEngine.h"
#include "forms/js/ScriptDocument.h"
#include "platform/base/Utf16.h"

namespace {

std::string Utf8(const std::u16string &text) { return plat::Utf16ToUtf8(text); }

// What an image field's action calls: asks the view to let the user pick
// an image for the field whose event is running.
constexpr char kImageEditDefinition[] =
    "function Tavro_ImageEdit() { return gg.sendAppMessage('SelectImage;' + 'focus=' + event.targetName); }";

PDFJSCallbackImpl *Host() { return dynamic_cast<PDFJSCallbackImpl *>(PDFJSEngine::Get()->GetCallback()); }

// The program's engine, waiting for its first script: starting SpiderMonkey
// costs more than showing a page, and most documents run no script.
struct PendingStart {
    bool pending = false;
    std::u16string library, loginName;
    // Registered before the start, in order.
    std::vector<std::pair<std::u16string, tavro::ScriptDocument *>> documents;
};

PendingStart &Pending() {
    static PendingStart pending;
    return pending;
}

void RegisterWithEngine(const std::u16string &uid, tavro::ScriptDocument *doc) {
    if (PDFJSCallbackImpl *host = Host()) host->RegisterDocument(Utf8(uid), doc);
    PDFJSEngine *engine = PDFJSEngine::Get();
    engine->RegisterDocument(Utf8(uid));
    const std::u16string start = doc ? doc->TakeStartScript() : std::u16string();
    if (start.empty()) return;
    if (engine->SelectDocument(Utf8(uid))) engine->RunScript(Utf8(start));
    engine->Unlock();
}

// Starts a pending engine; whether the engine runs.
bool EngineRuns() {
    PendingStart &p = Pending();
    if (!p.pending) return PDFJSEngine::Get()->IsStarted();
    p.pending = false;
    plat::StartupStep step("script engine");
    std::vector<std::pair<std::u16string, tavro::ScriptDocument *>> documents = std::move(p.documents);
    p.documents.clear();
    if (!PDFJS_Init(p.library)) return false;
    PDFJS_SetIdentity(u"", u"", p.loginName, u"");
    for (const auto &[uid, doc] : documents) RegisterWithEngine(uid, doc);
    return true;
}

}  // namespace

bool PDFJS_IsAvailable() { return Pending().pending || PDFJSEngine::Get()->IsStarted(); }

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

bool PDFJS_SelectDocument(const std::u16string &uid) {
    EngineRuns();
    return PDFJSEngine::Get()->SelectDocument(Utf8(uid));
}

void PDFJS_Unlock(const std::u16string &) { PDFJSEngine::Get()->Unlock(); }

void PDFJS_RegisterDocument(const std::u16string &uid, tavro::ScriptDocument *doc) {
    PendingStart &p = Pending();
    if (!p.pending) {
        RegisterWithEngine(uid, doc);
        return;
    }
    std::erase_if(p.documents, [&](const auto &d) { return d.first == uid; });
    p.documents.emplace_back(uid, doc);
}

void PDFJS_UnregisterDocument(const std::u16string &uid) {
    PendingStart &p = Pending();
    if (p.pending) {
        std::erase_if(p.documents, [&](const auto &d) { return d.first == uid; });
        return;
    }
    PDFJSEngine::Get()->UnregisterDocument(Utf8(uid));
    // The engine has stopped the document's timers.
    if (PDFJSCallbackImpl *host = Host()) host->UnregisterDocument(Utf8(uid));
}

void PDFJS_Shutdown() {
    Pending() = PendingStart();
    PDFJSEngine::ShutdownLibrary();
}

void PDFJS_RunFieldEvent(const char16_t *source, const char16_t *target, const char16_t *trigger,
                         const std::u16string &script) {
    EngineRuns();
    const std::string s = source ? Utf8(source) : "", t = target ? Utf8(target) : "", g = trigger ? Utf8(trigger) : "";
    PDFJSEngine::Get()->RunFieldEvent(source ? s.c_str() : nullptr, target ? t.c_str() : nullptr,
                                      trigger ? g.c_str() : nullptr, Utf8(script));
}

void PDFJS_RunScript(const std::u16string &script) {
    EngineRuns();
    PDFJSEngine::Get()->RunScript(Utf8(script));
}

std::u16string PDFJS_Evaluate(const std::u16string &script) {
    EngineRuns();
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
    if (PDFJS_IsAvailable()) return false;
    PendingStart &p = Pending();
    p.pending = true;
    p.library = library;
    p.loginName = loginName;
    return true;
}
