#pragma once
// A page of lines from no width to 2 points, each horizontal, vertical and
// diagonal at several offsets from whole points, and the ink a drawing of
// it shows across each line: what the devices' tests measure thin strokes
// by against the reference renderer.
#include <string>
#include <vector>

#include "support/ImageCompare.h"

namespace tavro::test {

struct ThinLine {
    double width;  // points
    enum Direction { horizontal, vertical, diagonal } direction;
    // The box around the line (points, page space) and its length in it.
    double x0, y0, x1, y1, length;
};

struct ThinLinePage {
    std::string pdf;
    std::vector<ThinLine> lines;
    int width = 0, height = 0;  // points
};

ThinLinePage MakeThinLinePage();

// The darkness of the first channel over the line's box of a drawing of
// the page at dpi, per pixel of the line's length: its width in pixels of
// full ink.
double InkAcross(const RgbImage &image, const ThinLinePage &page, const ThinLine &line, int dpi);

}  // namespace tavro::test
