#pragma once
// Image samples overwritten where a rewrite left them unseen: under
// redaction quads and outside the part of the image the pages still show.
// The image keeps its size; its data is re-encoded a row at a time.
#include <cstdint>
#include <vector>

#include "geometry/TriangleSpanner.h"
#include "pageedit/rewrite/QuadBox.h"

class CDocUpdateEditor;
class XTavroWriter;
struct ScannedXObject;

namespace tavro {

// The covered samples of an image of width x height samples (row 0 at the
// top), from quads and a visible box in its unit square.
class CoveredSamples {
public:
    CoveredSamples(const std::vector<TQuad> &quads, const TBox &visible, int width, int height);
    // Calls fill(first, end) for each covered run of row r (runs may
    // overlap).
    template <class F>
    void forRow(int r, F fill) const;
    bool any() const { return !triangles.empty() || partlyVisible; }

private:
    std::vector<TriangleSpanner> triangles;
    bool partlyVisible = false;
    int width, height;
    int rowTop = 0, rowBottom = 0, colLeft = 0, colRight = 0;
};

// Two triangles per quad in the pixel grid of a width x height image (the
// quads in its unit square).
std::vector<TriangleSpanner> QuadTriangles(const std::vector<TQuad> &quads, int width, int height);

template <class F>
void CoveredSamples::forRow(int r, F fill) const {
    if (partlyVisible) {
        if (r < rowTop || r > rowBottom) {
            fill(0, width);
            return;
        }
        if (colLeft > 1) fill(0, colLeft - 1);
        if (colRight > 1 && colRight + 1 < width) fill(colRight - 1, width);
    }
    for (const TriangleSpanner &t : triangles) {
        int32_t left = 0, right = -1;
        if (!t.GetSpan(r, &left, &right)) continue;
        left = left < 0 ? 0 : (left > width ? width : left);
        int32_t end = right + 1;
        end = end < 0 ? 0 : (end > width ? width : end);
        if (left < end) fill(left, end);
    }
}

}  // namespace tavro

// Rewrites the image of the record, its soft mask or its stencil mask, so
// that the samples under the record's quads and outside its used box are
// overwritten. True when an image was rewritten.
bool RedactImage(CDocUpdateEditor *editor, XTavroWriter *writer, ScannedXObject *record);
