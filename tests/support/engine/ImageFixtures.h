#pragma once
// Image pages for rendering comparisons with the reference renderer:
// inline images of every depth and placement, and image XObjects (raw,
// JPEG, colour key, stencil and soft masks, depths, JBIG2, CCITT, JPEG
// 2000) over 200 x 200 points (header only: users link the engine's
// codecs).
#include <string>
#include <utility>
#include <vector>

#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/engine/FilterTestEncoders.h"
#include "support/engine/JBIG2TestEncoder.h"
#include "support/engine/RenderFixtures.h"

namespace tavro::test {

// Hex samples of a w x h image whose sample (x, y) is f(x, y).
template <typename F>
inline std::string HexSamples(int count, F f) {
    static const char *digits = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < count; ++i) {
        const int v = f(i) & 0xFF;
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s + ">";
}

inline ImageTolerance ImageToleranceForPages() {
    ImageTolerance t;
    t.meanLimit = 2.0;
    t.channelLimit = 96;
    // Sample edges on half pixels round either way: a row of edge pixels.
    t.outlierShare = 0.02;
    return t;
}

struct PageCase {
    const char *name;
    std::string content;
};

inline std::vector<PageCase> InlineImageCases() {
    const std::string gradient = HexSamples(16 * 16, [](int i) { return (i % 16) * 16 + (i / 16); });
    const std::string rgb = HexSamples(8 * 8 * 3, [](int i) { return (i % 3 == 0) ? (i / 3 % 8) * 32 : (i * 7); });
    const std::string bits1 = HexSamples(2 * 16, [](int i) { return (i / 2) % 2 ? 0xF0 : 0x3C; });
    const std::string bits4 = HexSamples(4 * 8, [](int i) { return i * 37; });
    const std::string bits16 = HexSamples(4 * 4 * 2, [](int i) { return i * 29; });
    return {
        {"gray-scaled", "q 150 0 0 120 20 30 cm BI /W 16 /H 16 /BPC 8 /CS /G /F /AHx ID " + gradient + " EI Q"},
        {"gray-shrunk", "q 7 0 0 5 20 30 cm BI /W 16 /H 16 /BPC 8 /CS /G /F /AHx ID " + gradient + " EI Q"},
        {"rgb-rotated", "q 0 90 -120 0 160 20 cm BI /W 8 /H 8 /BPC 8 /CS /RGB /F /AHx ID " + rgb + " EI Q"},
        {"rgb-sheared", "q 100 30 40 90 30 40 cm BI /W 8 /H 8 /BPC 8 /CS /RGB /F /AHx ID " + rgb + " EI Q"},
        {"rgb-flipped", "q -150 0 0 -100 180 150 cm BI /W 8 /H 8 /BPC 8 /CS /RGB /F /AHx ID " + rgb + " EI Q"},
        {"mask", "0 0.5 1 rg q 160 0 0 128 20 32 cm BI /IM true /W 16 /H 16 /F /AHx ID " + bits1 + " EI Q"},
        {"mask-decode",
         "1 0 0 rg q 160 0 0 128 20 32 cm BI /IM true /W 16 /H 16 /D [1 0] /F /AHx ID " + bits1 + " EI Q"},
        {"bits4-decode", "q 160 0 0 100 20 30 cm BI /W 8 /H 8 /BPC 4 /CS /G /D [1 0] /F /AHx ID " + bits4 + " EI Q"},
        {"bits16", "q 160 0 0 100 20 30 cm BI /W 4 /H 4 /BPC 16 /CS /G /F /AHx ID " + bits16 + " EI Q"},
        {"clipped", "q 40 40 m 180 60 l 100 180 l h W n 170 0 0 150 10 20 cm BI /W 8 /H 8 /BPC 8 /CS /RGB /F /AHx ID " +
                        rgb + " EI Q"},
    };
}

// The inline image pages over 200 x 200 points.
inline std::vector<RenderFixture> InlineImagePages() {
    std::vector<RenderFixture> pages;
    for (const PageCase &c : InlineImageCases()) pages.push_back({c.name, PageDocument(c.content, 200, 200)});
    return pages;
}

// A JPEG 2000 codestream of a binary PPM image made by opj_compress in
// dir; empty when that fails.
inline std::string J2KOfPpm(const TempDir &dir, const std::string &ppm) {
    const std::string in = dir.writeFile("image.ppm", ppm);
    const std::string out = dir.path() + "/image.j2k";
    std::string log;
    std::string bytes;
    if (RunTool("opj_compress -i " + in + " -o " + out + " 2>&1", &log) != 0 || !ReadFileBytes(out, &bytes)) return "";
    return bytes;
}

// A JPEG 2000 codestream of a w x h RGB image (red rising to the right,
// green downwards) made by opj_compress; empty when that fails.
inline std::string MakeJ2K(const TempDir &dir, int w, int h) {
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ppm += static_cast<char>(x * 255 / (w - 1));
            ppm += static_cast<char>(y * 255 / (h - 1));
            ppm += static_cast<char>(128);
        }
    return J2KOfPpm(dir, ppm);
}

