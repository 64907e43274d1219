#include "panes/BookmarkPaneCore.h"

#include <algorithm>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "panes/PaneBook.h"
#include "view/tags/BookTagService.h"
#include "view/tags/BookmarkUndo.h"
#include "view/tags/CLayerBookmark.h"

namespace tavro {

namespace {

// The undo group of one step for its scope.
class PaneUndoGroup {
public:
    PaneUndoGroup(CPDFBook *book, int page) : book_(book) { BeginUndoGroup(book_, page); }
    ~PaneUndoGroup() { EndUndoGroup(book_); }
    PaneUndoGroup(const PaneUndoGroup &) = delete;
    PaneUndoGroup &operator=(const PaneUndoGroup &) = delete;

private:
    CPDFBook *book_;
};

}  // namespace

BookTagService *BookmarkPaneCore::Tags() const { return book_ ? BookTagsOf(*book_) : nullptr; }

void BookmarkPaneCore::SetBook(CPDFBook *book) {
    if (book != book_) PushPendingAdd();
    book_ = book;
}

int BookmarkPaneCore::RowCount() const {
    BookTagService *tags = Tags();
    return tags && book_->IsOpen() ? tags->Tags().Count() : 0;
}

const CPageViewInfo *BookmarkPaneCore::Row(int row) const {
    return row >= 0 && row < RowCount() ? Tags()->Tags().GetTag(row) : nullptr;
}

int BookmarkPaneCore::CurrentPageRow() const {
    return RowCount() > 0 ? Tags()->Tags().FindTagByPage(book_->m_currentPage) : -1;
}

bool BookmarkPaneCore::Editable() const {
    return Tags() && book_->m_bookView && book_->m_bookView->IsBound() && book_->IsOpen() && book_->CanEditAnnots() &&
           !book_->m_locked;
}

bool BookmarkPaneCore::CanAdd() const { return Editable() && Tags()->Tags().FindTagByPage(book_->m_currentPage) < 0; }

int BookmarkPaneCore::Add(uint32_t color) {
    if (!CanAdd()) return -1;
    // A step still pending (an edit that never ended) goes first.
    PushPendingAdd();
    const int page = book_->m_currentPage;
    const int index = Tags()->CreateTag(page, BookmarkPageTitle(page), color);
    PostToBookView(book_, DOC_EVENT_BOOKMARK_CHANGED, TagNotice(kTagAdded, index < 0 ? kNoTagIndex : index));
    if (index >= 0) pendingPage_ = page;
    return index;
}

int BookmarkPaneCore::PendingAddRow() const {
    return pendingPage_ > 0 && RowCount() > 0 ? Tags()->Tags().FindTagByPage(pendingPage_) : -1;
}

void BookmarkPaneCore::PushPendingAdd() {
    const int page = pendingPage_;
    pendingPage_ = 0;
    BookTagService *tags = Tags();
    const CPageViewInfo *tag = page > 0 && tags ? tags->Tags().GetTag(tags->Tags().FindTagByPage(page)) : nullptr;
    if (!tag) return;
    PaneUndoGroup group(book_, book_->m_currentPage);
    PushUndoBookmarkCreate(*book_, tag->page, tag->title, tag->color);
}

bool BookmarkPaneCore::EndTitleEdit(int row, const std::u16string *text) {
    const bool newTag = pendingPage_ > 0;
    const CPageViewInfo *tag = Row(row);
    bool changed = false;
    if (tag && text && *text != tag->title && Editable()) {
        const int page = tag->page;
        if (!newTag) {
            PaneUndoGroup group(book_, book_->m_currentPage);
            PushUndoBookmarkSetTitle(*book_, page, tag->title, *text);
        }
        changed = Tags()->SetTagTitle(page, *text);
        PostToBookView(book_, DOC_EVENT_BOOKMARK_CHANGED, TagNotice(kTagChanged, row));
    }
    if (newTag) PushPendingAdd();
    return changed;
}

void BookmarkPaneCore::Remove(std::vector<int> rows) {
    if (!CanRemove(rows.size())) return;
    PushPendingAdd();
    // The tags by page: the indices move as tags go.
    std::sort(rows.begin(), rows.end());
    std::vector<int> pages;
    for (int row : rows)
        if (const CPageViewInfo *tag = Row(row)) pages.push_back(tag->page);
    PaneUndoGroup group(book_, 0);
    for (auto page = pages.rbegin(); page != pages.rend(); ++page) {
        CUserTagManager &list = Tags()->Tags();
        const CPageViewInfo *tag = list.GetTag(list.FindTagByPage(*page));
        if (!tag) continue;
        PushUndoBookmarkRemove(*book_, tag->page, tag->title, tag->color);
        Tags()->RemoveTagOfPage(*page);
        PostToBookView(book_, DOC_EVENT_BOOKMARK_CHANGED, TagNotice(kTagRemoved, kNoTagIndex));
    }
}

bool BookmarkPaneCore::Recolor(const std::vector<int> &rows, uint32_t color) {
    if (!Editable()) return false;
    PushPendingAdd();
    bool open = false;
    for (int row : rows) {
        const CPageViewInfo *tag = Row(row);
        if (!tag || tag->color == color) continue;
        if (!open) BeginUndoGroup(book_, book_->m_currentPage);
        open = true;
        PushUndoBookmarkSetColor(*book_, tag->page, tag->color, color);
        Tags()->SetTagColor(tag->page, color);
        PostToBookView(book_, DOC_EVENT_BOOKMARK_CHANGED, TagNotice(kTagChanged, row));
    }
    if (open) EndUndoGroup(book_);
    return open;
}

void BookmarkPaneCore::GoTo(int row) {
    if (Row(row)) PostToBookView(book_, DOC_EVENT_BOOKMARK_CHANGED, TagNotice(kTagGoTo, row));
}

}  // namespace tavro
