#pragma once
// The bookmark tags pane without its window: the rows it shows, which of
// its commands the bound book allows, and its edits, each one undo step.
// An Add is one step too: it is pushed when the title edit that follows
// the Add ends (or is cancelled), with the title the tag then has.
#include <cstdint>
#include <string>
#include <vector>

class CPDFBook;
class CPageViewInfo;

namespace tavro {

class BookTagService;

class BookmarkPaneCore {
public:
    // A pending Add of the book left is pushed first.
    void SetBook(CPDFBook *book);
    CPDFBook *book() const { return book_; }

    // The book's tags in their order (by page); none without a document.
    int RowCount() const;
    const CPageViewInfo *Row(int row) const;
    // The row of the current page's tag, -1 for none.
    int CurrentPageRow() const;

    // A book with a view window, its document open, annotations editable.
    bool Editable() const;
    // And no tag on the current page.
    bool CanAdd() const;
    bool CanRemove(size_t selectedRows) const { return Editable() && selectedRows > 0; }

    // Tags the current page in the colour: the new row, -1 when refused.
    int Add(uint32_t color);
    // The row of the tag an Add made whose step is not pushed yet, or -1.
    int PendingAddRow() const;
    // The title edit of a row ended; text null when cancelled. True when
    // the row's title changed.
    bool EndTitleEdit(int row, const std::u16string *text);
    // Removes the rows (from the last to the first) in one step.
    void Remove(std::vector<int> rows);
    // Gives the rows' tags the colour, one step for those that change;
    // false when none did.
    bool Recolor(const std::vector<int> &rows, uint32_t color);
    // A click on the row: the view goes to its tag.
    void GoTo(int row);

private:
    BookTagService *Tags() const;
    // The pending Add's step, with the tag's title and colour now.
    void PushPendingAdd();

    CPDFBook *book_ = nullptr;
    // The page of the tag just added (the new-tag flag), 0 for none.
    int pendingPage_ = 0;
};

}  // namespace tavro