// A 200 x 200 point page drawing content with image XObjects /Im5, /Im6 ...
// for the stream objects given ("dict\ndata", numbered from 5).
inline std::string XObjectPage(const std::string &content, const std::vector<std::pair<int, std::string>> &streams,
                               const std::string &extraResources = "") {
    PdfBuilder b;
    std::string xobjects;
    for (const auto &s : streams)
        if (s.second.find("/Subtype /Image") != std::string::npos && s.second.find("/NotNamed") == std::string::npos)
            xobjects += "/Im" + std::to_string(s.first) + " " + std::to_string(s.first) + " 0 R ";
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /XObject << " +
                      xobjects + ">> " + extraResources + " >> >>");
    b.addStreamAt(4, 0, "", content);
    for (const auto &s : streams) {
        const size_t split = s.second.find('\n');
        b.addStreamAt(s.first, 0, s.second.substr(0, split), s.second.substr(split + 1));
    }
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

inline std::string ImageDict(int w, int h, const std::string &rest) {
    return "/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) + " " + rest;
}

// Pixels of a w x h test picture: colour ramps with a few hard edges.
inline std::vector<unsigned char> Picture(int w, int h, int comps) {
    std::vector<unsigned char> p(static_cast<size_t>(w) * h * comps);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < comps; ++c)
                p[(static_cast<size_t>(y) * w + x) * comps + c] =
                    static_cast<unsigned char>(c == 0   ? x * 255 / (w - 1)
                                               : c == 1 ? y * 255 / (h - 1)
                                                        : ((x / 8 + y / 8) % 2) * 200);
    return p;
}

// The image pages of the real files (paths in the corpus folder), with the
// mean difference from the reference that the raster device keeps at 72
// dpi: the ImageMagick pages are 4 x 4 pixels, so one pixel of another
// reduction filter weighs a sixteenth; the CMYK page converts by other
// formulas; the PDF 2.0 page also has text, shown with other fonts.
struct CorpusImagePage {
    const char *file;
    double meanLimit;
};

inline std::vector<CorpusImagePage> CorpusImagePages() {
    return {
        {"py-pdf-sample-files/007-imagemagick-images_imagemagick-images.pdf", 8},
        {"py-pdf-sample-files/007-imagemagick-images_imagemagick-lzw.pdf", 8},
        {"py-pdf-sample-files/007-imagemagick-images_imagemagick-CCITTFaxDecode.pdf", 8},
        {"py-pdf-sample-files/007-imagemagick-images_imagemagick-ASCII85Decode.pdf", 8},
        {"py-pdf-sample-files/018-base64-image_base64image.pdf", 3},
        {"py-pdf-sample-files/019-grayscale-image_grayscale-image.pdf", 3},
        {"py-pdf-sample-files/023-cmyk-image_cmyk-image.pdf", 20},
        {"py-pdf-sample-files/003-pdflatex-image_pdflatex-image.pdf", 3},
        {"pdf20examples/PDF-2.0-image-with-BPC.pdf", 5},
    };
}

struct XObjectCase {
    std::string name;
    std::string content;
    std::vector<std::pair<int, std::string>> streams;
    std::string resources;
    double meanLimit;
    std::vector<int> dpis;  // where nothing of it is enlarged
};

