#pragma once
// The three drags of the annotation layer's left button, each run through
// the view's mouse loop with its tracker and committed as one undo group:
// resizing a model by a handle, dragging a line's end point and moving the
// selection (whose result the layer moves by).
#include <vector>

#include "annotations/layer/AnnotTrackers.h"

class CPDFBook;
class CTavroAnnotation;

namespace tavro {

// The cursor resource of a move drag (a line-end drag shows
// kCursorCrosshair).
constexpr int kCursorAnnotMove = 324;
// Line point codes: the low word names the point, 1 the start.
constexpr int kLineStartPoint = 1;
constexpr int kPointNumberMask = 0xFFFF;

struct AnnotDragContext {
    CPDFBook *book = nullptr;
    ViewFeedback *view = nullptr;
    SelectionXorDraw draw;
};

// A handle drag (0..7) from the press point; true when the model changed.
bool RunAnnotResizeDrag(const AnnotDragContext &context, CTavroAnnotation &model, int handle, BookPoint point);
// A drag of a line's end point by its point code; true when it changed.
bool RunLineEndDrag(const AnnotDragContext &context, CTavroAnnotation &model, int pointCode, BookPoint point);
// A move drag of the selection: the offset in device pixels it ended with,
// (0, 0) when it did not start or was cancelled.
BookPoint RunAnnotMoveDrag(const AnnotDragContext &context, BookPoint point);

}  // namespace tavro
