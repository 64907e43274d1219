#include "annotations/layer/AnnotDrags.h"

#include "annotations/layer/AnnotBookEdits.h"
#include "annotations/layer/AnnotSelectionEdits.h"
#include "annotations/layer/AnnotTrackGeometry.h"
#include "annotations/model/AnnotShapes.h"
#include "book/CPDFBook.h"

namespace tavro {
namespace {

// The drag through the view's loop: true when the left button ended it.
// Unlike a rubber band's, a drag along one axis counts.
bool TrackToRelease(CRectTracker &tracker, ViewFeedback *view, BookPoint start) {
    tracker.Begin(start);
    const bool ended = view && view->TrackMouse(start, [&](const plat::ui::Rect &, const plat::ui::Rect &now) {
        tracker.MoveTo({now.right, now.bottom});
    });
    tracker.End(!ended);
    return ended;
}

}  // namespace

bool RunAnnotResizeDrag(const AnnotDragContext &context, CTavroAnnotation &model, int handle, BookPoint point) {
    CPDFBook *book = context.book;
    if (!book || handle < kHandleTopLeft || handle > kHandleLeft) return false;
    // The bounds as the document has them now; the model's shape without one.
    AnnotBox old;
    if (!ReadAnnotRect(book, model.page, model.annotNumber, true, &old)) {
        double shape[4];
        model.GetShapeRect(shape);
        old = AnnotBox::Normalised(shape);
    }
    const double rect[4] = {old.x0, old.y0, old.x1, old.y1};
    CAnnotScaleTracker tracker(context.view, context.draw, handle, book->PageRectToDevice(model.page, rect), point);
    const bool ended = TrackToRelease(tracker, context.view, point);
    tracker.RestoreFeedback();
    if (!ended || !tracker.m_started) return false;
    CommitAnnotResize(book, model, tracker.m_current, old);
    return true;
}

bool RunLineEndDrag(const AnnotDragContext &context, CTavroAnnotation &model, int pointCode, BookPoint point) {
    CPDFBook *book = context.book;
    auto *line = dynamic_cast<CTavroLineAnnot *>(&model);
    if (!book || !line) return false;
    const bool start = (pointCode & kPointNumberMask) == kLineStartPoint;
    const BookPoint a = book->PagePointToDevice(model.page, float(line->points[0]), float(line->points[1]));
    const BookPoint b = book->PagePointToDevice(model.page, float(line->points[2]), float(line->points[3]));
    ScopedTrackingCursor cursor(context.view, kCursorCrosshair);
    CLineEditTracker tracker(context.view, start ? b : a, start ? a : b);
    const bool ended = TrackToRelease(tracker, context.view, point);
    tracker.RestoreFeedback();
    if (!ended || !tracker.m_started) return false;
    CommitLineEnd(book, model, start, tracker.m_moving);
    return true;
}

BookPoint RunAnnotMoveDrag(const AnnotDragContext &context, BookPoint point) {
    ScopedTrackingCursor cursor(context.view, kCursorAnnotMove);
    CAnnotationMoveTracker tracker(context.view, context.draw, point);
    const bool ended = TrackToRelease(tracker, context.view, point);
    tracker.RestoreFeedback();
    return ended && tracker.m_started ? tracker.m_offset : BookPoint{};
}

}  // namespace tavro
