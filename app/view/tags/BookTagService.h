#pragma once
// The book's coloured bookmark tags: its tag list and the document's store,
// installed as the book's tag service.
#include <memory>

#include "book/BookServices.h"
#include "view/tags/CDocTagStore.h"
#include "view/tags/CUserTagManager.h"

namespace tavro {

class BookTagService : public TagManagerService {
public:
    explicit BookTagService(CPDFBook &book);

    bool LoadArchive(const std::string &bytes) override;
    void LoadFromDocument(EngineDocument *document) override;
    void RemoveAll() override;
    void ClearModified() override { tags.dirty = false; }
    void DocumentSaved() override;
    bool ShowsTags() override { return tags.show; }
    int Count() override { return tags.Count(); }
    BookmarkTag GetTag(int index) override;

    CUserTagManager &Tags() { return tags; }
    CDocTagStore &Store() { return store; }

    // The edits of one tag, named by its page, each kept in step on the
    // tag list and the document's store and marking the tags changed.
    // The new tag's index; -1 when the page has a tag or the list refuses it.
    int CreateTag(int page, const std::u16string &title, uint32_t color);
    // False when the page has no tag.
    bool RemoveTagOfPage(int page);
    bool SetTagColor(int page, uint32_t color);
    bool SetTagTitle(int page, const std::u16string &title);
    // The list, the side file and the document are behind the tags.
    void MarkChanged();

    // A change of the tags (an edit, an undo or a redo) not yet saved
    // automatically.
    bool savePending = false;

private:
    CPDFBook &book;
    CUserTagManager tags;
    CDocTagStore store;
};

std::unique_ptr<TagManagerService> MakeBookTagService(CPDFBook &book);
// The book's tag service when it is this one, else null.
BookTagService *BookTagsOf(CPDFBook &book);

}  // namespace tavro
