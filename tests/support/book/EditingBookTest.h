#pragma once
// A fixture holding one book whose services include the update editor (as
// the program's book has), on the test seam with the book stand-ins, and a
// temporary folder for its files. Header only: its users link the book.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "book/BookServices.h"
#include "book/CPDFBook.h"
#include "book/UpdateEditingService.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestUi.h"

namespace tavro::test {

class EditingBookTest : public BookEngineTest {
protected:
    void SetUp() override {
        BookEngineTest::SetUp();
        BookServiceFactory f = previous;
        f.editing = MakeUpdateEditingService;
        SetBookServiceFactory(std::move(f));
    }
    void TearDown() override {
        BookEngineTest::TearDown();
        SetBookServiceFactory(previous);
    }
    // Opens the file in a new book; false when it does not open.
    bool OpenBookFile(const std::string &path) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        return book->OpenFile(path) == 1;
    }
    bool OpenBookBytes(const std::string &bytes) { return OpenBookFile(dir.writeFile("in.pdf", bytes)); }
    CDocUpdateEditor *Editor() { return UpdateEditingOf(*book)->editor(); }

    plat::test::TestUi ui;
    ScopedBookStandIns standIns;
    TempDir dir;
    BookServiceFactory previous = GetBookServiceFactory();
};

}  // namespace tavro::test
