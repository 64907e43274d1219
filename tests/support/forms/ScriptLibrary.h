#pragma once
// A script host over named text fields that records every call, for the
// engine's tests and its fuzz target. Header only, without GoogleTest.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/js/PDFJSCallbackSpec.h"

namespace tavro::test {

// A host over named text fields per document uid, recording what scripts do.
class RecordingScriptHost : public PDFJSCallbackSpec {
public:
    struct Error {
        bool warning;
        int number;
        int line;
        std::string message;
    };
    // Field names and values of each document, in order.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> fields;
    std::vector<std::string> alerts;  // messages shown
    std::vector<std::string> reads;   // "uid|name" of every value read
    std::vector<std::string> writes;  // "uid|name=value" of every value or flag written
    std::vector<Error> errors;        // every report, in order
    int lastError = 0;                // cleared by ClearError
    int alertAnswer = 1;
    // Answers of the other field operations, by field name.
    std::map<std::string, std::vector<int>> selected;    // selected option indices
    std::map<std::string, int> icons;                    // normal-face icon object numbers
    std::map<std::string, std::vector<double>> colours;  // fill colour (kind 1)
    std::map<std::string, bool> hidden;
    std::vector<std::string> calls;  // the other operations, as "Name(arguments)"

    // "uid|name.flag=true" or "=false".
    void writeFlag(const std::string &uid, const std::string &name, const char *flag, bool on) {
        writes.push_back(uid + "|" + name + "." + flag + "=" + (on ? "true" : "false"));
    }
    std::string *find(const std::string &uid, const std::string &name) {
        for (auto &[n, v] : fields[uid])
            if (n == name) return &v;
        return nullptr;
    }

    void DebugLog(const std::string &) override {}
    int Alert(const std::string &message, int, int, const std::string &) override {
        alerts.push_back(message);
        return alertAnswer;
    }
    void ReportError(bool isWarning, int number, int line, const char *message) override {
        errors.push_back({isWarning, number, line, message ? message : ""});
        if (!isWarning) lastError = number;
    }
    void ClearError() override { lastError = 0; }
    int GetPageCount(const std::string &) override { return 3; }
    int GetCurrentPage(const std::string &) override { return 1; }
    int GoToPage(const std::string &, int) override { return 0; }
    int GetFieldCount(const std::string &uid) override { return int(fields[uid].size()); }
    std::unique_ptr<std::string> GetFieldName(const std::string &uid, int index) override {
        auto &list = fields[uid];
        if (index < 0 || index >= int(list.size())) return nullptr;
        return std::make_unique<std::string>(list[index].first);
    }
    std::unique_ptr<std::string> GetFieldValue(const std::string &uid, const std::string &name) override {
        reads.push_back(uid + "|" + name);
        std::string *v = find(uid, name);
        return v ? std::make_unique<std::string>(*v) : nullptr;
    }
    void SetFieldValue(const std::string &uid, const std::string &name, const std::string *value) override {
        writes.push_back(uid + "|" + name + "=" + (value ? *value : "<null>"));
        if (std::string *v = find(uid, name)) *v = value ? *value : "";
    }
    bool IsFieldRequired(const std::string &, const std::string &) override { return false; }
    void SetFieldRequired(const std::string &uid, const std::string &name, bool on) override {
        writeFlag(uid, name, "required", on);
    }
    bool IsFieldReadOnly(const std::string &, const std::string &) override { return false; }
    void SetFieldReadOnly(const std::string &uid, const std::string &name, bool on) override {
        writeFlag(uid, name, "readonly", on);
    }
    bool IsFieldHidden(const std::string &, const std::string &name) override { return hidden[name]; }
    void SetFieldHidden(const std::string &uid, const std::string &name, bool on) override {
        writeFlag(uid, name, "hidden", on);
        hidden[name] = on;
    }
    bool IsBoxChecked(const std::string &, const std::string &name, int widget) override {
        call("IsBoxChecked", name, std::to_string(widget));
        return widget == 1;
    }
    void CheckThisBox(const std::string &, const std::string &name, int widget, bool on) override {
        call("CheckThisBox", name, std::to_string(widget) + "," + (on ? "true" : "false"));
    }
    void SetItems(const std::string &, const std::string &name, int count, const std::string *displays,
                  const std::string *exports) override {
        std::string list;
        for (int i = 0; i < count; ++i) list += (i ? "," : "") + displays[i] + "/" + exports[i];
        call("SetItems", name, list);
    }
    std::unique_ptr<std::string> GetItemAt(const std::string &, const std::string &name, int index,
                                           bool exportValue) override {
        call("GetItemAt", name, std::to_string(index) + "," + (exportValue ? "true" : "false"));
        return index >= 0 ? std::make_unique<std::string>("item" + std::to_string(index)) : nullptr;
    }
    void ClearItems(const std::string &, const std::string &name) override { call("ClearItems", name, ""); }
    void DeleteItemAt(const std::string &, const std::string &, int) override {}
    void InsertItemAt(const std::string &, const std::string &name, const std::string &display,
                      const std::string *exportValue, int position) override {
        call("InsertItemAt", name,
             display + "," + (exportValue ? *exportValue : "<none>") + "," + std::to_string(position));
    }
    int GetCurrentValueIndices(const std::string &, const std::string &name, int *buffer, int count) override {
        const std::vector<int> &list = selected[name];
        for (int i = 0; buffer && i < count && i < int(list.size()); ++i) buffer[i] = list[size_t(i)];
        return int(list.size());
    }
    void SetCurrentValueIndices(const std::string &, const std::string &name, const int *indices, int count) override {
        std::string list;
        for (int i = 0; i < count; ++i) list += (i ? "," : "") + std::to_string(indices[i]);
        call("SetCurrentValueIndices", name, list);
    }
    int ButtonGetIcon(const std::string &, const std::string &name, int face) override {
        call("ButtonGetIcon", name, std::to_string(face));
        return face == 0 ? icons[name] : 0;
    }
    void ButtonSetIcon(const std::string &, const std::string &name, int icon, int face) override {
        call("ButtonSetIcon", name, std::to_string(icon) + "," + std::to_string(face));
    }
    void SetFieldFocus(const std::string &, const std::string &name) override { call("SetFieldFocus", name, ""); }
    int SetFieldColor(const std::string &, const std::string &name, const double *c, int kind) override {
        char text[96];
        snprintf(text, sizeof text, "%d,%g,%g,%g", kind, c[0], c[1], c[2]);
        call("SetFieldColor", name, text);
        return 1;
    }
    bool GetFieldColor(const std::string &, const std::string &name, double *c, int kind) override {
        auto it = colours.find(name);
        if (kind != 1 || it == colours.end()) return false;
        for (int i = 0; i < 3; ++i) c[i] = it->second[size_t(i)];
        return true;
    }
    std::unique_ptr<std::string> SetTimer(const std::string &uid, const std::string &expression, int ms,
                                          bool repeat) override {
        call("SetTimer", uid, expression + "," + std::to_string(ms) + "," + (repeat ? "true" : "false"));
        return std::make_unique<std::string>("T" + std::to_string(calls.size()));
    }
    void KillTimer(const std::string &uid, const std::string &id) override { call("KillTimer", uid, id); }

private:
    void call(const char *what, const std::string &name, const std::string &arguments) {
        calls.push_back(std::string(what) + "(" + name + (arguments.empty() ? "" : ":" + arguments) + ")");
    }
};

}  // namespace tavro::test
