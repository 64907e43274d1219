#include "panes/BookmarkColors.h"

#include <cmath>
#include <cstdlib>

namespace tavro {
namespace {

constexpr int kHues = 20;
constexpr int kHueStep = 360 / kHues;
// Draws before the step is given up and the next hue taken.
constexpr int kMaxDraws = 20;

int gStep = 0;

uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

}  // namespace

uint32_t HueToColor(int hue) {
    hue = ((hue % 360) + 360) % 360;
    const double h = hue / 60.0;
    const int sector = int(h);
    const int up = int(std::lround((h - sector) * 255));
    const int down = 255 - up;
    switch (sector) {
        case 0: return Rgb(255, up, 0);
        case 1: return Rgb(down, 255, 0);
        case 2: return Rgb(0, 255, up);
        case 3: return Rgb(0, down, 255);
        case 4: return Rgb(up, 0, 255);
        default: return Rgb(255, 0, down);
    }
}

uint32_t NextBookmarkColor(uint32_t current) {
    return NextBookmarkColor(
        current, [] { return std::rand(); }, RAND_MAX);
}

uint32_t NextBookmarkColor(uint32_t current, const std::function<int()> &random, int maxRandom) {
    // The step is drawn in floating point: in integers the quotient is 0
    // and, with the colour at step 0 chosen, the loop would never end.
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        const uint32_t color = HueToColor(gStep * kHueStep);
        gStep = int(random() / double(maxRandom > 0 ? maxRandom : 1) * kHues * 10) % kHues;
        if (color != current) return color;
    }
    // A random source that keeps giving the current hue: the next hue.
    for (int k = 1; k <= kHues; ++k) {
        gStep = (gStep + 1) % kHues;
        if (const uint32_t color = HueToColor(gStep * kHueStep); color != current) return color;
    }
    return HueToColor(0) != current ? HueToColor(0) : HueToColor(kHueStep);
}

void ResetBookmarkColorStep() { gStep = 0; }

}  // namespace tavro
