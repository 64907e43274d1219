#pragma once
// Free-text comments whose text is rich contents: the XHTML read into the
// rich-text model and laid out by the font manager's rich-text writer.
#include <string>

class CDocUpdateEditor;

namespace tavro {

// A FreeText annotation on page n (from 1) in rect (x1, y1, x2, y2) with
// the XHTML as its rich contents, their plain text as Contents and their
// appearance; false when the page or the fonts are missing or the XHTML
// holds no text.
bool AddRichFreeText(CDocUpdateEditor *editor, int page, const double rect[4], const std::string &xhtml);

// Installs the rich-text layout and the in-place editor's requests behind
// the document model's free-text appearances (once; every font manager
// does it when it is made).
void InstallRichFreeTextLayout();

}  // namespace tavro
