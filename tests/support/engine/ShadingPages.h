#pragma once
// Pages with every kind of shading and tiling pattern, for the devices'
// comparisons with the reference renderer (header only: users link the
// engine).
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/EngineDocument.h"
#include "support/ImageCompare.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/ReferencePages.h"
#include "support/engine/ShadingTestDoc.h"

namespace tavro::test {

inline const char *const kRedToBlue = "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";
inline const char *const kGreenToYellow =
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0.6 0.2] /C1 [1 0.9 0] /N 1 >>";

// 8-bit mesh streams with coordinates in points.
inline const char *const kMesh8RGB =
    "/ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /Decode [0 255 0 255 0 1 0 "
    "1 0 1]";

inline std::string PatchData(const int (*points)[2], int count, std::initializer_list<int> colors) {
    std::string s(1, char(0));
    for (int i = 0; i < count; ++i) {
        s.push_back(char(points[i][0]));
        s.push_back(char(points[i][1]));
    }
    for (int c : colors) s.push_back(char(c));
    return s;
}

struct ShadingPageCase {
    const char *name;
    ShadingPdfSpec spec;
    // Set for tiling pages: the device places stamped cells on whole pixels,
    // so cell edges may sit a pixel from the reference's (more so when the
    // lattice is rotated); a missing or misplaced cell still shows. Image
    // masks likewise.
    double meanLimit = 0, outlierShare = 0;
};

// A 200 x 200 page painting the shading /S0 with the content.
inline ShadingPdfSpec ShadingPageSpec(const std::string &entries, const std::string &content = "/S0 sh",
                                      const std::string *data = nullptr) {
    ShadingPdfSpec spec = ShadingSpec(entries, data);
    spec.width = spec.height = 200;
    spec.content = content;
    return spec;
}

