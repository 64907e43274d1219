#pragma once
// Fixtures for tests of whole books: the engine started as the program
// starts it (render workers need its reference-count lock) and the view
// settings reset before and after; the fixture's books go before the engine
// stops. BookEngineTest holds one book.
// Header only: its users link the book.
#include <gtest/gtest.h>

#include <memory>

#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"

namespace tavro::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
    }
    void TearDown() override {
        ReleaseBooks();
        ShutdownEngineGlobals();
        tavro::ResetViewSettings();
    }
    // The fixture's books go here, before the engine stops.
    virtual void ReleaseBooks() {}
};

class BookEngineTest : public EngineTest {
protected:
    void ReleaseBooks() override { book.reset(); }

    std::unique_ptr<CPDFBook> book;
};

}  // namespace tavro::test
