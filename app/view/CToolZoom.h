#pragma once
// The zoom tools: a click zooms in by a fifth (out by a fifth with the zoom
// out tool) about the clicked page point; a dragged rectangle fills the
// window.
#include "view/CToolBase.h"

class CToolZoomIn : public CToolBase {
public:
    static constexpr int kCursor = 507;
    CToolZoomIn(CPDFBook *book, plat::Window *view, unsigned toolId);
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
    // Shows the page point under (x, y) at the zoom in the middle of the window.
    void ZoomAt(int zoom, int x, int y);
    void ZoomToRect(int left, int top, int right, int bottom);

protected:
    int ZoomPercent() const;
};

class CToolZoomOut : public CToolZoomIn {
public:
    static constexpr int kCursor = 508;
    CToolZoomOut(CPDFBook *book, plat::Window *view, unsigned toolId);
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
};
