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

// Widget `widget` of field `field` of the book's form model: 1 when its
// icon changed; 0 when the dialog was cancelled, the file could not be
// read or the widget takes no image.
int SelectFieldImage(CPDFBook &book, int field, int widget);

// A script's message to the program: tokens separated by ";", the first
// the command (any letter case). "SelectImage" picks the picture of the
// field a later "focus=NAME" token names, on the focused widget (its
// object number, 0 none: the field's first widget) when it belongs to that
// field, and answers 1; "popupwebview" shows the whole message and answers
// 0, as does anything else.
int RunFormAppMessage(CPDFBook &book, const std::u16string &message, int focusedWidget);

}  // namespace tavro
