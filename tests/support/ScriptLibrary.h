#pragma once
// A script host over named text fields that records every call, for the
// engine's tests and its fuzz target. Header only, without GoogleTest.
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
    bool IsFieldHidden(const std::string &, const std::string &) override { return false; }
    void SetFieldHidden(const std::string &uid, const std::string &name, bool on) override {
        writeFlag(uid, name, "hidden", on);
    }
    bool IsBoxChecked(const std::string &, const std::string &, int) override { return false; }
    void CheckThisBox(const std::string &, const std::string &, int, bool) override {}
    void SetItems(const std::string &, const std::string &, int, const std::string *, const std::string *) override {}
    std::unique_ptr<std::string> GetItemAt(const std::string &, const std::string &, int, bool) override {
        return nullptr;
    }
    void ClearItems(const std::string &, const std::string &) override {}
    void DeleteItemAt(const std::string &, const std::string &, int) override {}
    void InsertItemAt(const std::string &, const std::string &, const std::string &, const std::string *,
                      int) override {}
    int GetCurrentValueIndices(const std::string &, const std::string &, int *, int) override { return 0; }
    void SetCurrentValueIndices(const std::string &, const std::string &, const int *, int) override {}
    int ButtonGetIcon(const std::string &, const std::string &, int) override { return 0; }
    void ButtonSetIcon(const std::string &, const std::string &, int, int) override {}
    int SetFieldColor(const std::string &, const std::string &, const double *, int) override { return 0; }
    bool GetFieldColor(const std::string &, const std::string &, double *, int) override { return false; }
};

}  // namespace tavro::test
