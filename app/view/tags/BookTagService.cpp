#include "view/tags/BookTagService.h"

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/ViewerSettings.h"
#include "document/EngineDocument.h"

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

std::unique_ptr<TagManagerService> MakeBookTagService(CPDFBook &book) { return std::make_unique<BookTagService>(book); }

BookTagService *BookTagsOf(CPDFBook &book) { return dynamic_cast<BookTagService *>(book.m_bookmarkTags.get()); }

}  // namespace tavro
