#pragma once
// The writes that the annotation drags, moves, alignments and their undo
// records share: one annotation moved or given a rectangle in the document
// and its model, and the announcements of a change to the book's window.
#include "annotations/layer/AnnotPlacement.h"

class CPDFBook;
class CTavroAnnotation;
class PageAnnotEditor;

namespace tavro {

// Moves the document's annotation by number on its page; false when it is
// not found (the model is the caller's).
bool MoveAnnotInDocument(CPDFBook *book, int page, int annotNumber, double dx, double dy);

// The annotation's Rect, or with geometry the bounds of its points; false
// when it is not found.
bool ReadAnnotRect(CPDFBook *book, int page, int annotNumber, bool geometry, AnnotBox *out);

// What a rectangle written to the document left.
struct WrittenRect {
    bool found = false;
    AnnotBox bounds;  // the geometry bounds afterwards
};

// Writes rect into the annotation (rescaling its geometry into it, or with
// rescale off only its Rect), then copies the Rect as it now stands into the
// model (zero when the annotation is missing) and, for a line model, its
// two end points. The model's shape rectangle is the caller's.
WrittenRect WriteAnnotRect(CPDFBook *book, CTavroAnnotation &model, bool rescale, const AnnotBox &rect);

// The model's own rectangle, normalised.
AnnotBox ModelRect(const CTavroAnnotation &model);
// The box alignment and sizing measure: the rectangle, or for a free text
// whose shape rectangle differs, that shape widened by half its line width.
AnnotBox AlignmentBox(const CTavroAnnotation &model);

// The manager's changed flag and the book's modified flag.
void MarkAnnotsEdited(CPDFBook *book);
// After an undo record applied: the model announced as changed and as to be
// selected (sent), the window repainted.
void AnnounceModelRestored(CPDFBook *book, int index);
// After a drag changed one model: flags set, its change posted, the window
// repainted.
void AnnounceModelEdited(CPDFBook *book, const CTavroAnnotation &model);
// After an edit of the selection: flags set, a change of several models
// posted and the window repainted.
void AnnounceSelectionEdited(CPDFBook *book);

}  // namespace tavro
