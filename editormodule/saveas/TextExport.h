#pragma once
// "Save As Type" as text: the words of a page range in reading order.
#include <string>

class CPDFBook;

namespace tavro {

// The page's words in reading order as copying gives them (line breaks
// CR LF); empty when the document does not permit copying.
std::u16string GetPageText(CPDFBook &book, int page);

// The text of pages first..last (clamped to the document) in UTF-8, line
// breaks LF, the pages appended without separator; empty text for a
// document that does not permit copying. The target is replaced only when
// the whole file was written; false otherwise.
bool SaveTextFile(CPDFBook &book, const std::string &target, int first, int last);

}  // namespace tavro
