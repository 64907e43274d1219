// The interpreter's own shading fills, seen as the solid pieces they hand to
// a device that does not draw shadings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/ContentInterpreter.h"
#include "content/GfxDrawState.h"
#include "content/GfxPathData.h"
#include "content/GfxResourceScope.h"
#include "content/GfxShading.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/RecordingOutputDev.h"
#include "support/engine/ShadingTestDoc.h"

using namespace tavro::test;

namespace {

constexpr FixedColorComp kOne = kColorCompOne;
const char *kRamp = "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";
const char *kFlat = "/Function << /FunctionType 2 /Domain [0 1] /C0 [0.5] /C1 [0.5] /N 1 >>";

int AbortAfter(void *data) {
    int *left = static_cast<int *>(data);
    return --*left < 0;
}

// An interpreter on a 200 x 100 page (device y downwards) painting /S0
// on its own piece device.
struct ShadingRun {
    explicit ShadingRun(const std::string &shadingEntries, double dpi = 72, int *abortBudget = nullptr)
        : ShadingRun(ShadingSpec(shadingEntries), dpi, abortBudget) {}
    ShadingRun(const ShadingPdfSpec &spec, double dpi, int *abortBudget = nullptr) : run(spec) {
        run.begin(&dev, dpi, abortBudget ? AbortAfter : nullptr, abortBudget);
    }
    void paint() {
        ASSERT_NE(run.shading, nullptr);
        run.paint();
    }
    PieceDev dev;
    ShadingInterp run;
};

std::string Axial(const std::string &coords, const std::string &extra = "", const char *function = kRamp) {
    return "/ShadingType 2 /ColorSpace /DeviceGray /Coords [" + coords + "] " + function + " " + extra;
}

std::string Radial(const std::string &coords, const std::string &extra = "", const char *function = kRamp) {
    return "/ShadingType 3 /ColorSpace /DeviceGray /Coords [" + coords + "] " + function + " " + extra;
}

}  // namespace

