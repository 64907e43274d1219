#pragma once
// The script host over the open documents: uids mapped to their documents,
// fields addressed by name through each document's form model, message
// boxes through the prompt seam, script timers on the timer seam, the last
// script error kept, field changes announced to the document's view.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "forms/js/PDFJSCallbackSpec.h"
#include "ui/core/Timers.h"

class CFormModel;

namespace plat {
class Prompt;
}

namespace tavro {
class ScriptDocument;
}

class PDFJSCallbackImpl : public PDFJSCallbackSpec {
public:
    // Runs a timer's expression in its document (the engine sets it).
    // False ends the timer.
    using TimerRunner = std::function<bool(const std::string &uid, const std::string &expression)>;
    // Seams default to the installed services.
    PDFJSCallbackImpl(plat::Timers *timers = nullptr, plat::Prompt *prompt = nullptr);
    ~PDFJSCallbackImpl() override;

    void RegisterDocument(const std::string &uid, tavro::ScriptDocument *doc);
    void UnregisterDocument(const std::string &uid);
    void KillDocumentTimers(const std::string &uid);
    void SetTimerRunner(TimerRunner runner) { timerRunner = std::move(runner); }
    // The field whose mouse event is running (an application message may
    // name it), empty for none.
    void SetMouseEventField(const std::string &name) { mouseEventField = name; }

    void DebugLog(const std::string &text) override;
    int Alert(const std::string &message, int icon, int type, const std::string &title) override;
    std::unique_ptr<std::string> SetTimer(const std::string &uid, const std::string &expression, int milliseconds,
                                          bool repeat) override;
    void KillTimer(const std::string &uid, const std::string &id) override;
    void ReportError(bool isWarning, int number, int line, const char *message) override;
    void ClearError() override;
    // Tells the document (its view shows a note).
    void ScriptsStopped(const std::string &uid) override;

    int GetPageCount(const std::string &uid) override;
    int GetCurrentPage(const std::string &uid) override;
    int GoToPage(const std::string &uid, int page) override;
    int GetFieldCount(const std::string &uid) override;
    std::unique_ptr<std::string> GetFieldName(const std::string &uid, int index) override;
    std::unique_ptr<std::string> GetFieldValue(const std::string &uid, const std::string &name) override;
    void SetFieldValue(const std::string &uid, const std::string &name, const std::string *value) override;
    bool IsFieldRequired(const std::string &uid, const std::string &name) override;
    void SetFieldRequired(const std::string &uid, const std::string &name, bool on) override;
    bool IsFieldReadOnly(const std::string &uid, const std::string &name) override;
    void SetFieldReadOnly(const std::string &uid, const std::string &name, bool on) override;
    bool IsFieldHidden(const std::string &uid, const std::string &name) override;
    void SetFieldHidden(const std::string &uid, const std::string &name, bool on) override;
    void SetFieldFocus(const std::string &uid, const std::string &name) override;
    bool IsBoxChecked(const std::string &uid, const std::string &name, int widget) override;
    void CheckThisBox(const std::string &uid, const std::string &name, int widget, bool on) override;
    void SetItems(const std::string &uid, const std::string &name, int count, const std::string *displays,
                  const std::string *exports) override;
    std::unique_ptr<std::string> GetItemAt(const std::string &uid, const std::string &name, int index,
                                           bool exportValue) override;
    void ClearItems(const std::string &uid, const std::string &name) override;
    void DeleteItemAt(const std::string &uid, const std::string &name, int index) override;
    void InsertItemAt(const std::string &uid, const std::string &name, const std::string &display,
                      const std::string *exportValue, int position) override;
    int GetCurrentValueIndices(const std::string &uid, const std::string &name, int *buffer, int count) override;
    void SetCurrentValueIndices(const std::string &uid, const std::string &name, const int *indices,
                                int count) override;
    int ButtonGetIcon(const std::string &uid, const std::string &name, int face) override;
    void ButtonSetIcon(const std::string &uid, const std::string &name, int icon, int face) override;
    int SetFieldColor(const std::string &uid, const std::string &name, const double *colour, int kind) override;
    bool GetFieldColor(const std::string &uid, const std::string &name, double *colour, int kind) override;

    // The last script error; number 0 after a clear.
    int32_t lastErrorNumber = 0;
    int32_t lastErrorLine = 0;
    std::u16string lastErrorMessage;
    bool lastErrorIsWarning = true;

    // Timers: a shortest interval and a most per document.
    static constexpr int kMinTimerMilliseconds = 10;
    static constexpr int kMaxTimersPerDocument = 64;

private:
    struct TimerRecord {
        std::string uid;
        std::string expression;
        plat::TimerId timer;
    };
    tavro::ScriptDocument *find(const std::string &uid) const;
    // The document's form model and the field's index, or false.
    bool field(const std::string &uid, const std::string &name, CFormModel **model, int *index) const;
    void notifyFieldChanged(const std::string &uid, intptr_t argument);
    void fireTimer(const std::string &id);

    plat::Timers *timers;
    plat::Prompt *prompt;
    std::map<std::string, tavro::ScriptDocument *> documents;
    std::map<std::string, TimerRecord> timerTable;
    uint32_t timerCounter = 1;
    TimerRunner timerRunner;
    std::string mouseEventField;
};
