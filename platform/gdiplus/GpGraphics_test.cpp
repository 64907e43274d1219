#include "gdiplus/GpGraphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/platform/BitmapPixel.h"

using namespace plat;
using tavro::test::Pixel;

namespace {

struct Canvas {
    std::unique_ptr<Bitmap> bitmap;
    std::unique_ptr<Graphics> g;
    Canvas(int w, int h, SmoothingMode smoothing = SmoothingModeNone) {
        bitmap = Bitmap::Create(w, h, PixelFormat32bppARGB);
        g = Graphics::FromImage(bitmap.get());
        g->SetPixelOffsetMode(PixelOffsetModeHalf);
        g->SetSmoothingMode(smoothing);
        g->Clear(0xFFFFFFFF);
    }
    ARGB at(int x, int y) const { return Pixel(bitmap.get(), x, y); }
    // Pixels of row y that are not white.
    std::string row(int y) const {
        std::string s;
        for (int x = 0; x < bitmap->GetWidth(); ++x) s += at(x, y) == 0xFFFFFFFF ? '.' : '#';
        return s;
    }
};

GraphicsPath Rectangle(float x, float y, float w, float h, FillMode mode = FillModeWinding) {
    GraphicsPath p(mode);
    p.AddRectangle(RectF{x, y, w, h});
    return p;
}

}  // namespace

TEST(GpGraphics, CallLogDescribesEveryCall) {
    Canvas c(300, 200);
    std::vector<std::string> log;
    c.g->SetCallLog(&log);
    SolidBrush red(0xFFFF0000);
    GraphicsPath tri(FillModeAlternate);
    tri.AddLine(10, 10, 20, 10);
    tri.AddLine(20, 10, 15, 18);
    tri.CloseFigure();
    c.g->FillPath(red, tri);
    Pen pen(0x80000000, 1.5f);
    const float dash[2] = {1.5f, 1.5f};
    pen.SetDashArray(dash, 2);
    pen.SetLineJoin(LineJoinMiterClipped);
    pen.SetLineCap(LineCapSquare, LineCapSquare, DashCapFlat);
    c.g->DrawLine(pen, 0, 0.25f, 100, 0.25f);
    auto image = Bitmap::Create(10, 5, PixelFormat24bppRGB);
    ImageAttributes attributes;
    attributes.SetColorKey(0xFF000000, 0xFF101010);
    c.g->DrawImage(image.get(), RectF{50, 60, 200, 100}, RectF{0, 0, 10, 5}, &attributes);
    const PointF para[3] = {{10, 0}, {10, 10}, {0, 0}};
    c.g->DrawImage(image.get(), para, 3, RectF{0, 0, 10, 5});
    c.g->SetClip(Rect{1, 2, 3, 4}, CombineModeReplace);
    const std::vector<std::string> want = {
        "FillPath solid(ffff0000) alternate M 10,10 L 20,10 L 15,18 Z",
        "DrawLine pen(80000000 w=1.5 dash=[1.5,1.5] offset=0 join=miterclipped miter=10 caps=square,square,flat) "
        "(0, 0.25)-(100, 0.25)",
        "DrawImage 10x5 (50, 60, 200, 100) src (0, 0, 10, 5) attributes",
        "DrawImage 10x5 (10, 0) (10, 10) (0, 0) src (0, 0, 10, 5)",
        "SetClipRect replace (1, 2, 3, 4)",
    };
    EXPECT_EQ(log, want);
}

TEST(GpGraphics, FillRulesAndPixelOffset) {
    // A square inside a square, same direction: winding fills the hole,
    // alternate leaves it.
    for (FillMode mode : {FillModeWinding, FillModeAlternate}) {
        Canvas c(10, 10);
        GraphicsPath p(mode);
        p.AddRectangle(RectF{1, 1, 8, 8});
        p.AddRectangle(RectF{3, 3, 4, 4});
        SolidBrush black(0xFF000000);
        c.g->FillPath(black, p);
        EXPECT_EQ(c.row(5), mode == FillModeWinding ? ".########." : ".##....##.");
    }
    // Pixel centres on whole coordinates: a rectangle from 0.6 to 3.6 covers
    // the pixels whose centres lie inside it.
    Canvas c(6, 1);
    c.g->SetPixelOffsetMode(PixelOffsetModeNone);
    SolidBrush black(0xFF000000);
    c.g->FillRectangle(black, RectF{0.6f, -1, 3, 3});
    EXPECT_EQ(c.row(0), ".###..");
}

