#include "raster/RasterBlend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using tavro::BlendFunctionForMode;

TEST(RasterBlend, SeparableModes) {
    struct Case {
        RasterBlendFunc f;
        int s, d, expect;
    } cases[] = {
        {BlendMultiply, 255, 255, 255},  {BlendMultiply, 128, 128, 64},   {BlendMultiply, 0, 200, 0},
        {BlendScreen, 128, 128, 192},    {BlendScreen, 0, 77, 77},        {BlendOverlay, 100, 50, 39},
        {BlendOverlay, 100, 200, 189},   {BlendDarken, 30, 40, 30},       {BlendLighten, 30, 40, 40},
        {BlendColorDodge, 255, 0, 255},  {BlendColorDodge, 100, 50, 82},  {BlendColorDodge, 200, 100, 255},
        {BlendColorBurn, 0, 255, 255},   {BlendColorBurn, 0, 0, 0},       {BlendColorBurn, 200, 100, 57},
        {BlendHardLight, 200, 100, 189}, {BlendHardLight, 100, 200, 156}, {BlendSoftLight, 100, 50, 42},
        {BlendSoftLight, 200, 50, 85},   {BlendSoftLight, 200, 100, 133}, {BlendDifference, 30, 200, 170},
        {BlendDifference, 200, 30, 170}, {BlendExclusion, 100, 200, 144},
    };
    for (const Case &c : cases) {
        // Mono: one component; RGB: the same rule on each of three.
        uint8_t s1 = static_cast<uint8_t>(c.s), d1 = static_cast<uint8_t>(c.d), r1 = 0;
        c.f(&s1, &d1, &r1, 1);
        EXPECT_EQ(r1, c.expect) << "s=" << c.s << " d=" << c.d;
        const uint8_t s3[3] = {s1, 0, 255}, d3[3] = {d1, 0, 255};
        uint8_t r3[3];
        c.f(s3, d3, r3, 2);
        EXPECT_EQ(r3[0], c.expect);
    }
}

TEST(RasterBlend, BuildingBlocks) {
    int r, g, b;
    BlendSetSat(10, 200, 100, 50, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 50, 23}));
    BlendSetSat(70, 70, 70, 90, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 0, 0}));
    BlendSetSat(255, 0, 0, 100, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({100, 0, 0}));
    EXPECT_EQ(BlendSat(100, 150, 200), 100);
    EXPECT_EQ(tavro::BlendLum(255, 255, 255), 255);
    uint8_t o[3];
    BlendClipColor(49, 49, 304, &o[0], &o[1], &o[2]);
    EXPECT_EQ(std::vector<int>({o[0], o[1], o[2]}), std::vector<int>({56, 56, 255}));
    BlendSetLum(0, 0, 255, 77, &o[0], &o[1], &o[2]);
    EXPECT_EQ(std::vector<int>({o[0], o[1], o[2]}), std::vector<int>({56, 56, 255}));
}

TEST(RasterBlend, NonSeparableModes) {
    struct Case {
        RasterBlendFunc f;
        uint8_t s[3], d[3];
        std::vector<int> expect;
    } cases[] = {
        {BlendLuminosity, {255, 0, 0}, {0, 0, 255}, {56, 56, 255}},
        {BlendColor, {255, 0, 0}, {128, 128, 128}, {255, 74, 74}},
        {BlendSaturation, {255, 0, 0}, {100, 150, 200}, {63, 158, 255}},
        {BlendHue, {255, 0, 0}, {100, 150, 200}, {209, 109, 109}},
    };
    for (const Case &c : cases) {
        uint8_t out[3];
        c.f(c.s, c.d, out, 2);
        EXPECT_EQ(std::vector<int>({out[0], out[1], out[2]}), c.expect);
        // One component: the backdrop, for both mono modes.
        for (int mode : {0, 1}) {
            uint8_t s = 200, d = 33, r = 0;
            c.f(&s, &d, &r, mode);
            EXPECT_EQ(r, 33);
        }
    }
}

