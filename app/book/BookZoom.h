#pragma once
// Zoom percentages of a book: the stops, the next zoom up or down, the
// fit zooms and the view rotation, as pure arithmetic over layout sizes.
#include <functional>
#include <vector>

#include "book/BookGeometry.h"

namespace tavro {

constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 6400;

constexpr int kFitPage = 1;
constexpr int kFitWidth = 2;
constexpr int kFitHeight = 3;
constexpr int kFitOnePage = 4;

int ClampZoom(int percent);

// 0, 90, 180 or 270 for any angle.
int NormalizeViewRotation(int degrees);

// The candidate nearest above (up) or below zoom; the zoom itself when
// none. The fixed stops are appended to the given candidates.
int NextZoomFrom(bool up, int zoom, std::vector<int> candidates);

struct FitZoomInput {
    int kind = kFitPage;
    int viewMode = 1;
    int pageCount = 0;
    bool startAtLeft = false;
    int margin = 4;
    BookSize client;  // as shown now
    bool verticalBarShown = false;
    bool horizontalBarShown = false;
    int verticalBarWidth = 0;  // the system's scroll-bar sizes
    int horizontalBarHeight = 0;
    // Layout size (without margins) around the page at a zoom, and whether
    // the spread is stacked there.
    std::function<BookSize(int zoom, bool *stacked)> layoutSize;
    // The page's own size at a zoom.
    std::function<BookSize(int zoom)> pageSize;
};

// The zoom at which the page fits the client area, 10..6400; 0 for an
// empty client area.
int ComputeFitZoomFor(const FitZoomInput &in);

}  // namespace tavro