TEST(GpGraphics, ClipsIntersectReplaceAndRestore) {
    Canvas c(10, 4);
    SolidBrush black(0xFF000000);
    c.g->SetClip(Rect{2, 0, 6, 4}, CombineModeReplace);
    const GraphicsState saved = c.g->Save();
    c.g->SetClip(Rectangle(4, 0, 6, 4), CombineModeIntersect);
    Rect bounds;
    c.g->GetClipBounds(&bounds);
    EXPECT_EQ(bounds.X, 4);
    EXPECT_EQ(bounds.Width, 4);
    EXPECT_TRUE(c.g->IsVisible(5, 1));
    EXPECT_FALSE(c.g->IsVisible(3, 1));
    EXPECT_FALSE(c.g->IsVisible(Rect{0, 0, 3, 4}));
    EXPECT_TRUE(c.g->IsVisible(Rect{0, 0, 5, 4}));
    c.g->FillRectangle(black, RectF{0, 0, 10, 1});
    c.g->Restore(saved);
    c.g->FillRectangle(black, RectF{0, 1, 10, 1});
    EXPECT_EQ(c.row(0), "....####..");
    EXPECT_EQ(c.row(1), "..######..");
    // Replace widens again; an empty path clips everything away.
    c.g->SetClip(Rect{0, 0, 10, 4}, CombineModeReplace);
    c.g->FillRectangle(black, RectF{0, 2, 10, 1});
    EXPECT_EQ(c.row(2), "##########");
    c.g->SetClip(GraphicsPath(), CombineModeIntersect);
    EXPECT_TRUE(c.g->IsClipEmpty());
    c.g->FillRectangle(black, RectF{0, 3, 10, 1});
    EXPECT_EQ(c.row(3), "..........");
    // The clip travels as a region.
    Region region;
    c.g->Restore(saved);
    c.g->SetClip(Rect{7, 0, 2, 4}, CombineModeReplace);
    c.g->GetClip(&region);
    Canvas other(10, 1);
    other.g->SetClip(region, CombineModeReplace);
    other.g->FillRectangle(black, RectF{0, 0, 10, 1});
    EXPECT_EQ(other.row(0), ".......##.");
}

TEST(GpGraphics, ClipEdgesDoNotDependOnTheLastDrawing) {
    // A clip edge through the middle of pixel 2, set after an aliased and
    // after a smooth drawing: both clips are smooth.
    SolidBrush black(0xFF000000);
    ARGB edge[2] = {};
    for (int smoothFirst = 0; smoothFirst < 2; ++smoothFirst) {
        Canvas c(10, 2, smoothFirst ? SmoothingModeHighQuality : SmoothingModeNone);
        c.g->FillRectangle(black, RectF{0, 1, 1, 1});
        c.g->SetClip(RectF{2.5f, 0, 4, 1}, CombineModeReplace);
        c.g->SetSmoothingMode(SmoothingModeHighQuality);
        c.g->FillRectangle(black, RectF{0, 0, 10, 1});
        edge[smoothFirst] = c.at(2, 0);
    }
    EXPECT_EQ(edge[0], edge[1]);
    EXPECT_NEAR(RedOf(edge[0]), 128, 2);
}

TEST(GpGraphics, PensDashesCapsAndStrokeClips) {
    // Dashes count in pen widths, so [2 1] at width 2 is 4 on, 2 off.
    Canvas c(24, 6);
    Pen pen(0xFF000000, 2);
    const float dash[2] = {2, 1};
    pen.SetDashArray(dash, 2);
    c.g->DrawLine(pen, 0, 3, 24, 3);
    EXPECT_EQ(c.row(2), "####..####..####..####..");
    EXPECT_EQ(c.row(3), "####..####..####..####..");
    EXPECT_EQ(c.row(1), "........................");
    // A square cap reaches half the width beyond the end.
    Canvas s(12, 4);
    Pen square(0xFF000000, 2);
    square.SetLineCap(LineCapSquare, LineCapSquare, DashCapFlat);
    s.g->DrawLine(square, 3, 2, 8, 2);
    EXPECT_EQ(s.row(2), "..#######...");

    // Clipping to a widened stroke: a band of the pen's width.
    Canvas k(8, 10);
    GraphicsPath line;
    line.AddLine(0, 5, 8, 5);
    Pen wide(0xFF000000, 4);
    ASSERT_EQ(line.Widen(wide), Ok);
    EXPECT_EQ(line.GetFillMode(), FillModeWinding);
    k.g->SetClip(line, CombineModeReplace);
    SolidBrush black(0xFF000000);
    k.g->FillRectangle(black, RectF{0, 0, 8, 10});
    for (int y = 0; y < 10; ++y) EXPECT_EQ(k.row(y), y >= 3 && y < 7 ? "########" : "........") << y;
    GraphicsPath empty;
    EXPECT_EQ(empty.Widen(wide), InvalidParameter);
}

