#pragma once
// What the panes ask of the bound book: its outline editor, its undo
// stack's groups and recording state, whether its outline may be edited,
// and events to the window of its view.
#include <cstdint>

class COutlineEditor;
class CPDFBook;

namespace tavro {

// Null without a book, a document or an editing service.
COutlineEditor *OutlineEditorOf(CPDFBook *book);
// The undo stack records: a group is open.
bool UndoRecording(CPDFBook *book);
void BeginUndoGroup(CPDFBook *book, int page);
void EndUndoGroup(CPDFBook *book);
// Open, changes permitted, not locked, and not encrypted.
bool OutlineEditable(CPDFBook *book);
// WM_DOC_EVENT posted to the window of the book's view; nothing unbound.
void PostToBookView(CPDFBook *book, uint32_t code, intptr_t lParam);

}  // namespace tavro
