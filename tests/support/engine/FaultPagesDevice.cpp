// Fault pages of the devices' drawing: image masks lower or narrower than a
// pixel, transfer functions over images and fills, lines thinner than a
// pixel, stroked and clipping pattern-filled text, and a luminosity soft
// mask of a CMYK group that gives no backdrop colour.
#include <string>
#include <vector>

#include "support/engine/FaultPages.h"

namespace tavro::test {

namespace {

ImageTolerance Areas() { return ImageTolerance{2.0, 64, 0.01}; }

// Masks a pixel or two high: each renderer rounds their edges to whole
// pixel rows its own way, a row more or less; a mask missing altogether
// exceeds these at 72 dpi.
ImageTolerance MaskRows() { return ImageTolerance{2.0, 64, 0.02}; }

// Thin lines placed by two rasterizers: each draws a line of less than a
// pixel over one or two rows, faint; a line drawn too heavy or missing
// exceeds these.
ImageTolerance ThinLines() { return ImageTolerance{5.0, 128, 0.03}; }

// Glyph edges placed by two rasterizers under a stroke of three points; a
// stroke half under the fill, or a clip lost, exceeds these.
ImageTolerance PatternText() { return ImageTolerance{2.5, 160, 0.02}; }

// A blue mask of one row of eight samples, all painting.
const std::string kMask =
    std::string("stream:/Type /XObject /Subtype /Image /Width 8 /Height 1 /ImageMask true /BitsPerComponent 1 "
                "/Decode [1 0]\n") +
    char(0xFF);

}  // namespace

void AddDeviceFaultPages(std::vector<FaultPage> &pages) {
    // Image masks 0.2 to 0.8 points high, one turned upright, and one 0.4
    // points wide: each still covers the pixel row or column its middle
    // lies in.
    pages.push_back(
        {{"image-mask-thin", PageDocument("0 0 1 rg q 180 0 0 0.3 10 80 cm /M Do Q q 180 0 0 0.5 10 60 cm /M Do Q "
                                          "q 180 0 0 0.8 10 40 cm /M Do Q q 180 0 0 0.2 10 20 cm /M Do Q "
                                          "q 0 0.3 -180 0 190 10 cm /M Do Q q 0.4 0 0 80 195 10 cm /M Do Q",
                                          200, 100, "/XObject << /M 5 0 R >>", {kMask})},
         MaskRows()});
    // A transfer function that inverts, over an RGB image, a gray image, an
    // RGB fill and a CMYK fill. mutool leaves transfer functions out: Ghostscript applies
    // them to all three.
    {
        const std::string rgb = std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xC8\xC8\xC8", 12);
        const std::string gray = std::string("\x00\x50\xA0\xFF", 4);
        RenderFixture inverted{
            "transfer-images",
            PageDocument("/G gs q 90 0 0 40 5 55 cm /I Do Q q 90 0 0 40 5 5 cm /J Do Q 0 0.5 0 rg 110 10 40 80 re f 0 "
                         "0 0 0.3 k 150 10 40 80 re f",
                         200, 100, "/XObject << /I 5 0 R /J 6 0 R >> /ExtGState << /G 7 0 R >>",
                         {"stream:/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                          "/BitsPerComponent 8\n" +
                              rgb,
                          "stream:/Type /XObject /Subtype /Image /Width 4 /Height 1 /ColorSpace /DeviceGray "
                          "/BitsPerComponent 8\n" +
                              gray,
                          "<< /TR << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> >>"})};
        inverted.ghostscriptReference = true;
        pages.push_back({inverted, Areas()});
    }
    // Lines of 0 to 1.5 points: those under a pixel are drawn faint, not a
    // full pixel of black.
    {
        std::string lines = "0 0 0 RG";
        const char *const widths[] = {"0", "0.1", "0.25", "0.5", "0.75", "1", "1.5"};
        for (int i = 0; i < 7; ++i)
            lines += std::string(" ") + widths[i] + " w 10 " + std::to_string(10 + 12 * i) + " m 190 " +
                     std::to_string(12 + 12 * i) + " l S";
        pages.push_back({{"thin-lines", PageDocument(lines, 200, 100)}, ThinLines()});
    }
    // Text filled with a shading pattern and stroked: the stroke lies over
    // the fill, not half under it; stroked and added to the clip as well:
    // the green fill after the text object shows only inside the glyphs.
    {
        const std::string resources =
            "/Font << /F1 5 0 R >> /Pattern << /P0 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace "
            "/DeviceRGB /Coords [0 0 200 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 "
            ">> /Extend [true true] >> >> >>";
        const std::vector<std::string> font = {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
        const std::string text = "/Pattern cs /P0 scn 0 0 0 RG 3 w BT /F1 40 Tf ";
        pages.push_back(
            {{"pattern-text-stroked", PageDocument(text + "2 Tr 10 35 Td (Stroked) Tj ET", 200, 100, resources, font)},
             PatternText()});
        pages.push_back(
            {{"pattern-text-clip",
              PageDocument(text + "6 Tr 10 35 Td (Clip) Tj ET 0 0.6 0 rg 0 0 200 100 re f", 200, 100, resources, font)},
             PatternText()});
    }
    // A photo under a luminosity soft mask whose CMYK group paints nothing
    // and names no backdrop colour: the backdrop is CMYK's black, which
    // hides the photo (zeros would be white and show it).
    pages.push_back(
        {{"softmask-cmyk-no-backdrop",
          PageDocument("0 0.6 0 rg 0 0 200 30 re f /S gs q 180 0 0 80 10 10 cm /I Do Q", 200, 100,
                       "/XObject << /I 5 0 R >> /ExtGState << /S 6 0 R >>",
                       {"stream:/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                        "/BitsPerComponent 8\n" +
                            std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xC8\xC8\x00", 12),
                        "<< /SMask << /S /Luminosity /G 7 0 R >> >>",
                        "stream:/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Group << /S /Transparency /CS "
                        "/DeviceCMYK >>\n"})},
         Areas()});
}

}  // namespace tavro::test
