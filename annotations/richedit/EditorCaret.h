#pragma once
// What the in-place editors share about their caret and their widget image:
// the blink on the timers, scrolling the view so that the caret shows, and
// the edited annotation's freshly built appearance drawn where it lies.
#include <functional>

#include "geometry/PlaneGeometry.h"
#include "ui/core/Geometry.h"
#include "ui/core/Timers.h"
#include "view/ViewDC.h"

class CPDFBook;
class PageAnnotation;

namespace plat {
class Window;
}

namespace tavro {

// The blink of a caret: toggled runs every period until stopped.
class CaretBlink {
public:
    CaretBlink() = default;
    ~CaretBlink() { Stop(); }
    CaretBlink(const CaretBlink &) = delete;
    CaretBlink &operator=(const CaretBlink &) = delete;
    // Starts over (a running blink is stopped first).
    void Start(std::chrono::milliseconds period, std::function<void()> toggled);
    void Stop();

private:
    plat::TimerId id_ = 0;
};

// Repaints the caret's pixels (a pixel around them).
void InvalidateCaretQuad(plat::Window *view, const TQuad &caret);

// Scrolls the view so that the caret quad (client coordinates) shows with
// a margin, when the layout is larger than the view.
void ScrollCaretQuadIntoView(plat::Window *view, CPDFBook *book, const TQuad &caret);

// Draws the annotation's appearance (the page leaves it out while it is
// edited: only this draws it) at annotRect, when the editor's window
// rectangle shows in the view.
void DrawEditedAnnotImage(ViewDC *dc, CPDFBook *book, plat::Window *view, const plat::ui::Rect &windowRect, int page,
                          PageAnnotation *annot, const double *annotRect);

}  // namespace tavro
