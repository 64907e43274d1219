#pragma once
// The undo records of the coloured bookmark tags: a tag made or removed,
// its colour or title changed. Each keeps the page, never the tag, so it
// stays valid when the list is rebuilt; a tag that is not where the record
// expects it makes the step fail and change nothing.
#include <cstdint>
#include <string>

class CPDFBook;

namespace tavro {

// Each pushes its record on the book's undo stack while the stack records
// (inside an undo group), and does nothing otherwise.
void PushUndoBookmarkCreate(CPDFBook &book, int page, const std::u16string &title, uint32_t color);
void PushUndoBookmarkRemove(CPDFBook &book, int page, const std::u16string &title, uint32_t color);
void PushUndoBookmarkSetColor(CPDFBook &book, int page, uint32_t oldColor, uint32_t newColor);
void PushUndoBookmarkSetTitle(CPDFBook &book, int page, const std::u16string &oldTitle, const std::u16string &newTitle);

}  // namespace tavro
