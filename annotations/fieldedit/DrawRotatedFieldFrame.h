#pragma once
// The drop-down button of a combo field and the upright box the choice
// editors draw turned pieces in: a rectangle of the view with its own
// origin and axes, so that a button or scroll bar is drawn once for all
// four quarter turns.
#include "gdiplus/GpMatrix.h"
#include "ui/core/Geometry.h"

namespace plat {
class Graphics;
}

namespace tavro {

// The rectangle as an upright box turned by quarterTurns (0 to 3) quarter
// turns: its transform from box to view coordinates and its width and
// height (exchanged for odd turns). Turn 0 starts at the top-left corner,
// 1 at the top-right, 2 at the bottom-right and 3 at the bottom-left.
struct TurnedBox {
    plat::Matrix toView;
    int width = 0, height = 0;
};
TurnedBox TurnBox(const plat::ui::Rect &rect, int quarterTurns);

// The button's width along its box.
constexpr int kFieldButtonWidth = 16;

}  // namespace tavro

// The drop-down button, framed, with a chevron pointing down, as the last
// kFieldButtonWidth pixels of the rectangle turned by rotation degrees;
// faint without emphasis.
void DrawRotatedFieldFrame(const plat::ui::Rect &rect, bool emphasis, plat::Graphics *graphics, int rotation);
