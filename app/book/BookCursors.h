#pragma once
// The cursors the book asks its window to show (m_cursor); the window maps
// them to its own pictures. Numbers above the system ones are the
// program's cursor resources.
namespace tavro {

enum BookCursor : int {
    kCursorDefault = 0,     // the window's own
    kCursorHand = 1,        // the system hand
    kCursorPageTurn = 132,  // over a page-turn corner and while turning
    kCursorAnnot = 325,     // over an annotation without a toggle record
    kCursorLinkUri = 509,   // over an address link whose action flag is clear
};

}  // namespace tavro
