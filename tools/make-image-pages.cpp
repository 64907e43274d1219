// Developer tool: writes one-page PDF files of enlarged images and of JBIG2
// pages into a folder, for bench/image-pages (which times them against
// mutool). The images are made here: colour and gray ramps with detail,
// and JBIG2 data from the test encoder (a scanned text page as one generic
// region, a page refined as a whole, and text whose symbols are all
// refined).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/engine/JBIG2DictTestEncoder.h"
#include "support/engine/JBIG2TestEncoder.h"

using namespace tavro::test;

namespace {

struct Page {
    std::string name;
    std::string pdf;
};

// A page of size w x h points drawing image object /Im0 with the matrix
// given; imageDict and data are the image stream's (Flate-compressed
// unless the dictionary names a filter).
std::string ImagePage(double w, double h, const std::string &matrix, const std::string &imageDict,
                      const std::string &data) {
    PdfBuilder b;
    const int image = b.addStream(imageDict, data, imageDict.find("/Filter") == std::string::npos);
    const int contents = b.addStream("", "q " + matrix + " cm /Im0 Do Q", true);
    const int pages = b.addObject("null");
    const int page =
        b.addObject("<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox [0 0 " + std::to_string(w) +
                    " " + std::to_string(h) + "] /Resources << /XObject << /Im0 " + std::to_string(image) +
                    " 0 R >> >> /Contents " + std::to_string(contents) + " 0 R >>");
    b.addObjectAt(pages, 0, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    const int catalog = b.addObject("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
    b.setTrailer("Root", std::to_string(catalog) + " 0 R");
    return b.build();
}

// Samples with smooth ramps and sharp detail, so that both interpolation
// and nearest sampling show.
std::string Samples(int w, int h, int comps) {
    std::string s;
    s.reserve(static_cast<size_t>(w) * h * comps);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < comps; ++c) {
                const int ramp = (x * 255 / w + y * (c + 1) * 97 / h) & 255;
                s += static_cast<char>((x / 5 + y / 7) % 9 == 0 ? 255 - ramp : ramp);
            }
    return s;
}

std::string SampleDict(int w, int h, const char *space) {
    return "/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
           " /BitsPerComponent 8 /ColorSpace " + space;
}

std::string JBIG2Page(int w, int h, const std::string &segments) {
    const std::string dict = "/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
                             std::to_string(h) + " /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /JBIG2Decode";
    return ImagePage(595, 842, "595 0 0 842 0 0", dict, segments);
}

// Glyph-like symbols: a stem, a base line and noise.
std::vector<jbig2::TestBitmap> Glyphs(int n) {
    std::vector<jbig2::TestBitmap> syms;
    uint32_t r = 12345;
    for (int i = 0; i < n; ++i) {
        const int w = 14 + i % 17, h = 24 + i % 11;
        jbig2::TestBitmap b(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                r = r * 1103515245u + 12345u;
                b.set(x, y, x < 3 || y >= h - 3 || ((r >> 16) % 4 == 0 && (x + y) % 3 != 0));
            }
        syms.push_back(b);
    }
    return syms;
}

// A text page of lines of symbols, each instance refined from its symbol
// with a few pixels changed and its size and place moved by a pixel or two.
std::string RefinedTextSegments(int w, int h) {
    using namespace jbig2;
    const std::vector<TestBitmap> syms = Glyphs(64);
    std::vector<TextInstance> inst;
    uint32_t seed = 99;
    for (int line = 0, t = 60; t + 40 < h; ++line, t += 48) {
        for (int s = 80, k = 0; s + 40 < w; ++k) {
            TextInstance in;
            in.stripT = t;
            in.s = s;
            in.id = static_cast<uint32_t>((line * 7 + k * 13) % syms.size());
            in.refine = true;
            in.rdw = k % 3 - 1;
            in.rdh = k % 2;
            in.rdx = (k + line) % 3 - 1;
            in.rdy = k % 3 == 0 ? -1 : 0;
            const TestBitmap &sym = syms[in.id];
            in.refined = TestBitmap(sym.w + in.rdw, sym.h + in.rdh);
            for (int y = 0; y < in.refined.h; ++y)
                for (int x = 0; x < in.refined.w; ++x) {
                    seed = seed * 1103515245u + 12345u;
                    in.refined.set(x, y, sym.at(x, y) ^ ((seed >> 16) % 11 == 0));
                }
            inst.push_back(in);
            s += in.refined.w + 4;
        }
    }
    TextOptions o;
    o.refine = true;
    return Segment(0, 48, PageInfo(w, h)) + Segment(1, 0, SymbolDictData(syms, 0, DictOptions())) +
           Segment(2, 6, TextRegionData(w, h, 0, 0, 0, syms, syms.size(), inst, o), {1});
}

std::vector<Page> Pages() {
    using namespace jbig2;
    std::vector<Page> pages;
    // Enlarged images, drawn with smoothing (interpolated) at the sizes a
    // reader shows them: a small photograph over the page, a scan at
    // twice its size, gray at ten times.
    pages.push_back({"image-rgb-200x150-page", ImagePage(612, 792, "560 0 0 420 26 300",
                                                         SampleDict(200, 150, "/DeviceRGB"), Samples(200, 150, 3))});
    pages.push_back({"image-rgb-600x800-twice", ImagePage(612, 792, "580 0 0 760 16 16",
                                                          SampleDict(600, 800, "/DeviceRGB"), Samples(600, 800, 3))});
    pages.push_back({"image-gray-60x80-tenfold",
                     ImagePage(612, 792, "580 0 0 760 16 16", SampleDict(60, 80, "/DeviceGray"), Samples(60, 80, 1))});
    // Small enough for nearest sampling (32 samples or fewer a side).
    pages.push_back({"image-rgb-32x24-nearest",
                     ImagePage(612, 792, "560 0 0 420 26 300", SampleDict(32, 24, "/DeviceRGB"), Samples(32, 24, 3))});
    // Turned a quarter (as on a page shown turned).
    pages.push_back({"image-rgb-200x150-turned", ImagePage(612, 792, "0 560 -740 0 596 100",
                                                           SampleDict(200, 150, "/DeviceRGB"), Samples(200, 150, 3))});
    pages.push_back(
        {"image-rgb-32x24-turned-nearest",
         ImagePage(612, 792, "0 560 -740 0 596 100", SampleDict(32, 24, "/DeviceRGB"), Samples(32, 24, 3))});
    // One sample a device pixel at 150 dpi.
    pages.push_back(
        {"image-rgb-1150x1500-one-to-one",
         ImagePage(612, 792, "552 0 0 720 30 36", SampleDict(1150, 1500, "/DeviceRGB"), Samples(1150, 1500, 3))});
    // JBIG2: a scanned text page at 300 dpi as one generic region of each
    // template, the same page refined as a whole, and refined text.
    const int w = 2480, h = 3508;
    const TestBitmap scan = MakeTestImage(w, h, 5);
    for (int templ = 0; templ < 4; ++templ)
        pages.push_back({"jbig2-generic-template" + std::to_string(templ),
                         JBIG2Page(w, h,
                                   Segment(0, 48, PageInfo(w, h)) +
                                       Segment(1, 38, GenericData(scan, 0, 0, 0, templ, true, DefaultAT(templ))))});
    TestBitmap changed = scan;
    for (int y = 0; y < h; y += 3)
        for (int x = (y * 7) % 13; x < w; x += 13) changed.set(x, y, !changed.at(x, y));
    for (int templ = 0; templ < 2; ++templ) {
        const AT at = {{-1, -1, -1, -1, 0, 0, 0, 0}};
        pages.push_back({"jbig2-refined-page-template" + std::to_string(templ),
                         JBIG2Page(w, h,
                                   Segment(0, 48, PageInfo(w, h)) +
                                       Segment(1, 38, GenericData(scan, 0, 0, 0, 0, true, DefaultAT(0))) +
                                       Segment(2, 42, RefinementData(changed, scan, 0, 0, 4, templ, false, at)))});
    }
    pages.push_back({"jbig2-refined-text", JBIG2Page(w, h, RefinedTextSegments(w, h))});
    return pages;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make-image-pages FOLDER\n");
        return 2;
    }
    for (const Page &p : Pages()) {
        const std::string path = std::string(argv[1]) + "/" + p.name + ".pdf";
        if (!WriteFileBytes(path, p.pdf)) {
            fprintf(stderr, "make-image-pages: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
