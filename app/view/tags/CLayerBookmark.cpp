#include "view/tags/CLayerBookmark.h"

#include <unistd.h>

#include <atomic>
#include <mutex>

#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "book/ViewerSettings.h"
#include "document/EngineDocument.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/tags/BookTagService.h"
#include "view/tags/BookmarkUndo.h"

namespace tavro {

namespace {

// String resources.
constexpr int kStrExportTitle = 121;
constexpr int kStrImportTitle = 124;
constexpr int kStrPageTitle = 406;

std::atomic<uint32_t> &TagColor() {
    static std::atomic<uint32_t> color{CPageViewInfo::kDefaultColor};
    return color;
}

struct TagFolder {
    std::mutex lock;
    std::string path;
};
TagFolder &Folder() {
    static TagFolder folder;
    return folder;
}

// An undo group of the book's stack for its scope, when the stack takes one.
class UndoGroup {
public:
    UndoGroup(CPDFBook &book, int page) : stack(book.m_undoStack.get()) {
        if (stack && stack->BeginGroup(page) == 0) stack = nullptr;
    }
    ~UndoGroup() {
        if (stack) stack->EndGroup();
    }
    UndoGroup(const UndoGroup &) = delete;
    UndoGroup &operator=(const UndoGroup &) = delete;

private:
    CUndoStack *stack;
};

std::vector<plat::FileFilter> BmkFilters() { return {{"Tavro Bookmark File", {"*.bmk"}}}; }

std::string Resource(int id) { return plat::Utf16ToUtf8(LoadResourceString(id)); }

}  // namespace

std::u16string BookmarkPageTitle(int page) {
    // The table's text is read from a file: only its "%d" is replaced,
    // never handed to printf as a format.
    std::string text = Resource(kStrPageTitle);
    if (text.empty()) text = "Page %d";
    if (const size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(page));
    return plat::Utf8ToUtf16(text);
}

uint32_t CurrentTagColor() { return TagColor().load(); }
void SetCurrentTagColor(uint32_t color) { TagColor() = color; }

void SetUserTagFolder(const std::string &folder) {
    std::lock_guard<std::mutex> hold(Folder().lock);
    Folder().path = folder;
}

std::string GetUserTagFilePath(CPDFBook &book) {
    std::string folder;
    {
        std::lock_guard<std::mutex> hold(Folder().lock);
        folder = Folder().path;
    }
    const std::string name = book.m_docKey + ".bmk";
    return folder.empty() ? name : folder + "/" + name;
}

bool SaveUserTagFile(CPDFBook &book) {
    BookTagService *tags = BookTagsOf(book);
    if (!book.IsOpen() || !tags || !tags->Tags().dirty) return false;
    if (!tags->Tags().ExportToFile(GetUserTagFilePath(book))) return false;
    tags->Tags().dirty = false;
    return true;
}

bool LoadUserTagFile(CPDFBook &book) {
    BookTagService *tags = BookTagsOf(book);
    const std::string path = GetUserTagFilePath(book);
    if (!tags || access(path.c_str(), F_OK) != 0) return false;
    tags->Tags().ImportFromFile(path);
    return true;
}

CLayerBookmark::CLayerBookmark(CPDFBook *book, plat::Window *view) : CLayerBase(kBookmarkLayerName, book, view) {}

CLayerBookmark::~CLayerBookmark() { StopSaveTimer(); }

void CLayerBookmark::StopSaveTimer() {
    if (m_saveTimer)
        if (plat::Timers *timers = plat::services().timers) timers->stop(m_saveTimer);
    m_saveTimer = 0;
}

void CLayerBookmark::ScheduleSave() {
    plat::Timers *timers = plat::services().timers;
    if (!timers) {
        AutoSave();
        return;
    }
    StopSaveTimer();
    m_saveTimer = timers->startOnce(kTagSaveDelay, [this] {
        m_saveTimer = 0;
        if (SavePending()) AutoSave();
    });
}

BookTagService *CLayerBookmark::Tags() const { return m_book ? BookTagsOf(*m_book) : nullptr; }

bool CLayerBookmark::SavePending() const { return DocumentOpen() && Tags()->savePending; }

bool CLayerBookmark::DocumentOpen() const { return m_book && m_book->IsOpen() && Tags(); }

bool CLayerBookmark::CanEdit() const { return DocumentOpen() && m_book->CanEditAnnots() && !m_book->m_locked; }

void CLayerBookmark::Repaint() {
    if (m_view) InvalidateWindow(m_view, nullptr);
}

bool CLayerBookmark::OnLButtonDown(unsigned /*flags*/, BookPoint point) {
    if (!DocumentOpen()) return false;
    const int index = m_book->BookmarkTagAt(point.x, point.y);
    if (index < 0) return false;
    const CPageViewInfo *tag = Tags()->Tags().GetTag(index);
    if (!tag) return false;
    m_book->GoToPage(tag->page);
    if (m_bookView) m_bookView->PostEvent(DOC_EVENT_BOOKMARK_CHANGED, TagNotice(kTagSelected, index));
    return true;
}

void CLayerBookmark::Changed() { Tags()->MarkChanged(); }

void CLayerBookmark::AddTag() {
    if (!CanEdit()) return;
    const int page = m_book->m_currentPage;
    if (Tags()->Tags().FindTagByPage(page) >= 0) return;
    const std::u16string title = BookmarkPageTitle(page);
    const uint32_t color = CurrentTagColor();
    {
        UndoGroup group(*m_book, page);
        PushUndoBookmarkCreate(*m_book, page, title, color);
    }
    const int index = Tags()->CreateTag(page, title, color);
    if (index < 0) return;
    if (m_bookView) {
        m_bookView->SendEvent(DOC_EVENT_BOOKMARK_CHANGED, TagNotice(kTagListChanged, index));
        m_bookView->SendEvent(DOC_EVENT_BOOKMARK_CHANGED, TagNotice(kTagSelected, index));
    }
    Repaint();
}

void CLayerBookmark::RemoveTag() {
    if (!CanEdit()) return;
    CUserTagManager &tags = Tags()->Tags();
    const int index = tags.FindTagByPage(m_book->m_currentPage);
    if (index < 0) return;
    {
        const CPageViewInfo &tag = *tags.GetTag(index);
        UndoGroup group(*m_book, tag.page);
        PushUndoBookmarkRemove(*m_book, tag.page, tag.title, tag.color);
    }
    Tags()->RemoveTagOfPage(m_book->m_currentPage);
    if (m_bookView) m_bookView->NotifyBookmark(TagNotice(kTagListChanged, kNoTagIndex));
    Repaint();
}

void CLayerBookmark::Export() {
    plat::Prompt *prompt = plat::services().prompt;
    if (!DocumentOpen() || !prompt) return;
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::Save;
    request.title = Resource(kStrExportTitle);
    std::string name = plat::Utf16ToUtf8(m_book->m_title);
    const size_t dot = name.rfind('.');
    name = dot == std::string::npos ? std::string() : name.substr(0, dot);
    request.fileName = name;
    request.filters = BmkFilters();
    request.defaultExtension = "bmk";
    const auto result = prompt->fileDialog(request);
    if (result && !result->paths.empty()) Tags()->Tags().ExportToFile(result->paths.front());
}

void CLayerBookmark::Import() {
    plat::Prompt *prompt = plat::services().prompt;
    if (!CanEdit() || !prompt) return;
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::OpenMany;
    request.title = Resource(kStrImportTitle);
    request.filters = BmkFilters();
    request.defaultExtension = "bmk";
    const auto result = prompt->fileDialog(request);
    if (!result) return;
    CPDFBook *book = m_book;
    CUserTagManager read([book] { return book->IsOpen() ? book->m_renderer->m_doc->getPageCount() : 0; });
    int taken = 0;
    for (const std::string &path : result->paths) taken += read.ImportFromFile(path);
    if (taken < 1) return;
    CUserTagManager &tags = Tags()->Tags();
    {
        // One undo step for the whole import.
        UndoGroup group(*m_book, m_book->m_currentPage);
        for (int i = read.Count() - 1; i >= 0; --i) {
            const CPageViewInfo &from = *read.GetTag(i);
            const int existing = tags.FindTagByPage(from.page);
            if (existing < 0) {
                PushUndoBookmarkCreate(*m_book, from.page, from.title, from.color);
                tags.AddTag(std::make_unique<CPageViewInfo>(from));
                continue;
            }
            CPageViewInfo &to = *tags.GetTag(existing);
            if (to.color != from.color) {
                PushUndoBookmarkSetColor(*m_book, to.page, to.color, from.color);
                to.color = from.color;
            }
            if (to.title != from.title) {
                PushUndoBookmarkSetTitle(*m_book, to.page, to.title, from.title);
                to.title = from.title;
            }
        }
    }
    const int changes = tags.SaveToDocument(Tags()->Store());
    if (taken + changes > 0) {
        Changed();
        if (m_bookView) m_bookView->NotifyBookmark(TagNotice(kTagListChanged, kNoTagIndex));
        Repaint();
    }
}

void CLayerBookmark::OpenSequence() {
    if (!DocumentOpen()) return;
    if (m_bookView) m_bookView->NotifyBookmark(TagNotice(0, kNoTagIndex));
    if (CanEdit() && m_book->IsTemporaryDocument()) LoadUserTagFile(*m_book);
    if (Tags()->Tags().SaveToDocument(Tags()->Store()) > 0) {
        // Tags that came from the legacy block or the side file reach the
        // document: one automatic save for them.
        Tags()->savePending = true;
        if (m_bookView) m_bookView->NotifyBookmark(TagNotice(kTagListChanged, kNoTagIndex));
        Repaint();
    }
}

void CLayerBookmark::AutoSave() {
    // One save per change: page-change notices that follow save nothing.
    Tags()->savePending = false;
    m_book->m_modified = 1;
    if (!ViewSettings().AutoSaveBookmark) return;
    const bool temporary = m_book->IsTemporaryDocument();
    if (!temporary && m_book->m_renderer->OkToSave() && m_book->CanEditAnnots()) {
        const std::string path = plat::Utf16ToUtf8(m_book->GetFilePath());
        if (access(path.c_str(), W_OK) == 0) m_book->SaveDocument(path);
    } else if (temporary && m_book->CanEditAnnots()) {
        SaveUserTagFile(*m_book);
    }
}

int CLayerBookmark::OnDocEvent(uint32_t code, intptr_t arg) {
    switch (code) {
        case DOC_EVENT_SHOW_PAGE:
        case DOC_EVENT_CURRENT_PAGE:
            if (DocumentOpen() && m_bookView) m_bookView->NotifyBookmark(TagNotice(0, kNoTagIndex));
            return 0;
        case DOC_EVENT_BOOKMARK_CHANGED: {
            if (!DocumentOpen()) return 0;
            const int kind = int(arg >> 16) & 0xFFFF, index = int(arg & 0xFFFF);
            if (kind == kTagGoTo) {
                if (const CPageViewInfo *tag = Tags()->Tags().GetTag(index)) m_book->SetCurrentPage(tag->page, true);
            } else if (kind == kTagAdded || kind == kTagRemoved || kind == kTagChanged) {
                Repaint();
            }
            if (SavePending()) ScheduleSave();
            return 0;
        }
        case DOC_EVENT_DOC_ATTACHED: OpenSequence(); return 0;
        case DOC_EVENT_BEFORE_CLOSE:
            // A change not saved yet is saved before the document goes.
            StopSaveTimer();
            if (SavePending()) AutoSave();
            return 0;
        default: return 0;
    }
}

bool CLayerBookmark::OnCmdMsg(int id) {
    switch (id) {
        case kCmdShowBookmarks:
        case kCmdHideBookmarks:
            if (!DocumentOpen()) return true;
            Tags()->Tags().show = id == kCmdShowBookmarks;
            if (Tags()->Tags().Count() > 0) Repaint();
            return true;
        case kCmdExportBookmarks: Export(); return true;
        case kCmdImportBookmarks: Import(); return true;
        case kCmdAddBookmark: AddTag(); return true;
        case kCmdRemoveBookmark: RemoveTag(); return true;
        case kCmdToggleBookmark:
            if (!CanEdit()) return true;
            if (Tags()->Tags().FindTagByPage(m_book->m_currentPage) < 0)
                AddTag();
            else
                RemoveTag();
            return true;
        default: return false;
    }
}

bool CLayerBookmark::OnUpdateCmd(int id, CmdUI &ui) {
    const bool open = DocumentOpen();
    const bool tagged = open && Tags()->Tags().FindTagByPage(m_book->m_currentPage) >= 0;
    switch (id) {
        case kCmdShowBookmarks: ui.enabled = open && !Tags()->Tags().show; return true;
        case kCmdHideBookmarks: ui.enabled = open && Tags()->Tags().show; return true;
        case kCmdExportBookmarks: ui.enabled = open && Tags()->Tags().Count() > 0; return true;
        case kCmdImportBookmarks:
        case kCmdToggleBookmark: ui.enabled = CanEdit(); return true;
        case kCmdAddBookmark: ui.enabled = CanEdit() && !tagged; return true;
        case kCmdRemoveBookmark: ui.enabled = CanEdit() && tagged; return true;
        default: return false;
    }
}

}  // namespace tavro
