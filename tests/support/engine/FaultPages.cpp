#include "support/engine/FaultPages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "support/Deflate.h"
#include "support/Fixtures.h"
#include "support/FontBuilder.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/engine/TextFixtures.h"

#include "PngFile.h"

namespace tavro::test {

namespace {

// Glyph index of a printable ASCII code in DejaVu Sans Mono.
constexpr uint32_t kMonoGlyphOffset = 29;
constexpr uint32_t kFirstPrintable = 32, kLastPrintable = 126;
constexpr int kSubstituteBlocksPerInch = 24;
constexpr const char *kNimbusSansOtf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

uint32_t ReadBE32(const std::string &s, size_t at) {
    if (at + 4 > s.size()) return 0;
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}

std::string FontBytes(const char *path) {
    std::string bytes;
    ReadFileBytes(path, &bytes);
    return bytes;
}

// A TrueType collection of the fonts given, in order: each font's table
// offsets moved to where it lies in the collection.
std::string TrueTypeCollection(const std::vector<std::string> &fonts) {
    auto put32 = [](std::string &s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (24 - 8 * i));
    };
    auto get = [](const std::string &s, size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | uint8_t(s[at + i]);
        return v;
    };
    std::string out = std::string("ttcf\x00\x01\x00\x00", 8) + std::string(4 + 4 * fonts.size(), '\0');
    put32(out, 8, uint32_t(fonts.size()));
    for (size_t f = 0; f < fonts.size(); ++f) {
        const uint32_t base = uint32_t(out.size());
        put32(out, 12 + 4 * f, base);
        std::string font = fonts[f];
        const uint32_t tables = get(font, 4, 2);
        for (uint32_t t = 0; t < tables; ++t) put32(font, 12 + 16 * t + 8, get(font, 12 + 16 * t + 8, 4) + base);
        out += font;
        out.append((4 - out.size() % 4) % 4, '\0');
    }
    return out;
}

// Text edges of two renderers differ; a wrong or missing glyph does not
// fit in these.
ImageTolerance Text() { return TextTolerance(); }

// Text in another face, compared on blocks: words missing, in the wrong
// place or of other characters exceed these.
ImageTolerance Substitute() {
    ImageTolerance t;
    t.meanLimit = 8;
    t.channelLimit = 64;
    t.outlierShare = 0.05;
    return t;
}

// Patterns of cells below a pixel: the reference's anti-aliasing counts a
// little more coverage than the cells have.
ImageTolerance Patterns() {
    ImageTolerance t;
    t.meanLimit = 12;
    t.channelLimit = 64;
    t.outlierShare = 0.01;
    return t;
}

// Filled areas: one colour conversion against another.
ImageTolerance Areas() {
    ImageTolerance t;
    t.meanLimit = 2.0;
    t.channelLimit = 64;
    t.outlierShare = 0.01;
    return t;
}

std::string ToUnicodeCMap(const std::string &pairs) {
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T-UCS def /CMapType 2 def "
           "1 begincodespacerange <0000> <FFFF> endcodespacerange " +
           pairs + " endcmap CMapName currentdict /CMap defineresource pop end end";
}

// A Type 0 font /F1 over a CID font of the given subtype and the page's
// content, with the Type 0 entries (Encoding, ToUnicode) and descendant
// entries (widths) given.
std::string CidFontPage(const std::string &content, const std::string &baseFont, const std::string &subtype,
                        const std::string &type0Extra, const std::string &ordering, const std::string &descriptorExtra,
                        const std::string &descendantExtra, const std::vector<std::string> &more = {}) {
    std::vector<std::string> objects = {
        "<< /Type /Font /Subtype /Type0 /BaseFont /" + baseFont + " " + type0Extra + " /DescendantFonts [6 0 R] >>",
        "<< /Type /Font /Subtype /" + subtype + " /BaseFont /" + baseFont +
            " /CIDSystemInfo << /Registry (Adobe) /Ordering (" + ordering +
            ") /Supplement 2 >> /FontDescriptor 7 0 R " + descendantExtra + " >>",
        "<< /Type /FontDescriptor /FontName /" + baseFont +
            " /FontBBox [-200 -250 1200 950] /ItalicAngle 0 /Ascent 900 /Descent -220 /CapHeight 700 /StemV 80 " +
            descriptorExtra + " >>"};
    objects.insert(objects.end(), more.begin(), more.end());
    return PageDocument(content, 200, 100, "/Font << /F1 5 0 R >>", objects);
}

// "Hello World" of an Identity-H font whose CIDs are glyph ids of a font
// the machine does not have: only the ToUnicode map names the characters.
std::string OfficeFontPage(const std::string &baseFont, const std::string &descriptorExtra, const std::string &widths) {
    const std::string text = "Hello World";
    std::string shown = "<", pairs;
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char cid[16], uni[16];
        // CIDs 40 and up, as Word writes them: unrelated to the codes.
        snprintf(cid, sizeof cid, "%04X", unsigned(40 + i));
        snprintf(uni, sizeof uni, "%04X", unsigned(uint8_t(text[i])));
        shown += cid;
        pairs += std::string("<") + cid + "> <" + uni + "> ";
        ++count;
    }
    shown += ">";
    const std::string toUnicode = ToUnicodeCMap(std::to_string(count) + " beginbfchar " + pairs + "endbfchar");
    return CidFontPage("BT /F1 24 Tf 8 60 Td " + shown + " Tj 0 -36 Td " + shown + " Tj ET", baseFont, "CIDFontType2",
                       "/Encoding /Identity-H /ToUnicode 8 0 R", "Identity", descriptorExtra,
                       "/CIDToGIDMap /Identity /DW 1000 /W [40 [" + widths + "]]", {"stream:\n" + toUnicode});
}

