#pragma once
// The annotation pane's reply commands on a book, without its window: a
// reply added under an annotation's or a reply's talk entry, with its Text
// annotation answering the parent's (IRT), and a reply deleted with what
// answers it; each one undo step, and the book marked modified.
#include <functional>

class CPDFBook;
class CTalk;

namespace tavro {

// The new entry under parent, or null when none was added: without an
// entry made, or when the parent's annotation is not in the document (the
// entry made goes again, so no entry stands without its annotation).
CTalk *AddAnnotReply(CPDFBook *book, CTalk *parent);
// A reply entry (one with a parent) and its annotation removed; the pane
// drops its items in beforeEntryGoes. An entry whose annotation the
// document no longer holds goes too, with an undo record that brings it
// back. False when nothing was removed.
bool DeleteAnnotReply(CPDFBook *book, CTalk *reply, const std::function<void()> &beforeEntryGoes);

}  // namespace tavro
