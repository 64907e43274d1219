#pragma once
// A book over the form fixture that edits through its incremental writer,
// with the book's form model and an undo stack, its events recorded on a
// test window. Header only: its users link app/bookscripts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UpdateEditingService.h"
#include "bookscripts/BookFormModel.h"
#include "core/DynString.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/forms/FormFixtures.h"
#include "support/ui/TestUi.h"
#include "support/ui/TestWindow.h"

namespace tavro::test {

class FormBookTest : public BookEngineTest {
protected:
    void SetUp() override {
        BookEngineTest::SetUp();
        BookServiceFactory f;
        f.editing = MakeUpdateEditingService;
        f.formModel = MakeBookFormModel;
        SetBookServiceFactory(std::move(f));
        ASSERT_TRUE(Open(dir.writeFile("form.pdf", MakeFormFixture())));
    }
    void TearDown() override {
        BookEngineTest::TearDown();
        SetBookServiceFactory(previous);
    }
    void ReleaseBooks() override {
        book.reset();
        window.reset();
    }
    bool Open(const std::string &path) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        if (book->OpenFile(path) != 1) return false;
        book->CreateUndoStack();
        window = std::make_unique<plat::test::TestWindow>(plat::ui::Rect{0, 0, 800, 600});
        book->m_bookView->Attach(window.get());
        return model() != nullptr;
    }
    CFormModel *model() { return FormModelOf(*book); }
    int Field(const char16_t *name) { return model()->FindFieldByName(name); }
    std::u16string Value(const char16_t *name) { return TextStringToU16(model()->GetFieldValue(Field(name)).get()); }
    // The posts of a code since the last call.
    int Posted(int code) {
        int n = 0;
        for (const auto &post : window->takePosts()) n += int(post.first) == code;
        return n;
    }

    BookServiceFactory previous = GetBookServiceFactory();
    plat::test::TestUi ui;
    TempDir dir;
    std::unique_ptr<plat::test::TestWindow> window;
};

}  // namespace tavro::test
