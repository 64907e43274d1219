#include "view/tags/BookmarkUndo.h"

#include <memory>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/UndoStack.h"
#include "view/tags/BookTagService.h"
#include "view/tags/CLayerBookmark.h"

namespace tavro {

namespace {

// The common frame: finds the book's tags and tells the view and the
// automatic save after a change that succeeded.
class CUndoBookmarkRecord : public CUndoInfo {
public:
    explicit CUndoBookmarkRecord(int page) : m_page(page) {}
    int GetUndoPage() override { return m_page; }
    int GetRedoPage() override { return m_page; }

protected:
    BookTagService *Tags() const { return m_book ? BookTagsOf(*m_book) : nullptr; }
    // The view hears of a change that succeeded: its list is rebuilt.
    int Changed(bool done) {
        if (!done) return 0;
        if (m_book->m_bookView) m_book->m_bookView->NotifyBookmark(TagNotice(kTagListChanged, kNoTagIndex));
        return 1;
    }
    // Makes the page's tag: 0 when the page has one already.
    int Add(const std::u16string &title, uint32_t color) {
        BookTagService *tags = Tags();
        return Changed(tags && tags->CreateTag(m_page, title, color) >= 0);
    }
    // Removes the page's tag: 0 when it has none.
    int Remove() {
        BookTagService *tags = Tags();
        return Changed(tags && tags->RemoveTagOfPage(m_page));
    }

    int m_page;
};

class CUndoBookmarkCreate : public CUndoBookmarkRecord {
public:
    CUndoBookmarkCreate(int page, std::u16string title, uint32_t color)
        : CUndoBookmarkRecord(page), m_title(std::move(title)), m_color(color) {}
    int Undo() override { return Remove(); }
    int Redo() override { return Add(m_title, m_color); }

protected:
    std::u16string m_title;
    uint32_t m_color;
};

class CUndoBookmarkRemove : public CUndoBookmarkCreate {
public:
    using CUndoBookmarkCreate::CUndoBookmarkCreate;
    int Undo() override { return Add(m_title, m_color); }
    int Redo() override { return Remove(); }
};

class CUndoBookmarkSetColor : public CUndoBookmarkRecord {
public:
    CUndoBookmarkSetColor(int page, uint32_t oldColor, uint32_t newColor)
        : CUndoBookmarkRecord(page), m_old(oldColor), m_new(newColor) {}
    int Undo() override { return Set(m_old); }
    int Redo() override { return Set(m_new); }

private:
    int Set(uint32_t color) {
        BookTagService *tags = Tags();
        return Changed(tags && tags->SetTagColor(m_page, color));
    }
    uint32_t m_old, m_new;
};

class CUndoBookmarkSetTitle : public CUndoBookmarkRecord {
public:
    CUndoBookmarkSetTitle(int page, std::u16string oldTitle, std::u16string newTitle)
        : CUndoBookmarkRecord(page), m_old(std::move(oldTitle)), m_new(std::move(newTitle)) {}
    int Undo() override { return Set(m_old); }
    int Redo() override { return Set(m_new); }

private:
    int Set(const std::u16string &title) {
        BookTagService *tags = Tags();
        return Changed(tags && tags->SetTagTitle(m_page, title));
    }
    std::u16string m_old, m_new;
};

void Push(CPDFBook &book, std::unique_ptr<CUndoInfo> record) {
    if (book.m_undoStack && book.m_undoStack->GetState() == CUndoStack::kRecording)
        book.m_undoStack->Push(std::move(record));
}

}  // namespace

void PushUndoBookmarkCreate(CPDFBook &book, int page, const std::u16string &title, uint32_t color) {
    Push(book, std::make_unique<CUndoBookmarkCreate>(page, title, color));
}

void PushUndoBookmarkRemove(CPDFBook &book, int page, const std::u16string &title, uint32_t color) {
    Push(book, std::make_unique<CUndoBookmarkRemove>(page, title, color));
}

void PushUndoBookmarkSetColor(CPDFBook &book, int page, uint32_t oldColor, uint32_t newColor) {
    Push(book, std::make_unique<CUndoBookmarkSetColor>(page, oldColor, newColor));
}

void PushUndoBookmarkSetTitle(CPDFBook &book, int page, const std::u16string &oldTitle,
                              const std::u16string &newTitle) {
    Push(book, std::make_unique<CUndoBookmarkSetTitle>(page, oldTitle, newTitle));
}

}  // namespace tavro
