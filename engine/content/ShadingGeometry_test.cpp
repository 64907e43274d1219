#include "content/ShadingGeometry.h"

#include <gtest/gtest.h>

#include <string>

#include "content/GfxShading.h"
#include "support/engine/ShadingTestDoc.h"

using namespace tavro;
using namespace tavro::test;

namespace {

const char *kRamp = "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";

// The shading /S0 of a page made for it, kept with its document.
struct Parsed {
    explicit Parsed(const std::string &entries) : page(ShadingSpec(entries)) {}
    ShadingInterp page;
    template <typename T>
    const T *as() const {
        return static_cast<const T *>(page.shading);
    }
};

const double kIdentity[6] = {1, 0, 0, 1, 0, 0};

}  // namespace

TEST(ShadingGeometry, AxialStepsFollowTheDeviceLength) {
    struct Case {
        double length;
        int maxSteps, steps;
    };
    for (const Case &c : {Case{5, 128, 8}, Case{100, 128, 100}, Case{127.9, 128, 127}, Case{128, 128, 128},
                          Case{5000, 128, 128}, Case{200, 256, 200}, Case{2, 256, 8}}) {
        SCOPED_TRACE(c.length);
        Parsed p("/ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 " + ShadingPdfSpec::Num(c.length / 2) + " 0] " +
                 kRamp);
        const double clip[4] = {0, 0, 200, 100};
        const AxialGeometry g(p.as<GfxAxialShading>(), clip);
        const double scale2[6] = {2, 0, 0, 2, 7, 9};
        EXPECT_EQ(g.stepCount(scale2, c.maxSteps), c.steps);
    }
}

TEST(ShadingGeometry, AxialParameterRangeClampsUnextendedEnds) {
    struct Case {
        const char *coords, *extend;
        double tMin, tMax;
    };
    const Case cases[] = {
        {"50 0 150 0", "", 0, 1},
        {"50 0 150 0", "/Extend [true true]", -0.5, 1.5},
        // The clip box lies before the start: an empty range.
        {"300 0 400 0", "", 0, -1},
        // A degenerate axis.
        {"10 10 10.001 10", "/Extend [true true]", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.coords) + c.extend);
        Parsed p(std::string("/ShadingType 2 /ColorSpace /DeviceGray /Coords [") + c.coords + "] " + kRamp + " " +
                 c.extend);
        const auto *s = p.as<GfxAxialShading>();
        const double clip[4] = {0, 0, 200, 100};
        const AxialGeometry g(s, clip);
        double tMin, tMax;
        g.parameterRange(s->getExtend0(), s->getExtend1(), &tMin, &tMax);
        EXPECT_DOUBLE_EQ(tMin, c.tMin);
        EXPECT_DOUBLE_EQ(tMax, c.tMax);
    }
}

TEST(ShadingGeometry, RadialStepsExtensionsAndSegments) {
    struct Case {
        const char *coords;
        int steps;
        double tolerance, sMin, sMax;
        int segments;
    };
    const Case cases[] = {
        // Probe points 6 units apart: raised to 8 steps, tolerance 1; the
        // radius reaches 0 before the circles leave the box backwards.
        {"100 50 10 104 50 12", 8, 1, -5, 55, 24},
        // 100 units apart: 100 steps; the circles leave the clip box at x 0
        // backwards (the right side of circle(-0.6)) and x 200 forwards.
        {"50 50 10 150 50 10", 100, 2, -0.6, 1.6, 22},
        // Growing circles: leaving the box comes before radius 0 and before
        // the diagonal.
        {"50 50 10 150 50 20", 110, 2, -60.0 / 110, 160.0 / 90, 31},
        // Nested circles never extend their range; tiny ones use 3 segments.
        {"100 50 0.2 100 50 0.4", 8, 1, 0, 1, 3},
        {"100 50 1000000 100 50 2000000", 128, 2, 0, 1, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.coords);
        Parsed p(std::string("/ShadingType 3 /ColorSpace /DeviceGray /Coords [") + c.coords + "] " + kRamp +
                 " /Extend [true true]");
        const auto *s = p.as<GfxRadialShading>();
        const RadialGeometry g(s);
        int steps;
        double tolerance;
        g.stepCount(kIdentity, 128, &steps, &tolerance);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(tolerance, c.tolerance);
        const double clip[4] = {0, 0, 200, 100};
        double sMin, sMax;
        g.extensionRange(clip, true, true, &sMin, &sMax);
        EXPECT_NEAR(sMin, c.sMin, 1e-12);
        EXPECT_NEAR(sMax, c.sMax, 1e-12);
        EXPECT_EQ(g.arcSegments(kIdentity), c.segments);
    }
}

TEST(ShadingGeometry, PatchQuartersAndStartDepths) {
    ShadingPatch p;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            p.x[i][j] = 10 * j;  // a flat 30 x 30 square
            p.y[i][j] = 10 * i;
        }
    }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) p.color[i][j] = ColorValue{{(2 * i + j) * 1000}};
    ShadingPatch q[4];
    SplitShadingPatch(p, q);
    // First index halves come first, then second index halves.
    EXPECT_DOUBLE_EQ(q[0].x[3][3], 15);
    EXPECT_DOUBLE_EQ(q[0].y[3][3], 15);
    EXPECT_DOUBLE_EQ(q[1].y[3][0], 30);
    EXPECT_DOUBLE_EQ(q[1].x[3][0], 0);
    EXPECT_DOUBLE_EQ(q[2].x[0][3], 30);
    EXPECT_DOUBLE_EQ(q[3].x[3][3], 30);
    // Corner colours: c00 0, c03 1000, c30 2000, c33 3000.
    EXPECT_EQ(q[0].color[0][0].c[0], 0);
    EXPECT_EQ(q[0].color[0][1].c[0], 500);
    EXPECT_EQ(q[0].color[1][0].c[0], 1000);
    EXPECT_EQ(q[0].color[1][1].c[0], 1500);
    EXPECT_EQ(q[3].color[1][1].c[0], 3000);
    EXPECT_EQ(q[1].color[1][0].c[0], 2000);
    EXPECT_EQ(q[2].color[0][1].c[0], 1000);

    struct Depth {
        int patches, depth;
    };
    for (const Depth &d : {Depth{1, 0}, Depth{16, 0}, Depth{17, 1}, Depth{20, 1}, Depth{64, 1}, Depth{65, 2},
                           Depth{128, 2}, Depth{129, 3}})
        EXPECT_EQ(PatchMeshStartDepth(d.patches), d.depth) << d.patches;
}

TEST(ShadingGeometry, ColoursCloseWithinTheDelta) {
    ColorValue a = {}, b = {};
    b.c[1] = 0x400;
    EXPECT_TRUE(ShadingColorsClose(a, b, 3, 0x400));
    b.c[1] = 0x401;
    EXPECT_FALSE(ShadingColorsClose(a, b, 3, 0x400));
    // Components past the space's count do not take part.
    EXPECT_TRUE(ShadingColorsClose(a, b, 1, 0x400));
    // Averages truncate and do not overflow.
    a.c[0] = INT32_MAX;
    b.c[0] = INT32_MAX;
    a.c[2] = -3;
    ColorValue m;
    AverageShadingColors(a, b, &m);
    EXPECT_EQ(m.c[0], INT32_MAX);
    EXPECT_EQ(m.c[2], -1);
}
