#pragma once
// Animated GIFs for tests, written with giflib: frames that each fill one
// rectangle with a palette colour, with their delay and disposal, and an
// optional NETSCAPE loop count.
#include <cstdint>
#include <string>
#include <vector>

namespace tavro::test {

struct GifFrameSpec {
    int left, top, width, height;
    int colorIndex;  // into the palette
    int delayCs = 10;
    int disposal = 1;  // 1 keep, 2 background, 3 previous
};

// palette: 0xRRGGBB entries (padded to a power of two).
std::string BuildGif(int width, int height, const std::vector<uint32_t> &palette,
                     const std::vector<GifFrameSpec> &frames, int loopCount /* -1: no NETSCAPE block */);

}  // namespace tavro::test
