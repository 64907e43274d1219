#include "support/engine/TextFixtures.h"

#include "support/PdfBuilder.h"
#include "support/TempDir.h"

namespace tavro::test {

const char *const kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

namespace {

constexpr int kMonoWidth = 602;  // every glyph of DejaVu Sans Mono

std::string ReadBytes(const char *path) {
    std::string bytes;
    ReadFileBytes(path, &bytes);
    return bytes;
}

std::string MonoWidths() {
    std::string w = "[";
    for (int c = 32; c <= 126; ++c) w += std::to_string(kMonoWidth) + " ";
    return w + "]";
}

// Two square glyphs: "a" filled through the cache (d1), "b" drawn directly
// (d0); their procedures paint in the current colour.
const char *const kType3Font = "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] "
                               "/FontBBox [0 0 1000 1000] /FirstChar 97 /LastChar 98 /Widths [1000 1000] "
                               "/Encoding << /Type /Encoding /Differences [97 /a /b] >> "
                               "/CharProcs << /a 11 0 R /b 12 0 R >> >>";

}  // namespace

std::string TextPage(const std::string &content, const std::string &glyphA, const std::string &glyphB) {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /Font << "
                  "/F1 5 0 R /F2 6 0 R /F3 7 0 R /F4 8 0 R /T3 10 0 R >> /Pattern << /P0 13 0 R >> >> >>");
    b.addStreamAt(4, 0, "", content);
    b.addObjectAt(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addObjectAt(6, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    b.addObjectAt(7, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    b.addObjectAt(8, 0,
                  "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSansMono /FirstChar 32 /LastChar 126 "
                  "/Widths " +
                      MonoWidths() +
                      " /Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor /FontName "
                      "/DejaVuSansMono /Flags 33 /FontBBox [-558 -375 718 1042] /Ascent 760 /Descent -240 "
                      "/ItalicAngle 0 /CapHeight 729 /StemV 80 /FontFile2 9 0 R >> >>");
    b.addStreamAt(9, 0, "", ReadBytes(kDejaVuMono));
    b.addObjectAt(10, 0, kType3Font);
    b.addStreamAt(11, 0, "", glyphA);
    b.addStreamAt(12, 0, "", glyphB);
    b.addObjectAt(13, 0,
                  "<< /Type /Pattern /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 "
                  "200 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> /Extend [true "
                  "true] >> >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

ImageTolerance TextTolerance() {
    ImageTolerance t;
    t.meanLimit = 2.0;
    t.channelLimit = 128;
    t.outlierShare = 0.01;
    return t;
}

std::vector<RenderFixture> TextPages() {
    const struct {
        const char *name;
        const char *content;
    } cases[] = {
        {"standard14", "BT /F1 18 Tf 8 70 Td (Hello, Tavro!) Tj /F2 16 Tf 0 -24 Td (Times Roman) Tj "
                       "/F3 14 Tf 0 -22 Td (Courier 123) Tj ET"},
        {"embedded-truetype", "BT /F4 16 Tf 8 70 Td (Mono text {ok}) Tj 0 0 1 rg 0 -30 Td (blue @ 16) Tj ET"},
        {"spacing", "BT /F1 14 Tf 18 TL 8 75 Td 2 Tc (spaced) Tj 0 Tc 6 Tw T* (word spacing) Tj 0 Tw 60 Tz T* "
                    "(narrow) Tj 100 Tz 4 Ts [(ri) -400 (se)] TJ ET"},
        {"render-modes", "1 0 0 rg 0 0 1 RG 0.8 w BT /F1 28 Tf 5 60 Td (Fill) Tj 1 Tr 60 0 Td (Str) Tj 2 Tr "
                         "55 0 Td (Both) Tj ET BT 7 Tr /F1 36 Tf 5 15 Td (Clip) Tj ET 0 0.6 0 rg 0 0 200 50 re f"},
        {"rotated", "BT /F2 16 Tf 0.866 0.5 -0.5 0.866 40 10 Tm (rotated text) Tj 0 -1 1 0 180 90 Tm (down) Tj ET"},
        {"type3", "0 0 1 rg BT /T3 20 Tf 10 60 Td (abab) Tj /T3 40 Tf 0 -50 Td (aba) Tj ET"},
        // (Stroked pattern text strokes before the pattern fills the glyphs,
        // the reference after: filled text only.)
        {"pattern-text", "/Pattern cs /P0 scn BT /F1 40 Tf 10 50 Td (Pattern) Tj 0 -40 Td (Filled) Tj ET"},
    };
    std::vector<RenderFixture> pages;
    for (const auto &c : cases) pages.push_back({c.name, TextPage(c.content)});
    return pages;
}

}  // namespace tavro::test
