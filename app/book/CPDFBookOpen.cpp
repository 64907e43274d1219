// Opening and closing documents: keys and temporary folders, files, memory
// and blank documents, the work after every open, and closing.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/BlankDocument.h"
#include "book/BookInitialView.h"
#include "book/BookMediaPlay.h"
#include "book/BookPageLinks.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/CPageImageCache.h"
#include "book/DocEvents.h"
#include "book/DocumentKey.h"
#include "book/UndoStack.h"
#include "book/ViewerSettings.h"
#include "core/CachedBlockStream.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/ArticleThread.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "text/PDFTextExtractor.h"
#include "text/TextFindTool.h"
#include "text/TextSelection.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "writer/update/EmbeddedFileStore.h"

namespace {

constexpr int kDamagedFileString = 105;
constexpr int kTalkActivationString = 3614;
constexpr const char *kStreamFileName = "/doc.tmp";
constexpr const char *kHttpErrorMark = "HTTP Error";
constexpr const char *kDownloadFailedText =
    "\n\n\uBB38\uC11C\uB97C \uB0B4\uB824\uBC1B\uC9C0 \uBABB\uD588\uC2B5\uB2C8\uB2E4.";
// Memory documents and new documents keep this many blocks in memory.
constexpr int kStreamMemoryBlocks = 1024;
constexpr size_t kCopyChunk = 10240;
// The longest file error text kept.
constexpr size_t kMaxErrorTextUnits = 1024;
constexpr const char16_t *kUntitled = u"Untitled";
constexpr double kPointsPerInch = 72;
// The built-in talk activation: one local talk class "Note" (the Korean
// word for note) with a text area of at most 1999 characters.
constexpr const char16_t *kTalkActivationFallback =
    u"<talk><class name=\"\uba54\ubaa8\" local=\"1\"><text maxlength=\"1999\"/></class></talk>";

const char *const kBlockColoredBookmark = "ColoredBookmark";
const char *const kBlockTalk = "Talk";

std::u16string DamagedFileText() {
    std::u16string text = LoadResourceString(kDamagedFileString);
    return text.empty() ? u"This file is damaged or cannot be opened." : text;
}

// The catalog name value of key in dict, or null.
const char *NameOf(const PDFValue &dict, const char *key, PDFValue *holder) {
    dict.dictGetResolved(key, holder);
    return holder->isName() ? holder->getName() : nullptr;
}

}  // namespace

int CPDFBook::OpenFile(const std::string &path) {
    if (path.empty()) return 0;
    if (IsOpen()) CloseDocument();
    m_errorText.clear();
    m_errorCode = 0;
    m_printJob = 0;
    if (m_docKey.empty() || m_tempFolder.empty()) {
        m_docKey = MakeDocumentKey(path);
        m_tempFolder = MakeDocTempFolder(m_docKey, m_serial);
    }
    const std::u16string folder = plat::Utf8ToUtf16(m_tempFolder);
    const int result = m_renderer->OpenFile(plat::Utf8ToUtf16(path), &folder, IsPlayerBook() ? 0 : 1);
    // Before the services: loading the annotation models may repair the
    // document, which then needs saving.
    m_modified = 0;
    if (!result) {
        m_renderer->GetOpenErrorText(&m_errorText, &m_errorCode);
        CloseDocument();
        ShowError();
    } else {
        PostOpenSetup();
        LoadCustomDataBlocks(path);
        AttachDocumentServices(1);
    }
    return result;
}

int CPDFBook::ProbeFile(const std::string &path) {
    if (path.empty()) return 0;
    std::u16string text;
    int code = 0;
    if (CMyPDF::ProbeFile(plat::Utf8ToUtf16(path), &text, &code)) return 1;
    ShowErrorText(text);
    return 0;
}

void CPDFBook::LoadCustomDataBlocks(const std::string &path) {
    if (!m_editing) return;
    const std::map<std::string, std::string> blocks = m_editing->LoadCustomData(path);
    const auto tags = blocks.find(kBlockColoredBookmark);
    if (tags != blocks.end() && !tags->second.empty() && m_bookmarkTags) m_bookmarkTags->LoadArchive(tags->second);
    AddTalkModels(blocks);
}

