#include "view/linklayer/LinkHighlight.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPath.h"
#include "gdiplus/GpPen.h"

namespace {

using namespace tavro;

constexpr int kW = 64, kH = 40;
// 80 % of RGB(200, 255, 0) over white, as the marker bitmap holds it.
constexpr uint32_t kMarker = 0xFFD3FF33;  // RGB(211, 255, 51)

// Opaque pixels: white on the left half, a mix of colours on the right.
std::vector<uint32_t> Page() {
    std::vector<uint32_t> p(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            p[size_t(y * kW + x)] =
                x < kW / 2 ? 0xFFFFFFFF : 0xFF000000 | uint32_t((x * 37 + y * 91) * 2654435761u >> 8);
    return p;
}

plat::GraphicsPath BoxPath(int l, int t, int r, int b) {
    plat::GraphicsPath path(plat::FillModeWinding);
    AddHighlightFigures(&path, {HighlightFigure{true, {l, t, r, b}, {}}});
    return path;
}

TEST(PathHighlight, AndsTheBrushOnWhiteIntoThePixels) {
    const plat::SolidBrush brush(plat::MakeARGB(80 * 255 / 100, 200, 255, 0));
    const std::vector<uint32_t> page = Page();
    const plat::GraphicsPath path = BoxPath(10, 5, 50, 30);

    std::vector<uint32_t> pixels = page;
    const PixelBuffer buffer{reinterpret_cast<uint8_t *>(pixels.data()), kW, kH, kW * 4};
    const plat::ui::Rect clip{0, 0, kW, 20};
    EXPECT_EQ(DrawPathHighlight(buffer, &clip, brush, path), (plat::ui::Rect{10, 5, 50, 20}));

    // The same through graphics over the pixels, moved by its world transform.
    std::vector<uint32_t> viaGraphics = page;
    {
        auto g = plat::Graphics::FromPixels(reinterpret_cast<uint8_t *>(viaGraphics.data()), kW, kH, kW * 4);
        plat::Matrix shift;
        shift.Translate(2, 3);
        g->SetTransform(shift);
        // Pixel edges on whole coordinates, so the clip takes whole rows.
        g->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
        g->SetClip(plat::Rect{-2, -3, kW, 20}, plat::CombineModeReplace);
        DrawPathHighlightOnGraphics(g.get(), brush, BoxPath(8, 2, 48, 27));
        g->Flush();
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t before = page[size_t(y * kW + x)];
            const bool marked = x >= 10 && x < 50 && y >= 5 && y < 20;
            const uint32_t expected = marked ? before & kMarker : before;
            ASSERT_EQ(pixels[size_t(y * kW + x)], expected) << x << "," << y;
            ASSERT_EQ(viaGraphics[size_t(y * kW + x)], expected) << "graphics " << x << "," << y;
        }
}

TEST(PathHighlight, NothingOutsideThePixelsOrForAnEmptyPath) {
    const plat::SolidBrush brush(0xFF000000);
    std::vector<uint32_t> pixels = Page();
    const std::vector<uint32_t> before = pixels;
    const PixelBuffer buffer{reinterpret_cast<uint8_t *>(pixels.data()), kW, kH, kW * 4};
    EXPECT_TRUE(DrawPathHighlight(buffer, nullptr, brush, BoxPath(100, 100, 120, 120)).isEmpty());
    EXPECT_TRUE(DrawPathHighlight(buffer, nullptr, brush, plat::GraphicsPath()).isEmpty());
    EXPECT_EQ(pixels, before);
}

}  // namespace
