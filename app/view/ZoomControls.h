#pragma once
// The arithmetic of the zoom controls: the status bar's slider (positions
// 0..1000, 10..100 % on the first half and 100..400 % on the second), the
// ribbon's zoom box text, and the multiply-then-divide they round with.
#include <cstdint>
#include <string>

#include "book/BookGeometry.h"

namespace tavro {

constexpr int kSliderMinZoom = 10;
constexpr int kSliderMaxZoom = 400;
constexpr int kSliderMiddle = 500;
constexpr int kSliderSnapLow = 91;  // thumb results 91..149 snap to 100 %
constexpr int kSliderSnapHigh = 149;

// a * b / c in 64 bits, rounded half away from zero; -1 when c is 0 or the
// result leaves int.
int MulDiv(int a, int b, int c);

int SliderPosToZoom(int position);
int ZoomToSliderPos(int zoom);

// The slider's scroll codes.
enum SliderCode : int {
    kSliderLineLeft = 0,
    kSliderLineRight = 1,
    kSliderPageLeft = 2,
    kSliderPageRight = 3,
    kSliderThumbPosition = 4,
    kSliderThumbTrack = 5,
    kSliderLeft = 6,
    kSliderRight = 7,
};
// The zoom a slider notification asks for from the current zoom.
int SliderZoom(int code, int position, int current);

// The fit mode a zoom step lands in: fit page (1) on the smaller of the two
// fits, fit width (2) or fit height (3) on theirs, else a fixed zoom (0).
int FitModeAfterZoom(int zoom, int fitWidth, int fitHeight);

// The factor that makes a rectangle fill the window: a rectangle of no
// width or height goes by the other axis, one of no area gives 0 (the zoom
// stays).
double FitRectFactor(const plat::ui::Rect &rect, const plat::ui::Rect &client);

// The percentage of a preset zoom command (25 % to 400 %), 0 for others.
int PresetZoomPercent(int id);

// The zoom box's text read as a decimal integer after blanks, tabs and line
// breaks (0 when it starts with no digits; the book clamps it).
int ZoomBoxValue(const std::u16string &text);
// The zoom box's text for a zoom: "150 %".
std::u16string ZoomBoxText(int zoom);

}  // namespace tavro
