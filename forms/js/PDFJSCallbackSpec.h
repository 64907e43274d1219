#pragma once
// The host interface of the script engine: every effect a script has
// outside the engine (a message box, a timer, a page change, a form field,
// an error report) goes through here. Texts are UTF-8; uid is a document
// uid; name a field's full name.
#include <memory>
#include <string>

class PDFJSCallbackSpec {
public:
    virtual ~PDFJSCallbackSpec() = default;

    virtual void DebugLog(const std::string &text) = 0;
    // Button code: 1 OK, 2 Cancel, 3 No, 4 Yes.
    virtual int Alert(const std::string &message, int icon, int type, const std::string &title) = 0;
    // The new timer's id text, or null.
    virtual std::unique_ptr<std::string> SetTimer(const std::string &uid, const std::string &expression,
                                                  int milliseconds, bool repeat) {
        return nullptr;
    }
    virtual void KillTimer(const std::string &uid, const std::string &id) {}
    virtual void ReportError(bool isWarning, int number, int line, const char *message) {}
    virtual void ClearError() {}
    // The document spent its script time: its scripts stop for the session.
    virtual void ScriptsStopped(const std::string &uid) {}

    virtual int GetPageCount(const std::string &uid) = 0;
    virtual int GetCurrentPage(const std::string &uid) = 0;
    virtual int GoToPage(const std::string &uid, int page) = 0;

    virtual int GetFieldCount(const std::string &uid) = 0;
    virtual std::unique_ptr<std::string> GetFieldName(const std::string &uid, int index) = 0;
    virtual std::unique_ptr<std::string> GetFieldValue(const std::string &uid, const std::string &name) = 0;
    // value null clears the field.
    virtual void SetFieldValue(const std::string &uid, const std::string &name, const std::string *value) = 0;
    virtual bool IsFieldRequired(const std::string &uid, const std::string &name) = 0;
    virtual void SetFieldRequired(const std::string &uid, const std::string &name, bool on) = 0;
    virtual bool IsFieldReadOnly(const std::string &uid, const std::string &name) = 0;
    virtual void SetFieldReadOnly(const std::string &uid, const std::string &name, bool on) = 0;
    virtual bool IsFieldHidden(const std::string &uid, const std::string &name) = 0;
    virtual void SetFieldHidden(const std::string &uid, const std::string &name, bool on) = 0;
    virtual void SetFieldFocus(const std::string &uid, const std::string &name) {}
    virtual bool IsBoxChecked(const std::string &uid, const std::string &name, int widget) = 0;
    virtual void CheckThisBox(const std::string &uid, const std::string &name, int widget, bool on) = 0;
    // exports may be null.
    virtual void SetItems(const std::string &uid, const std::string &name, int count, const std::string *displays,
                          const std::string *exports) = 0;
    virtual std::unique_ptr<std::string> GetItemAt(const std::string &uid, const std::string &name, int index,
                                                   bool exportValue) = 0;
    virtual void ClearItems(const std::string &uid, const std::string &name) = 0;
    virtual void DeleteItemAt(const std::string &uid, const std::string &name, int index) = 0;
    virtual void InsertItemAt(const std::string &uid, const std::string &name, const std::string &display,
                              const std::string *exportValue, int position) = 0;
    // buffer may be null (the count of selected options).
    virtual int GetCurrentValueIndices(const std::string &uid, const std::string &name, int *buffer, int count) = 0;
    virtual void SetCurrentValueIndices(const std::string &uid, const std::string &name, const int *indices,
                                        int count) = 0;
    virtual int ButtonGetIcon(const std::string &uid, const std::string &name, int face) = 0;
    virtual void ButtonSetIcon(const std::string &uid, const std::string &name, int icon, int face) = 0;
    // Colour: red, green, blue 0..1, a negative red for none; kind 0
    // stroke, 1 fill, 2 text.
    virtual int SetFieldColor(const std::string &uid, const std::string &name, const double *colour, int kind) = 0;
    virtual bool GetFieldColor(const std::string &uid, const std::string &name, double *colour, int kind) = 0;
};