void CPDFBook::AddTalkModels(const std::map<std::string, std::string> &blocks) {
    const auto talks = blocks.find(kBlockTalk);
    if (talks == blocks.end() || talks->second.empty() || !m_talkClient || !m_annotManager) return;
    for (const tavro::TalkRecord &talk : m_talkClient->LoadTalksText(talks->second))
        if (!m_annotManager->HasModel(talk.name)) m_annotManager->AddTalkModel(talk);
}

void CPDFBook::ShowError() { ShowErrorText(m_errorText); }

void CPDFBook::ShowErrorText(const std::u16string &errorText) {
    if (!IsBound()) return;
    // A failed download says so after its status.
    std::string text = plat::Utf16ToUtf8(errorText);
    if (text.find(kHttpErrorMark) != std::string::npos) text += kDownloadFailedText;
    if (plat::Prompt *prompt = plat::services().prompt)
        prompt->messageBox({text, {}, plat::Buttons::Ok, plat::Icon::Warning, 0});
}

int CPDFBook::CreateBlankDocument(size_t length, const std::u16string *title) {
    const std::string &blank = tavro::BlankDocumentText();
    return OpenStreamFile(std::string(), blank.substr(0, std::min(length, blank.size())), false, title);
}

int CPDFBook::OpenMemoryDocument(const std::string &sourcePath, const std::u16string *title) {
    return OpenStreamFile(sourcePath, std::string(), true, title);
}

// A stream document: a blank document (bytes given) or a copy of a source
// file, in a block stream over "doc.tmp" of the document's folder.
int CPDFBook::OpenStreamFile(const std::string &sourcePath, const std::string &bytes, bool copyFromFile,
                             const std::u16string *title) {
    if (IsOpen()) CloseDocument();
    m_errorText.clear();
    m_errorCode = 0;
    m_printJob = 0;
    m_title = title && !title->empty() ? *title : std::u16string(kUntitled);
    m_displayName = m_title;
    if (copyFromFile) {
        m_docKey = MakeDocumentKey(sourcePath);
    } else {
        char address[32];
        snprintf(address, sizeof address, "%p-", static_cast<const void *>(&tavro::BlankDocumentText()));
        m_docKey = MakeDocumentKey(address + plat::Utf16ToUtf8(m_title));
    }
    if (!copyFromFile) return OpenFilledStream(&bytes, nullptr);
    return OpenFilledStream(nullptr, [&](CachedBlockStream *stream) {
        const int fd = open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            m_errorText = FormatSystemErrorText(errno).substr(0, kMaxErrorTextUnits);
            m_errorCode = -1;
            return false;
        }
        bool ok;
        std::string chunk(kCopyChunk, '\0');
        for (;;) {
            const ssize_t n = read(fd, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            if (stream->writeAt(chunk.data(), int(n), -1) != int(n)) {
                ok = false;
                break;
            }
        }
        close(fd);
        return ok;
    });
}

int CPDFBook::OpenFilledStream(const std::string *initial, const std::function<bool(CachedBlockStream *)> &fill) {
    m_tempFolder = MakeDocTempFolder(m_docKey, m_serial);
    const std::string streamPath = m_tempFolder + kStreamFileName;
    int result = 0;
    std::unique_ptr<CachedBlockStream> stream;
    if (!m_tempFolder.empty()) {
        PDFValue none;
        stream =
            std::make_unique<CachedBlockStream>(initial ? initial->data() : nullptr, initial ? int(initial->size()) : 0,
                                                streamPath.c_str(), *none.initNull(), 0, kStreamMemoryBlocks, 0);
    }
    bool ok = stream && stream->getErrorCode() == 0 && stream->isCacheHealthy();
    if (ok && fill) {
        ok = fill(stream.get());
        stream->seekTo(0);
    }
    if (ok) {
        const std::u16string folder = plat::Utf8ToUtf16(m_tempFolder);
        result = m_renderer->OpenStream(stream.release(), &folder);  // the engine document takes the stream
        m_modified = 0;
        if (result) {
            PostOpenSetup();
            AttachDocumentServices(1);
        } else {
            m_renderer->GetOpenErrorText(&m_errorText, &m_errorCode);
            m_renderer->Close();
        }
    } else {
        if (!m_errorCode) {
            m_errorText = DamagedFileText();
            m_errorCode = -1;
        }
    }
    if (!result) {
        unlink(streamPath.c_str());
        if (!m_tempFolder.empty()) rmdir(m_tempFolder.c_str());
        CloseDocument();
        if (IsBound()) m_bookView->Invalidate();
        ShowError();
    }
    if (!result) m_modified = 0;
    return result;
}

