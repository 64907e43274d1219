// The raster device's own shading fills, painted straight through the
// interpreter's per-type entry on a 200 x 100 page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "content/GfxDrawState.h"
#include "content/GfxPathData.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"
#include "support/engine/ShadingTestDoc.h"

using namespace tavro;
using namespace tavro::test;

namespace {

const uint8_t kWhite[3] = {255, 255, 255};
const char *kGrayRamp = "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";
const char *kRedToBlue = "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";

int StopAtOnce(void *) { return 1; }

// A shading painted by an RGB device on white paper at 72 dpi; the pixels
// are read once the page is finished.
struct RasterShadingRun {
    explicit RasterShadingRun(const ShadingPdfSpec &spec, bool stop = false)
        : device(kRasterRGB8, kWhite, true, true), run(spec) {
        device.startDocument(run.doc->getXRef(), nullptr, nullptr);
        if (stop) device.abortCheck = StopAtOnce;
        run.begin(&device, 72);
    }
    void paint() {
        run.paint();
        finish();
    }
    void finish() {
        run.interp.reset();
        bitmap = device.takeBitmap();
    }
    // Pixel (x, y), top-down, as r, g, b.
    std::vector<int> at(int x, int y) const {
        const uint8_t *p = bitmap->getRow(y) + 3 * x;
        return {p[0], p[1], p[2]};
    }
    int gray(int x, int y) const { return at(x, y)[0]; }
    bool blank() const {
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if (at(x, y) != std::vector<int>{255, 255, 255}) return false;
        return true;
    }
    RasterOutputDev device;
    ShadingInterp run;
    std::unique_ptr<RasterPixmap> bitmap;
};

std::string AxialGray(const std::string &coords, const std::string &extra = "") {
    return "/ShadingType 2 /ColorSpace /DeviceGray /Coords [" + coords + "] " + kGrayRamp + " " + extra;
}

bool Near(const std::vector<int> &got, const std::vector<int> &want, int tolerance) {
    for (size_t i = 0; i < got.size(); ++i)
        if (std::abs(got[i] - want[i]) > tolerance) return false;
    return true;
}

}  // namespace

TEST(RasterOutputDevShading, AxialRampsAndEnds) {
    {
        // A ramp across the page: within the colour step and its rounding.
        RasterShadingRun r(ShadingSpec(AxialGray("0 0 200 0")));
        r.paint();
        int last = 0;
        for (int x = 0; x < 200; ++x) {
            const int g = r.gray(x, 50);
            EXPECT_NEAR(g, (x + 0.5) * 255 / 200, 5) << x;
            EXPECT_GE(g, last) << x;
            last = g;
        }
    }
    {
        // Extended ends take the end colours exactly.
        RasterShadingRun r(ShadingSpec(AxialGray("50 0 150 0", "/Extend [true true]")));
        r.paint();
        EXPECT_EQ(r.gray(2, 50), 0);
        EXPECT_EQ(r.gray(45, 50), 0);
        EXPECT_EQ(r.gray(160, 50), 255);
        EXPECT_EQ(r.gray(100, 10), r.gray(100, 90));
    }
    {
        // Not extended, entirely before the axis: nothing.
        RasterShadingRun r(ShadingSpec(AxialGray("300 0 400 0")));
        r.paint();
        EXPECT_TRUE(r.blank());
    }
}

TEST(RasterOutputDevShading, RadialNestedAndApart) {
    {
        // Nested circles, both ends extended: the inner disc in the start
        // colour, beyond the outer circle the end colour, a mix between.
        RasterShadingRun r(ShadingSpec("/ShadingType 3 /ColorSpace /DeviceRGB /Coords [100 50 10 100 50 40] " +
                                       std::string(kRedToBlue) + " /Extend [true true]"));
        r.paint();
        EXPECT_EQ(r.at(100, 50), (std::vector<int>{255, 0, 0}));
        EXPECT_EQ(r.at(3, 3), (std::vector<int>{0, 0, 255}));
        // Bands overlap their inner neighbours by the one-pixel widening of
        // their rows.
        EXPECT_TRUE(Near(r.at(125, 50), {128, 0, 128}, 20)) << r.at(125, 50)[0];
    }
    {
        // Circles apart, not extended: the bands between their tangents only;
        // a point takes the colour of the last circle through it (the page
        // centre: s 0.6).
        RasterShadingRun r(ShadingSpec("/ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 50 10 150 50 10] " +
                                       std::string(kRedToBlue)));
        r.paint();
        EXPECT_TRUE(Near(r.at(100, 50), {102, 0, 153}, 12)) << r.at(100, 50)[0];
        EXPECT_EQ(r.at(100, 20), (std::vector<int>{255, 255, 255}));
        EXPECT_EQ(r.at(20, 50), (std::vector<int>{255, 255, 255}));
    }
}

