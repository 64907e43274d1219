#pragma once
// Annotations carried between documents as small PDF files (the copy and
// paste of the annotation layer and the link tool): a one-page document
// holding copies of chosen annotations, and the annotations of such a file
// pasted onto a page of the book's document.
#include <string>
#include <vector>

class CPDFBook;
class EngineDocument;
class PageAnnotation;

namespace tavro {

// The box an annotation covers on its page, normalised: its Rect, or the
// bounds of its QuadPoints when the Rect does not hold them (a writer's
// mistake the drawing of the quadrilaterals does not share). False when
// neither is finite. The caller holds the document's lock.
bool AnnotCoveredBox(EngineDocument *doc, const PageAnnotation &a, double *box);

// A result of PasteAnnotations above this came with form fields.
constexpr int kPastedWithFields = 10000;

// Writes a one-page PDF file at path holding copies of the annotations at
// the indices of the page (widgets with their fields): its boxes are the
// union of their rectangles grown by margin on every side, its rotation
// the page's. Above 0 when written; the target is replaced only by a
// complete file. Needs the copy permission.
int ExportAnnotsToPdf(CPDFBook &book, int page, const std::vector<int> &indices, const std::string &path,
                      double margin);

// The annotations of page 1 of the PDF file (any program may have made it:
// it is read as any outside document) onto the page, moved so that their
// union's lower-left corner lies at (x, y); links, screens and rich media
// are left out, and widgets too unless withWidgets. The number pasted, plus
// kPastedWithFields when form fields came along (the form model is then
// built again); 0 when refused.
int PasteAnnotations(CPDFBook &book, int page, const std::string &path, double x, double y, bool withWidgets = true);

}  // namespace tavro
