#pragma once
// The full-screen tool bar's words and texts: the skin's button names and
// their commands, the page display in the page box and the total-page area,
// what the page box selects when it takes the focus, and the page a typed
// text names.
#include <string>

#include "commands/CommandIds.h"

class CPDFBook;

namespace tavro {

// A button name (any case) as its command; any other name is read as a
// decimal command number (0 for none).
int ButtonCommandId(const std::string &name);

// What the bar shows for a page: the page box's text and, with a total-page
// area, that area's.
struct PageDisplay {
    std::u16string box;
    std::u16string total;
};
PageDisplay PageNumberDisplay(int page, int count, bool totalArea);
PageDisplay PageLabelDisplay(const std::u16string &label, int page, int count, bool totalArea);
// The display for the book's current page (its label when it has one);
// empty without an open document.
PageDisplay BookPageDisplay(CPDFBook &book, bool totalArea);

// The units the page box selects on focus: up to the last "(" or else the
// first "/", unless that mark is the first character; else all.
int PageBoxSelectionLength(const std::u16string &text);

// The page the page box's text names: a page label of the document, or a
// page number (the part before a "/" or "(" counts); 0 for none.
int PageFromBoxText(CPDFBook &book, const std::u16string &text);

}  // namespace tavro
