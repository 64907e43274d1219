#pragma once
// Typewriter annotations saved with a single-point rectangle (other
// programs write them so): the text is laid out again at that point, or the
// annotation goes when it has no text at all.
#include <string>

class CTavroAnnotManager;
class PageAnnotEditor;

namespace tavro {

class AnnotEntries;

// A typewriter FreeText whose rectangle is one point.
bool IsPointTypewriter(const AnnotEntries &entries);
// Contents (or the text of RC when Contents is empty) laid out with the
// first line starting at the point; without any text the annotation is
// removed. Either way the manager's changed flag and the book's modified
// flag are set. False when the annotation was removed.
bool RepairPointTypewriter(CTavroAnnotManager &manager, PageAnnotEditor &editor, int index);

// The characters of rich text (XHTML), tags left out, paragraphs as new
// lines; empty when it holds none.
std::u16string RichTextPlainText(const std::u16string &rich);

}  // namespace tavro
