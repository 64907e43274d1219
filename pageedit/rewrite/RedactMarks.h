#pragma once
// The Redact annotations of a page and the areas they mark.
#include <array>
#include <vector>

class EngineDocument;
class PageAnnotation;

// The page's Redact annotations in list order (empty when none).
std::vector<PageAnnotation *> CollectRedactAnnots(EngineDocument *doc, int page);

namespace tavro {

// One area per QuadPoints quadrilateral of each Redact mark (its Rect when
// it has fewer than four points): x0, y0 .. x3, y3 going round from the
// lower left (lower left, lower right, upper right, upper left).
std::vector<std::array<double, 8>> RedactMarkCorners(EngineDocument *doc, int page);

}  // namespace tavro
