#pragma once
// A book's annotations exchanged as FDF and XFDF files under the
// document's name and identifiers (BookFormData.h). An import that brought
// annotations rebuilds the annotation models and marks the document
// modified; exports write through a temporary file renamed into place.
#include <string>

class CPDFBook;

namespace tavro {

// The number of annotations imported (0 when none or on failure).
int ImportFdfAnnots(CPDFBook &book, const std::string &path);
int ImportXfdfAnnots(CPDFBook &book, const std::string &path);
// Whether the file was written.
bool ExportFdfAnnots(CPDFBook &book, const std::string &path);
bool ExportXfdfAnnots(CPDFBook &book, const std::string &path);
// After annotations came in: the models again, the document modified and
// the changes repainted.
void AnnotationsImported(CPDFBook &book);

}  // namespace tavro
