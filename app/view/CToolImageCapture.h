#pragma once
// The snapshot tool: a dragged area of the view goes to the clipboard as an
// image, taken from the view's own back buffer.
#include "view/CToolBase.h"
#include "view/ViewFeedback.h"

class CToolImageCapture : public CToolBase {
public:
    static constexpr int kCursor = 330;
    static constexpr int kTrackCursor = tavro::kCursorCrosshair;
    CToolImageCapture(CPDFBook *book, plat::Window *view, unsigned toolId);
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
};
