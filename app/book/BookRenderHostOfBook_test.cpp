// g++ 12 takes the scripted prompt answers (a std::variant) for uninitialised
// when it inlines them; a false alarm of the compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "book/BookRenderHostOfBook.h"

#include <gtest/gtest.h>

#include <thread>

#include "book/BookRenderer.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/ViewerSettings.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/book/BookStandIns.h"
#include "support/engine/TestEngineConfig.h"
#include "support/ui/TestUi.h"

namespace {

// Workers of a real book post to its window and fill its caches; the window
// is called only on the user-interface thread.
TEST(BookRenderHostOfBook, WorkersPostToTheBooksWindow) {
    tavro::ResetViewSettings();
    // The configuration makes the reference-count lock that threads need.
    tavro::test::TestEngineConfig config;
    config.load("");
    plat::test::TestUi ui;
    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
    plat::test::TestWindow window;
    std::vector<std::pair<uint32_t, intptr_t>> events;
    window.setDocEventHandler([&](uint32_t code, intptr_t lParam) {
        events.emplace_back(code, lParam);
        return intptr_t(0);
    });
    CPDFBook book(kEditorBookName);
    ASSERT_EQ(book.OpenFile(dir.writeFile("doc.pdf", tavro::test::PdfBuilder::minimalDocument(3, "0 0 m 9 9 l S"))), 1);
    book.m_bookView->Attach(&window);
    book.SetViewMode(3);
    book.LayoutPages(book.m_bookView.get());
    tavro::BookRenderHostOfBook host(book);
    host.UpdateVisiblePages();
    ASSERT_TRUE(host.isPageVisible(1));
    tavro::BookRenderer jobs(&host, book.m_pageBitmapCache.get(), book.m_annotBitmapCache.get(),
                             book.m_thumbnailCache.get(), &book.m_renderLock);
    jobs.RequestPageBitmaps(1, 1, true, true, -1);
    jobs.RequestAnnotLoad(3);
    jobs.RequestThumbnails(1, 2, 80);
    jobs.WaitRenderJobs();
    EXPECT_EQ(window.invalidateAllCount(), 0);  // not called from a worker
    window.drain();
    auto count = [&](uint32_t code, intptr_t arg) {
        return std::count(events.begin(), events.end(), std::make_pair(code, arg));
    };
    EXPECT_EQ(count(tavro::kDocEventBitmapsReady, 0), 1);
    EXPECT_EQ(count(DOC_EVENT_ANNOTS_CHANGED, 0xA00001), 1);
    EXPECT_EQ(count(DOC_EVENT_THUMBNAIL_READY, 1) + count(DOC_EVENT_THUMBNAIL_READY, 2), 2);
    EXPECT_EQ(book.m_pageBitmapCache->GetCount(), 1);
    EXPECT_EQ(book.m_thumbnailCache->GetCount(), 2);
    // Page bitmaps of a book with its writer carry annotations.
    std::vector<std::string> keys;
    book.m_pageBitmapCache->ListKeys("", &keys);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].ends_with("-A"), host.writerAttached());
    // Workers see the view state as the last update left it.
    auto onWorker = [](auto read) {
        int value = 0;
        std::thread([&] { value = read(); }).join();
        return value;
    };
    book.m_layerStateKey = 5;
    book.m_currentPage = 2;
    EXPECT_EQ(host.layerStateKey(), 5);
    EXPECT_EQ(onWorker([&] { return host.layerStateKey() * 10 + host.currentPage(); }), 1);
    host.UpdateVisiblePages();
    EXPECT_EQ(onWorker([&] { return host.layerStateKey() * 10 + host.currentPage(); }), 52);
    book.m_bookView->Attach(nullptr);
}

}  // namespace