// The tables of DejaVu Sans Mono; empty when the font is missing.
SfntTables MonoFontTables() {
    const std::string font = FontBytes(kDejaVuMono);
    SfntTables tables;
    if (font.size() < 12) return tables;
    const uint32_t count = ReadBE32(font, 4) >> 16;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t rec = 12 + 16 * size_t(i);
        const uint32_t offset = ReadBE32(font, rec + 8), length = ReadBE32(font, rec + 12);
        if (rec + 16 > font.size() || size_t(offset) + length > font.size()) return {};
        tables.push_back({font.substr(rec, 4), font.substr(offset, length)});
    }
    return tables;
}

// An embedded TrueType font named BrokenMono (fixed pitch) over the program
// stream object programObject.
std::string MonoFontObject(int programObject) {
    std::string widths = "[";
    for (uint32_t c = kFirstPrintable; c <= kLastPrintable; ++c) widths += "602 ";
    return "<< /Type /Font /Subtype /TrueType /BaseFont /BrokenMono /FirstChar 32 /LastChar 126 /Widths " + widths +
           "] /Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor /FontName /BrokenMono /Flags 33 "
           "/FontBBox [-558 -375 718 1042] /Ascent 760 /Descent -240 /ItalicAngle 0 /CapHeight 729 /StemV 80 "
           "/FontFile2 " +
           std::to_string(programObject) + " 0 R >> >>";
}