TEST(ContentShading, AxialStripCountsFollowLengthAndColour) {
    struct Case {
        const char *name;
        std::string shading;
        int strips;  // 0: at most the split count, each at most 2 units wide
    };
    const Case cases[] = {
        // 200 device units: 200 splits, bisected down to about one unit
        // (a split longer than one whose ends differ is halved).
        {"ramp", Axial("0 0 200 0"), 0},
        // A flat colour is still cut into quarters of the split count.
        {"flat", Axial("0 0 200 0", "", kFlat), 4},
        // Five units: the split count is raised to 8.
        {"short", Axial("0 0 5 0"), 8},
        // The clip box covers a fifth of a long axis: 256 splits of that
        // fifth, stopped where four of them differ by less than 1/256.
        {"long", Axial("0 0 1000 0"), 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShadingRun run(c.shading);
        run.paint();
        const auto &p = run.dev.pieces;
        if (c.strips) {
            EXPECT_EQ(int(p.size()), c.strips);
        } else {
            EXPECT_GT(p.size(), 100u);
            EXPECT_LE(p.size(), 256u);
        }
        // Strips are quadrilaterals that follow each other along the axis,
        // in a rising ramp.
        for (size_t i = 0; i < p.size(); ++i) {
            ASSERT_EQ(p[i].x.size(), 5u);
            if (!c.strips) {
                EXPECT_LE(p[i].xMax() - p[i].xMin(), 2);
            }
            if (i == 0) continue;
            EXPECT_NEAR(p[i].xMin(), p[i - 1].xMax(), 1e-9);
            EXPECT_GE(p[i].color.c[0], p[i - 1].color.c[0]);
        }
    }
}

TEST(ContentShading, AxialExtendsReachTheClipBoxInTheEndColours) {
    for (bool extend : {false, true}) {
        SCOPED_TRACE(extend);
        ShadingRun run(Axial("50 0 150 0", extend ? "/Extend [true true]" : ""));
        run.paint();
        const auto &p = run.dev.pieces;
        ASSERT_FALSE(p.empty());
        EXPECT_DOUBLE_EQ(p.front().xMin(), extend ? 0 : 50);
        EXPECT_DOUBLE_EQ(p.back().xMax(), extend ? 200 : 150);
        if (extend) {
            EXPECT_EQ(p.front().color.c[0], 0);
            EXPECT_EQ(p.back().color.c[0], kOne);
        }
    }
}

TEST(ContentShading, RadialBandsStepsAndExtensions) {
    {
        // Nested circles, both ends extended: rings, then the inner disc in
        // the start colour and the clip box outside the outer circle in the
        // end colour.
        ShadingRun run(Radial("100 50 10 100 50 40", "/Extend [true true]"));
        run.paint();
        const auto &p = run.dev.pieces;
        ASSERT_GE(p.size(), 3u);
        const Piece &disc = p[p.size() - 2];
        const Piece &outside = p.back();
        EXPECT_EQ(disc.color.c[0], 0);
        EXPECT_EQ(disc.subpaths, 1);
        EXPECT_NEAR(disc.xMax(), 110, 1e-9);
        EXPECT_EQ(outside.color.c[0], kOne);
        EXPECT_EQ(outside.subpaths, 2);
        EXPECT_DOUBLE_EQ(outside.xMin(), 0);
        EXPECT_DOUBLE_EQ(outside.xMax(), 200);
        for (size_t i = 0; i + 2 < p.size(); ++i) EXPECT_EQ(p[i].subpaths, 2);
    }
    {
        // Circles apart, the start extended: the first band runs from where
        // the circles leave the clip box (x 0) in the start colour.
        ShadingRun run(Radial("50 50 10 150 50 10", "/Extend [true false]"));
        run.paint();
        const auto &p = run.dev.pieces;
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(p.front().color.c[0], 0);
        EXPECT_NEAR(p.front().xMin(), -20, 1e-6);
        EXPECT_LE(p.back().xMax(), 160 + 1e-6);
    }
    {
        // Probe points 2 units apart: 8 steps with a tolerance of 1 unit make
        // six bands of a steep ramp (a tolerance of 2 would make four).
        ShadingRun run(Radial("100 50 10 102 50 12"));
        run.paint();
        EXPECT_EQ(run.dev.pieces.size(), 6u);
    }
}

TEST(ContentShading, RadialArcSegmentsFollowTheDeviceRadius) {
    struct Case {
        std::string coords;
        size_t points;  // one ring: two closed circles of n segments
    };
    for (const Case &c : {Case{"100 50 0.2 100 50 0.4", 2 * 4}, Case{"100 50 100000 100 50 200000", 2 * 201}}) {
        SCOPED_TRACE(c.coords);
        ShadingRun run(Radial(c.coords));
        run.paint();
        ASSERT_FALSE(run.dev.pieces.empty());
        EXPECT_EQ(run.dev.pieces[0].x.size(), c.points);
    }
}

TEST(ContentShading, FunctionCellsSplitByColourToABoundedDepth) {
    const std::string domain = "/ShadingType 1 /ColorSpace /DeviceGray /Matrix [200 0 0 100 0 0] ";
    struct Case {
        const char *name;
        std::string function;
        size_t pieces;
    };
    const Case cases[] = {
        // Equal corners are still split once.
        {"flat", "/Function << /FunctionType 2 /Domain [0 1] /C0 [0.5] /C1 [0.5] /N 1 >>", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShadingRun run(domain + c.function);
        run.paint();
        EXPECT_EQ(run.dev.pieces.size(), c.pieces);
        for (const Piece &p : run.dev.pieces) EXPECT_EQ(p.color.c[0], kOne / 2);
    }
    // A ramp along x (a calculator function of x): cells split until they
    // are below 4 units high, 5 levels on a 100-unit page, each painted in
    // its centre colour.
    ShadingPdfSpec spec = ShadingSpec(domain + "/Function 6 0 R");
    spec.addStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{pop}");
    ShadingRun run(spec, 72);
    run.paint();
    ASSERT_EQ(run.dev.pieces.size(), 1024u);
    const Piece &first = run.dev.pieces.front();
    EXPECT_NEAR(first.xMax() - first.xMin(), 200.0 / 32, 1e-9);
    EXPECT_EQ(first.color.c[0], tavro::DoubleToColorComp(1.0 / 64));
    // Eight times the resolution: the depth limit of 6 stops the split.
    ShadingRun fine(spec, 576);
    fine.paint();
    EXPECT_EQ(fine.dev.pieces.size(), 4096u);
}

namespace {

// A Coons patch (flag 0) covering x 0..198, y 0..99 with 8-bit coordinates,
// corner colours c00 0, c03 0, c33 1, c30 1: a ramp along the first index
// that no quarter down to depth 6 sees as one colour.
std::string CoonsPatch() {
    std::string s(1, char(0));
    static const int kOrder[12][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3},
                                      {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0}};
    for (const auto &ij : kOrder) {
        s.push_back(char(66 * ij[0]));
        s.push_back(char(33 * ij[1]));
    }
    for (int c : {0, 0, 255, 255}) s.push_back(char(c));
    return s;
}

const char *kPatch8 = "/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
                      "/BitsPerFlag 8 /Decode [0 255 0 255 0 1]";
const char *kTriangles8 = "/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
                          "/BitsPerFlag 8 /Decode [0 255 0 255 0 1]";

}  // namespace

TEST(ContentShading, MeshesSplitToTheirDepths) {
    {
        // Three equal vertex colours: one triangle.
        const std::string data = MeshBytes({0, 0, 0, 128, 0, 200, 0, 128, 0, 0, 100, 128});
        ShadingRun run(ShadingSpec(kTriangles8, &data), 72);
        run.paint();
        ASSERT_EQ(run.dev.pieces.size(), 1u);
        EXPECT_EQ(run.dev.pieces[0].x.size(), 4u);
    }
    {
        // Differing colours: split at the edge midpoints, painted in the
        // first vertex's colour, never past depth 6.
        const std::string data = MeshBytes({0, 0, 0, 0, 0, 200, 0, 255, 0, 0, 100, 0});
        ShadingRun run(ShadingSpec(kTriangles8, &data), 576);
        run.paint();
        EXPECT_EQ(run.dev.pieces.size(), 4096u);
        EXPECT_EQ(run.dev.pieces.front().color.c[0], 0);
    }
    // Patches: up to 16 start at depth 0 (6 splits), 17 to 64 at depth 1.
    for (int patches : {16, 17}) {
        SCOPED_TRACE(patches);
        std::string data;
        for (int i = 0; i < patches; ++i) data += CoonsPatch();
        ShadingRun run(ShadingSpec(kPatch8, &data), 576);
        run.paint();
        EXPECT_EQ(run.dev.pieces.size(), size_t(patches) * (patches <= 16 ? 4096 : 1024));
        // Each piece is a closed curved patch: a start and four curves.
        EXPECT_EQ(run.dev.pieces[0].x.size(), 13u);
    }
}

TEST(ContentShading, DevicesThatDrawShadingsAreAskedFirst) {
    const std::string data = CoonsPatch();
    const ShadingPdfSpec specs[] = {ShadingSpec(Axial("0 0 200 0")), ShadingSpec(Radial("0 0 1 0 0 50")),
                                    ShadingSpec("/ShadingType 1 /ColorSpace /DeviceGray " + std::string(kFlat)),
                                    ShadingSpec(kPatch8, &data)};
    std::vector<std::string> names;
    for (const ShadingPdfSpec &spec : specs) {
        ShadingRun run(spec, 72);
        run.dev.native = true;
        run.paint();
        EXPECT_TRUE(run.dev.pieces.empty());
        names.insert(names.end(), run.dev.nativeFills.begin(), run.dev.nativeFills.end());
        // Without the device and without a visible clip box nothing is
        // painted either.
        run.dev.native = false;
        run.dev.visible = false;
        run.paint();
        EXPECT_TRUE(run.dev.pieces.empty());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"axial", "radial", "function", "patch"}));
}

TEST(ContentShading, AbortStopsTheFill) {
    const std::string domain = "/ShadingType 1 /ColorSpace /DeviceGray /Matrix [200 0 0 100 0 0] /Function 6 0 R";
    ShadingPdfSpec spec = ShadingSpec(domain);
    spec.addStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{pop}");
    int budget = 10;
    ShadingRun run(spec, 72, &budget);
    run.paint();
    EXPECT_LT(run.dev.pieces.size(), 10u);
    int axialBudget = 3;
    ShadingRun axial(Axial("0 0 200 0"), 72, &axialBudget);
    axial.paint();
    EXPECT_EQ(axial.dev.pieces.size(), 4u);
}