TEST(GpGraphics, BoundsWithAndWithoutPen) {
    GraphicsPath p;
    p.AddLine(10, 20, 30, 20);
    RectF b;
    p.GetBounds(&b);
    EXPECT_FLOAT_EQ(b.Width, 20);
    EXPECT_FLOAT_EQ(b.Height, 0);
    Pen pen(0xFF000000, 4);
    pen.SetLineJoin(LineJoinRound);
    p.GetBounds(&b, nullptr, &pen);
    EXPECT_FLOAT_EQ(b.X, 8);
    EXPECT_FLOAT_EQ(b.Height, 4);
    const Matrix twice(2, 0, 0, 2, 0, 0);
    p.GetBounds(&b, &twice, &pen);
    EXPECT_FLOAT_EQ(b.X, 16);
    EXPECT_FLOAT_EQ(b.Height, 8);
}

TEST(GpGraphics, TransformsGradientsAndStatus) {
    Canvas c(10, 10);
    SolidBrush black(0xFF000000);
    c.g->SetTransform(Matrix(1, 0, 0, 1, 5, 5));
    const GraphicsState s = c.g->Save();
    c.g->MultiplyTransform(Matrix(2, 0, 0, 2, 0, 0));
    c.g->FillRectangle(black, RectF{0, 0, 1, 1});
    EXPECT_EQ(c.row(5), ".....##...");
    EXPECT_EQ(c.row(7), "..........");
    Point corner[1] = {{1, 1}};
    c.g->TransformPoints(CoordinateSpaceDevice, CoordinateSpaceWorld, corner, 1);
    EXPECT_EQ(corner[0].X, 7);
    c.g->TransformPoints(CoordinateSpaceWorld, CoordinateSpaceDevice, corner, 1);
    EXPECT_EQ(corner[0].X, 1);
    c.g->Restore(s);
    EXPECT_EQ(c.g->GetTransform().m11, 1);
    // A singular transform draws nothing and reports no failure.
    c.g->SetTransform(Matrix(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(c.g->FillRectangle(black, RectF{0, 0, 10, 10}), Ok);
    EXPECT_EQ(c.row(0), "..........");
    EXPECT_EQ(c.g->FillPath(black, GraphicsPath()), InvalidParameter);
    EXPECT_EQ(c.g->GetLastStatus(), InvalidParameter);

    Canvas gr(101, 1);
    LinearGradientBrush ramp(PointF{0, 0}, PointF{101, 0}, 0xFF000000, 0xFFFFFFFF);
    ramp.SetWrapMode(WrapModeClamp);
    gr.g->FillRectangle(ramp, RectF{0, 0, 101, 1});
    EXPECT_NEAR(RedOf(gr.at(50, 0)), 128, 3);
    EXPECT_LT(RedOf(gr.at(1, 0)), 6);
    EXPECT_GT(RedOf(gr.at(100, 0)), 249);

    // A mesh blends each triangle from its corners and paints nothing
    // outside its triangles.
    Canvas mesh(100, 100);
    MeshGradientBrush gouraud;
    gouraud.triangles.push_back({{PointF{0, 0}, PointF{100, 0}, PointF{0, 100}}, {0xFFFF0000, 0xFF0000FF, 0xFF0000FF}});
    mesh.g->FillRectangle(gouraud, RectF{0, 0, 100, 100});
    EXPECT_GT(RedOf(mesh.at(1, 1)), 230);
    EXPECT_GT(BlueOf(mesh.at(90, 2)), 200);
    EXPECT_NEAR(RedOf(mesh.at(25, 25)), 128, 16);
    EXPECT_EQ(mesh.at(80, 80), 0xFFFFFFFFu);
    EXPECT_EQ(mesh.g->FillRectangle(MeshGradientBrush(), RectF{0, 0, 100, 100}), Ok);  // no triangles: nothing
    EXPECT_EQ(mesh.at(80, 80), 0xFFFFFFFFu);
}

// A texture repeats its bitmap over the fill from the transform's origin,
// pixel for pixel when nearest, and at its opacity.
TEST(GpGraphics, TexturesRepeatTheirBitmap) {
    auto tile = Bitmap::Create(3, 1, PixelFormat32bppARGB);
    tile->SetPixel(0, 0, 0xFF000000);
    tile->SetPixel(1, 0, 0x00000000);
    tile->SetPixel(2, 0, 0x00000000);
    Canvas c(10, 2);
    TextureBrush brush(tile.get());
    brush.transform = Matrix(1, 0, 0, 1, 1, 0);
    brush.nearest = true;
    c.g->FillRectangle(brush, RectF{0, 0, 10, 1});
    EXPECT_EQ(c.row(0), ".#..#..#..");
    brush.opacity = 0.5f;
    c.g->FillRectangle(brush, RectF{0, 1, 10, 1});
    EXPECT_NEAR(RedOf(c.at(1, 1)), 128, 2);
    EXPECT_EQ(c.at(2, 1), 0xFFFFFFFFu);
    // A singular transform draws nothing.
    brush.transform = Matrix(0, 0, 0, 0, 0, 0);
    Canvas none(4, 1);
    none.g->FillRectangle(brush, RectF{0, 0, 4, 1});
    EXPECT_EQ(none.row(0), "....");
}

TEST(GpGraphics, LentPixelsArePremultiplied) {
    std::vector<uint32_t> pixels(4 * 4, 0);
    auto g = Graphics::FromPixels(reinterpret_cast<uint8_t *>(pixels.data()), 4, 4, 16);
    ASSERT_TRUE(g);
    g->SetPixelOffsetMode(PixelOffsetModeHalf);
    SolidBrush half(0x80FF0000);
    g->FillRectangle(half, RectF{0, 0, 4, 4});
    EXPECT_EQ(pixels[5], 0x80800000u);
    EXPECT_FALSE(Graphics::FromPixels(reinterpret_cast<uint8_t *>(pixels.data()), 4, 4, 8));
    auto indexed = Bitmap::Create(4, 4, PixelFormat8bppIndexed);
    EXPECT_FALSE(Graphics::FromImage(indexed.get()));
}

TEST(GpGraphics, PathsFarOutsideTheSurface) {
    // Points millions of pixels away: the visible part is still drawn
    // (Cairo's fixed-point coordinates would wrap around).
    Canvas c(10, 10);
    SolidBrush black(0xFF000000);
    GraphicsPath huge(FillModeWinding);
    huge.AddLine(-1e12f, -1e12f, 1e12f, -1e12f);
    huge.AddLine(1e12f, -1e12f, 0, 1e12f);
    huge.CloseFigure();
    c.g->FillPath(black, huge);
    for (int y = 0; y < 10; ++y) EXPECT_EQ(c.row(y), "##########") << y;

    Canvas s(10, 10);
    Pen pen(0xFF000000, 2);
    s.g->DrawLine(pen, -1e12f, 5, 1e12f, 5);
    EXPECT_EQ(s.row(4), "##########");
    EXPECT_EQ(s.row(2), "..........");

    Canvas k(10, 10);
    k.g->SetTransform(Matrix(1e9, 0, 0, 1e9, 0, 0));
    k.g->SetClip(RectF{0, 0, 1, 1}, CombineModeReplace);
    k.g->ResetTransform();
    k.g->FillRectangle(black, RectF{0, 0, 10, 10});
    EXPECT_EQ(k.row(9), "##########");
}

TEST(GpGraphics, CopiesPixelsForBackdrops) {
    Canvas c(6, 4);
    SolidBrush red(0xFFFF0000);
    c.g->FillRectangle(red, RectF{2, 1, 2, 2});
    auto backdrop = Bitmap::Create(4, 4, PixelFormat32bppARGB);
    ASSERT_EQ(c.g->CopyPixels(Rect{2, 1, 4, 3}, backdrop.get()), Ok);
    ARGB p;
    backdrop->GetPixel(0, 0, &p);
    EXPECT_EQ(p, 0xFFFF0000u);
    backdrop->GetPixel(2, 0, &p);
    EXPECT_EQ(p, 0xFFFFFFFFu);
    // Beyond the surface nothing is copied: the pixel stays transparent.
    backdrop->GetPixel(0, 3, &p);
    EXPECT_EQ(p, 0u);
    EXPECT_EQ(c.g->CopyPixels(Rect{0, 0, 5, 1}, backdrop.get()), InvalidParameter);
}

// Indexed images draw as their colours would: the same pixels as the image
// turned into 32-bit ARGB first, with and without attributes, also when the
// palette holds black alone (drawn from alpha values), under every filter
// and scaled down as well as up.
TEST(GpGraphics, IndexedImagesDrawAsTheirColours) {
    const PixelFormat formats[] = {PixelFormat1bppIndexed, PixelFormat4bppIndexed, PixelFormat8bppIndexed};
    const InterpolationMode filters[] = {InterpolationModeBilinear, InterpolationModeNearestNeighbor,
                                         InterpolationModeHighQualityBicubic};
    const PointF placements[][3] = {
        {{3, 2}, {55, 6}, {1, 35}}, {{2.3f, 1.6f}, {21.7f, 1.6f}, {2.3f, 15.1f}}, {{-4, -3}, {130, -3}, {-4, 90}}};
    for (PixelFormat format : formats) {
        for (bool black : {false, true}) {
            const int w = 53, h = 37;
            auto indexed = Bitmap::Create(w, h, format);
            ColorPalette palette;
            const int entries = 1 << GetPixelFormatSize(format);
            // Translucent entries too, and one index beyond a short palette.
            for (int i = 0; i < entries - 1; ++i)
                palette.Entries.push_back(
                    black ? MakeARGB(uint8_t(255 - 40 * (i % 7)), 0, 0, 0)
                          : MakeARGB(uint8_t(255 - 40 * (i % 4)), uint8_t(37 * i), uint8_t(90 + i), 200));
            ASSERT_EQ(indexed->SetPalette(palette), Ok);
            BitmapData data;
            ASSERT_EQ(indexed->LockBits(nullptr, ImageLockModeWrite, format, &data), Ok);
            for (int y = 0; y < h; ++y)
                for (int i = 0; i < data.Stride; ++i)
                    data.Scan0[size_t(y) * data.Stride + i] = uint8_t(y * 31 + i * 57 + (y * i) % 13);
            indexed->UnlockBits(&data);
            ASSERT_EQ(indexed->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
            auto direct = Bitmap::CreateFromScan0(w, h, data.Stride, PixelFormat32bppARGB, data.Scan0);
            indexed->UnlockBits(&data);
            ImageAttributes attributes;
            ColorMatrix half;
            half.m[3][3] = 0.5f;
            attributes.SetColorMatrix(half);
            attributes.SetColorKey(0xFF000000, 0xFF505050);
            for (bool withAttributes : {false, true}) {
                for (InterpolationMode filter : filters) {
                    for (const auto &corners : placements) {
                        Canvas a(60, 40), b(60, 40);
                        a.g->SetInterpolationMode(filter);
                        b.g->SetInterpolationMode(filter);
                        a.g->DrawImage(indexed.get(), corners, 3, RectF{0, 0, float(w), float(h)},
                                       withAttributes ? &attributes : nullptr);
                        b.g->DrawImage(direct.get(), corners, 3, RectF{0, 0, float(w), float(h)},
                                       withAttributes ? &attributes : nullptr);
                        int strideA = 0, strideB = 0;
                        const uint8_t *pa = a.bitmap->GetSurfacePixels(&strideA);
                        const uint8_t *pb = b.bitmap->GetSurfacePixels(&strideB);
                        for (int y = 0; y < 40; ++y)
                            ASSERT_EQ(memcmp(pa + size_t(y) * strideA, pb + size_t(y) * strideB, 60 * 4), 0)
                                << format << " black " << black << " attributes " << withAttributes << " filter "
                                << filter << " placement " << (&corners - placements) << " row " << y;
                    }
                }
            }
        }
    }
}