// Images of 400 x 300 samples drawn 160 x 120 points wide, so that no
// sample is enlarged at 72 or 150 dpi: enlarged images are interpolated
// here and not by the reference. The mean limits allow for the two
// reduction filters (and for the two JPEG decoders).
inline std::vector<XObjectCase> XObjectCases(const TempDir &dir) {
    std::vector<XObjectCase> cases;
    auto add = [&](std::string name, std::string content, std::vector<std::pair<int, std::string>> streams,
                   double meanLimit = 3.0, std::string resources = "", std::vector<int> dpis = {72, 150}) {
        cases.push_back({std::move(name), std::move(content), std::move(streams), std::move(resources), meanLimit,
                         std::move(dpis)});
    };
    const int W = 400, H = 300;
    const auto pic = Picture(W, H, 3);
    const std::string raw(pic.begin(), pic.end());
    const std::string rgb8 = ImageDict(W, H, "/BitsPerComponent 8 /ColorSpace /DeviceRGB");
    const std::string place = "q 160 0 0 120 20 40 cm /Im5 Do Q";
    add("raw-rgb", place, {{5, rgb8 + "\n" + raw}});
    add("rotated", "q 0 120 -160 0 180 40 cm /Im5 Do Q", {{5, rgb8 + "\n" + raw}});
    add("mirrored", "q -160 0 0 -120 180 160 cm /Im5 Do Q", {{5, rgb8 + "\n" + raw}});
    add("sheared", "q 120 20 40 100 20 40 cm /Im5 Do Q", {{5, rgb8 + "\n" + raw}}, 5.0);
    add("small-at-low-zoom", "q 30 0 0 22.5 20 40 cm /Im5 Do Q", {{5, rgb8 + "\n" + raw}});
    JpegSpec spec;
    spec.width = W;
    spec.height = H;
    spec.quality = 95;
    add("jpeg-baseline", place, {{5, rgb8 + " /Filter /DCTDecode\n" + EncodeJpeg(spec, pic)}}, 6.0);
    spec.progressive = true;
    add("jpeg-progressive", place, {{5, rgb8 + " /Filter /DCTDecode\n" + EncodeJpeg(spec, pic)}}, 6.0);
    JpegSpec cmyk = spec;
    cmyk.progressive = false;
    cmyk.comps = 4;
    cmyk.input = JCS_CMYK;
    cmyk.stored = JCS_YCCK;
    cmyk.adobe = true;
    const auto cmykPic = Picture(W, H, 4);
    // CMYK converts to RGB by different formulas here and in the reference
    // (an inverted Adobe JPEG would differ by far more).
    add("jpeg-cmyk-adobe", place,
        {{5, ImageDict(W, H, "/BitsPerComponent 8 /ColorSpace /DeviceCMYK /Filter /DCTDecode") + "\n" +
                 EncodeJpeg(cmyk, cmykPic)}},
        20.0, "", {72});
    // Colour key, stencil masks of other sizes, soft masks with a matte and
    // of another size.
    add("color-key", place, {{5, rgb8 + " /Mask [0 128 0 255 0 10]\n" + raw}}, 4.0);
    // Stripes of 8 and 16 mask samples.
    std::string smallMask, largeMask;
    for (int i = 0; i < 25 * 150; ++i) smallMask += static_cast<char>(i % 2 ? 0xff : 0);
    for (int i = 0; i < 100 * 600; ++i) largeMask += static_cast<char>(i / 2 % 2 ? 0xff : 0);
    add("mask-smaller", place,
        {{5, rgb8 + " /Mask 6 0 R\n" + raw},
         {6, ImageDict(200, 150, "/ImageMask true /NotNamed true") + "\n" + smallMask}},
        3.0, "", {72});
    add("mask-larger", place,
        {{5, rgb8 + " /Mask 6 0 R\n" + raw},
         {6, ImageDict(800, 600, "/ImageMask true /NotNamed true") + "\n" + largeMask}},
        6.0);
    std::string alpha;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) alpha += static_cast<char>(x * 255 / (W - 1));
    add("smask-matte", place,
        {{5, rgb8 + " /SMask 6 0 R\n" + raw},
         {6, ImageDict(W, H, "/BitsPerComponent 8 /ColorSpace /DeviceGray /Matte [1 1 1] /NotNamed true") + "\n" +
                 alpha}});
    add("smask-other-size", place,
        {{5, rgb8 + " /SMask 6 0 R\n" + raw},
         {6, ImageDict(200, 150, "/BitsPerComponent 8 /ColorSpace /DeviceGray /NotNamed true") + "\n" +
                 alpha.substr(0, 200 * 150)}},
        3.0, "", {72});
    // Depths and Decode inversions.
    std::string bits2, bits4, rgb16;
    // Squares of 20 x 20 equal samples, packed 4 and 2 a byte.
    auto packed = [&](int bits) {
        std::string out;
        const int perByte = 8 / bits, levels = 1 << bits;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; x += perByte) {
                int byte = 0;
                for (int k = 0; k < perByte; ++k) byte = (byte << bits) | ((x + k) / 20 + y / 20) % levels;
                out += static_cast<char>(byte);
            }
        return out;
    };
    bits2 = packed(2);
    bits4 = packed(4);
    for (int i = 0; i < W * H * 6; ++i)
        rgb16 += static_cast<char>(pic[static_cast<size_t>(i / 2)] ^ (i & 1 ? 0x5a : 0));
    add("gray2-inverted", place,
        {{5, ImageDict(W, H, "/BitsPerComponent 2 /ColorSpace /DeviceGray /Decode [1 0]") + "\n" + bits2}});
    add("gray4", place, {{5, ImageDict(W, H, "/BitsPerComponent 4 /ColorSpace /DeviceGray") + "\n" + bits4}});
    add("rgb16", place, {{5, ImageDict(W, H, "/BitsPerComponent 16 /ColorSpace /DeviceRGB") + "\n" + rgb16}});
    // A stencil mask painted with a tiling pattern, one sample a pixel at
    // 72 dpi and with pattern cells on whole pixels.
    std::string stripes;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 25; ++x) stripes += static_cast<char>((x + y / 20) % 2 ? 0xff : 0);
    add("stencil-pattern", "/Pattern cs /P1 scn q 200 0 0 150 0 40 cm /Im5 Do Q",
        {{5, ImageDict(200, 150, "/ImageMask true") + "\n" + stripes},
         {7, "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>\n"
             "1 0 0 rg 0 0 5 10 re f 0 0 1 rg 5 0 5 10 re f"}},
        2.0, "/Pattern << /P1 7 0 R >>", {72});
    // JBIG2 and CCITT bilevel images.
    const jbig2::TestBitmap bitmap = jbig2::MakeTestImage(W, H, 7);
    const std::string jbig2 = jbig2::Segment(0, 48, jbig2::PageInfo(W, H)) +
                              jbig2::Segment(1, 38, jbig2::GenericData(bitmap, 0, 0, 0, 0, false, jbig2::DefaultAT(0)));
    const std::string bilevel = ImageDict(W, H, "/BitsPerComponent 1 /ColorSpace /DeviceGray ");
    // Bilevel detail drawn one sample a pixel (192 points at 150 dpi).
    const std::string onePerPixel = "q 192 0 0 144 4 40 cm /Im5 Do Q";
    add("jbig2", onePerPixel, {{5, bilevel + "/Filter /JBIG2Decode\n" + jbig2}}, 1.0, "", {150});
    const std::string g4 = EncodeFax(W, H, bitmap.packed(), "g4");
    if (!g4.empty())
        add("ccitt-g4", onePerPixel,
            {{5, bilevel + "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 400 /Rows 300 /BlackIs1 true >>\n" +
                     g4}},
            1.0, "", {150});
    // JPEG 2000, and drawn small enough that two resolution levels are
    // dropped.
    const std::string j2k = MakeJ2K(dir, W, H);
    if (!j2k.empty()) {
        const std::string jpx = ImageDict(W, H, "/BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /JPXDecode");
        add("jpx", place, {{5, jpx + "\n" + j2k}});
        add("jpx-reduced", "q 60 0 0 45 20 40 cm /Im5 Do Q", {{5, jpx + "\n" + j2k}}, 3.0, "", {72});
    }
    return cases;
}

}  // namespace tavro::test