TEST(RasterOutputDevShading, FunctionAndMeshShadingsFollowTheirColours) {
    {
        // gray = x across the page.
        ShadingPdfSpec spec = ShadingSpec("/ShadingType 1 /ColorSpace /DeviceGray /Matrix [200 0 0 100 0 0] "
                                          "/Function 6 0 R");
        spec.addStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{pop}");
        RasterShadingRun r(spec);
        r.paint();
        for (int x = 0; x < 200; x += 7) EXPECT_NEAR(r.gray(x, 50), (x + 0.5) * 255 / 200, 5) << x;
    }
    {
        // A triangle with red, green and blue corners, the blue one on top.
        const std::string data = MeshBytes({0, 0, 0, 255, 0, 0, 0, 200, 0, 0, 255, 0, 0, 100, 100, 0, 0, 255});
        ShadingPdfSpec spec = ShadingSpec("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 "
                                          "/BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 255 0 255 0 1 0 1 0 1]",
                                          &data);
        RasterShadingRun r(spec);
        r.paint();
        // Page y 0 is the bottom row.
        EXPECT_TRUE(Near(r.at(4, 98), {255, 0, 0}, 16));
        EXPECT_TRUE(Near(r.at(190, 97), {0, 255, 0}, 24));
        EXPECT_TRUE(Near(r.at(100, 66), {85, 85, 85}, 16));
    }
    {
        // A Coons patch over the page, black at x 0 and white at x 198.
        std::string data(1, char(0));
        static const int kOrder[12][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3},
                                          {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0}};
        for (const auto &ij : kOrder) {
            data.push_back(char(66 * ij[0]));
            data.push_back(char(33 * ij[1]));
        }
        for (int c : {0, 0, 255, 255}) data.push_back(char(c));
        ShadingPdfSpec spec = ShadingSpec("/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 8 "
                                          "/BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 255 0 255 0 1]",
                                          &data);
        RasterShadingRun r(spec);
        r.paint();
        for (int x = 2; x < 198; x += 11) EXPECT_NEAR(r.gray(x, 50), x * 255 / 198, 8) << x;
        EXPECT_EQ(r.gray(199, 50), 255);
        // The same patch with parametric corners through a reversing
        // function: white at x 0.
        RasterShadingRun param(ShadingSpec("/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 8 "
                                           "/BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 255 0 255 0 1] /Function "
                                           "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>",
                                           &data));
        param.paint();
        for (int x = 2; x < 198; x += 11) EXPECT_NEAR(param.gray(x, 50), 255 - x * 255 / 198, 8) << x;
    }
}

TEST(RasterOutputDevShading, OpacityAndAntialiasedClipsPaintThroughAGroup) {
    const std::string black = "/ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 200 0] "
                              "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1 >> "
                              "/Extend [true true]";
    {
        RasterShadingRun r(ShadingSpec(black));
        GfxDrawState *state = r.run.interp->getState();
        state->fillOpacity = 0.5;
        r.device.fillOpacityChanged(state);
        r.paint();
        EXPECT_NEAR(r.gray(100, 50), 128, 1);
        EXPECT_NEAR(r.gray(3, 3), 128, 1);
    }
    {
        // A circular clip: its anti-aliased edge shows in the composite.
        RasterShadingRun r(ShadingSpec(black));
        GfxDrawState *state = r.run.interp->getState();
        const double k = 0.5523 * 40.4, cx = 100.3, cy = 50.3, rr = 40.4;
        state->moveTo(cx + rr, cy);
        GfxPathData *p = state->getPath();
        p->curveTo(cx + rr, cy + k, cx + k, cy + rr, cx, cy + rr);
        p->curveTo(cx - k, cy + rr, cx - rr, cy + k, cx - rr, cy);
        p->curveTo(cx - rr, cy - k, cx - k, cy - rr, cx, cy - rr);
        p->curveTo(cx + k, cy - rr, cx + rr, cy - k, cx + rr, cy);
        state->closePath();
        state->clipToPath();
        r.device.clipToPath(state);
        state->clearPath();
        r.paint();
        EXPECT_EQ(r.gray(100, 50), 0);
        EXPECT_EQ(r.gray(20, 50), 255);
        int partial = 0;
        for (int x = 100; x < 145; ++x) partial += r.gray(x, 50) > 0 && r.gray(x, 50) < 255;
        for (int y = 0; y < 50; ++y) partial += r.gray(100, y) > 0 && r.gray(100, y) < 255;
        EXPECT_GE(partial, 2);
    }
}

TEST(RasterOutputDevShading, AbortLeavesThePageAndAnswersTrue) {
    ShadingPdfSpec spec =
        ShadingSpec("/ShadingType 1 /ColorSpace /DeviceGray /Matrix [200 0 0 100 0 0] /Function 6 0 R");
    spec.addStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{pop}");
    RasterShadingRun r(spec, true);
    EXPECT_TRUE(r.device.fillFunctionShading(r.run.interp->getState(), r.run.shading));
    r.finish();
    EXPECT_TRUE(r.blank());
}
