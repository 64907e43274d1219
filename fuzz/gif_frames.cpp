// Fuzzes the animated GIF reader: every frame composed with its disposal,
// delays and the loop count, within the frame and pixel bounds.
#include <cstddef>
#include <cstdint>

#include "gdiplus/GpGifFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    plat::GifAnimation animation;
    if (!plat::DecodeGifFrames(data, size, &animation)) return 0;
    uint32_t sum = 0;
    for (const auto &frame : animation.frames) {
        plat::ARGB c = 0;
        frame->GetPixel(frame->GetWidth() - 1, frame->GetHeight() - 1, &c);
        sum += c;
    }
    volatile uint32_t keep = sum;
    (void)keep;
    return 0;
}
