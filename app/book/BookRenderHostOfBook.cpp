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

void BookRenderHostOfBook::UpdateVisiblePages() {
    std::vector<int> pages;
    int first = 0, last = -1;
    if (book.IsOpen()) book.GetVisiblePageRange(&first, &last);
    for (int p = std::max(first, 1); p <= last; ++p)
        if (book.IsPageVisible(p)) pages.push_back(p);
    std::lock_guard<std::mutex> hold(lock);
    visiblePages.swap(pages);
}

CMyPDF *BookRenderHostOfBook::renderer() { return book.m_renderer.get(); }

bool BookRenderHostOfBook::isOpen() { return book.IsOpen(); }

int BookRenderHostOfBook::pageCount() { return book.m_renderer ? book.m_renderer->m_pageCount.load() : 0; }

int BookRenderHostOfBook::currentPage() { return book.m_currentPage; }

bool BookRenderHostOfBook::isPageVisible(int page) {
    if (plat::IsUiThread()) return book.IsPageVisible(page);
    std::lock_guard<std::mutex> hold(lock);
    return std::binary_search(visiblePages.begin(), visiblePages.end(), page);
}

PixelArea BookRenderHostOfBook::pageLayoutRect(int page) {
    const BookRect r = book.GetPageLayoutRect(page);
    return {r.left, r.top, r.right, r.bottom};
}

PixelArea BookRenderHostOfBook::visibleLayoutRect() {
    if (!book.m_bookView || !book.m_bookView->IsBound()) return {};
    const BookRect client = book.m_bookView->GetClientRect();
    const BookPoint scroll = book.m_bookView->GetScrollPos();
    return {client.left + scroll.x, client.top + scroll.y, client.right + scroll.x, client.bottom + scroll.y};
}

int BookRenderHostOfBook::viewMode() { return book.m_viewMode; }

int BookRenderHostOfBook::pageTurnMode() { return book.m_pageTurnMode; }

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

int BookRenderHostOfBook::layerStateKey() { return book.m_layerStateKey; }

bool BookRenderHostOfBook::writerAttached() {
    CMyPDF *pdf = book.m_renderer.get();
    return pdf && pdf->m_doc && pdf->m_doc->getXRef() && pdf->m_doc->getXRef()->getWriter();
}

bool BookRenderHostOfBook::loadsAnnotModelsFirst() { return book.IsPlayerBook(); }

// The annotation models load per page once the annotation model's manager
// does; until then the page's own annotations are drawn.
void BookRenderHostOfBook::loadPageAnnots(int) {}

}  // namespace tavro
