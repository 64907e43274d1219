#include "book/AppUtils.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>

#include "base/Utf16.h"
#include "core/EngineError.h"
#include "core/EngineFiles.h"
#include "core/PDFDocEncoding.h"
#include "core/TextString.h"
#include "tavro/ResourceStrings.h"
#include "tavro/ScriptLibrary.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "ui/core/UiThread.h"

namespace {

const char *const kCategoryNames[] = {
    "Syntax Warning", "Syntax Error",     "Config Error",          "Command Line Error",
    "I/O Error",      "Permission Error", "Unimplemented Feature", "Internal Error",
};
static_assert(sizeof kCategoryNames / sizeof kCategoryNames[0] == errInternal + 1);

std::atomic<tavro::ErrorMessageBoxHook> gMessageBox{nullptr};
std::atomic<tavro::UiThreadWaker> gWaker{nullptr};
std::mutex gPendingLock;
std::deque<std::string> gPending;
constexpr size_t kMaxPendingErrors = 16;

void ShowErrorText(const std::string &text) {
    if (tavro::ErrorMessageBoxHook hook = gMessageBox.load()) {
        hook(text);
    } else if (plat::Prompt *prompt = plat::services().prompt) {
        plat::MessageBoxRequest box;
        box.text = text;
        box.icon = plat::Icon::Warning;
        prompt->messageBox(box);
    } else {
        fputs(text.c_str(), stderr);
    }
}

constexpr int kMaxVersionText = 100;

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

void SetUiThreadWaker(UiThreadWaker waker) { gWaker.store(waker); }

int ShowPendingEngineErrors() {
    std::deque<std::string> texts;
    {
        std::lock_guard<std::mutex> hold(gPendingLock);
        texts.swap(gPending);
    }
    for (const std::string &text : texts) ShowErrorText(text);
    return int(texts.size());
}

}  // namespace tavro

void EngineErrorCallback(void *, int category, int64_t position, const char *message) {
    if (category != errInternal) return;
    std::string text = tavro::FormatEngineErrorText(category, position, message);
    if (plat::IsUiThread()) {
        ShowErrorText(text);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(gPendingLock);
        // A worker in a loop of failures must not fill the memory.
        if (gPending.size() < kMaxPendingErrors) gPending.push_back(std::move(text));
    }
    if (tavro::UiThreadWaker waker = gWaker.load()) waker();
}

std::u16string LoadResourceString(int id) {
    const char *text = tavro::FindResourceString(id);
    return text ? plat::Utf8ToUtf16(text) : std::u16string();
}

std::string FormatResourceString(int id, const std::string &argument) {
    const char *found = tavro::FindResourceString(id);
    std::string text = found ? found : "";
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

std::u16string LoadScriptLibraryText(void *) {
    // Compiled into the program.
    return plat::Utf8ToUtf16(tavro::ScriptLibraryText());
}

std::u16string DecodeTextWithBom(const uint8_t *b, size_t n) {
    std::u16string out;
    if (!b) return out;
    if (n > 2 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return plat::Utf8ToUtf16(std::string_view(reinterpret_cast<const char *>(b) + 3, n - 3));
    if (n > 1 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        const bool little = b[0] == 0xFF;
        // An odd last byte is dropped.
        for (size_t i = 2; i + 1 < n; i += 2) out += char16_t(little ? b[i] | (b[i + 1] << 8) : (b[i] << 8) | b[i + 1]);
        return out;
    }
    for (size_t i = 0; i < n; ++i) {
        if (b[i] == '\r') {
            out += u'\n';
            if (i + 1 < n && b[i + 1] == '\n') ++i;
        } else if (b[i] == '\t' || b[i] == '\n') {
            out += char16_t(b[i]);
        } else {
            out += tavro::kPDFDocToUnicode[b[i]];
        }
    }
    return out;
}

std::string WideToUtf8Text(const std::u16string &text) { return plat::Utf16ToUtf8(text); }

int BackslashToSlash(char *text) {
    // UTF-8 trail bytes are never ASCII, so a byte walk is safe.
    int count = 0;
    for (char *p = text; p && *p; ++p)
        if (*p == '\\') *p = '/', ++count;
    return count;
}

std::u16string FormatSystemErrorText(int code) {
    if (code == 0) code = errno;
    char buf[256];
    // The GNU form returns the text, which may not be buf.
    const char *text = strerror_r(code, buf, sizeof buf);
    return text ? plat::Utf8ToUtf16(text) : std::u16string();
}

int GetModuleVersionText(void *, std::u16string *out) {
    char buf[kMaxVersionText + 1];
    const auto &v = tavro::kProgramVersion;
    snprintf(buf, sizeof buf, "%d,%d,%d,%d", v[0], v[1], v[2], v[3]);
    *out = plat::Utf8ToUtf16(buf);
    return int(out->size());
}

std::u16string PdfTextToWide(const DynString *text) {
    char16_t *wide = text ? TextStringToWide(text) : nullptr;
    if (!wide) return {};
    std::u16string out(wide);
    free(wide);
    return out;
}

bool ReadsAsProgramSwitch(const std::string &arg) {
    std::string low = arg;
    std::transform(low.begin(), low.end(), low.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (low == "/p" || low == "/pt" || low == "/openmem") return true;
    for (const char *prefix : {"/convert_pdf:", "/mergefile:", "/fake_pdf:", "/title:", "/page:"})
        if (low.rfind(prefix, 0) == 0) return true;
    return false;
}

std::string ResolveDocumentPath(const std::string &documentPath, const std::string &name) {
    namespace fs = std::filesystem;
    fs::path target = !name.empty() && name[0] == '/' ? fs::path(name) : fs::path(documentPath).parent_path() / name;
    std::error_code error;
    const fs::path absolute = fs::absolute(target, error);
    return (error ? target : absolute).lexically_normal().string();
}
