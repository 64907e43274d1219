#pragma once
// What the annotation layer does to its selection's geometry, each as one
// undo group on the book's undo stack: moving by an offset in device
// pixels (clamped to the crop box), aligning edges and matching sizes as
// seen on the screen, and committing a resize or line-end drag. The
// selection is given as the layer keeps it: the models in its map's order
// and the reference (the model selected last).
#include <vector>

#include "annotations/layer/AnnotGeometryUndo.h"
#include "book/BookGeometry.h"

class CPDFBook;
class CTavroAnnotation;

namespace tavro {

// The number of models moved; 0 (and no undo group) without a book or for
// a zero offset. Redrawing is the caller's.
int MoveAnnotSelection(CPDFBook *book, const std::vector<CTavroAnnotation *> &selection, int dx, int dy);

// Align Left .. Align Bottom (kCmdAlignLeft ..): the other editable models'
// edge shown at that side is put on the reference's.
void AlignAnnotSelection(CPDFBook *book, const std::vector<CTavroAnnotation *> &selection,
                         const CTavroAnnotation *reference, int commandId);
// Match Width, Match Height, Match Size (kCmdMatchWidth ..).
void MatchAnnotSelectionSize(CPDFBook *book, const std::vector<CTavroAnnotation *> &selection,
                             const CTavroAnnotation *reference, int commandId);
// Whether the alignment and size commands apply: an open document, more
// than one model and every other editable one on the reference's page.
bool CanAlignOrSize(CPDFBook *book, const std::vector<CTavroAnnotation *> &selection,
                    const CTavroAnnotation *reference);

// A finished resize: the device rectangle in the model's page space
// written into the annotation and the model, recorded from oldRect (the
// geometry bounds before the drag) as one undo group.
void CommitAnnotResize(CPDFBook *book, CTavroAnnotation &model, const plat::ui::Rect &deviceRect,
                       const AnnotBox &oldRect);
// A finished line-end drag: the moved end (device pixels) in the model's
// page space; startPoint tells which end moved. One undo group.
void CommitLineEnd(CPDFBook *book, CTavroAnnotation &model, bool startPoint, BookPoint moved);

}  // namespace tavro
