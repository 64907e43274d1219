// Fuzzes the drawing layer's image decoders (JPEG, PNG, GIF, BMP) and
// reads every pixel of what they give.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gdiplus/GpImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    plat::Status status;
    std::unique_ptr<plat::Bitmap> bitmap = plat::DecodeImage(data, size, &status);
    if (!bitmap) return 0;
    plat::BitmapData locked;
    if (bitmap->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &locked) == plat::Ok) {
        uint32_t sum = 0;
        for (size_t i = 0; i < locked.buffer.size(); ++i) sum += locked.Scan0[i];
        bitmap->UnlockBits(&locked);
        volatile uint32_t keep = sum;
        (void)keep;
    }
    return 0;
}