inline std::vector<ShadingPageCase> ShadingPages() {
    std::vector<ShadingPageCase> pages;
    pages.push_back({"axial", ShadingPageSpec("/ShadingType 2 /ColorSpace /DeviceRGB /Coords [40 30 160 170] " +
                                              std::string(kRedToBlue) + " /Extend [true true]")});
    pages.push_back({"axial-clipped", ShadingPageSpec("/ShadingType 2 /ColorSpace /DeviceRGB /Coords [50 0 150 0] " +
                                                          std::string(kGreenToYellow),
                                                      "0.5 g 0 0 200 200 re f q 20 20 160 160 re W n /S0 sh Q")});
    pages.push_back(
        {"radial-nested", ShadingPageSpec("/ShadingType 3 /ColorSpace /DeviceRGB /Coords [100 100 10 100 100 80] " +
                                          std::string(kRedToBlue) + " /Extend [true true]")});
    pages.push_back(
        {"radial-apart", ShadingPageSpec("/ShadingType 3 /ColorSpace /DeviceRGB /Coords [60 60 15 140 140 30] " +
                                         std::string(kGreenToYellow) + " /Extend [true true]")});
    {
        ShadingPdfSpec spec =
            ShadingPageSpec("/ShadingType 1 /ColorSpace /DeviceRGB /Matrix [200 0 0 200 0 0] /Function 6 0 R");
        spec.addStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{2 copy mul}");
        pages.push_back({"function", spec});
    }
    {
        const std::string data =
            MeshBytes({0, 10, 10, 255, 0, 0, 0, 190, 20, 0, 255, 0, 0, 90, 190, 0, 0, 255, 1, 190, 190, 255, 255, 0});
        pages.push_back(
            {"gouraud", ShadingPageSpec(std::string("/ShadingType 4 /BitsPerFlag 8 ") + kMesh8RGB, "/S0 sh", &data)});
    }
    {
        std::string data;
        const int rows[3] = {10, 100, 190};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                data += MeshBytes({10 + 90 * c, rows[r] + (c == 1 ? 20 : 0), 255 * (c == 0), 127 * r, 255 * (c == 2)});
        pages.push_back({"lattice", ShadingPageSpec(std::string("/ShadingType 5 /VerticesPerRow 3 ") + kMesh8RGB,
                                                    "/S0 sh", &data)});
    }
    {
        // The boundary clockwise from p00, curved inwards on two sides.
        const int coons[12][2] = {{10, 10},   {20, 70},   {10, 130}, {10, 190}, {70, 170}, {130, 190},
                                  {190, 190}, {170, 130}, {190, 70}, {190, 10}, {130, 40}, {70, 10}};
        const std::string data = PatchData(coons, 12, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0});
        pages.push_back(
            {"coons", ShadingPageSpec(std::string("/ShadingType 6 /BitsPerFlag 8 ") + kMesh8RGB, "/S0 sh", &data)});
        // A tensor patch: the same boundary and four inner points.
        const int tensor[16][2] = {{10, 10},   {20, 70},   {10, 130},  {10, 190}, {70, 170}, {130, 190},
                                   {190, 190}, {170, 130}, {190, 70},  {190, 10}, {130, 40}, {70, 10},
                                   {40, 40},   {40, 160},  {160, 160}, {100, 60}};
        const std::string tdata = PatchData(tensor, 16, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0});
        pages.push_back(
            {"tensor", ShadingPageSpec(std::string("/ShadingType 7 /BitsPerFlag 8 ") + kMesh8RGB, "/S0 sh", &tdata)});
    }
    {
        // A shading pattern filling a circle and stroking a line.
        ShadingPdfSpec spec;
        spec.width = spec.height = 200;
        spec.resources = "/Pattern << /P0 5 0 R >>";
        spec.add("<< /PatternType 2 /Matrix [1 0 0 1 20 0] /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
                 "/Coords [0 0 160 0] " +
                 std::string(kRedToBlue) + " /Extend [true true] >> >>");
        spec.content = "/Pattern cs /P0 scn 100 150 m 100 177.6 77.6 200 50 200 c 22.4 200 0 177.6 0 150 c "
                       "0 122.4 22.4 100 50 100 c 77.6 100 100 122.4 100 150 c f "
                       "/Pattern CS /P0 SCN 12 w 20 20 m 180 80 l S";
        pages.push_back({"shading-pattern", spec});
        // The same pattern through an image mask and through text.
        spec.resources += " /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
        spec.content = "q 160 0 0 160 20 20 cm /Pattern cs /P0 scn BI /IM true /W 8 /H 8 /BPC 1 ID "
                       "\xaa\x55\xaa\x55\xaa\x55\xaa\x55 EI Q";
        // Mask cell edges follow the image scaler's whole-pixel rounding.
        pages.push_back({"shading-pattern-mask", spec, 6, 0.05});
        spec.content = "BT /F1 110 Tf 5 60 Td /Pattern cs /P0 scn (Ab) Tj ET";
        pages.push_back({"shading-pattern-text", spec});
    }
    return pages;
}

// A page filling shapes with the tiling pattern /P0 (object 5).
inline ShadingPdfSpec TilingPageSpec(const std::string &entries, const std::string &cell, const std::string &content) {
    ShadingPdfSpec spec;
    spec.width = spec.height = 200;
    spec.resources = "/Pattern << /P0 5 0 R >> /ColorSpace << /UP [/Pattern /DeviceRGB] >> "
                     "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
    spec.addStream("/PatternType 1 /TilingType 1 /Resources << >> " + entries, cell);
    spec.content = content;
    return spec;
}