int CPDFBook::OpenPendingDocument(int page) {
    int result;
    if (!m_pendingPath.empty()) {
        const std::string path = std::move(m_pendingPath);
        m_pendingPath.clear();
        result = OpenFile(path);
    } else if (!m_pendingUrl.empty()) {
        const std::string address = std::move(m_pendingUrl);
        m_pendingUrl.clear();
        result = OpenUrl(address);
    } else {
        return 0;
    }
    if (IsBound()) m_bookView->SendEvent(DOC_EVENT_DOC_OPENED, page);
    return result;
}

void CPDFBook::PostOpenSetup() {
    m_openActionRun = false;
    const std::u16string path = GetFilePath();
    const std::u16string name = IsOpen() ? m_displayName : std::u16string();
    m_pageBitmapCache->Clear();
    m_pageBitmapCache->SetLimits(0, kPageBitmapBytes);
    m_annotBitmapCache->Clear();
    m_annotBitmapCache->SetLimits(0, kAnnotBitmapBytes);
    m_thumbnailCache->Clear();
    m_thumbnailCache->SetLimits(kThumbnailCapacity, kThumbnailBytes);
    m_firstShownPage = 0;
    m_currentPage = 1;
    m_currentPageByPoint = 0;
    m_pageCount = m_renderer->m_pageCount;
    m_flushedDirectFonts = 0;
    if (!name.empty()) {
        m_title = name;
    } else {
        m_title = DocumentTitleFromPath(path);
    }
    ApplyInitialView();
    if (tavro::ViewSettings().AutoPageFace) {
        m_viewMode = m_pageCount > 1 ? tavro::kViewModeTwoPages : tavro::kViewModeSinglePage;
        if (m_viewMode == tavro::kViewModeTwoPages) {
            double box[4] = {0, 0, 0, 0};
            m_renderer->GetPageCropBox(1, box);
            double w = box[2] - box[0], h = box[3] - box[1];
            if ((m_renderer->GetPageRotate(1) + m_renderer->m_rotation) % 180 != 0) std::swap(w, h);
            const double scale = m_renderer->m_resolution / kPointsPerInch;
            // A landscape first page shows alone.
            if (int(w * scale + 0.5) > int(h * scale + 0.5)) m_viewMode = tavro::kViewModeSinglePage;
        }
    }
    if (m_bookmarkTags) m_bookmarkTags->ClearModified();
    if (m_talkClient) {
        std::u16string activation = LoadResourceString(kTalkActivationString);
        if (activation.empty()) activation = kTalkActivationFallback;
        m_talkClient->Activate(std::u16string(), activation);
        m_talkClient->ClearDirty();
    }
    if (m_annotManager) m_annotManager->ClearModified();
    UpdateLayerStateKey();
}

void CPDFBook::ApplyInitialView() {
    if (!IsOpen()) return;
    std::lock_guard<std::recursive_mutex> render(m_renderLock);
    const tavro::ViewerSettingValues &settings = tavro::ViewSettings();
    tavro::InitialView view{settings.DefaultViewMode, settings.StartAtLeft, settings.ReadingOrder};
    {
        std::lock_guard<std::recursive_mutex> doc(m_renderer->m_docLock);
        XRefTable *xref = m_renderer->m_doc->getXRef();
        PDFValue catalog;
        xref->fetch(xref->getRootNum(), xref->getRootGen(), &catalog);
        if (catalog.isDict()) {
            PDFValue holder;
            tavro::ApplyPageLayoutName(NameOf(catalog, "PageLayout", &holder), &view);
            holder.clear();
            PDFValue prefs;
            catalog.dictGetResolved("ViewerPreferences", &prefs);
            if (prefs.isDict()) {
                tavro::ApplyDirectionName(NameOf(prefs, "Direction", &holder), &view);
                holder.clear();
                tavro::ApplyDirectionName(NameOf(prefs, "PageDirection", &holder), &view);
                holder.clear();
            }
            prefs.clear();
        }
        catalog.clear();
    }
    tavro::ClampInitialView(&view);
    m_viewMode = view.viewMode;
    m_startAtLeft = view.startAtLeft;
    m_rightToLeft = view.rightToLeft;
}

