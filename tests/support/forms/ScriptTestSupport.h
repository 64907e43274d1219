#pragma once
// The script engine's tests: the recording host and a test fixture over
// it, a document over a form model and the seam's test window, and the
// library's shutdown at the end of the test program. Header only: the
// tests that include it link tavro_js.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/js/PDFJSEngine.h"
#include "support/forms/ScriptLibrary.h"
#include "support/forms/TestScriptDocument.h"
#include "support/ui/TestUi.h"
#include "tavro/ScriptLibrary.h"

namespace tavro::test {

// Ends the script library once, after the last test of the program.
class ScriptLibraryShutdown : public ::testing::Environment {
public:
    void TearDown() override { PDFJSEngine::ShutdownLibrary(); }
};
inline ::testing::Environment *const kScriptLibraryShutdown =
    ::testing::AddGlobalTestEnvironment(new ScriptLibraryShutdown);

// A test with the engine started on the compiled-in library over a
// recording host, on the seam's test implementation.
class RecordingEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<RecordingScriptHost>();
        host = owned.get();
        ASSERT_EQ(engine->Start(std::string(tavro::ScriptLibraryText()), std::move(owned)), 1);
    }
    void TearDown() override { PDFJSEngine::Delete(); }

    // Registers a document with these fields (names and value texts).
    void open(const std::string &uid, std::vector<std::pair<std::string, std::string>> fields = {}) {
        host->fields[uid] = std::move(fields);
        engine->RegisterDocument(uid);
    }

    plat::test::TestUi ui;
    PDFJSEngine *engine = PDFJSEngine::Get();
    RecordingScriptHost *host = nullptr;
};

}  // namespace tavro::test
