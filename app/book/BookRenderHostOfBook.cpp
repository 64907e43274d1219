#include "book/BookRenderHostOfBook.h"
#include "book/CMyPDF.h"

#include <algorithm>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "ui/core/UiThread.h"

namespace tavro {

namespace {

bool WriterOf(CMyPDF *pdf) { return pdf && pdf->m_doc && pdf->m_doc->getXRef() && pdf->m_doc->getXRef()->getWriter(); }

}  // namespace

void BookRenderHostOfBook::UpdateVisiblePages() {
    std::vector<int> pages;
    int first = 0, last = -1;
    if (book.IsOpen()) book.GetVisiblePageRange(&first, &last);
    for (int p = std::max(first, 1); p <= last; ++p)
        if (book.IsPageVisible(p)) pages.push_back(p);
    {
        std::lock_guard<std::mutex> hold(lock);
        visiblePages.swap(pages);
    }
    shownCurrentPage = book.m_currentPage;
    shownViewMode = book.m_viewMode;
    shownPageTurnMode = book.m_pageTurnMode;
    shownLayerStateKey = book.m_layerStateKey;
    shownWriterAttached = WriterOf(book.m_renderer.get());
}

CMyPDF *BookRenderHostOfBook::renderer() { return book.m_renderer.get(); }

bool BookRenderHostOfBook::isOpen() { return book.IsOpen(); }

int BookRenderHostOfBook::pageCount() { return book.m_renderer ? book.m_renderer->m_pageCount.load() : 0; }

int BookRenderHostOfBook::currentPage() { return plat::IsUiThread() ? book.m_currentPage : shownCurrentPage.load(); }

bool BookRenderHostOfBook::isPageVisible(int page) {
    if (plat::IsUiThread()) return book.IsPageVisible(page);
    std::lock_guard<std::mutex> hold(lock);
    return std::binary_search(visiblePages.begin(), visiblePages.end(), page);
}

plat::ui::Rect BookRenderHostOfBook::pageLayoutRect(int page) {
    const plat::ui::Rect r = book.GetPageLayoutRect(page);
    return {r.left, r.top, r.right, r.bottom};
}

plat::ui::Rect BookRenderHostOfBook::visibleLayoutRect() {
    if (!book.m_bookView || !book.m_bookView->IsBound()) return {};
    const plat::ui::Rect client = book.m_bookView->GetClientRect();
    const BookPoint scroll = book.m_bookView->GetScrollPos();
    return {client.left + scroll.x, client.top + scroll.y, client.right + scroll.x, client.bottom + scroll.y};
}

int BookRenderHostOfBook::viewMode() { return plat::IsUiThread() ? book.m_viewMode : shownViewMode.load(); }

int BookRenderHostOfBook::pageTurnMode() { return plat::IsUiThread() ? book.m_pageTurnMode : shownPageTurnMode.load(); }

bool BookRenderHostOfBook::hasWindow() { return book.m_bookView && book.m_bookView->IsBound(); }

void BookRenderHostOfBook::invalidateWindow() {
    if (!book.m_bookView) return;
    if (plat::IsUiThread())
        book.m_bookView->Invalidate();
    else
        book.m_bookView->PostEvent(kDocEventBitmapsReady, 0);
}

void BookRenderHostOfBook::notifyThumbnail(int page) {
    if (book.m_bookView) book.m_bookView->NotifyThumbnail(page);
}

void BookRenderHostOfBook::postAnnotsChanged(intptr_t arg) {
    if (book.m_bookView) book.m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED, arg);
}

int BookRenderHostOfBook::layerStateKey() {
    return plat::IsUiThread() ? book.m_layerStateKey : shownLayerStateKey.load();
}

bool BookRenderHostOfBook::writerAttached() {
    return plat::IsUiThread() ? WriterOf(book.m_renderer.get()) : shownWriterAttached.load();
}

bool BookRenderHostOfBook::loadsAnnotModelsFirst() { return book.IsPlayerBook(); }

// On render workers too: the manager takes its own lock.
void BookRenderHostOfBook::drawQuizMarks(plat::Bitmap *image, int page, const plat::ui::Rect &rect, double resolution) {
    if (book.m_player) book.m_player->DrawMarks(image, page, rect, resolution);
}

void BookRenderHostOfBook::loadPageAnnots(int page) {
    if (book.m_annotManager) book.m_annotManager->LoadPageModels(page);
}

}  // namespace tavro
