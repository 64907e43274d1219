#pragma once
// Every frame of an animated GIF, composed on its logical screen with each
// frame's disposal, with the frame delays and the NETSCAPE loop count.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "gdiplus/GpBitmap.h"

namespace plat {

struct GifAnimation {
    std::vector<std::unique_ptr<Bitmap>> frames;  // 32-bit ARGB, screen-sized
    std::vector<int> delaysMs;
    int loopCount = 0;  // passes from the NETSCAPE block; 0 without end or none
    bool hasLoopCount = false;
};

// Frames a file may give, and screen pixels over all frames: bounds on what
// a file makes us hold.
constexpr int kMaxGifFrames = 1024;
constexpr int64_t kMaxGifFramePixels = int64_t(1) << 25;  // 128 MB of frames

// False when the data is no GIF or has no frame; frames past the bounds are
// left out.
bool DecodeGifFrames(const uint8_t *data, size_t size, GifAnimation *out);

}  // namespace plat