TEST(RasterBlend, ModeNumbersPickTheirPdfBlendModes) {
    // Each number is checked by what its function does, against the PDF
    // formulas on components away from the edge cases, so a misplaced or
    // repeated entry shows.
    auto hardLight = [](double s, double d) { return s <= 0.5 ? d * 2 * s : d + (2 * s - 1) - d * (2 * s - 1); };
    auto softLight = [](double s, double d) {
        if (s <= 0.5) return d - (1 - 2 * s) * d * (1 - d);
        const double dd = d <= 0.25 ? ((16 * d - 12) * d + 4) * d : std::sqrt(d);
        return d + (2 * s - 1) * (dd - d);
    };
    std::function<double(double, double)> separable[12] = {
        nullptr,
        [](double s, double d) { return s * d; },
        [](double s, double d) { return s + d - s * d; },
        [&](double s, double d) { return hardLight(d, s); },
        [](double s, double d) { return std::min(s, d); },
        [](double s, double d) { return std::max(s, d); },
        [](double s, double d) { return std::min(1.0, d / (1 - s)); },
        [](double s, double d) { return 1 - std::min(1.0, (1 - d) / s); },
        hardLight,
        softLight,
        [](double s, double d) { return std::fabs(s - d); },
        [](double s, double d) { return s + d - 2 * s * d; },
    };
    const uint8_t src[3] = {200, 100, 30}, dst[3] = {50, 150, 220};
    EXPECT_EQ(BlendFunctionForMode(0), nullptr);  // Normal needs no function
    for (int mode = 1; mode < 12; ++mode) {
        RasterBlendFunc f = BlendFunctionForMode(mode);
        ASSERT_NE(f, nullptr) << mode;
        uint8_t out[3];
        f(src, dst, out, 2);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], 255 * separable[mode](src[i] / 255.0, dst[i] / 255.0), 1.0) << mode << " " << i;
    }
    // Hue, Saturation, Color, Luminosity: their results on pairs the
    // non-separable test works out.
    struct Case {
        int mode;
        uint8_t s[3], d[3];
        std::vector<int> expect;
    } cases[] = {
        {12, {255, 0, 0}, {100, 150, 200}, {209, 109, 109}},
        {13, {255, 0, 0}, {100, 150, 200}, {63, 158, 255}},
        {14, {255, 0, 0}, {128, 128, 128}, {255, 74, 74}},
        {15, {255, 0, 0}, {0, 0, 255}, {56, 56, 255}},
    };
    for (const Case &c : cases) {
        RasterBlendFunc f = BlendFunctionForMode(c.mode);
        ASSERT_NE(f, nullptr) << c.mode;
        uint8_t out[3];
        f(c.s, c.d, out, 2);
        EXPECT_EQ(std::vector<int>({out[0], out[1], out[2]}), c.expect) << c.mode;
    }
    EXPECT_EQ(BlendFunctionForMode(-1), nullptr);
    EXPECT_EQ(BlendFunctionForMode(16), nullptr);
}

TEST(RasterBlend, RowsToGray) {
    const uint8_t rgb[] = {255, 0, 0, 255, 255, 255, 0, 0, 0, 10, 200, 30};
    uint8_t gray[4], inv[4];
    RgbToGrayRow(rgb, gray, 4);
    EXPECT_EQ(std::vector<int>(gray, gray + 4), std::vector<int>({77, 255, 0, 124}));
    uint8_t inverted[12];
    for (int i = 0; i < 12; ++i) inverted[i] = static_cast<uint8_t>(255 - rgb[i]);
    InvertedRgbToGrayRow(inverted, inv, 4);
    EXPECT_EQ(std::vector<int>(inv, inv + 4), std::vector<int>(gray, gray + 4));

    const uint8_t cmyk[] = {0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    CmykToGrayRow(cmyk, gray, 4);
    EXPECT_EQ(std::vector<int>(gray, gray + 4), std::vector<int>({0, 255, 178, 0}));
    uint8_t icmyk[16];
    for (int i = 0; i < 16; ++i) icmyk[i] = static_cast<uint8_t>(255 - cmyk[i]);
    InvertedCmykToGrayRow(icmyk, inv, 4);
    EXPECT_EQ(std::vector<int>(inv, inv + 4), std::vector<int>(gray, gray + 4));
}

TEST(RasterBlend, InvertedCmykToRgb) {
    // Bytes hold 255 minus each ink.
    struct Case {
        uint8_t in[4];
        std::vector<int> rgb;
    } cases[] = {
        {{255, 255, 255, 255}, {255, 255, 255}},  // no ink
        {{255, 255, 255, 0}, {0, 0, 0}},          // full black
        {{0, 255, 255, 255}, {0, 173, 239}},      // cyan
        {{255, 0, 255, 255}, {236, 0, 140}},      // magenta
        {{255, 0, 0, 255}, {237, 27, 35}},        // magenta and yellow
        {{0, 0, 0, 255}, {53, 53, 56}},           // all three
        {{255, 255, 255, 127}, {144, 142, 142}},  // half black, between the corners
    };
    for (const Case &c : cases) {
        uint8_t row[8], out[6];
        for (int i = 0; i < 4; ++i) row[i] = row[4 + i] = c.in[i];
        InvertedCmykToRgbRow(row, out, 2);  // the repeated pixel reuses the result
        EXPECT_EQ(std::vector<int>(out, out + 3), c.rgb);
        EXPECT_EQ(std::vector<int>(out + 3, out + 6), c.rgb);
    }
}
