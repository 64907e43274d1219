#pragma once
// The placeholder of an empty text field: its annotation's Contents drawn
// into the widget in the desktop's sans-serif face, faint, in the widget's
// turn and quadding, aligned to the top.
#include <cstdint>
#include <string>

#include "ui/core/Geometry.h"

namespace plat {
class Graphics;
}

namespace tavro {

struct WidgetPlaceholder {
    std::u16string text;
    plat::ui::Rect device;  // the widget's rectangle in the view
    int quarterTurns = 0;   // clockwise on the screen
    double fontPixels = 0;  // 0 or less: fitted to the box
    double insetPixels = 1;
    int quadding = 0;  // 0 near, 1 centre, 2 far
    uint32_t argb = 0;
};

// False when the sans-serif face does not load (nothing is drawn).
bool DrawWidgetPlaceholder(plat::Graphics *graphics, const WidgetPlaceholder &placeholder);

}  // namespace tavro
