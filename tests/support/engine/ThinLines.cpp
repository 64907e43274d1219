#include "support/engine/ThinLines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "support/engine/RenderFixtures.h"

namespace tavro::test {

namespace {

// Each width has a column of this many points: its horizontal lines at the
// bottom, its vertical ones above, two diagonals at the top.
constexpr int kColumn = 60;
constexpr int kHeight = 230;
constexpr double kWidths[] = {0, 0.05, 0.1, 0.2, 0.3, 0.5, 0.75, 1, 1.5, 2};
constexpr double kOffsets[] = {0, 0.125, 0.25, 0.5, 0.65};

std::string Number(double v) {
    char buf[32];
    snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

ThinLinePage MakeThinLinePage() {
    ThinLinePage page;
    page.width = kColumn * static_cast<int>(std::size(kWidths));
    page.height = kHeight;
    std::string content = "0 G 0 J";
    auto line = [&](double ax, double ay, double bx, double by) {
        content += " " + Number(ax) + " " + Number(ay) + " m " + Number(bx) + " " + Number(by) + " l S";
    };
    for (size_t i = 0; i < std::size(kWidths); ++i) {
        const double w = kWidths[i], x = kColumn * static_cast<double>(i);
        content += " " + Number(w) + " w";
        for (size_t k = 0; k < std::size(kOffsets); ++k) {
            const double y = 10 + 10 * static_cast<double>(k) + kOffsets[k];
            line(x + 5, y, x + 55, y);
            page.lines.push_back({w, ThinLine::horizontal, x + 1, y - 4.5, x + 59, y + 4.5, 50});
        }
        for (size_t k = 0; k < std::size(kOffsets); ++k) {
            const double lx = x + 7 + 10 * static_cast<double>(k) + kOffsets[k];
            line(lx, 70, lx, 170);
            page.lines.push_back({w, ThinLine::vertical, lx - 4.5, 66, lx + 4.5, 174, 100});
        }
        line(x + 10.3, 180.2, x + 50.3, 220.2);
        page.lines.push_back({w, ThinLine::diagonal, x + 1, 176, x + 59, 228, 40 * std::sqrt(2.0)});
    }
    page.pdf = PageDocument(content, page.width, page.height);
    return page;
}

double InkAcross(const RgbImage &image, const ThinLinePage &page, const ThinLine &line, int dpi) {
    const double s = dpi / 72.0;
    const int x0 = std::max(0, static_cast<int>(std::lround(line.x0 * s)));
    const int x1 = std::min(image.width, static_cast<int>(std::lround(line.x1 * s)));
    const int y0 = std::max(0, static_cast<int>(std::lround((page.height - line.y1) * s)));
    const int y1 = std::min(image.height, static_cast<int>(std::lround((page.height - line.y0) * s)));
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += (255 - image.at(x, y)[0]) / 255.0;
    return sum / (line.length * s);
}

}  // namespace tavro::test
