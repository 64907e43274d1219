#pragma once
// A long document of ordinary pages for the parallel-page and cache
// benchmarks: on US Letter, each page has a heading and fifty lines of text
// in two standard fonts, filled and stroked shapes, a photograph-like image
// shared by all pages and an axial shading whose function is the page's own
// object (so the function cache grows with the pages drawn, as it would in
// a document whose pages carry their own gradients).
#include <string>

#include "support/PdfBuilder.h"

namespace tavro::test {

inline std::string ManyPagesDocument(int pageCount) {
    PdfBuilder b;
    auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
    const int sans = b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int serif = b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    constexpr int kImageSide = 96;
    std::string pixels;
    for (int y = 0; y < kImageSide; ++y)
        for (int x = 0; x < kImageSide; ++x) {
            pixels += char((x * 255) / kImageSide);
            pixels += char((y * 255) / kImageSide);
            pixels += char(((x ^ y) * 7) & 0xFF);
        }
    const int image = b.addStream("/Type /XObject /Subtype /Image /Width " + std::to_string(kImageSide) + " /Height " +
                                      std::to_string(kImageSide) + " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                                  pixels, true);
    static const char *const kWords[] = {"render", "page",  "glyph",  "stream", "object", "table", "font",
                                         "image",  "path",  "colour", "shade",  "record", "cache", "thread",
                                         "lorem",  "ipsum", "dolor",  "amet",   "quick",  "brown", "jumps"};
    constexpr int kWordCount = sizeof kWords / sizeof kWords[0];
    const int pages = b.addObject("");
    std::string kids;
    for (int n = 1; n <= pageCount; ++n) {
        const int function = b.addObject("<< /FunctionType 2 /Domain [0 1] /C0 [1 0." + std::to_string(n % 10) +
                                         " 0] /C1 [0 0." + std::to_string(n % 7) + " 1] /N 1 >>");
        std::string content = "BT /F1 20 Tf 72 730 Td (Page " + std::to_string(n) + ") Tj /F2 10 Tf 12 TL 0 -24 Td\n";
        for (int line = 0; line < 50; ++line) {
            std::string text;
            for (int w = 0; w < 14; ++w) text += std::string(kWords[(n * 7 + line * 3 + w * 5) % kWordCount]) + " ";
            content += "(" + text + ") '\n";
        }
        content += "ET\n";
        content += "0.2 0.4 0.8 rg 400 700 120 40 re f 0.9 0.3 0.1 RG 3 w 1 j [6 3] 0 d 400 650 m 450 700 500 600 "
                   "540 660 c S [] 0 d\n";
        content += "q 72 40 468 50 re W n /Sh sh Q q 120 0 0 120 420 480 cm /Im Do Q\n";
        const int stream = b.addStream("", content, true);
        kids += ref(b.addObject("<< /Type /Page /Parent " + ref(pages) +
                                " /MediaBox [0 0 612 792] /Resources << /Font << /F1 " + ref(sans) + " /F2 " +
                                ref(serif) + " >> /XObject << /Im " + ref(image) +
                                " >> /Shading << /Sh << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [72 0 540 0]"
                                " /Function " +
                                ref(function) + " >> >> >> /Contents " + ref(stream) + " >>")) +
                " ";
    }
    b.addObjectAt(pages, 0, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
    const int cat = b.addObject("<< /Type /Catalog /Pages " + ref(pages) + " >>");
    b.setTrailer("Root", ref(cat));
    return b.build();
}

}  // namespace tavro::test
