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
    bool ShowsTags() override { return tags.show; }
    int Count() override { return tags.Count(); }
    BookmarkTag GetTag(int index) override;

    CUserTagManager &Tags() { return tags; }
    CDocTagStore &Store() { return store; }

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
