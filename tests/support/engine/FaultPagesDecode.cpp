// Fault pages of the image decoders: a JBIG2 page refined with template 1
// and typical prediction, and JPEG 2000 codestreams of many tiles, one of
// them 16-bit gray.
#include <cmath>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/engine/FaultPages.h"
#include "support/engine/JBIG2TestEncoder.h"
#include "support/engine/RenderFixtures.h"

namespace tavro::test {

namespace {

constexpr int kPageWidth = 200, kPageHeight = 100;

// Decoded pictures drawn by two renderers, within a mean difference.
ImageTolerance Tolerance(double meanLimit) { return ImageTolerance{meanLimit, 64, 0.01}; }

// A one-bit image enlarged: the raster device smooths its edges over a
// pixel or two, the reference does not. A decoder that turns the bitmap to
// noise is beyond 80.
ImageTolerance EnlargedBitmap() { return ImageTolerance{20, 64, 0.12}; }

// The JBIG2 page's size in samples, one sample a point.
constexpr int kBitmapWidth = 200, kBitmapHeight = 100;

// A one-bit image page: the image fills the page.
std::string OneBitImagePage(const std::string &entries, const std::string &data) {
    const std::string w = std::to_string(kBitmapWidth), h = std::to_string(kBitmapHeight);
    return PageDocument("q " + w + " 0 0 " + h + " 0 0 cm /I Do Q", kBitmapWidth, kBitmapHeight,
                        "/XObject << /I 5 0 R >>",
                        {"stream:/Type /XObject /Subtype /Image /Width " + w + " /Height " + h +
                         " /ColorSpace /DeviceGray /BitsPerComponent 1" + entries + "\n" + data});
}

// Lines of word-like blocks of six by eight samples under a row of single
// black dots: the dots make the refinement use the contexts next to the
// typical-prediction one early, and the blocks are coarse enough that the
// renderers' ways of enlarging a one-bit image hardly differ.
jbig2::TestBitmap ScannedWords() {
    jbig2::TestBitmap b(kBitmapWidth, kBitmapHeight);
    for (int x = 5; x < kBitmapWidth; x += 12) b.set(x, 2, 1);
    for (int y = 8; y < kBitmapHeight; ++y)
        for (int x = 0; x < kBitmapWidth; ++x) {
            const bool inLine = (y - 8) % 14 < 8, inGlyph = x % 8 < 6, inWord = (x / 8 + (y - 8) / 14) % 5 != 4;
            b.set(x, y, inLine && inGlyph && inWord);
        }
    return b;
}

// A scanned page as encoders write it lossy-then-refined: a generic region
// of the whole page, then a refinement of the page (template 1, typical
// prediction on) that mends a few blocks. mutool and Ghostscript decode
// through jbig2dec, which reads the typical-prediction bit of template 1
// in another context and draws noise: the reference draws the refined
// bitmap as a plain image.
void AddJBIG2Refinement(std::vector<FaultPage> &pages) {
    using namespace jbig2;
    const TestBitmap lossy = ScannedWords();
    TestBitmap refined = lossy;
    // The refinement joins two glyphs into one and takes a word away.
    for (int y = 22; y < 30; ++y)
        for (int x = 40; x < 54; ++x) refined.set(x, y, 1);
    for (int y = 50; y < 58; ++y)
        for (int x = 100; x < 140; ++x) refined.set(x, y, 0);
    const std::string jbig2 = Segment(0, 48, PageInfo(kBitmapWidth, kBitmapHeight)) +
                              Segment(1, 38, GenericData(lossy, 0, 0, 0, 0, false, DefaultAT(0))) +
                              Segment(2, 42, RefinementData(refined, lossy, 0, 0, 4, 1, true, {}));
    // One bits are black in JBIG2, white in DeviceGray.
    std::string plain = refined.packed();
    for (char &c : plain) c = static_cast<char>(~c);
    pages.push_back({{"jbig2-refinement-typical", OneBitImagePage(" /Filter /JBIG2Decode", jbig2)},
                     EnlargedBitmap(),
                     false,
                     OneBitImagePage("", plain)});
}

// JPEG 2000 codestreams of 32 x 32 tiles: plain, with the image and the
// tile grid moved off the origin, drawn at a third of their size (a
// reduced resolution of every tile), and gray at 16 bits (read through the
// filter, whose samples are 8 bits whatever the codestream's depth). The
// picture is smooth, so enlarging it adds little difference, and waves
// across it show a tile out of place.
void AddJPXTiles(std::vector<FaultPage> &pages) {
    const int w = 150, h = 100;
    auto wave = [](int x, int y) { return 0.5 + 0.5 * std::sin(x / 6.0) * std::cos(y / 6.0); };
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n", gray16;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ppm += char(x * 255 / (w - 1));
            ppm += char(y * 255 / (h - 1));
            ppm += char(int(255 * wave(x, y)));
            const int deep = int(65535 * wave(x, y));
            gray16 += char(deep >> 8);
            gray16 += char(deep & 0xff);
        }
    TempDir dir;
    const std::string rgb = dir.writeFile("tiles.ppm", ppm), deep = dir.writeFile("gray16.raw", gray16);
    const std::string rawFormat = std::to_string(w) + "," + std::to_string(h) + ",1,16,u@1x1";
    struct Case {
        const char *name;
        const std::string &input;
        std::vector<std::string> options;
        int drawnWidth, drawnHeight;
        double meanLimit;
    };
    const Case cases[] = {
        {"jpx-tiles", rgb, {"-t", "32,32"}, 180, 90, 2},
        {"jpx-tiles-offset", rgb, {"-t", "32,32", "-d", "33,41", "-T", "20,30"}, 180, 90, 2},
        {"jpx-tiles-reduced", rgb, {"-t", "32,32", "-d", "5,7", "-T", "3,2"}, 50, 33, 2},
        // Gray goes through the filter and the raster device's smoothing of
        // enlarged images, a few levels from the reference's; samples read
        // at the wrong depth are beyond 70.
        {"jpx-tiles-gray16", deep, {"-t", "32,32", "-F", rawFormat}, 180, 90, 4},
    };
    for (const Case &c : cases) {
        const std::string out = dir.file(std::string(c.name) + ".j2k");
        std::string cmd = CommandLine({"opj_compress", "-i", c.input, "-o", out, "-n", "3"});
        for (const std::string &option : c.options) cmd += " " + ShellQuote(option);
        std::string log, j2k;
        if (RunTool(cmd + " 2>&1", &log) != 0 || !ReadFileBytes(out, &j2k)) continue;
        const std::string place =
            "q " + std::to_string(c.drawnWidth) + " 0 0 " + std::to_string(c.drawnHeight) + " 10 5 cm /I Do Q";
        pages.push_back({{c.name, PageDocument(place, kPageWidth, kPageHeight, "/XObject << /I 5 0 R >>",
                                               {"stream:/Type /XObject /Subtype /Image /Width " + std::to_string(w) +
                                                " /Height " + std::to_string(h) + " /Filter /JPXDecode\n" + j2k})},
                         Tolerance(c.meanLimit)});
    }
}

// A JPEG 2000 codestream of 4-bit palette indices under an Indexed colour
// space of 16 colours: the indices are looked up as they are, not as the
// 8-bit samples the filter makes of them (which would all but black out
// the picture).
void AddJPXPalette(std::vector<FaultPage> &pages) {
    const int w = 40, h = 20;
    std::string indices;  // one byte a sample, as opj_compress reads raw input of 4 bits
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) indices += char((x / 5 + (y / 10) * 8) % 16);
    TempDir dir;
    const std::string in = dir.writeFile("palette.raw", indices), out = dir.file("palette.j2k");
    std::string log, j2k;
    if (RunTool(CommandLine({"opj_compress", "-i", in, "-o", out, "-F", "40,20,1,4,u", "-n", "3"}) + " 2>&1", &log) !=
            0 ||
        !ReadFileBytes(out, &j2k))
        return;
    std::string palette;
    for (int i = 0; i < 16; ++i) {
        palette += char(i * 17);
        palette += char(255 - i * 17);
        palette += char((i % 4) * 85);
    }
    pages.push_back({{"jpx-palette-4bit",
                      PageDocument("q 180 0 0 90 10 5 cm /I Do Q", kPageWidth, kPageHeight, "/XObject << /I 5 0 R >>",
                                   {"stream:/Type /XObject /Subtype /Image /Width 40 /Height 20 /BitsPerComponent 4 "
                                    "/ColorSpace [/Indexed /DeviceRGB 15 6 0 R] /Filter /JPXDecode\n" +
                                        j2k,
                                    "stream:\n" + palette})},
                     EnlargedBitmap()});
}

}  // namespace

void AddDecoderFaultPages(std::vector<FaultPage> &pages) {
    AddJBIG2Refinement(pages);
    AddJPXTiles(pages);
    AddJPXPalette(pages);
}

}  // namespace tavro::test
