// The frame around page edits: background work stopped first, the caches a
// content edit leaves stale dropped afterwards, and after a change of the
// page structure the whole document state again.
#include <mutex>

#include "base/Utf16.h"
#include "book/BookPageLinks.h"
#include "book/BookServices.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPageImageCache.h"
#include "book/UndoStack.h"
#include "core/IntHash.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "text/PDFTextExtractor.h"
#include "text/TextFindTool.h"
#include "writer/update/CDocUpdateEditor.h"

int CPDFBook::CancelBackgroundWork() {
    if (!m_renderer) return 0;
    StopBackgroundWork();
    if (m_findTool) m_findTool->ClearResults();
    ClearTextSelection();
    return 1;
}

void CPDFBook::DropContentCaches() {
    m_modified = 1;
    if (m_renderer) m_renderer->ReleaseAllPageLinks();
    if (m_textPage) m_textPage->ResetCache();
    for (CPageImageCache *cache : {m_pageBitmapCache.get(), m_annotBitmapCache.get(), m_thumbnailCache.get()})
        if (cache) cache->Clear();
    m_pageLinksDone.clear();
}

void CPDFBook::ReleasePageCache(int page) {
    if (!m_renderer) return;
    std::lock_guard<std::recursive_mutex> render(m_renderLock);
    m_renderer->ReleasePageLinks(page);
}

void CPDFBook::DeleteOwnedObjects() { m_ownedObjects.clear(); }

int CPDFBook::ReloadDocumentState() {
    if (!IsOpen()) return 0;
    EngineDocument *document = m_renderer->m_doc.get();
    // A structural change cannot be undone.
    if (m_undoStack && m_undoStack->GetState() == CUndoStack::kIdle) m_undoStack->Clear();
    {
        std::lock_guard<std::recursive_mutex> doc(m_renderer->m_docLock);
        m_pageCount = document->getCatalog()->getPageCount();
        m_renderer->m_pageCount = m_pageCount;
    }
    m_pageLabelMap.clear();
    BuildPageLabelMap();
    DropContentCaches();
    if (m_currentPage > m_pageCount) m_currentPage = m_pageCount > 0 ? m_pageCount : 1;

    // The editing services again over the changed document; the annotation
    // editor's lock comes before the document's.
    if (m_annotEditing) {
        m_annotEditing->Detach();
        m_annotEditing->Attach(document, m_editing ? m_editing->UpdateEditor() : nullptr);
    }
    if (m_formModel) {
        m_formModel->Clear();
        m_formModel->Attach(document);
    }
    if (m_player) m_player->Clear();
    if (m_textPage) ReadArticleThreads();
    // Tags of pages that are gone drop; the others, from the data stored
    // after the PDF or a side file, stay.
    if (m_bookmarkTags) m_bookmarkTags->LoadFromDocument(document);
    if (m_annotManager) {
        m_annotManager->Reset();
        m_annotManager->LoadPageAnnots(IsPlayerBook());
        // The talk models come back from the talk records, as at open.
        if (m_editing) AddTalkModels(m_editing->LoadCustomData(plat::Utf16ToUtf8(GetFilePath())));
    }
    if (m_player) m_player->Build();
    if (m_embeddedFiles) LoadEmbeddedFiles(document);
    LayoutPages(m_bookView.get());
    return m_pageCount;
}

int CPDFBook::FlushFontChanges() {
    if (!IsOpen() || !m_renderer->m_doc) return 0;
    // Pages' resources change: renders wait (the render lock first, as always).
    std::lock_guard<std::recursive_mutex> render(m_renderLock);
    std::lock_guard<std::recursive_mutex> doc(m_renderer->m_docLock);
    XRefTable *xref = m_renderer->m_doc->getXRef();
    const int32_t loaded = xref ? xref->getSyntheticFontCount() : 0;
    if (loaded == m_flushedDirectFonts) return 0;
    m_flushedDirectFonts = loaded;
    CDocUpdateEditor *editor = m_editing ? m_editing->UpdateEditor() : nullptr;
    if (!editor) return 0;
    IntHash visited;
    return editor->MakePageFontsIndirect(&visited);
}
