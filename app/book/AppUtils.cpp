#include "book/AppUtils.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>

#include "core/EngineError.h"

namespace {

const char *const kCategoryNames[] = {
    "Syntax Warning", "Syntax Error",     "Config Error",          "Command Line Error",
    "I/O Error",      "Permission Error", "Unimplemented Feature", "Internal Error",
};
static_assert(sizeof kCategoryNames / sizeof kCategoryNames[0] == errInternal + 1);

std::atomic<tavro::ErrorMessageBoxHook> gMessageBox{nullptr};

}  // namespace

namespace tavro {

std::string FormatEngineErrorText(int category, int64_t position, const char *message) {
    const char *name = (category >= 0 && category <= errInternal) ? kCategoryNames[category] : "Error";
    std::string text = name;
    if (position >= 0) {
        char buf[32];
        snprintf(buf, sizeof buf, " (%" PRId64 ")", position);
        text += buf;
    }
    text += ": ";
    text += message ? message : "";
    text += "\n";
    return text;
}

void SetErrorMessageBoxHook(ErrorMessageBoxHook hook) { gMessageBox.store(hook); }

}  // namespace tavro

void EngineErrorCallback(void *, int category, int64_t position, const char *message) {
    if (category != errInternal) return;
    std::string text = tavro::FormatEngineErrorText(category, position, message);
    if (tavro::ErrorMessageBoxHook hook = gMessageBox.load())
        hook(text);
    else
        fputs(text.c_str(), stderr);
}
