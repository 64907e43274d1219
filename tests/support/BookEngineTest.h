#pragma once
// A fixture for tests of a whole book: the engine started as the program
// starts it (render workers need its reference-count lock) and the view
// settings reset before and after; the book goes before the engine stops.
// Header only: its users link the book.
#include <gtest/gtest.h>

#include <memory>

#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"

namespace tavro::test {

class BookEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
    }
    void TearDown() override {
        book.reset();
        ShutdownEngineGlobals();
        tavro::ResetViewSettings();
    }

    std::unique_ptr<CPDFBook> book;
};

}  // namespace tavro::test
