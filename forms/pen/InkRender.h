#pragma once
// What the pen window draws and where it puts its buttons, without a
// window: the strokes on a white bitmap of the client size through the
// drawing layer, the default pen width, and the two buttons' places.
#include <memory>

#include "forms/pen/CInkData.h"
#include "ui/core/Geometry.h"

namespace plat {
class Bitmap;
}

namespace tavro {

struct InkStyle {
    float width = 75;            // ink units, at pressure 0.5 or without pressure
    uint32_t argb = 0xFF000000;  // the ink colour (black)
    int dpi = 96;
};

// The width of ink at a pressure (kNoPressure: the pen's own), ink units.
float InkWidthAt(float pressure, float width);

// The pen width a new window starts with, by the primary screen's width.
float DefaultPenWidth(int screenWidth);

// The strokes on a new white 32-bit RGB bitmap of width x height; when
// that cannot be made, 90 %, 80 %, ... of each side until one is (the
// drawing is not scaled: a smaller bitmap shows what fits). Null without
// a stroke or without a bitmap of at least 1 x 1.
std::unique_ptr<plat::Bitmap> DrawInkStrokes(const InkStrokes &strokes, int width, int height, const InkStyle &style);

// Button k (0 "Delete", 1 "Insert") of a client rectangle: 120 x 40, 125
// apart, a quarter of the size in from the bottom right. False when it
// would start left of or above 0.
bool PenButtonRect(int k, const plat::ui::Rect &client, plat::ui::Rect *out);

}  // namespace tavro
