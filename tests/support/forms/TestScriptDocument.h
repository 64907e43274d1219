#pragma once
// A document for the script host over a form model and the seam's test
// window. Header only.
#include "forms/js/ScriptDocument.h"
#include "support/ui/TestWindow.h"

class CFormModel;

namespace tavro::test {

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
    void ScriptsStopped() override { ++stopped; }

    CFormModel *model;
    int stopped = 0;  // times told its scripts stopped
    int pages;
    int page = 1;
    plat::test::TestWindow window;
};

}  // namespace tavro::test