inline std::vector<ShadingPageCase> TilingPages() {
    const std::string cell = "1 0 0 rg 0 0 6 6 re f 0 0 1 rg 6 6 6 6 re f 0 g 0.5 w 0 0 m 12 12 l S";
    const std::string fills = "/Pattern cs /P0 scn 10 10 180 80 re f /Pattern CS /P0 SCN 8 w 20 120 m 180 180 l S";
    const std::string uncoloured = "0 0 6 6 re f 3 9 m 9 3 l S";
    const double mean = 6, outliers = 0.05;
    const std::string box12 = "/PaintType 1 /BBox [0 0 12 12] /XStep 12 /YStep 12";
    std::vector<ShadingPageCase> pages;
    pages.push_back({"tiling-coloured", TilingPageSpec(box12, cell, fills), mean, outliers});
    pages.push_back({"tiling-negative-steps",
                     TilingPageSpec("/PaintType 1 /BBox [12 12 0 0] /XStep -12 /YStep -16", cell, fills), mean,
                     outliers});
    pages.push_back(
        {"tiling-rotated", TilingPageSpec(box12 + " /Matrix [0.866 0.5 -0.5 0.866 5 3]", cell, fills), 16, 0.16});
    pages.push_back({"tiling-uncoloured",
                     TilingPageSpec("/PaintType 2 /BBox [0 0 12 12] /XStep 12 /YStep 12", uncoloured,
                                    "/UP cs 0.9 0.3 0 /P0 scn 10 10 180 80 re f /UP CS 0 0.5 1 /P0 SCN 8 w 20 120 m "
                                    "180 180 l S"),
                     mean, outliers});
    pages.push_back({"tiling-large-cell",
                     TilingPageSpec("/PaintType 1 /BBox [0 0 500 500] /XStep 500 /YStep 500",
                                    "0.2 0.6 0.3 rg 0 0 500 500 re f 1 1 0 rg 50 50 40 40 re f",
                                    "/Pattern cs /P0 scn 10 10 180 180 re f"),
                     mean, outliers});
    pages.push_back({"tiling-text", TilingPageSpec(box12, cell, "BT /F1 90 Tf 10 60 Td /Pattern cs /P0 scn (Ab) Tj ET"),
                     mean, outliers});
    return pages;
}

// Shading pieces have whole-pixel edges where the reference anti-aliases
// (mesh outlines, the tangents of radial bands, the last column of an axial
// strip), so edge pixels may differ fully; inside, the colours stay within
// the colour steps. Fewer pixels are edge pixels at higher resolutions.
inline ImageTolerance ShadingTolerance(int dpi) {
    ImageTolerance t;
    t.meanLimit = dpi < 100 ? 3.5 : 2.0;
    t.channelLimit = 48;
    t.outlierShare = dpi < 100 ? 0.016 : 0.008;
    return t;
}

// Every shading and tiling page drawn by render at 72 and 150 dpi against
// the reference, within ShadingTolerance or the page's own limits, the mean
// limit raised by meanSlack and the outlier share scaled by outlierFactor;
// pages named in skip are left out. The caller skips without mutool.
inline void ExpectShadingPagesMatchReference(const std::function<RgbImage(EngineDocument *, int)> &render,
                                             const std::string &prefix, double meanSlack = 0, double outlierFactor = 1,
                                             const std::set<std::string> &skip = {}) {
    std::vector<ShadingPageCase> cases = ShadingPages();
    for (ShadingPageCase &c : TilingPages()) cases.push_back(c);
    std::vector<RenderFixture> pages;
    std::map<std::string, const ShadingPageCase *> limits;
    for (const ShadingPageCase &c : cases) {
        if (skip.count(c.name)) continue;
        pages.push_back({c.name, c.spec.build()});
        EXPECT_TRUE(limits.emplace(c.name, &c).second) << "two pages named " << c.name;
    }
    const auto tolerance = [&](const RenderFixture &page, int dpi) {
        const ShadingPageCase &c = *limits.at(page.name);
        ImageTolerance t = ShadingTolerance(dpi);
        if (c.meanLimit > 0) {
            t.meanLimit = c.meanLimit;
            t.outlierShare = c.outlierShare;
        }
        t.meanLimit += meanSlack;
        t.outlierShare *= outlierFactor;
        return t;
    };
    ExpectPagesMatchReference(pages, {72, 150}, render, tolerance, prefix);
}

}  // namespace tavro::test
