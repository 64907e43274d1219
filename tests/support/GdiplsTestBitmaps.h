#pragma once
// Small bitmaps of the GDI+ device's tests (header only: users link the
// device).
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gdiplus/GdiplsBitmap.h"

namespace tavro::test {

// An ARGB bitmap, transparent but for the filled rectangles (image pixels).
inline std::unique_ptr<GdiplsBitmap> BitmapWith(int w, int h, const std::vector<plat::Rect> &filled,
                                                plat::ARGB colour = 0xFF000000) {
    auto b = std::make_unique<GdiplsBitmap>(w, h, GdiplsBitmap::kindARGB);
    plat::BitmapData d;
    EXPECT_EQ(b->getImage()->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat32bppARGB, &d), plat::Ok);
    for (const plat::Rect &r : filled)
        for (int y = r.Y; y < r.Y + r.Height; ++y)
            for (int x = r.X; x < r.X + r.Width; ++x) memcpy(d.Scan0 + size_t(y) * d.Stride + 4 * x, &colour, 4);
    b->getImage()->UnlockBits(&d);
    return b;
}

// "x,y wxh".
inline std::string RectText(const plat::Rect &r) {
    return std::to_string(r.X) + "," + std::to_string(r.Y) + " " + std::to_string(r.Width) + "x" +
           std::to_string(r.Height);
}

}  // namespace tavro::test
