#pragma once
// A rectangle of pixels (left and top inclusive, right and bottom
// exclusive): areas of page bitmaps, tiles and page rectangles.
namespace tavro {

struct PixelArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelArea &o) const = default;
};

}  // namespace tavro
