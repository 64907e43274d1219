#pragma once
// The rubber bands' feedback as exact XOR on the view's pixels: figures
// stroked with a wide pen whose brush is a black back-diagonal hatch over an
// opaque background colour (the hatch's 8 x 8 pattern aligned to the client
// origin), and the plain tracker's dotted frame. Each pixel is in the
// figure or out of it (no anti-aliasing), so a hatch pixel keeps its value
// (XOR with black), a gap pixel is XORed with the background colour, alpha
// stays 255 and drawing a figure twice restores the pixels.
#include <cstdint>
#include <vector>

#include "book/BookGeometry.h"
#include "book/BookPaint.h"

namespace tavro {

// 0x00BBGGRR background colours of the trackers.
constexpr uint32_t kShapeTrackerColor = 0x164E98;    // RGB(152, 78, 22)
constexpr uint32_t kCropTrackerColor = 0x646464;     // RGB(100, 100, 100)
constexpr uint32_t kCaptureTrackerColor = 0x164E00;  // RGB(0, 78, 22)
constexpr int kShapePenWidth = 5;
constexpr int kCapturePenWidth = 2;
// The pen of selection outlines and line-end feedback.
constexpr int kSelectionPenWidth = 3;

// True on the hatch lines of the pattern at a client pixel.
bool IsHatchPixel(int x, int y);

// Each returns the pixels changed as a rectangle (empty when none).
plat::ui::Rect XorHatchedRectangle(const PixelBuffer &buffer, const plat::ui::Rect &rect, int width, uint32_t colorRef);
// The same with hatch lines of their own colour (XOR with it).
plat::ui::Rect XorHatchedRectangle(const PixelBuffer &buffer, const plat::ui::Rect &rect, int width, uint32_t colorRef,
                                   uint32_t hatchColorRef);
plat::ui::Rect XorHatchedEllipse(const PixelBuffer &buffer, const plat::ui::Rect &rect, int width, uint32_t colorRef);
plat::ui::Rect XorHatchedPolyline(const PixelBuffer &buffer, const std::vector<BookPoint> &points, int width,
                                  uint32_t colorRef);
// A rectangle inverted whole (filled) or along its one-pixel outline.
plat::ui::Rect XorSquare(const PixelBuffer &buffer, const plat::ui::Rect &rect, bool filled);
// The class library's dotted tracking frame: every other pixel of a
// one-pixel outline inverted.
plat::ui::Rect XorDottedFrame(const PixelBuffer &buffer, const plat::ui::Rect &rect);

}  // namespace tavro
