#pragma once
// "Save As Type" as text: the words of a page range in reading order.
#include <string>

class CPDFBook;

namespace tavro {

// The text of pages first..last (clamped to the document) in UTF-8, line
// breaks LF, the pages appended without separator; empty text for a
// document that does not permit copying. The target is replaced only when
// the whole file was written; false otherwise.
bool SaveTextFile(CPDFBook &book, const std::string &target, int first, int last);

}  // namespace tavro
