// Fuzzed document scripts and field names in the script engine, under the
// watchdog with a short budget and the memory cap. One engine for the
// process, shut down at exit. Input: parts split at zero bytes; the first
// is the document uid, the last the script, those between field names.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "QuietEngine.h"
#include "forms/js/PDFJSEngine.h"
#include "support/ScriptLibrary.h"
#include "tavro/ScriptLibrary.h"

// The packaged library keeps allocations of its own past JS_ShutDown; it
// is not built with the sanitizers, so its reports are only its own.
extern "C" const char *__lsan_default_suppressions() { return "leak:libmozjs-102.so\n"; }

namespace {

constexpr size_t kMaxFields = 8;
tavro::test::RecordingScriptHost *host = nullptr;

std::vector<std::string> Split(const uint8_t *data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += char(data[i]);
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tavro::fuzz::QuietEngineErrors();
    auto owned = std::make_unique<tavro::test::RecordingScriptHost>();
    host = owned.get();
    PDFJSEngine *engine = PDFJSEngine::Get();
    if (!engine->Start(std::string(tavro::ScriptLibraryText()), std::move(owned))) abort();
    PDFJSEngine::Limits limits;
    limits.budget = std::chrono::milliseconds(50);
    limits.memoryCap = size_t(64) << 20;
    limits.maxAlerts = 5;
    engine->SetLimits(limits);
    atexit([] { PDFJSEngine::ShutdownLibrary(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<std::string> parts = Split(data, size);
    const std::string script = parts.back();
    const std::string uid = parts.size() > 1 ? parts.front() : "doc";
    std::vector<std::pair<std::string, std::string>> fields;
    for (size_t i = 1; i + 1 < parts.size() && fields.size() < kMaxFields; ++i) fields.push_back({parts[i], "0"});
    *host = tavro::test::RecordingScriptHost();
    host->fields[uid] = fields;

    PDFJSEngine *engine = PDFJSEngine::Get();
    engine->RegisterDocument(uid);
    engine->SelectDocument(uid);
    engine->RunScript(script);
    if (!fields.empty()) {
        engine->RunFieldEvent(nullptr, fields.front().first.c_str(), "U", script);
        engine->RunCalculate(fields.front().first, fields.back().first, script);
    }
    engine->Unlock();
    engine->EvaluateToString(script);
    engine->UnregisterDocument(uid);
    return 0;
}
