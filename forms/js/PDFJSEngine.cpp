#include "forms/js/PDFJSEngine.h"

#include <js/CompilationAndEvaluation.h>
#include <js/Context.h>
#include <js/Equality.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/Realm.h>
#include <js/SourceText.h>
#include <js/Stack.h>
#include <js/Warnings.h>
#include <jsapi.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "forms/js/PDFJSCallbackImpl.h"
#include "forms/js/ScriptBinding.h"
#include "platform/base/Utf16.h"
#include "ui/core/UiThread.h"

using namespace tavro::js;

namespace {

// The GC heap of the one context (runtime and context in one).
constexpr uint32_t kGcHeapLimit = 25165824;
// Runaway recursion becomes an error before the thread's stack ends.
constexpr size_t kNativeStackQuota = size_t(1) << 20;
// How often the watchdog looks at the running evaluation.
constexpr auto kWatchPeriod = std::chrono::milliseconds(5);
// The number an evaluation ended by the engine itself leaves (out of memory).
constexpr int kEndedErrorNumber = 0x7005;
constexpr char kFileName[] = "JSCODE_APP";
// Longest error text passed on: a script can throw a string of any length,
// and the report is kept, logged and may be shown.
constexpr size_t kMaxErrorMessageBytes = 4096;

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

bool libraryStarted = false;
bool libraryEnded = false;
PDFJSEngine *theEngine = nullptr;

// The process's resident memory: what the GC heap limit does not see
// (array elements, string characters, typed arrays) shows here.
size_t ResidentBytes() {
    FILE *f = fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long pages = 0, resident = 0;
    const int got = fscanf(f, "%lu %lu", &pages, &resident);
    fclose(f);
    return got == 2 ? size_t(resident) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

// The text cut to kMaxErrorMessageBytes, at a UTF-8 character boundary.
std::string BoundedMessage(const char *text) {
    std::string out = text ? text : "";
    if (out.size() <= kMaxErrorMessageBytes) return out;
    size_t end = kMaxErrorMessageBytes;
    while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
    out.resize(end);
    return out + "...";
}

void OnWarning(JSContext *cx, JSErrorReport *report) {
    PDFJSEngine *engine = EngineOf(cx);
    if (engine && engine->GetCallback() && report)
        engine->GetCallback()->ReportError(true, int(report->errorNumber), int(report->lineno),
                                           BoundedMessage(report->message().c_str()).c_str());
}

// Asserted in debug builds; elsewhere the call is refused.
bool OnUiThread() {
    const bool onUiThread = plat::IsUiThread();
    assert(onUiThread && "the script engine is used on the user-interface thread only");
    return onUiThread;
}

const char *ReasonText(int reason) {
    switch (reason) {
        case PDFJSEngine::stopTime: return "the script ran over its time budget and was stopped";
        case PDFJSEngine::stopMemory: return "the script used more memory than allowed and was stopped";
        case PDFJSEngine::stopAlerts: return "the script showed too many messages and was stopped";
        default: return "the script was ended by the engine";
    }
}

}  // namespace

struct PDFJSEngine::Frame {
    std::string uid;  // the document it runs for, empty for the engine's own
    std::chrono::steady_clock::duration allowed{0};
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration paused{0};
    std::chrono::steady_clock::time_point pauseStart;
    bool pausing = false;
    size_t residentBase = ResidentBytes();
    int alerts = 0;
    int reason = stopNone;
};

PDFJSEngine *PDFJSEngine::Get() {
    // The process's one engine (its constructor is private): it lives until
    // Delete, never into static destruction after the library has ended.
    if (!theEngine) theEngine = new PDFJSEngine;
    return theEngine;
}

void PDFJSEngine::Delete() {
    delete theEngine;
    theEngine = nullptr;
}

void PDFJSEngine::ShutdownLibrary() {
    Delete();
    if (libraryStarted && !libraryEnded) JS_ShutDown();
    libraryEnded = true;
}

PDFJSEngine::~PDFJSEngine() { Stop(); }

int PDFJSEngine::Start(const std::string &library, std::unique_ptr<PDFJSCallbackSpec> host) {
    if (!OnUiThread()) return 0;
    if (callback || cx || libraryEnded) return 0;
    if (!libraryStarted) {
        if (!JS_Init()) return 0;
        libraryStarted = true;
    }
    cx = JS_NewContext(kGcHeapLimit);
    if (!cx) return 0;
    JS_SetNativeStackQuota(cx, kNativeStackQuota);
    if (!JS::InitSelfHostedCode(cx)) {
        JS_DestroyContext(cx);
        cx = nullptr;
        return 0;
    }
    JS_SetContextPrivate(cx, this);
    JS::SetWarningReporter(cx, OnWarning);
    JS_AddInterruptCallback(cx, OnInterrupt);
    JS::RealmOptions options;
    JS::RootedObject g(cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    JS::RootedObject s(cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (!g || !s) {
        JS_DestroyContext(cx);
        cx = nullptr;
        return 0;
    }
    global = std::make_unique<JS::PersistentRooted<JSObject *>>(cx, g);
    searchGlobal = std::make_unique<JS::PersistentRooted<JSObject *>>(cx, s);
    currentDoc = std::make_unique<JS::PersistentRooted<JSObject *>>(cx);
    {
        JSAutoRealm inSearch(cx, s);
        JS::InitRealmStandardClasses(cx);
        GuardJsonParse(cx, s);
    }
    globalRealm = JS::EnterRealm(cx, g);
    JS::InitRealmStandardClasses(cx);
    GuardJsonParse(cx, g);
    callback = std::move(host);
    if (auto *impl = dynamic_cast<PDFJSCallbackImpl *>(callback.get()))
        impl->SetTimerRunner(
            [this](const std::string &uid, const std::string &expression) { return runTimer(uid, expression); });
    watchQuit = false;
    watchdog = std::thread([this] { watch(); });
    return DefineStandardObjects(library) ? 1 : 0;
}

std::unique_ptr<PDFJSCallbackSpec> PDFJSEngine::Stop() {
    if (!callback && !cx) return nullptr;
    if (!OnUiThread()) return nullptr;
    {
        std::lock_guard<std::mutex> l(watchMutex);
        watchQuit = true;
    }
    watchWake.notify_all();
    if (watchdog.joinable()) watchdog.join();
    currentDoc.reset();
    searchGlobal.reset();
    global.reset();
    if (cx) {
        JS::LeaveRealm(cx, static_cast<JS::Realm *>(globalRealm));
        JS_DestroyContext(cx);
    }
    cx = nullptr;
    globalRealm = nullptr;
    if (auto *impl = dynamic_cast<PDFJSCallbackImpl *>(callback.get())) impl->SetTimerRunner(nullptr);
    return std::move(callback);
}

void PDFJSEngine::watch() {
    std::unique_lock<std::mutex> l(watchMutex);
    while (!watchQuit) {
        watchWake.wait_for(l, kWatchPeriod);
        if (watchQuit || frames.empty()) continue;
        Frame &f = *frames.back();
        if (f.reason == stopNone && !f.pausing) {
            const auto now = std::chrono::steady_clock::now();
            if (now - f.start - f.paused > f.allowed)
                f.reason = stopTime;
            else if (ResidentBytes() > f.residentBase + limits.memoryCap)
                f.reason = stopMemory;
        }
        // Asked again at every look until the evaluation ends.
        if (f.reason != stopNone) JS_RequestInterruptCallback(cx);
    }
}

int PDFJSEngine::stopReasonOfTop() {
    std::lock_guard<std::mutex> l(watchMutex);
    return frames.empty() ? stopNone : frames.back()->reason;
}

bool PDFJSEngine::OnInterrupt(JSContext *cx) {
    // False ends the evaluation; nothing in the script can catch it.
    return EngineOf(cx)->stopReasonOfTop() == stopNone;
}

bool PDFJSEngine::Alert(const std::string &message, int icon, int type, const std::string &title, int *answer) {
    Frame *f;
    {
        std::lock_guard<std::mutex> l(watchMutex);
        f = frames.empty() ? nullptr : frames.back().get();
        if (f && ++f->alerts > limits.maxAlerts) {
            f->reason = stopAlerts;
            return false;
        }
        if (f) {
            f->pausing = true;
            f->pauseStart = std::chrono::steady_clock::now();
        }
    }
    // Time in the prompt is the user's, not the script's.
    *answer = callback ? callback->Alert(message, icon, type, title) : 0;
    if (f) {
        std::lock_guard<std::mutex> l(watchMutex);
        f->paused += std::chrono::steady_clock::now() - f->pauseStart;
        f->pausing = false;
    }
    return true;
}

void PDFJSEngine::reportFailure(int reason) {
    int number = reason != stopNone ? reason : kEndedErrorNumber;
    int line = 0;
    std::string message = ReasonText(reason);
    if (JS_IsExceptionPending(cx)) {
        JS::ExceptionStack exception(cx);
        if (JS::StealPendingExceptionStack(cx, &exception)) {
            // No side effects: a thrown object's own toString never runs here.
            JS::ErrorReportBuilder report(cx);
            if (report.init(cx, exception, JS::ErrorReportBuilder::NoSideEffects) && report.report()) {
                number = report.report()->errorNumber ? int(report.report()->errorNumber) : kThrownErrorNumber;
                line = int(report.report()->lineno);
                message = BoundedMessage(report.toStringResult().c_str());
            } else {
                number = kThrownErrorNumber;
                message = "uncaught exception";
            }
        }
        JS_ClearPendingException(cx);
    }
    if (callback) callback->ReportError(false, number, line, message.c_str());
}

template <class Body>
bool PDFJSEngine::guarded(Body &&body, bool clearError) {
    if (!OnUiThread() || !cx) return false;
    if (callback && clearError) callback->ClearError();
    // A nested evaluation counts in the outer one's time.
    const std::string uid = frames.empty() ? currentUid : std::string();
    {
        std::lock_guard<std::mutex> l(watchMutex);
        auto frame = std::make_unique<Frame>();
        frame->uid = uid;
        frame->allowed = limits.budget;
        if (!uid.empty()) frame->allowed = std::min(frame->allowed, limits.documentBudget - spentByDocument[uid]);
        if (!frames.empty()) {
            // Time in an alert of the outer one is not its own.
            const Frame &outer = *frames.back();
            const auto until = outer.pausing ? outer.pauseStart : frame->start;
            frame->allowed = std::min(frame->allowed, outer.allowed - (until - outer.start - outer.paused));
        }
        frames.push_back(std::move(frame));
    }
    const bool ok = body();
    int reason;
    std::chrono::steady_clock::duration ran;
    {
        std::lock_guard<std::mutex> l(watchMutex);
        const Frame &f = *frames.back();
        reason = f.reason;
        ran = std::chrono::steady_clock::now() - f.start - f.paused;
        frames.pop_back();
    }
    if (!ok || JS_IsExceptionPending(cx)) reportFailure(reason);
    JS_ClearPendingException(cx);
    // What a stopped script grew goes now, before the next one runs.
    if (reason != stopNone) JS_GC(cx);
    if (frames.empty()) lastStop = reason;
    if (!uid.empty()) chargeDocument(uid, ran);
    return ok && reason == stopNone;
}

bool PDFJSEngine::evaluate(JSObject *scopeRaw, const std::string &utf8, void *rvalp) {
    auto *rval = static_cast<JS::RootedValue *>(rvalp);
    const std::u16string text = plat::Utf8ToUtf16(utf8);
    return guarded([&] {
        JS::SourceText<char16_t> source;
        if (!source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed)) return false;
        JS::CompileOptions options(cx);
        options.setFileAndLine(kFileName, 1);
        if (!scopeRaw) return JS::Evaluate(cx, options, source, rval);
        // The document first: this, names and top-level declarations.
        JS::RootedObjectVector chain(cx);
        if (!chain.append(scopeRaw)) return false;
        return JS::Evaluate(cx, chain, options, source, rval);
    });
}

bool PDFJSEngine::callLibrary(const char *fn, const std::vector<std::string> &strings, bool appFirst,
                              JSObject *docFirst, void *rvalp) {
    auto *rval = static_cast<JS::RootedValue *>(rvalp);
    return guarded([&] {
        JS::RootedValue lib(cx), app(cx);
        if (!JS_GetProperty(cx, *global, "radudod", &lib) || !lib.isObject()) {
            JS_ReportErrorASCII(cx, "radudod.%s is not defined", fn);
            return false;
        }
        JS::RootedValueVector args(cx);
        if (appFirst) {
            if (!JS_GetProperty(cx, *global, "app", &app) || !args.append(app)) return false;
        }
        if (docFirst && !args.append(JS::ObjectValue(*docFirst))) return false;
        for (const std::string &s : strings) {
            JS::RootedValue v(cx);
            // Names and uids are arguments, never part of script text.
            if (!TextToValue(cx, s, &v) || !args.append(v)) return false;
        }
        JS::RootedObject libObj(cx, &lib.toObject());
        return JS_CallFunctionName(cx, libObj, fn, args, rval);
    });
}

bool PDFJSEngine::DefineStandardObjects(const std::string &library) {
    JS::RootedValue rval(cx);
    evaluate(nullptr, library, &rval);
    evaluate(nullptr,
             "color = {  transparent : [ 'T' ], black: [ 'G', 0 ], white: [ 'G', 1 ], red : [ 'RGB', 1,0,0 ], "
             "green : [ 'RGB', 0,1,0 ], blue : [ 'RGB', 0,0,1 ], cyan : [ 'CMYK', 1,0,0,0 ], magenta : [ 'CMYK', "
             "0,1,0,0 ], yellow : [ 'CMYK', 0,0,1,0 ],  dkGray : [ 'G', 0.25 ], gray : [ 'G', 0.5 ], ltGray : [ "
             "'G', 0.75 ] };",
             &rval);
    evaluate(nullptr, "display = {visible : 3, hidden : 0, noPrint : 2, noView : 1};", &rval);
    evaluate(nullptr, "identity = { corporation : '', email : '', loginName : '', name : '', _uid : 'identity' };",
             &rval);
    struct Native {
        const char *object;
        const char *name;
        JSNative call;
        unsigned arguments;
    };
    static const Native kNatives[] = {
        {"radudod", "initApp", JsInitApp, 1}, {"radudod", "debuglog", JsDebugLog, 1},
        {"util", "printf", JsUtilPrintf, 1},  {"color", "convert", JsColorConvert, 2},
        {"color", "equal", JsColorEqual, 2},
    };
    bool ok = true;
    for (const Native &n : kNatives) {
        JS::RootedValue holder(cx);
        if (!JS_GetProperty(cx, *global, n.object, &holder) || !holder.isObject()) {
            ok = false;
            continue;
        }
        JS::RootedObject obj(cx, &holder.toObject());
        ok = JS_DefineFunction(cx, obj, n.name, n.call, n.arguments, 0) && ok;
    }
    JS_ClearPendingException(cx);
    evaluate(nullptr, "radudod.initApp( app );", &rval);
    return ok;
}

bool PDFJSEngine::SelectDocument(const std::string &uid) {
    lock.lock();
    if (!cx) return false;
    if (stoppedDocuments.count(uid)) {
        setCurrent(nullptr, "");
        return false;
    }
    JS::RootedValue doc(cx);
    const bool ok = callLibrary("selectOpenedDoc", {uid}, true, nullptr, &doc);
    setCurrent(ok && doc.isObject() ? &doc.toObject() : nullptr, uid);
    return *currentDoc != nullptr;
}

void PDFJSEngine::Unlock() { lock.unlock(); }

bool PDFJSEngine::runTimer(const std::string &uid, const std::string &expression) {
    if (!cx) return false;
    // A timer may fire inside another evaluation's alert: that one's
    // document is current again afterwards.
    JS::RootedObject previous(cx, *currentDoc);
    const std::string previousUid = currentUid;
    bool keep = false;
    if (SelectDocument(uid)) {
        RunScript(expression);
        // A body stopped for its time or memory would be stopped again at
        // every tick, and the page would never draw between them.
        keep = lastStop != stopTime && lastStop != stopMemory;
    }
    setCurrent(previous, previousUid);
    Unlock();
    return keep;
}

void PDFJSEngine::chargeDocument(const std::string &uid, std::chrono::steady_clock::duration ran) {
    std::chrono::steady_clock::duration spent;
    {
        std::lock_guard<std::mutex> l(watchMutex);
        spent = spentByDocument[uid] += ran;
    }
    if (spent < limits.documentBudget || !stoppedDocuments.insert(uid).second) return;
    // Its scripts stop for the session: timers first, then the host says so.
    if (auto *impl = dynamic_cast<PDFJSCallbackImpl *>(callback.get())) impl->KillDocumentTimers(uid);
    if (callback) callback->ScriptsStopped(uid);
}

bool PDFJSEngine::IsDocumentStopped(const std::string &uid) const { return stoppedDocuments.count(uid) != 0; }

void PDFJSEngine::RunScript(const std::string &script) {
    if (!cx) return;
    JS::RootedValue rval(cx);
    evaluate(*currentDoc ? currentDoc->get() : nullptr, script, &rval);
}

std::string PDFJSEngine::RunScriptToString(const std::string &script) {
    if (!cx) return "";
    JS::RootedValue rval(cx);
    std::string text;
    if (evaluate(*currentDoc ? currentDoc->get() : nullptr, script, &rval))
        guarded([&] { return ValueToText(cx, rval, &text); }, false);
    return text;
}

void PDFJSEngine::EvaluateGlobal(const std::string &script) {
    if (!cx) return;
    JS::RootedValue rval(cx);
    evaluate(nullptr, script, &rval);
}

std::string PDFJSEngine::EvaluateToString(const std::string &script) {
    if (!cx) return "";
    JSAutoRealm inSearch(cx, *searchGlobal);
    JS::RootedValue rval(cx);
    std::string text;
    if (evaluate(nullptr, script, &rval)) guarded([&] { return ValueToText(cx, rval, &text); });
    return text;
}

void PDFJSEngine::RunFieldEvent(const char *source, const char *target, const char *trigger,
                                const std::string &script) {
    struct Trigger {
        const char *name;
        const char *event;
    };
    static const Trigger kMouse[] = {{"U", "Mouse Up"},   {"D", "Mouse Down"}, {"E", "Mouse Enter"},
                                     {"X", "Mouse Exit"}, {"Fo", "Focus"},     {"Bl", "Blur"}};
    if (!trigger || !strcmp(trigger, "U")) {
        if (target) RunMouseEvent(target, "Mouse Up", script);
        return;
    }
    for (const Trigger &t : kMouse)
        if (!strcmp(trigger, t.name)) {
            if (target) RunMouseEvent(target, t.event, script);
            return;
        }
    if (!strcmp(trigger, "C") && source && target) RunCalculate(source, target, script);
}

void PDFJSEngine::RunMouseEvent(const std::string &field, const char *eventName, const std::string &script) {
    if (!cx) return;
    JS::RootedValue rval(cx);
    callLibrary("initEventForFieldMouseEvent", {field, eventName}, false, nullptr, &rval);
    auto *impl = dynamic_cast<PDFJSCallbackImpl *>(callback.get());
    if (impl) impl->SetMouseEventField(field);
    RunScript(script);
    if (impl) impl->SetMouseEventField("");
}

void PDFJSEngine::RunCalculate(const std::string &source, const std::string &target, const std::string &script) {
    if (!cx) return;
    JS::RootedValue event(cx);
    if (!callLibrary("initEventForCalculate", {source, target}, false, nullptr, &event) || !event.isObject()) return;
    // The target's document now: a timer of another document that runs
    // during the script's alerts selects that one.
    const std::string uid = GetCurrentDocUid();
    JS::RootedObject eventObj(cx, &event.toObject());
    JS::RootedValue before(cx), after(cx);
    bool read = guarded([&] { return JS_GetProperty(cx, eventObj, "value", &before); });
    if (!read) return;
    RunScript(script);
    // The value may be a getter or an object of the script's: read under
    // the budget, keeping the script's own error as the last error.
    bool assigned = false;
    std::string text;
    guarded(
        [&] {
            bool same = false;
            if (!JS_GetProperty(cx, eventObj, "value", &after) || !JS::SameValue(cx, before, after, &same))
                return false;
            // Only a value the script assigned is written back.
            if (same) return true;
            if (!ValueToText(cx, after, &text)) return false;
            assigned = !(after.isNumber() && std::isnan(after.toNumber()));
            return true;
        },
        false);
    if (assigned && callback) callback->SetFieldValue(uid, target, &text);
}

bool PDFJSEngine::defineFieldObject(JSObject *raw, const std::string &uid, const std::string &name) {
    JS::RootedObject field(cx, raw);
    JS::RootedValue text(cx), docUid(cx);
    // The natives find the field by these, which scripts cannot change.
    return TextToValue(cx, name, &text) && TextToValue(cx, uid, &docUid) &&
           JS_DefineProperty(cx, field, "name", text, JSPROP_READONLY | JSPROP_PERMANENT | JSPROP_ENUMERATE) &&
           JS_DefineProperty(cx, field, "docUid", docUid, JSPROP_READONLY | JSPROP_PERMANENT | JSPROP_ENUMERATE) &&
           DefineFieldNatives(cx, field);
}

bool PDFJSEngine::defineDocumentProperties(JSObject *raw, const std::string &uid) {
    JS::RootedObject doc(cx, raw);
    JS::RootedValue v(cx);
    return TextToValue(cx, uid, &v) &&
           JS_DefineProperty(cx, doc, "_uid", v, JSPROP_READONLY | JSPROP_PERMANENT | JSPROP_ENUMERATE) &&
           DefineDocumentNatives(cx, doc);
}

void PDFJSEngine::RegisterDocument(const std::string &uid) {
    if (!cx) return;
    JS::RootedValue doc(cx);
    callLibrary("createRegistOpenedDoc", {uid}, true, nullptr, &doc);
    setCurrent(doc.isObject() ? &doc.toObject() : nullptr, uid);
    if (!*currentDoc) return;
    JS::RootedObject docObj(cx, *currentDoc);
    // Under the budget: what the library returned may be a script's proxy.
    if (!guarded([&] { return defineDocumentProperties(docObj, uid); })) return;
    JS::RootedValue v(cx);
    evaluate(nullptr, "app.currentDoc.ADBE = { Reader_Value_Asked : true, Viewer_Value_Asked : true };", &v);
    const int count = callback ? callback->GetFieldCount(uid) : 0;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<std::string> name = callback->GetFieldName(uid, i);
        if (!name) continue;
        JS::RootedValue field(cx);
        if (!callLibrary("createRegistField", {*name}, false, docObj, &field) || !field.isObject()) continue;
        JS::RootedObject fieldObj(cx, &field.toObject());
        guarded([&] { return defineFieldObject(fieldObj, uid, *name); });
    }
    if (count <= 0) return;
    // The group object that getField answers for a name of no one field.
    guarded([&] {
        JS::RootedValue group(cx);
        if (!JS_GetProperty(cx, docObj, "sub_fields", &group)) return false;
        if (!group.isObject()) return true;
        JS::RootedObject groupObj(cx, &group.toObject());
        return DefineGroupProperties(cx, groupObj);
    });
}

void PDFJSEngine::UnregisterDocument(const std::string &uid) {
    if (!cx) return;
    if (*currentDoc && currentUid == uid) setCurrent(nullptr, "");
    // Its timers end with it.
    if (auto *impl = dynamic_cast<PDFJSCallbackImpl *>(callback.get())) impl->KillDocumentTimers(uid);
    JS::RootedValue rval(cx);
    callLibrary("disposeUnregistClosedDoc", {uid}, true, nullptr, &rval);
}

std::string PDFJSEngine::GetCurrentDocUid() { return cx && *currentDoc ? currentUid : std::string(); }

void PDFJSEngine::setCurrent(JSObject *doc, const std::string &uid) {
    currentDoc->set(doc);
    currentUid = doc ? uid : std::string();
}

void PDFJSEngine::SetIdentity(const char *corporation, const char *email, const char *loginName, const char *name) {
    if (!cx) return;
    guarded([&] {
        JS::RootedValue identity(cx);
        if (!JS_GetProperty(cx, *global, "identity", &identity) || !identity.isObject()) return false;
        JS::RootedObject obj(cx, &identity.toObject());
        const std::pair<const char *, const char *> values[] = {
            {"corporation", corporation}, {"email", email}, {"loginName", loginName}, {"name", name}};
        for (const auto &[key, value] : values) {
            JS::RootedValue v(cx);
            if (value && (!TextToValue(cx, value, &v) || !JS_SetProperty(cx, obj, key, v))) return false;
        }
        return true;
    });
}
