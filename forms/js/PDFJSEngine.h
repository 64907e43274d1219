#pragma once
// The script engine: one SpiderMonkey context with its global, in which
// every open document is a script object with one object per form field.
// Document scripts run with their document as scope; field, calculation and
// timer scripts run under the engine lock that a selection takes. Document
// scripts are hostile input: each evaluation runs under a budget of script
// time and of memory outside the garbage-collected heap, watched from a
// thread of its own, and reaches outside the engine only through the host
// interface. Created, used and destroyed on the user-interface thread.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "forms/js/PDFJSCallbackSpec.h"

struct JSContext;
class JSObject;
namespace JS {
template <typename T>
class PersistentRooted;
}

class PDFJSEngine {
public:
    // Why an evaluation was stopped; also the last error number it leaves.
    enum StopReason : int {
        stopNone = 0,
        stopTime = 0x7002,
        stopMemory = 0x7003,
        stopAlerts = 0x7004,
    };
    // The number left for a thrown value the engine gives none.
    static constexpr int kThrownErrorNumber = 0x7001;

    struct Limits {
        std::chrono::milliseconds budget{5000};  // one evaluation
        // All evaluations of one document in the session: when it is spent
        // the document's scripts stop (a loop in every one of many scripts,
        // or in a timer, would otherwise hold the reader for ever).
        std::chrono::milliseconds documentBudget{8000};
        size_t memoryCap = size_t(256) << 20;  // bytes outside the GC heap
        int maxAlerts = 20;                    // alerts in one evaluation
    };

    // The engine of the process, made on first use.
    static PDFJSEngine *Get();
    // Deletes it (stopped first).
    static void Delete();
    // Ends the library; after it no engine starts in this process.
    static void ShutdownLibrary();

    // 0 when already started (or the library cannot start), else the
    // success of the standard objects' definition.
    int Start(const std::string &library, std::unique_ptr<PDFJSCallbackSpec> callback);
    // The callback back, null when not started.
    std::unique_ptr<PDFJSCallbackSpec> Stop();
    bool IsStarted() const { return cx != nullptr; }
    // The watchdog reads them: set under its lock.
    void SetLimits(const Limits &given) {
        std::lock_guard<std::mutex> l(watchMutex);
        limits = given;
    }
    PDFJSCallbackSpec *GetCallback() const { return callback.get(); }
    // True once the document has spent its budget: it selects no more.
    bool IsDocumentStopped(const std::string &uid) const;

    // Enters the engine lock (whatever the outcome) and makes the document
    // current; false when no registered document has the uid.
    bool SelectDocument(const std::string &uid);
    void Unlock();
    void RunScript(const std::string &script);
    // RunScript, answering the result's text (empty after a failure).
    std::string RunScriptToString(const std::string &script);
    void EvaluateGlobal(const std::string &script);
    // In a realm of its own, which document scripts never reach.
    std::string EvaluateToString(const std::string &script);
    void RunFieldEvent(const char *source, const char *target, const char *trigger, const std::string &script);
    void RunMouseEvent(const std::string &field, const char *eventName, const std::string &script);
    void RunCalculate(const std::string &source, const std::string &target, const std::string &script);
    void RegisterDocument(const std::string &uid);
    void UnregisterDocument(const std::string &uid);
    std::string GetCurrentDocUid();
    // Null arguments are left as they are.
    void SetIdentity(const char *corporation, const char *email, const char *loginName, const char *name);

    // For the natives: an alert through the host, with its time left out
    // of the budget; false when the evaluation has shown too many.
    bool Alert(const std::string &message, int icon, int type, const std::string &title, int *answer);

    ~PDFJSEngine();

private:
    PDFJSEngine() = default;
    struct Frame;
    class Evaluation;

    bool DefineStandardObjects(const std::string &library);
    // Runs body as one evaluation: error cleared, budget watched, failure
    // reported, exception cleared; the last error cleared first unless
    // clearError is false.
    template <class Body>
    bool guarded(Body &&body, bool clearError = true);
    bool evaluate(JSObject *scope, const std::string &utf8, void *rval);
    // radudod[fn](args...) with strings and objects as arguments.
    bool callLibrary(const char *fn, const std::vector<std::string> &strings, bool appFirst, JSObject *docFirst,
                     void *rval);
    void reportFailure(int reason);
    bool defineFieldObject(JSObject *field, const std::string &uid, const std::string &name);
    bool defineDocumentProperties(JSObject *doc, const std::string &uid);
    // False when the timer should end (its body was stopped).
    bool runTimer(const std::string &uid, const std::string &expression);
    // Adds an evaluation's time to its document's; stops the document when
    // the budget is spent.
    void chargeDocument(const std::string &uid, std::chrono::steady_clock::duration ran);
    // The uid is kept here: reading it back from the object could run a
    // script's proxy outside any budget.
    void setCurrent(JSObject *doc, const std::string &uid);
    void watch();
    static bool OnInterrupt(JSContext *cx);
    int stopReasonOfTop();

    JSContext *cx = nullptr;
    std::unique_ptr<PDFJSCallbackSpec> callback;
    std::unique_ptr<JS::PersistentRooted<JSObject *>> global, currentDoc, searchGlobal;
    std::string currentUid;
    void *globalRealm = nullptr;  // the realm entered from Start to Stop
    std::recursive_mutex lock;
    Limits limits;

    // The watchdog and the evaluations it watches (innermost last).
    std::thread watchdog;
    std::mutex watchMutex;
    std::condition_variable watchWake;
    bool watchQuit = false;
    std::vector<std::unique_ptr<Frame>> frames;
    // Script time by document (read by the watchdog), the documents
    // stopped for the session, and why the last outermost evaluation ended.
    std::map<std::string, std::chrono::steady_clock::duration> spentByDocument;
    std::set<std::string> stoppedDocuments;
    int lastStop = stopNone;
};
