// The annotation layer's drags and moves: the move drag and the arrow keys
// move the selection, a handle press resizes a model or drags a line end.
// Until the trackers come, a press on a handle is taken and changes
// nothing, and nothing moves.
#include "annotations/layer/CLayerAnnotation.h"

int CLayerAnnotation::MoveSelection(int, int) { return 0; }

bool CLayerAnnotation::TrackSelectionHandle(CTavroAnnotation *, int, const double *, const plat::ui::Rect &,
                                            tavro::BookPoint) {
    return true;
}

void CLayerAnnotation::TrackMoveDrag(tavro::BookPoint) {}
