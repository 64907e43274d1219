#pragma once
// A book with its form model open on a page view of 1000 x 1000 pixels, for
// the in-place field editors: the test makes its editor over the view and
// counts the editor's requests to end (DOC_EVENT_EDITOR_DONE).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "annotations/edit/PageAnnotEditor.h"
#include "book/BookLayout.h"
#include "bookscripts/BookFormModel.h"
#include "content/EngineConfig.h"
#include "document/PageAnnotation.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "view/PageView.h"

namespace tavro::test {

class FieldEditorViewTest : public AnnotModelBookTest {
protected:
    // The document the view shows.
    virtual std::string Fixture() = 0;
    void SetUp() override {
        AnnotModelBookTest::SetUp();
        // Field text is laid out with the system's fonts (Korean too).
        GetEngineConfig()->addSystemFontDirs(nullptr);
        BookServiceFactory f = GetBookServiceFactory();
        f.formModel = MakeBookFormModel;
        SetBookServiceFactory(f);
        ASSERT_TRUE(OpenBytes(Fixture()));
        window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, 1000, 1000});
        view = std::make_unique<PageView>(host, *window);
        window->view = view.get();
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) {
            if (code == DOC_EVENT_EDITOR_DONE && lParam != 0) ++doneAsked;
            return OnDocEvent(code, lParam);
        });
        view->OnCreate(nullptr);
        book->m_viewMode = kViewModeSinglePage;
        view->AttachBook(book.get());
        window->drain();
    }
    // The window's document events (the editor's own among them).
    virtual intptr_t OnDocEvent(uint32_t code, intptr_t lParam) { return view->OnDocEvent(code, lParam); }
    PageAnnotation *Annot(int objNum) {
        AnnotPageSelection selection(*editor(), 1);
        return editor()->GetAnnot(editor()->FindAnnotByObjNum(objNum));
    }

    plat::test::TestUi ui;
    ViewTestHost host;
    std::unique_ptr<ViewTestWindow> window;
    std::unique_ptr<PageView> view;
    int doneAsked = 0;
};

}  // namespace tavro::test
