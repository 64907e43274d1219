#pragma once
// A document whose pages all use the same resources: the fonts (one of
// them a Korean CID font the document does not embed, whose glyphs are
// looked up through the installed face's Unicode map as they are first
// drawn), Type 3 font, image, form with a shading, tiling pattern and
// soft-masked transparency that every render thread of a document reaches
// at once.
#include <cstdio>
#include <string>

#include "support/PdfBuilder.h"

namespace tavro::test {

// Eight two-byte CIDs of the Korean font, other ones on each page.
inline std::string HangulCids(int page) {
    std::string hex;
    char cid[5];
    for (int i = 0; i < 8; ++i) {
        snprintf(cid, sizeof cid, "%04X", 1 + (page * 5 + i * 3) % 64);
        hex += cid;
    }
    return hex;
}

inline std::string SharedResourcesDocument(int pageCount) {
    PdfBuilder b;
    auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
    const int font = b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int serif = b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold >>");
    // CIDs 1 to 64 are the syllables from U+AC00 on.
    const int hangulToUnicode = b.addStream(
        "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry (Adobe) "
            "/Ordering (UCS) /Supplement 0 >> def /CMapName /Adobe-Identity-UCS def /CMapType 2 def "
            "1 begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfrange <0001> <0040> <AC00> endbfrange "
            "endcmap CMapName currentdict /CMap defineresource pop end end");
    const int hangul = b.addObject(
        "<< /Type /Font /Subtype /Type0 /BaseFont /NanumGothic /Encoding /Identity-H /ToUnicode " +
        ref(hangulToUnicode) +
        " /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /NanumGothic /CIDSystemInfo << "
        "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 /FontDescriptor << /Type /FontDescriptor "
        "/FontName /NanumGothic /Flags 4 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 "
        "/CapHeight 700 /StemV 80 >> >>] >>");
    const int glyph = b.addStream("", "500 0 0 0 500 500 d1 0 0 500 500 re f");
    const int t3 = b.addObject(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 500] /FontMatrix [0.001 0 0 0.001 0 0]"
        " /CharProcs << /box " +
        ref(glyph) + " >> /Encoding << /Differences [65 /box] >> /FirstChar 65 /LastChar 65 /Widths [500] >>");
    const int image = b.addStream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB"
                                  " /BitsPerComponent 8 /Interpolate true",
                                  std::string("\xff\0\0\0\xff\0\0\0\xff\xff\xff\0", 12));
    const int form =
        b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 100 50] /Resources << /Shading << /Sh << "
                    "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 2"
                    " /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> >>",
                    "0 0 100 50 re W n /Sh sh");
    const int cell = b.addStream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10]"
                                 " /XStep 10 /YStep 10 /Resources << >>",
                                 "0 0.6 0 rg 0 0 5 5 re f 0 0 1 rg 5 5 5 5 re f");
    const int mask = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency /CS "
                                 "/DeviceGray >> /Resources << /Shading << /G << /ShadingType 2 /ColorSpace /DeviceGray"
                                 " /Coords [0 0 200 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1"
                                 " >> >> >> >>",
                                 "/G sh");
    const std::string resources = "<< /Font << /F1 " + ref(font) + " /F2 " + ref(serif) + " /T3 " + ref(t3) + " /F4 " +
                                  ref(hangul) + " >> /XObject << /Im " + ref(image) + " /Fm " + ref(form) +
                                  " >> /Pattern << /P " + ref(cell) + " >> /ExtGState << /Soft << /ca 0.6 " +
                                  "/SMask << /S /Luminosity /G " + ref(mask) + " >> >> >> >>";
    const int pages = b.addObject("");
    std::string kids;
    for (int n = 1; n <= pageCount; ++n) {
        const std::string size = std::to_string(8 + n % 7);
        const std::string content =
            "BT /F1 " + size + " Tf 10 180 Td (Page " + std::to_string(n) + " of the shared resources) Tj /F2 " + size +
            " Tf 0 -14 Td (Times bold) Tj /T3 12 Tf 0 -20 Td (AAA) Tj /F4 9 Tf 0 -12 Td <" + HangulCids(n) +
            "> Tj ET q 60 0 0 60 10 20 cm /Im Do Q"
            " q 1 0 0 1 90 20 cm /Fm Do Q /Pattern cs /P scn 100 90 80 50 re f q /Soft gs 1 0.5 0 rg 10 90 80 50 re f "
            "Q";
        const int stream = b.addStream("", content, true);
        kids += std::to_string(b.addObject("<< /Type /Page /Parent " + ref(pages) +
                                           " /MediaBox [0 0 200 200]"
                                           " /Resources " +
                                           resources + " /Contents " + ref(stream) + " >>")) +
                " 0 R ";
    }
    b.addObjectAt(pages, 0, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
    const int cat = b.addObject("<< /Type /Catalog /Pages " + ref(pages) + " >>");
    b.setTrailer("Root", ref(cat));
    return b.build();
}

}  // namespace tavro::test
