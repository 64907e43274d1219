#include "view/tags/BookTagService.h"

#include <unistd.h>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/ViewerSettings.h"
#include "document/EngineDocument.h"
#include "view/tags/CLayerBookmark.h"

namespace tavro {

BookTagService::BookTagService(CPDFBook &bookA)
    : book(bookA), tags([this] { return book.IsOpen() ? book.m_renderer->m_doc->getPageCount() : 0; }) {
    tags.show = ViewSettings().DrawBookmarkTags != 0;
}

bool BookTagService::LoadArchive(const std::string &bytes) { return tags.Serialize(bytes) > 0; }

void BookTagService::LoadFromDocument(EngineDocument *document) {
    store.Attach(document, book.m_editing ? book.m_editing->UpdateEditor() : nullptr);
    // Opening changes nothing in the file: stored tags of pages that are
    // gone are only left out.
    store.RemoveOrphanTags(false);
    tags.LoadFromDocument(store);
}

void BookTagService::RemoveAll() {
    tags.RemoveTag(-1);
    store.Clear();
}

BookmarkTag BookTagService::GetTag(int index) {
    const CPageViewInfo *tag = tags.GetTag(index);
    return tag ? BookmarkTag{tag->page, tag->color} : BookmarkTag{};
}

int BookTagService::CreateTag(int page, const std::u16string &title, uint32_t color) {
    if (tags.FindTagByPage(page) >= 0) return -1;
    auto tag = std::make_unique<CPageViewInfo>();
    tag->page = page;
    const int index = tags.AddTag(std::move(tag), title.c_str(), color);
    const CPageViewInfo *added = tags.GetTag(index);
    if (!added) return -1;
    if (store.FindTagByPage(page) < 0)
        AddTagToDocument(store, *added);
    else
        UpdateTagInDocument(store, *added);
    MarkChanged();
    return index;
}

bool BookTagService::RemoveTagOfPage(int page) {
    const int index = tags.FindTagByPage(page);
    if (index < 0) return false;
    if (const int stored = store.FindTagByPage(page); stored >= 0) store.RemoveTag(stored);
    tags.RemoveTag(index);
    MarkChanged();
    return true;
}

bool BookTagService::SetTagColor(int page, uint32_t color) {
    CPageViewInfo *tag = tags.GetTag(tags.FindTagByPage(page));
    if (!tag) return false;
    tag->color = color;
    UpdateTagInDocument(store, *tag);
    MarkChanged();
    return true;
}

bool BookTagService::SetTagTitle(int page, const std::u16string &title) {
    CPageViewInfo *tag = tags.GetTag(tags.FindTagByPage(page));
    if (!tag) return false;
    tag->title = title;
    UpdateTagInDocument(store, *tag);
    MarkChanged();
    return true;
}

void BookTagService::MarkChanged() {
    tags.dirty = true;
    savePending = true;
    book.m_modified = 1;
}

void BookTagService::DocumentSaved() {
    // A downloaded document, or one whose tags have a file already, keeps
    // that file in step with what was saved.
    if (tags.dirty && (book.IsTemporaryDocument() || access(GetUserTagFilePath(book).c_str(), F_OK) == 0))
        SaveUserTagFile(book);
    tags.dirty = false;
}

std::unique_ptr<TagManagerService> MakeBookTagService(CPDFBook &book) { return std::make_unique<BookTagService>(book); }

BookTagService *BookTagsOf(CPDFBook &book) { return dynamic_cast<BookTagService *>(book.m_bookmarkTags.get()); }

}  // namespace tavro