void CPDFBook::InitPageRange(CPDFBookView *bookView, int startPage) {
    // The binding given is the book's own; another one becomes the book's.
    if (bookView && bookView != m_bookView.get()) m_bookView.reset(bookView);
    m_pageCount = m_renderer->m_pageCount;
    const int p = tavro::InitialFirstShownPage(m_viewMode, startPage, m_pageCount, m_startAtLeft != 0);
    m_firstShownPage = p;
    m_currentPageByPoint = 0;
    m_currentPage = p < 1 ? 1 : p;
}

void CPDFBook::CloseDocument() {
    CancelRenderJobs(2);
    WaitRenderJobs();
    // The annotation editor leaves before the writer it edits through.
    if (m_annotEditing) m_annotEditing->Detach();
    if (m_editing) m_editing->Detach();
    if (m_formModel) m_formModel->Clear();
    for (CFormXMLDoc &xml : m_formXml) xml.Close();
    if (m_player) m_player->Clear();
    // The search workers read the text service: they end first, also those
    // of a tool not the book's (the search pane's).
    if (m_findTool || m_textPage) {
        CancelFindNextThreads();
        WaitFindNextThreads();
        CancelPageScanThreads();
        WaitPageScanThreads();
        m_findTool.reset();
    }
    ClearTextSelection();
    if (m_textPage) {
        m_textPage->Shutdown();
        m_textPage.reset();
    }
    m_articleThreads.reset();
    DeleteOwnedObjects();
    m_compactNextSave = false;
    m_pageLinksDone.clear();
    m_mediaPlay.reset();
    m_triggerActions.clear();
    if (m_undoStack) m_undoStack->Clear();
    if (IsOpen()) {
        if (m_bookmarkTags) {
            m_bookmarkTags->RemoveAll();
            m_bookmarkTags->ClearModified();
        }
        if (m_annotManager) m_annotManager->Reset();
    }
    if (m_talkClient) m_talkClient->Reset();
    for (CPageImageCache *cache : {m_pageBitmapCache.get(), m_annotBitmapCache.get(), m_thumbnailCache.get()})
        cache->Clear();
    // Attachments hold the document's streams: they go before it.
    if (m_embeddedFiles) m_embeddedFiles->Clear();
    const std::u16string path = GetFilePath();
    m_renderer->Close();
    // A stream document's file goes with it; then the folder, when empty.
    if (!m_displayName.empty() && path != m_displayName) unlink(plat::Utf16ToUtf8(path).c_str());
    if (!m_tempFolder.empty()) rmdir(m_tempFolder.c_str());
    if (!m_docKey.empty()) {
        if (tavro::ScriptEngineService *scripts = tavro::GetBookServiceFactory().scripts)
            scripts->UnregisterDocument(ScriptDocumentName());
        m_docKey.clear();
        m_tempFolder.clear();
        m_displayName.clear();
        m_title.clear();
        m_sourceName.clear();
        m_pageLabelMap.clear();
        m_layerStates.clear();
        m_layerStateKey = 0;
        m_pendingPath.clear();
        m_pendingUrl.clear();
    }
    m_modified = 0;
    m_geoKind = -1;
}

std::u16string DocumentTitleFromPath(const std::u16string &path) {
    const size_t slash = path.rfind(u'/');
    std::u16string title = slash != std::u16string::npos && slash > 0 ? path.substr(slash + 1) : path;
    return title.empty() ? std::u16string(kProgramTitle) : title;
}
