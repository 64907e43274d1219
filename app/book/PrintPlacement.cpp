#include "book/PrintPlacement.h"

#include <algorithm>

#include "gdiplus/GpBitmap.h"

namespace tavro {

namespace {

constexpr int kMaxFallbackDpi = 400;
constexpr double kPointsPerInch = 72;
// From this many merged areas on, one bitmap of their bounds serves all.
constexpr size_t kManyRegions = 9;

plat::ui::Rect Union(const plat::ui::Rect &a, const plat::ui::Rect &b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

bool RectInside(const plat::ui::Rect &inner, const plat::ui::Rect &outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

PrintPlacement PlacePrintedPage(const PrintDevice &d, const PageSizeAt &sizeAt, bool fit, bool center,
                                bool autoRotate) {
    PrintPlacement p;
    p.resolution = d.dpi;
    const int paperWidth = d.paperWidth > 0 ? d.paperWidth : d.printableWidth;
    const int paperHeight = d.paperHeight > 0 ? d.paperHeight : d.printableHeight;
    int x = -d.offsetX, y = -d.offsetY;
    if (autoRotate) {
        int w, h;
        sizeAt(kPointsPerInch, 0, &w, &h);
        const bool pageLandscape = w > h, paperLandscape = d.printableWidth > d.printableHeight;
        p.rotation = pageLandscape != paperLandscape ? 270 : 0;
    }
    if (fit) {
        int w, h;
        sizeAt(p.resolution, p.rotation, &w, &h);
        if (w > 0 && h > 0) p.resolution *= std::min(double(d.printableWidth) / w, double(d.printableHeight) / h);
        x = y = 0;
    }
    int w, h;
    sizeAt(p.resolution, p.rotation, &w, &h);
    if (center) {
        if (fit) {
            x = d.printableWidth / 2 - w / 2;
            y = d.printableHeight / 2 - h / 2;
        } else {
            x = (2 * -d.offsetX + paperWidth) / 2 - w / 2;
            y = (2 * -d.offsetY + paperHeight) / 2 - h / 2;
        }
    }
    p.rect = {x, y, x + w, y + h};
    return p;
}

int FallbackReduction(int dpi) {
    if (dpi <= kMaxFallbackDpi) return 1;
    int k = 2;
    while (dpi / double(k) > kMaxFallbackDpi) ++k;
    return k;
}

std::unique_ptr<plat::Bitmap> MakeFallbackBitmap(const FallbackBitmapMaker &make, const plat::ui::Rect &region,
                                                 int baseK, int *reduction, plat::ui::Rect *area) {
    int k = std::max(baseK, 1);
    for (int tries = 0; tries < kMaxReductionTries; ++tries, ++k) {
        const plat::ui::Rect scaled =
            plat::ui::Rect{region.left / k, region.top / k, region.right / k, region.bottom / k}.inflated(1);
        if (std::unique_ptr<plat::Bitmap> image = make(scaled, k)) {
            *reduction = k;
            *area = scaled;
            return image;
        }
    }
    return nullptr;
}

std::vector<plat::ui::Rect> MergeFallbackRegions(const std::vector<plat::ui::Rect> &regions) {
    if (regions.empty()) return {};
    struct Merged {
        plat::ui::Rect bounds;
        std::vector<plat::ui::Rect> members;
    };
    std::vector<Merged> merged;
    plat::ui::Rect all = regions[0];
    for (const plat::ui::Rect &r : regions) {
        merged.push_back({r, {r}});
        all = Union(all, r);
    }
    // Each pass joins nested areas; at most one per pair, so it ends.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < merged.size() && !joined; ++i) {
            for (size_t j = i + 1; j < merged.size(); ++j) {
                if (!RectInside(merged[j].bounds, merged[i].bounds) && !RectInside(merged[i].bounds, merged[j].bounds))
                    continue;
                merged[i].bounds = Union(merged[i].bounds, merged[j].bounds);
                merged[i].members.insert(merged[i].members.end(), merged[j].members.begin(), merged[j].members.end());
                merged.erase(merged.begin() + std::ptrdiff_t(j));
                joined = true;
                break;
            }
        }
    }
    std::vector<plat::ui::Rect> out;
    if (merged.size() >= kManyRegions) {
        out.push_back(all);
        out.insert(out.end(), regions.begin(), regions.end());
        return out;
    }
    for (const Merged &m : merged) {
        if (m.members.size() > 1) out.push_back(m.bounds);
        out.insert(out.end(), m.members.begin(), m.members.end());
    }
    return out;
}

}  // namespace tavro
