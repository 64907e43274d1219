#pragma once
// Small vector-only pages for rendering comparisons with the reference
// renderer: the tests draw them, and bench/compare-render times them
// (written out by tools/make-render-fixtures).
#include <string>
#include <vector>

namespace tavro::test {

// A one-page document of width x height points drawing content, with the
// page's resource dictionary entries (PDF source, may be empty) and
// further objects numbered from 5 on (PDF source bodies, in order).
std::string PageDocument(const std::string &content, int width, int height, const std::string &resources = "",
                         const std::vector<std::string> &extraObjects = {});

struct RenderFixture {
    const char *name;
    std::string pdf;
    // Compared with Ghostscript: mutool leaves out this page's feature (the
    // transfer function of a soft mask).
    bool ghostscriptReference = false;
};

// The vector pages over 200 x 200 points: fills, even-odd, strokes with
// caps, joins and dashes, clips, transformations, constant alpha, blend
// modes, transparency groups, soft masks and a form with an unmatched Q.
std::vector<RenderFixture> VectorFixtures();

}  // namespace tavro::test
