#pragma once
// A push button's picture chosen by the user: the image files' open dialog
// through the prompt seam, the file written as a new image of the book's
// document, and the button's icon changed as one undo step. Undo shows the
// picture the button had before and redo the chosen one again: both images
// stay in the document while the step can come back.
#include <cstdint>
#include <string>

class CPDFBook;

namespace tavro {

// The image file as a new image object of the book's document (through
// the book's incremental writer); 0 when there is none or the file cannot
// be read.
int32_t AddImageFromFile(CPDFBook &book, const std::string &path);

// Widget `widget` of field `field` of the book's form model: 1 when its
// icon changed; 0 when the dialog was cancelled, the file could not be
// read or the widget takes no image.
int SelectFieldImage(CPDFBook &book, int field, int widget);

}  // namespace tavro
