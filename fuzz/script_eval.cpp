// Fuzzed documents and scripts in the script engine, under the watchdog
// with a short budget and the memory cap: the document's field names and
// values come from the input, so the natives, the library and the host's
// answers are all driven by it. One engine for the process, shut down at
// exit. Input: parts split at zero bytes; the first is the document uid,
// the last the script, those between field names and values in turn.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "QuietEngine.h"
#include "forms/js/PDFJSEngine.h"
#include "support/forms/ScriptLibrary.h"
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
    for (size_t i = 1; i + 1 < parts.size() && fields.size() < kMaxFields; i += 2)
        fields.push_back({parts[i], i + 2 < parts.size() ? parts[i + 1] : ""});
    *host = tavro::test::RecordingScriptHost();
    host->fields[uid] = fields;
    // The other answers follow the values: selections, icons and colours.
    for (const auto &[name, value] : fields) {
        for (size_t k = 0; k < value.size() && k < kMaxFields; ++k) host->selected[name].push_back(value[k] % 16);
        host->icons[name] = int(value.size());
        if (!value.empty()) host->colours[name] = {value[0] / 255.0, -1, 2};
        host->hidden[name] = value.size() % 2;
    }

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
