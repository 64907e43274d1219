// What a print job tells the view of the book (apart from the page tests).
#include <gtest/gtest.h>

#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/book/BookOnWindow.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestUi.h"

namespace {

TEST(PrintEvents, EndingAJobTellsTheViewHowManyPagesWerePrinted) {
    tavro::ResetViewSettings();
    InitEngineGlobals(nullptr, nullptr);
    {
        plat::test::TestUi ui;
        tavro::test::ScopedBookStandIns standIns;
        tavro::test::TempDir dir;
        tavro::test::BookOnWindow shown;
        tavro::test::PdfBuilder b;
        b.addPageTree(8, "0 0 0 rg 0 0 72 72 re f");
        ASSERT_TRUE(shown.Open(dir, b.build(), 1, 100));
        ASSERT_EQ(shown.book->BeginPrint(u"", 3, 7, nullptr, 1, 1), 1);
        shown.book->EndPrint(u"", 3, 7, nullptr, 1, 1);
        shown.window->drain();
        EXPECT_EQ(shown.EventsOf(DOC_EVENT_PRINTED), (std::vector<intptr_t>{5}));
    }
    ShutdownEngineGlobals();
}

}  // namespace
