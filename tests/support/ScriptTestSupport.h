#pragma once
// The script engine's tests: the test script library and recording host,
// a document over a form model and the seam's test window, and the
// library's shutdown at the end of the test program. Header only: the
// tests that include it link tavro_js.
#include <gtest/gtest.h>

#include "forms/js/PDFJSEngine.h"
#include "forms/js/ScriptDocument.h"
#include "support/ScriptLibrary.h"
#include "support/ui/TestWindow.h"

namespace tavro::test {

// Ends the script library once, after the last test of the program.
class ScriptLibraryShutdown : public ::testing::Environment {
public:
    void TearDown() override { PDFJSEngine::ShutdownLibrary(); }
};
inline ::testing::Environment *const kScriptLibraryShutdown =
    ::testing::AddGlobalTestEnvironment(new ScriptLibraryShutdown);

// A document for the script host: a form model (may be null), pages and
// the seam's test window as its view.
class TestScriptDocument : public tavro::ScriptDocument {
public:
    explicit TestScriptDocument(CFormModel *modelA, int pagesA = 2) : model(modelA), pages(pagesA) {}
    CFormModel *GetFormModel() override { return model; }
    plat::Window *GetViewWindow() override { return &window; }
    int GetPageCount() override { return pages; }
    int GetCurrentPage() override { return page; }
    void GoToPage(int p) override { page = p; }

    CFormModel *model;
    int pages;
    int page = 1;
    plat::test::TestWindow window;
};

}  // namespace tavro::test
