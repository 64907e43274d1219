// The book's construction, destruction and ownership.
#include "book/CPDFBook.h"

#include <unistd.h>

#include <atomic>

#include "book/BookMediaPlay.h"
#include "book/BookPageLinks.h"
#include "book/BookRenderHostOfBook.h"
#include "book/BookRenderer.h"
#include "book/BookTextFindHost.h"
#include "book/CMyPDF.h"
#include "book/CPDFBookView.h"
#include "book/CPageImageCache.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "book/ViewerSettings.h"
#include "content/EngineConfig.h"
#include "core/StrHash.h"
#include "document/ArticleThread.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"
#include "text/PDFTextExtractor.h"
#include "text/TextFindTool.h"
#include "text/TextSelection.h"
#include "ui/core/Profile.h"
#include "ui/core/Services.h"
#include "writer/update/EmbeddedFileStore.h"

namespace {

constexpr const char *kLastViewMode = "LastViewMode";
constexpr const char *kLastPageTurnMode = "LastPageTurnMode";
// A missing LastPageTurnMode, or one outside 0..2.
constexpr int kDefaultPageTurnMode = 2;
constexpr int kMaxPageTurnMode = 2;
constexpr int kMaxArrangement = 3;

int ReadLastPageTurnMode() {
    plat::Profile *profile = plat::services().profile;
    if (!profile) return kDefaultPageTurnMode;
    const auto value = profile->read(GetSettingsKeyPath(), kLastPageTurnMode);
    if (!value) return kDefaultPageTurnMode;
    // A value of another type counts as 0.
    const int mode = value->type == plat::ValueType::Dword ? int(value->dword) : 0;
    return mode < 0 || mode > kMaxPageTurnMode ? kDefaultPageTurnMode : mode;
}

void WriteLastModes(int viewMode, int pageTurnMode) {
    plat::Profile *profile = plat::services().profile;
    if (!profile) return;
    const std::string key = GetSettingsKeyPath();
    profile->write(key, kLastViewMode, plat::ProfileValue::Dword(uint32_t(viewMode)));
    profile->write(key, kLastPageTurnMode, plat::ProfileValue::Dword(uint32_t(pageTurnMode)));
}

std::atomic<unsigned> bookSerials{0};

}  // namespace

CPDFBook::CPDFBook(const char *name) : m_bookName(name ? name : ""), m_serial(++bookSerials) {
    const tavro::ViewerSettingValues &settings = tavro::ViewSettings();
    m_pageBackColor = settings.BackdropColor();
    m_properties = std::make_unique<CPropertyMap>();
    m_renderer = std::make_unique<CMyPDF>();
    m_pageTurnMode = ReadLastPageTurnMode();
    ApplyInitialView();
    const int arrangement = settings.DefaultPageTurnDir;
    m_twoPageArrangement = arrangement >= 0 && arrangement <= kMaxArrangement ? arrangement : 0;
    m_pageRects.assign(4, plat::ui::Rect{});
    m_bookView = CreateBookView();
    m_pageBitmapCache = std::make_unique<CPageImageCache>();
    m_annotBitmapCache = std::make_unique<CPageImageCache>();
    m_thumbnailCache = std::make_unique<CPageImageCache>();
    m_thumbnailCache->Clear();
    m_thumbnailCache->SetLimits(kThumbnailCapacity, kThumbnailBytes);
    m_embeddedFiles = std::make_unique<CEmbeddedFileStore>();
    m_renderHost = std::make_unique<tavro::BookRenderHostOfBook>(*this);
    m_bitmaps = std::make_unique<tavro::BookRenderer>(m_renderHost.get(), m_pageBitmapCache.get(),
                                                      m_annotBitmapCache.get(), m_thumbnailCache.get(), &m_renderLock);

    const tavro::BookServiceFactory &factory = tavro::GetBookServiceFactory();
    if (factory.tags) m_bookmarkTags = factory.tags(*this);
    if (factory.annotManager) m_annotManager = factory.annotManager(*this);
    if (factory.talk) m_talkClient = factory.talk(*this);
    if (m_talkClient && m_annotManager) {
        const std::u16string author = m_talkClient->AuthorName();
        if (!author.empty()) m_annotManager->SetAuthor(author);
    }
    m_viewMode = settings.DefaultViewMode;  // clamped when a document applies it
    m_rightToLeft = settings.ReadingOrder;
    m_startAtLeft = settings.StartAtLeft;
    if (factory.editing) m_editing = factory.editing(*this);
    if (factory.formModel) m_formModel = factory.formModel(*this);
    if (IsPlayerBook() && factory.quiz) m_player = factory.quiz(*this);
    if (factory.annotEditing) m_annotEditing = factory.annotEditing(*this);
    m_undoStack = std::make_unique<CUndoStack>(this);
}

void CPDFBook::KeepLastModes() const { WriteLastModes(m_viewMode, m_pageTurnMode); }

CPDFBook::~CPDFBook() {
    WriteLastModes(m_viewMode, m_pageTurnMode);
    // The profile the list's writes use outlives no book.
    FlushOpenWindowList();
    m_backBufferGraphics.reset();
    m_backBuffer.reset();
    CloseDocument();
    m_undoStack->DeleteRecords();
    m_bitmaps.reset();  // joins the workers
    if (m_bookView && m_bookView->IsBound()) m_bookView->SendEvent(DOC_EVENT_BOOK_DESTROYED, 0);
    for (CPageImageCache *cache : {m_pageBitmapCache.get(), m_annotBitmapCache.get(), m_thumbnailCache.get()})
        cache->Clear();
    tavro::ViewerSettingValues &settings = tavro::ViewSettings();
    if (m_bookmarkTags) settings.DrawBookmarkTags = m_bookmarkTags->ShowsTags() ? 1 : 0;
    settings.DefaultPageTurnMode = m_pageTurnMode;
    settings.DefaultPageTurnDir = m_twoPageArrangement;
    // Temporary files go with the book; one already gone is no failure.
    for (const auto &entry : m_tempFiles) unlink(entry.second.c_str());
}

void CPDFBook::CreateUndoStack() {
    // The engine learns that it runs inside the application.
    if (EngineConfig *config = tavro::GetEngineConfig()) config->setHostFlag("yes");
    if (!m_undoStack) m_undoStack = std::make_unique<CUndoStack>(this);
}

bool CPDFBook::IsOpen() const { return m_renderer && m_renderer->IsOpen(); }

bool CPDFBook::IsPlayerBook() const { return m_bookName == kPlayerBookClear || m_bookName == kPlayerBook; }

bool CPDFBook::IsBound() const { return m_bookView && m_bookView->IsBound(); }