// Simple TrueType fonts a document names but does not embed, with
// Helvetica's widths: bold and bold italic from the name, and a regular
// one. (FontWeight chooses too, but mutool and Ghostscript ignore it.)
std::string SimpleFontWeightsPage() {
    static const char *const kFonts[][2] = {{"Verdana-Bold", "/Flags 32"},
                                            {"Georgia,BoldItalic", "/Flags 34"},
                                            {"Tahoma,Bold", "/Flags 32"},
                                            {"Verdana", "/Flags 32 /FontWeight 400"}};
    // "Hello" in Helvetica's widths (H e l l o), the rest of the range 600.
    std::string widths = "[";
    for (int c = 32; c <= 126; ++c)
        widths += std::to_string(c == 'H' ? 722 : c == 'e' ? 556 : c == 'l' ? 222 : c == 'o' ? 556 : 600) + " ";
    widths += "]";
    std::string resources = "/Font <<", content = "BT";
    std::vector<std::string> objects;
    for (int i = 0; i < 4; ++i) {
        const int fontObject = 5 + 2 * i;
        resources += " /F" + std::to_string(i) + " " + std::to_string(fontObject) + " 0 R";
        objects.push_back("<< /Type /Font /Subtype /TrueType /BaseFont /" + std::string(kFonts[i][0]) +
                          " /FirstChar 32 /LastChar 126 /Widths " + widths +
                          " /Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(fontObject + 1) + " 0 R >>");
        objects.push_back("<< /Type /FontDescriptor /FontName /" + std::string(kFonts[i][0]) + " " + kFonts[i][1] +
                          " /FontBBox [-200 -220 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -220 /CapHeight 700"
                          " /StemV 80 >>");
        content += " /F" + std::to_string(i) + " 40 Tf " + (i == 0 ? "6 140" : "0 -44") + " Td (Hello) Tj";
    }
    return PageDocument(content + " ET", 200, 180, resources + " >>", objects);
}

// A number as content-stream text.
std::string FormatReal(double v) {
    char text[32];
    snprintf(text, sizeof text, "%g", v);
    return text;
}

// A one-page document whose page dictionary has the given box entries.
std::string PageWithEntries(const std::string &content, const std::string &entries) {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R " + entries + " /Contents 4 0 R /Resources << >> >>");
    b.addStreamAt(4, 0, "", content);
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

}  // namespace

std::string MonoFontWithFormat12Cmap() {
    SfntTables tables = MonoFontTables();
    for (auto &[tag, bytes] : tables) {
        // Without glyph names (post format 3, as in most subsets) only the
        // character map finds the glyphs.
        if (tag == "post") bytes = PostTableHeader(0x00030000);
        if (tag == "cmap")
            bytes = CmapTable(
                {{3, 1, CmapFormat12({{kFirstPrintable, kLastPrintable, kFirstPrintable - kMonoGlyphOffset}})}});
    }
    return tables.empty() ? "" : BuildSfnt(0x00010000, tables);
}

std::string ProgramResourceConfig() {
    const std::string r = std::string(TAVRO_SOURCE_DIR) + "/resources/Resource";
    std::string t = "toUnicodeDir \"" + r + "/CMap\"\n";
    for (const char *c : {"Adobe-Korea1", "Adobe-Japan1", "Adobe-CNS1", "Adobe-GB1"}) {
        t += std::string("cMapDir ") + c + " \"" + r + "/CMap\"\n";
        t += std::string("cidToUnicode ") + c + " \"" + r + "/ToUnicode/" + c + ".cidToUnicode\"\n";
    }
    t += "minLineWidth 0.5\n";
    return t;
}

std::string OpenTypeCffCidPage() {
    const std::string font = CidKeyedOpenType(kNimbusSansOtf, false);
    if (font.empty()) return {};
    // Glyph ids in Nimbus Sans of "Hello World"; the font's CIDs are twice
    // them.
    const int glyphs[] = {41, 70, 77, 77, 80, 1, 56, 80, 83, 77, 69};
    const std::string text = "Hello World";
    std::string shown = "<", pairs;
    for (size_t i = 0; i < text.size(); ++i) {
        char cid[16], uni[16];
        snprintf(cid, sizeof cid, "%04X", unsigned(2 * glyphs[i]));
        snprintf(uni, sizeof uni, "%04X", unsigned(uint8_t(text[i])));
        shown += cid;
        pairs += std::string("<") + cid + "> <" + uni + "> ";
    }
    shown += ">";
    const std::string toUnicode = ToUnicodeCMap(std::to_string(text.size()) + " beginbfchar " + pairs + "endbfchar");
    return CidFontPage("BT /F1 24 Tf 8 40 Td " + shown + " Tj ET", "NimbusCID", "CIDFontType0",
                       "/Encoding /Identity-H /ToUnicode 8 0 R", "Identity", "/Flags 4 /FontFile3 9 0 R",
                       "/DW 556 /W [2 [278] 82 [722] 112 [944] 154 [222] 166 [333]]",
                       {"stream:\n" + toUnicode, "stream:/Subtype /OpenType\n" + font});
}

int SubstituteBlock(int dpi) { return std::max(1, dpi / kSubstituteBlocksPerInch); }

std::vector<FaultPage> FaultPages() {
    std::vector<FaultPage> pages;
    // あいうえお in JIS X 0208 through the predefined /H CMap.
    pages.push_back(
        {{"cid-h-cmap", CidFontPage("BT /F1 30 Tf 10 40 Td <24222424242624282429242A> Tj ET", "HeiseiKakuGo-W5",
                                    "CIDFontType0", "/Encoding /H", "Japan1", "/Flags 4", "/DW 1000")},
         Substitute(),
         true});
    // Shift-JIS through 90ms-RKSJ-H: one-byte Latin letters and two-byte
    // kana (あいうえお) in one string.
    pages.push_back(
        {{"cid-rksj-cmap", CidFontPage("BT /F1 30 Tf 10 40 Td <4182A082A282A482A682A8> Tj ET", "HeiseiKakuGo-W5",
                                       "CIDFontType0", "/Encoding /90ms-RKSJ-H", "Japan1", "/Flags 4", "/DW 1000")},
         Substitute(),
         true});
    // CJK fonts of the serif styles, by their flags (MS Mincho, the Japan1
    // CIDs of あいうえお and "AB") or by their name alone (HeiseiMin),
    // drawn in the installed serif face rather than the sans.
    pages.push_back({{"cid-serif-by-flags", CidFontPage("BT /F1 30 Tf 10 40 Td <034A034C034E0350035200220023> Tj ET",
                                                        "MS-Mincho", "CIDFontType2", "/Encoding /Identity-H", "Japan1",
                                                        "/Flags 6", "/CIDToGIDMap /Identity /DW 1000")},
                     Text()});
    pages.push_back(
        {{"cid-serif-by-name", CidFontPage("BT /F1 30 Tf 10 40 Td <24222424242624282429242A> Tj ET", "HeiseiMin-W3",
                                           "CIDFontType0", "/Encoding /H", "Japan1", "/Flags 4", "/DW 1000")},
         Text()});
    // Latin text through a CMap embedded in the file, in an embedded font
    // whose glyph ids are the CIDs: the codes themselves name other glyphs
    // (punctuation).
    {
        const std::string font = FontBytes(kDejaVuMono);
        if (!font.empty()) {
            const std::string cmap =
                "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry (Adobe) "
                "/Ordering (Identity) /Supplement 0 >> def /CMapName /Latin-Shift def /CMapType 1 def "
                "1 begincodespacerange <00> <FF> endcodespacerange 1 begincidrange <20> <7E> " +
                std::to_string(kFirstPrintable - kMonoGlyphOffset) +
                " endcidrange endcmap CMapName currentdict /CMap defineresource pop end end";
            pages.push_back(
                {{"embedded-cmap-latin",
                  CidFontPage("BT /F1 16 Tf 8 60 Td (Latin text) Tj 0 -30 Td (by CMap) Tj ET", "MonoShifted",
                              "CIDFontType2", "/Encoding 8 0 R", "Identity", "/Flags 33 /FontFile2 9 0 R",
                              "/CIDToGIDMap /Identity /DW 602",
                              {"stream:/Type /CMap /CMapName /Latin-Shift /CIDSystemInfo << /Registry (Adobe) "
                               "/Ordering (Identity) /Supplement 0 >>\n" +
                                   cmap,
                               "stream:\n" + font})},
                 Text()});
        }
    }
    // Word's Identity-H fonts, not embedded: Arial bold by its name and
    // weight, Calibri by its family.
    pages.push_back({{"identity-arial-bold", OfficeFontPage("Arial-BoldMT", "/Flags 32 /FontWeight 700",
                                                            "722 556 278 278 611 278 944 611 389 278 611")},
                     Substitute(),
                     true});
    // Word's Arial with neither a program nor a ToUnicode map: the codes
    // are Arial's glyph ids, which Liberation Sans shares. The reference
    // draws the words in Helvetica, whose metrics are Arial's.
    {
        const std::string glyphIds = "<002B0048004F004F00520003003A00520055004F0047>";
        pages.push_back({{"identity-arial-no-file",
                          CidFontPage("BT /F1 24 Tf 8 60 Td " + glyphIds + " Tj ET", "ArialMT", "CIDFontType2",
                                      "/Encoding /Identity-H", "Identity", "/Flags 32",
                                      "/CIDToGIDMap /Identity /DW 1000 /W [3 [278] 43 [722] 58 [944] 71 [556] 72 "
                                      "[556] 79 [222] 82 [556] 85 [333]]")},
                         Substitute(),
                         true,
                         PageDocument("BT /F1 24 Tf 8 60 Td (Hello World) Tj ET", 200, 100,
                                      "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>")});
    }
    // The same choice for simple fonts drawn with a standard face.
    pages.push_back({{"simple-font-weights", SimpleFontWeightsPage()}, Substitute(), true});
    pages.push_back(
        {{"identity-calibri", OfficeFontPage("Calibri", "/Flags 32", "623 498 229 229 527 226 890 527 349 229 525")},
         Substitute(),
         true});
    // Invisible Type 3 text (the text layer of a scan), then visible text
    // after it.
    pages.push_back(
        {{"type3-invisible", TextPage("0 0 1 rg BT 3 Tr /T3 30 Tf 10 50 Td (aaaa) Tj 0 Tr /T3 20 Tf (ab) Tj ET")},
         Text()});
    // A CID font over an OpenType font with CID-keyed CFF outlines and no
    // character map: its glyphs are chosen by CID through the CFF charset.
    if (const std::string page = OpenTypeCffCidPage(); !page.empty())
        pages.push_back({{"opentype-cff-cid", page}, Text()});
    // Type 3 glyphs declared with an empty d1 box (no width, no height):
    // drawn unclipped; the red they set is ignored, as the d1 glyph is a
    // shape in the fill colour in force (blue).
    pages.push_back({{"type3-empty-d1-box", TextPage("0 0 1 rg BT /T3 40 Tf 10 30 Td (abab) Tj ET",
                                                     "1000 0 0 0 0 800 d1 1 0 0 rg 0 0 800 800 re f",
                                                     "1000 0 0 0 0 0 d1 1 0 0 rg 100 100 600 600 re f")},
                     Text()});
    // A path drawn inside a text object leaves the text point alone.
    pages.push_back(
        {{"path-in-text", TextPage("BT /F1 18 Tf 10 60 Td (Left) Tj 2 w 150 10 m 190 40 l S /F1 30 Tf (Next) Tj ET")},
         Text()});
    // An embedded TrueType whose only character map is format 12.
    {
        const std::string font = MonoFontWithFormat12Cmap();
        if (!font.empty()) {
            std::string widths = "[";
            for (uint32_t c = kFirstPrintable; c <= kLastPrintable; ++c) widths += "602 ";
            pages.push_back(
                {{"cmap-format12",
                  PageDocument("BT /F1 16 Tf 8 60 Td (Format 12 {ok}) Tj 0 -30 Td (cmap text) Tj ET", 200, 100,
                               "/Font << /F1 5 0 R >>",
                               {"<< /Type /Font /Subtype /TrueType /BaseFont /MonoTwelve /FirstChar 32 /LastChar 126 "
                                "/Widths " +
                                    widths +
                                    "] /Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor "
                                    "/FontName /MonoTwelve /Flags 32 /FontBBox [-558 -375 718 1042] /Ascent 760 "
                                    "/Descent -240 /ItalicAngle 0 /CapHeight 729 /StemV 80 /FontFile2 6 0 R >> >>",
                                "stream:\n" + font})},
                 Text()});
        }
    }
    // Damaged embedded TrueType programs: glyph locations past the end of
    // the data (the program cut short), and compressed data that breaks off
    // halfway. Each is drawn with the substitute it would get without one
    // (both renderers take Courier's).
    {
        const std::string font = FontBytes(kDejaVuMono);
        if (!font.empty()) {
            const std::string deflated = Deflate(font);
            pages.push_back(
                {{"damaged-truetype",
                  PageDocument("BT /F1 16 Tf 8 60 Td (Cut short) Tj /F2 16 Tf 0 -30 Td (Bad inflate) Tj ET", 200, 100,
                               "/Font << /F1 5 0 R /F2 7 0 R >>",
                               {MonoFontObject(6), "stream:\n" + font.substr(0, font.size() * 3 / 4), MonoFontObject(8),
                                "stream:/Filter /FlateDecode\n" + deflated.substr(0, deflated.size() / 2)})},
                 Text()});
        }
    }
    // An embedded TrueType collection of two faces, Liberation Serif the
    // second: the font named Liberation Serif is drawn in it, not in the
    // first face. Both references take the first face, so the reference
    // draws the same page with Liberation Serif embedded alone.
    {
        const std::string mono = FontBytes(kDejaVuMono),
                          serif = FontBytes("/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf");
        if (!mono.empty() && !serif.empty()) {
            auto page = [&](const std::string &program) {
                return PageDocument(
                    "BT /F1 24 Tf 10 40 Td (Serif glyphs) Tj ET", 200, 100, "/Font << /F1 5 0 R >>",
                    {"<< /Type /Font /Subtype /TrueType /BaseFont /LiberationSerif /FirstChar 32 /LastChar 126 "
                     "/FontDescriptor 6 0 R /Encoding /WinAnsiEncoding >>",
                     "<< /Type /FontDescriptor /FontName /LiberationSerif /Flags 34 /FontBBox [0 -200 1000 900] "
                     "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 7 0 R >>",
                     "stream:\n" + program});
            };
            pages.push_back(
                {{"embedded-collection", page(TrueTypeCollection({mono, serif}))}, Text(), false, page(serif)});
        }
    }
    // A chart trace under a scale of 40 in y: thin lines stay thin, and
    // only the thinnest are held at the minimum width.
    pages.push_back({{"min-width-scaled",
                      PageDocument("q 1 0 0 40 0 0 cm 0 0 1 RG 0.02 w 10 1 m 40 1.2 l 70 0.8 l 100 1.9 l 130 1 l "
                                   "160 1.1 l 190 0.9 l S Q",
                                   200, 100)},
                     Areas()});
    // Table rules filled as rectangles of no height or no width.
    {
        std::string rules = "0 0 0 rg";
        for (int i = 0; i < 10; ++i) rules += " 10 " + std::to_string(8 + 9 * i) + " 180 0 re f";
        for (int i = 0; i < 10; ++i) rules += " " + std::to_string(15 + 18 * i) + " 5 0 90 re f";
        // Faint lines of a pixel, placed by two rasterizers: wide in the
        // mean, but none of them full black or missing.
        ImageTolerance faint = Areas();
        faint.meanLimit = 6;
        pages.push_back({{"zero-area-rects", PageDocument(rules, 200, 100)}, faint});
    }
    // Tiling patterns of cells smaller than a pixel, and of more cells
    // than are worth drawing one by one (a million): drawn in the cell's
    // average colour, never left out.
    {
        const std::string quarterCell =
            "stream:/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 0.2 "
            "0.2] /XStep 0.2 /YStep 0.2 /Resources << >>\n0 0 1 rg 0 0 0.1 0.1 re f";
        pages.push_back({{"tiling-tiny-cells", PageDocument("/Pattern cs /P0 scn 0 0 200 100 re f", 200, 100,
                                                            "/Pattern << /P0 5 0 R >>", {quarterCell})},
                         Patterns()});
    }
    // A page of 1-point cells (300,000 of them), and columns of cells
    // about a pixel at 72 dpi (0.9, 1, 1.1 and 1.5 points): a quarter blue,
    // a quarter red, the rest empty, so every block of cells shows the
    // cell's mean colour. Both references are off it by 5 to 30 levels
    // where cell edges fall on pixel edges (mutool's 1-point page at 72 dpi
    // by 13 in red, Ghostscript's 1.5-point column at 150 dpi is red alone),
    // so the reference draws that mean colour plainly.
    {
        const std::string mean = "0.75 0.5 0.75 rg 0 0 600 500 re f";
        auto cellPattern = [](double side) {
            const std::string s = FormatReal(side), half = FormatReal(side / 2);
            return "stream:/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 " + s + " " + s +
                   "] /XStep " + s + " /YStep " + s + " /Resources << >>\n0 0 1 rg 0 0 " + half + " " + half +
                   " re f 1 0 0 rg " + half + " " + half + " " + half + " " + half + " re f";
        };
        // Blocks of a few cells vary a few levels with the cells' phase.
        ImageTolerance tone = Areas();
        tone.meanLimit = 5;
        FaultPage points{{"tiling-point-cells", PageDocument("/Pattern cs /P0 scn 0 0 600 500 re f", 600, 500,
                                                             "/Pattern << /P0 5 0 R >>", {cellPattern(1)})},
                         tone,
                         false,
                         PageDocument(mean, 600, 500)};
        points.onBlocks = true;
        pages.push_back(points);
        std::string columns, patterns;
        std::vector<std::string> cells;
        const double sides[] = {0.9, 1, 1.1, 1.5};
        for (int i = 0; i < 4; ++i) {
            patterns += "/P" + std::to_string(i) + " " + std::to_string(5 + i) + " 0 R ";
            columns += "/Pattern cs /P" + std::to_string(i) + " scn " + std::to_string(50 * i) + " 0 50 100 re f ";
            cells.push_back(cellPattern(sides[i]));
        }
        FaultPage pixels{
            {"tiling-pixel-cells", PageDocument(columns, 200, 100, "/Pattern << " + patterns + ">>", cells)},
            tone,
            false,
            PageDocument(mean, 200, 100)};
        pixels.onBlocks = true;
        pages.push_back(pixels);
    }
    // Knockout groups holding a non-isolated group: where it paints, it
    // replaces what the knockout group drew before (a red square under
    // it), over the knockout group's backdrop and never darkened by it.
    // Isolated and not, the inner group plain or at 60 % opacity.
    {
        const std::string gs = "/Resources << /ExtGState << /A 5 0 R >> /XObject << /N 6 0 R >> >>";
        std::vector<std::string> objects = {
            "<< /ca 0.6 >>", "stream:/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >> " +
                                 gs + "\n/A gs 0 0 1 rg 40 10 50 80 re f"};
        const char *const kinds[][2] = {{"/I true", ""}, {"", ""}, {"", "/A gs "}, {"/I true", "/A gs "}};
        std::string content = "0.8 0.8 0.8 rg 0 0 400 50 re f ", forms;
        for (int i = 0; i < 4; ++i) {
            objects.push_back(std::string("stream:/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S "
                                          "/Transparency /K true ") +
                              kinds[i][0] + " >> " + gs + "\n1 0 0 rg 10 10 50 80 re f " + kinds[i][1] + "/N Do");
            forms += "/K" + std::to_string(i) + " " + std::to_string(7 + i) + " 0 R ";
            content += "q 1 0 0 1 " + std::to_string(100 * i) + " 0 cm /K" + std::to_string(i) + " Do Q ";
        }
        pages.push_back(
            {{"knockout-inner-backdrop", PageDocument(content, 400, 100, "/XObject << " + forms + ">>", objects)},
             Areas()});
        // The inner groups blending in Multiply: against the knockout
        // group's backdrop (light grey and white), never against the red
        // the knockout group drew first, which would make them black.
        objects[0] = "<< /BM /Multiply /ca 0.8 >>";
        pages.push_back(
            {{"knockout-inner-blend", PageDocument(content, 400, 100, "/XObject << " + forms + ">>", objects)},
             Areas()});
    }
    // An axial shading of twelve flat bands that alternate between two
    // colours: the ends of a long strip match while the bands between
    // them differ. The raster device's triangles reach a column further
    // left than the reference's, which the mean allows at each band edge.
    {
        std::string funcs, bounds, encode;
        for (int i = 0; i < 12; ++i) {
            const char *c = i % 2 ? "0 0 1" : "1 0 0";
            funcs += std::string("<< /FunctionType 2 /Domain [0 1] /C0 [") + c + "] /C1 [" + c + "] /N 1 >> ";
            if (i < 11) bounds += std::to_string((i + 1) / 12.0) + " ";
            encode += "0 1 ";
        }
        const std::string shading =
            "/Shading << /Sh << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [10 0 390 0] /Function << "
            "/FunctionType 3 /Domain [0 1] /Functions [" +
            funcs + "] /Bounds [" + bounds + "] /Encode [" + encode + "] >> >> >>";
        ImageTolerance edges = Areas();
        edges.meanLimit = 12;
        edges.outlierShare = 0.08;
        pages.push_back({{"axial-bands", PageDocument("q 10 10 380 80 re W n /Sh sh Q", 400, 100, shading)}, edges});
    }
    // A 2 x 2 image under a one-bit soft mask of 8000 x 1000 samples,
    // stripes of four samples: drawn at page size the stripes average out
    // to half coverage, and the mask is brought to about the drawn size
    // before it is combined with the image.
    {
        const int w = 8000, h = 1000;
        const std::string row(w / 8, '\x0f');
        std::string samples;
        for (int y = 0; y < h; ++y) samples += row;
        const std::string image =
            std::string("stream:/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                        "/BitsPerComponent 8 /SMask 6 0 R\n") +
            std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00", 12);
        const std::string mask =
            "stream:/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
            " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode\n" + Deflate(samples);
        // Averaged stripes beat a few levels against the reference's wider
        // filter, and the GDI+ device puts the image's edges a pixel over;
        // a mask lost or left as stripes is far outside.
        ImageTolerance coverage = Areas();
        coverage.meanLimit = 6.5;
        coverage.outlierShare = 0.02;
        pages.push_back({{"large-soft-mask", PageDocument("q 180 0 0 80 10 10 cm /I Do Q", 200, 100,
                                                          "/XObject << /I 5 0 R >>", {image, mask})},
                         coverage});
    }
    // A JPEG 2000 image of red, green and blue with an alpha channel after
    // them (a circle). Without SMaskInData the colours are read and the
    // alpha ignored; compared with Ghostscript, as mutool applies the alpha
    // although the image does not ask for it. With SMaskInData 1 the alpha
    // is the image's soft mask.
    PngImage png;
    png.width = 60;
    png.height = 40;
    png.channels = 4;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x) {
            const bool inside = (x - 30) * (x - 30) + (y - 20) * (y - 20) < 15 * 15;
            png.pixels.insert(png.pixels.end(),
                              {uint8_t(x * 4), uint8_t(y * 6), uint8_t(128), uint8_t(inside ? 255 : 0)});
        }
    TempDir dir;
    const std::string in = dir.file("alpha.png"), out = dir.file("alpha.jp2");
    std::string log, jp2;
    if (WritePng(in, png) &&
        RunTool(CommandLine({"opj_compress", "-i", in, "-o", out, "-n", "3"}) + " 2>&1", &log) == 0 &&
        ReadFileBytes(out, &jp2)) {
        auto page = [&](const std::string &entry) {
            return PageDocument(
                "q 180 0 0 80 10 10 cm /I Do Q", 200, 100, "/XObject << /I 5 0 R >>",
                {"stream:/Type /XObject /Subtype /Image /Width 60 /Height 40 /Filter /JPXDecode" + entry + "\n" + jp2});
        };
        RenderFixture ignored{"jpx-alpha-ignored", page("")};
        ignored.ghostscriptReference = true;
        pages.push_back({ignored, Areas()});
        pages.push_back({{"jpx-alpha-soft-mask", page(" /SMaskInData 1")}, Areas()});
    }
    // Luminosity soft masks with a white backdrop colour: outside the
    // group's box and where it paints nothing the mask lets everything
    // through; the right one's group paints nothing at all and names no
    // colour space (the backdrop colour is then read by its count).
    {
        const std::string group = "/Type /XObject /Subtype /Form /Group << /S /Transparency /CS /DeviceRGB >> /BBox ";
        pages.push_back(
            {{"softmask-backdrop",
              PageDocument("q /M1 gs 0 0 1 rg 0 0 100 100 re f Q q /M2 gs 1 0 0 rg 100 0 100 100 re f Q", 200, 100,
                           "/ExtGState << /M1 << /SMask << /S /Luminosity /G 5 0 R /BC [1 1 1] >> >> /M2 << /SMask "
                           "<< /S /Luminosity /G 6 0 R /BC [1 1 1] >> >> >>",
                           {"stream:" + group + "[20 20 80 80]\n0 g 30 30 20 20 re f",
                            "stream:/Type /XObject /Subtype /Form /Group << /S /Transparency >> /BBox [120 20 180 "
                            "80]\n"})},
             Areas()});
    }
    // A luminosity soft mask through a transfer function of 3x - 1, whose
    // results run from -1 to 2: clamped to 0..1 they keep black, half gray
    // and white where they are (mutool ignores transfer functions, which
    // here draws the same picture); wrapped around, black would let all
    // through and white nothing.
    pages.push_back(
        {{"softmask-transfer-clamp",
          PageDocument("q /M gs 0 0 1 rg 0 0 200 100 re f Q", 200, 100,
                       "/ExtGState << /M << /SMask << /S /Luminosity /G 5 0 R /BC [0] /TR 6 0 R >> >> >>",
                       {"stream:/Type /XObject /Subtype /Form /Group << /S /Transparency /CS /DeviceGray >> /BBox [0 0 "
                        "200 100]\n1 g 10 10 60 80 re f 0.5 g 70 10 60 80 re f",
                        "stream:/FunctionType 4 /Domain [0 1] /Range [-2 3]\n{ 3 mul 1 sub }"})},
         Areas()});
    // CMYK components just past the ends, as producers round them: black
    // stays black and a hair below zero adds no cyan.
    pages.push_back(
        {{"cmyk-out-of-range", PageDocument("0 0 0 1.004 k 10 10 80 80 re f -0.004 0 0 0 k 110 10 80 80 re f "
                                            "0 0 0 1 K 4 w 10 95 m 190 95 l S",
                                            200, 100)},
         Areas()});
    // Page sizes: a unit of two points, an empty CropBox (the MediaBox
    // holds) and an empty MediaBox (US Letter).
    const std::string shapes = "1 0 0 rg 10 10 30 20 re f 0 0 1 rg 60 25 30 20 re f";
    pages.push_back({{"user-unit", PageWithEntries(shapes, "/MediaBox [0 0 100 50] /UserUnit 2")}, Areas()});
    pages.push_back(
        {{"empty-cropbox", PageWithEntries(shapes, "/MediaBox [0 0 100 50] /CropBox [20 20 20 40]")}, Areas()});
    pages.push_back({{"empty-mediabox", PageWithEntries(shapes, "/MediaBox [0 0 0 0]")}, Areas()});
    AddDecoderFaultPages(pages);
    AddFormFaultPages(pages);
    AddDeviceFaultPages(pages);
    return pages;
}

}  // namespace tavro::test
