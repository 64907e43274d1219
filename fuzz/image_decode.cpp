// Fuzzes the drawing layer's image decoders (JPEG, PNG, GIF, BMP) and
// reads the pixels of what they give: all of them for ordinary sizes, a
// corner of the large images a few header bytes can claim (the decoders
// accept up to 2^28 pixels, too slow to read whole under instrumentation).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gdiplus/GpTypes.h"

#include "gdiplus/GpImageCodec.h"

namespace {
constexpr int kMostSideRead = 2048;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    plat::Status status;
    std::unique_ptr<plat::Bitmap> bitmap = plat::DecodeImage(data, size, &status);
    if (!bitmap) return 0;
    plat::BitmapData locked;
    const plat::Rect area{0, 0, std::min(bitmap->GetWidth(), kMostSideRead),
                          std::min(bitmap->GetHeight(), kMostSideRead)};
    if (bitmap->LockBits(&area, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &locked) == plat::Ok) {
        uint32_t sum = 0;
        for (size_t i = 0; i < locked.buffer.size(); ++i) sum += locked.Scan0[i];
        bitmap->UnlockBits(&locked);
        volatile uint32_t keep = sum;
        (void)keep;
    }
    return 0;
}
