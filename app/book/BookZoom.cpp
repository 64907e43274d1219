#include "book/BookZoom.h"

#include <algorithm>
#include <cstdlib>

#include "book/BookLayout.h"

namespace tavro {

namespace {

constexpr int kZoomStops[] = {10,  25,  33,  50,  66,   75,   100,  125,  150, 200,
                              300, 400, 600, 800, 1200, 1600, 2400, 3200, 6400};
// A candidate this far away or further is never the next zoom.
constexpr int kFarZoom = 10000;
constexpr int kReferenceZoom = 100;
constexpr int kRightAngle = 90;
constexpr int kFullTurn = 360;

// a / b as a zoom percent; an empty divisor fits any zoom.
int PercentOf(double a, double b) {
    if (b <= 0) return kMaxZoom;
    const double ratio = a / b * 100 + 0.5;
    if (ratio >= kMaxZoom) return kMaxZoom;
    if (ratio <= kMinZoom) return kMinZoom;
    return int(ratio);
}

}  // namespace

int ClampZoom(int percent) { return std::clamp(percent, kMinZoom, kMaxZoom); }

int NormalizeViewRotation(int degrees) {
    // Bring a negative angle into 0..359 without overflowing on INT_MIN.
    if (degrees < 0) degrees = kFullTurn - 1 - int((-(int64_t(degrees)) - 1) % kFullTurn);
    return (degrees / kRightAngle * kRightAngle) % kFullTurn;
}

int NextZoomFrom(bool up, int zoom, std::vector<int> candidates) {
    candidates.insert(candidates.end(), std::begin(kZoomStops), std::end(kZoomStops));
    int best = zoom, bestDistance = kFarZoom;
    for (int c : candidates) {
        const int distance = up ? c - zoom : zoom - c;
        if (distance <= 0 || distance >= bestDistance) continue;
        best = c;
        bestDistance = distance;
    }
    return best;
}

int ComputeFitZoomFor(const FitZoomInput &in) {
    int clientW = in.client.width, clientH = in.client.height;
    if (clientW <= 0 || clientH <= 0 || !in.layoutSize || !in.pageSize) return 0;
    // Start as if no scroll bar were shown; each bar may be taken off once.
    if (in.verticalBarShown) clientW += in.verticalBarWidth;
    if (in.horizontalBarShown) clientH += in.horizontalBarHeight;
    bool verticalBarFree = true, horizontalBarFree = true;
    const int m = in.margin;
    const bool continuous = IsContinuousMode(in.viewMode);
    int availW = clientW - (in.viewMode == kViewModeTwoColumns ? 2 * m + m / 2 : 2 * m);
    int availH = clientH - 2 * m;
    int extraH = 0;
    if (in.viewMode == kViewModeOneColumn) extraH = in.pageCount * 2 * m;
    if (in.viewMode == kViewModeTwoColumns) {
        const int rows = in.startAtLeft ? (in.pageCount + 1) / 2 : (in.pageCount + 2) / 2;
        extraH = (rows - 1) * 2 * m;
    }
    bool stacked = false;
    const BookSize layout100 = in.layoutSize(kReferenceZoom, &stacked);
    const BookSize page100 = in.pageSize(kReferenceZoom);
    const int ref100 = continuous ? page100.height : layout100.height;
    for (;;) {  // restarts at most twice, once per scroll bar
        int z;
        switch (in.kind) {
            case kFitWidth: z = PercentOf(availW, layout100.width); break;
            case kFitHeight: z = PercentOf(availH, ref100); break;
            case kFitOnePage:
                if (continuous)
                    z = PercentOf(availW, page100.width);
                else if (stacked)
                    z = PercentOf(availH, layout100.height / 2.0);
                else
                    z = PercentOf(availW, layout100.width / 2.0);
                break;
            default: z = std::min(PercentOf(availW, layout100.width), PercentOf(availH, ref100)); break;
        }
        if (in.kind == kFitOnePage) return z;
        bool restart = false;
        // Integer page sizes at each zoom correct the rounding of the ratio.
        for (;;) {
            const BookSize size = in.layoutSize(z, nullptr);
            const int total = size.height + (continuous ? extraH : 0);
            const int ref = continuous ? in.pageSize(z).height : size.height;
            if (in.kind == kFitWidth) {
                if (verticalBarFree && total > availH) {
                    availW -= in.verticalBarWidth, verticalBarFree = false, restart = true;
                    break;
                }
                if (z <= kMinZoom || size.width <= availW) return z;
            } else if (in.kind == kFitHeight) {
                if (horizontalBarFree && size.width > availW) {
                    availH -= in.horizontalBarHeight, horizontalBarFree = false, restart = true;
                    break;
                }
                if (z <= kMinZoom || ref <= availH) return z;
            } else {
                if (horizontalBarFree && size.width > availW) {
                    availH -= in.horizontalBarHeight, horizontalBarFree = false, restart = true;
                    break;
                }
                if (verticalBarFree && total > availH) {
                    availW -= in.verticalBarWidth, verticalBarFree = false, restart = true;
                    break;
                }
                if (!(z > kMinZoom && (size.width > availW || ref > availH))) return z;
            }
            --z;
        }
        if (!restart) return kMinZoom;
    }
}

}  // namespace tavro
