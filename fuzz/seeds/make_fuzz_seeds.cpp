// Writes a seed corpus for every fuzz target into <out>/<target>/: valid
// inputs in each target's own input layout, made with the test encoders,
// libjpeg, the PDF builder, opj_compress, tiffcp and pyftsubset, and the
// installed URW and DejaVu fonts. Run by scripts/make-fuzz-corpus.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/Deflate.h"
#include "support/Fixtures.h"
#include "support/GifBuilder.h"
#include "support/Hex.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/engine/FilterTestEncoders.h"
#include "support/engine/JBIG2DictTestEncoder.h"
#include "support/engine/JBIG2TestEncoder.h"
#include "support/forms/FormFixtures.h"

namespace {

using namespace tavro::test;

std::string gOut;
int gWritten = 0;

void Seed(const std::string &target, const std::string &name, const std::string &bytes) {
    const std::string dir = gOut + "/" + target;
    mkdir(dir.c_str(), 0755);
    if (WriteFileBytes(dir + "/" + name, bytes)) ++gWritten;
}

// Text with repeats and a spread of byte values.
std::string Sample(size_t n, uint32_t seed) {
    static const char *const words[] = {"BT ", "/F1 ", "12 ", "Tf ", "(Hello) ", "Tj ", "ET ", "0 0 m ", "q ", "Q "};
    std::string s;
    while (s.size() < n) {
        seed = seed * 1103515245u + 12345u;
        if ((seed >> 16) % 5 == 0)
            s.push_back(static_cast<char>(seed >> 8));
        else
            s += words[(seed >> 16) % 10];
    }
    s.resize(n);
    return s;
}

// The 8 bytes in front of the data of the decoder targets: small column
// counts, the predictor, colours, bits per component (index 3: 8), the
// EarlyChange value, the colour transform (index 2: 1) and the read mode.
std::string Prefix(int predictor = 0, int columns = 0, int colors = 1, int bits = 3, int early = 1, int transform = 2,
                   int mode = 0) {
    return std::string{0,
                       static_cast<char>(columns),
                       static_cast<char>(predictor),
                       static_cast<char>(colors),
                       static_cast<char>(bits),
                       static_cast<char>(early),
                       static_cast<char>(transform),
                       static_cast<char>(mode)};
}

std::string RunLength(const std::string &data) {
    std::string out;
    size_t i = 0;
    while (i < data.size()) {
        size_t run = 1;
        while (i + run < data.size() && run < 128 && data[i + run] == data[i]) ++run;
        if (run >= 3) {
            out.push_back(static_cast<char>(257 - run));
            out.push_back(data[i]);
            i += run;
            continue;
        }
        const size_t n = std::min<size_t>(128, data.size() - i);
        out.push_back(static_cast<char>(n - 1));
        out.append(data, i, n);
        i += n;
    }
    return out + '\x80';
}

// Rows with a PNG filter byte each (None, Sub, Up, Average, Paeth in turn).
std::string PngRows(int columns, int rows) {
    std::string s;
    for (int y = 0; y < rows; ++y) {
        s.push_back(static_cast<char>(y % 5));
        for (int x = 0; x < columns; ++x) s.push_back(static_cast<char>(x * 7 + y * 3));
    }
    return s;
}

void FilterSeeds() {
    const std::string text = Sample(3000, 1), binary = Sample(600, 2) + std::string(40, '\0');
    Seed("asciihex", "text", Prefix() + Hex(text) + ">");
    Seed("asciihex", "spaced", Prefix() + "48 65 6C 6c\n6f 2>");
    Seed("ascii85", "text", Prefix() + Ascii85(text));
    Seed("ascii85", "zeros", Prefix() + Ascii85(binary));
    Seed("runlength", "text", Prefix() + RunLength(text));
    Seed("runlength", "runs", Prefix() + RunLength(binary + std::string(300, 'x')));
    Seed("flate", "text", Prefix() + Deflate(text));
    Seed("flate", "stored", Prefix() + Deflate(binary, 0));
    Seed("flate", "png", Prefix(4, 24) + Deflate(PngRows(24, 20)));
    Seed("flate", "tiff", Prefix(1, 8, 3) + Deflate(Sample(8 * 3 * 10, 3)));
    LzwEncoder lzw;
    Seed("lzw", "text", Prefix() + lzw.encode(text + Sample(20000, 4)));
    LzwEncoder late;
    late.early = 0;
    Seed("lzw", "early0", Prefix(0, 0, 1, 3, 0) + late.encode(text));
    Seed("lzw", "png", Prefix(5, 16) + lzw.encode(PngRows(16, 12)));

    // The chain target: its first byte picks one to three of these names.
    static const char *const names[] = {"AHx", "A85", "LZW", "RL", "Fl", "DCT", "FlateDecode", "Bogus"};
    auto pick = [](std::vector<std::string> want) {
        for (int p = 0; p < 256; ++p) {
            if (static_cast<size_t>(1 + p % 3) != want.size()) continue;
            bool all = true;
            for (size_t i = 0; i < want.size(); ++i) all = all && want[i] == names[(((p >> (2 + 2 * i)) & 7) + i) % 8];
            if (all) return std::string(1, static_cast<char>(p));
        }
        return std::string();
    };
    auto chain = [&](const std::string &name, std::vector<std::string> filters, const std::string &body) {
        const std::string first = pick(filters);
        if (!first.empty()) Seed("filter_chain", name, first + Prefix() + body);
    };
    // Short bodies keep the chain target's runs quick.
    const std::string small = Sample(200, 5);
    JpegSpec gray;
    gray.comps = 1;
    gray.input = gray.stored = JCS_GRAYSCALE;
    const std::string jpeg = EncodeJpeg(gray, std::vector<unsigned char>(16 * 16, 128));
    chain("hex", {"AHx"}, Hex(small) + ">");
    chain("a85", {"A85"}, Ascii85(small));
    chain("lzw", {"LZW"}, lzw.encode(small));
    chain("rl", {"RL"}, RunLength(small + std::string(20, '\0')));
    chain("fl", {"Fl"}, Deflate(small));
    chain("dct", {"DCT"}, jpeg);
    chain("bogus", {"Bogus"}, small);
    chain("hex-flate", {"AHx", "Fl"}, Hex(Deflate(small)) + ">");
    chain("a85-lzw", {"A85", "LZW"}, Ascii85(lzw.encode(small)));
    chain("rl-flate", {"RL", "FlateDecode"}, RunLength(Deflate(small)));
    chain("hex-dct", {"AHx", "DCT"}, Hex(jpeg) + ">");
    chain("hex-a85-flate", {"AHx", "A85", "Fl"}, Hex(Ascii85(Deflate(small))) + ">");
    chain("lzw-rl-flate", {"LZW", "RL", "FlateDecode"}, lzw.encode(RunLength(Deflate(small))));
}

std::vector<unsigned char> Gradient(int w, int h, int comps) {
    std::vector<unsigned char> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < comps; ++c) px.push_back(static_cast<unsigned char>(x * 9 + y * 5 + c * 60));
    return px;
}

void JpegSeeds() {
    JpegSpec gray;
    gray.comps = 1;
    gray.input = gray.stored = JCS_GRAYSCALE;
    Seed("dct", "gray", Prefix() + EncodeJpeg(gray, Gradient(16, 16, 1)));
    JpegSpec rgb;
    rgb.width = 40;
    rgb.height = 24;
    rgb.quality = 75;
    Seed("dct", "rgb", Prefix() + EncodeJpeg(rgb, Gradient(40, 24, 3)));
    rgb.progressive = true;
    Seed("dct", "progressive", Prefix(0, 0, 1, 3, 1, 1) + EncodeJpeg(rgb, Gradient(40, 24, 3)));
    JpegSpec cmyk;
    cmyk.comps = 4;
    cmyk.input = JCS_CMYK;
    cmyk.stored = JCS_YCCK;
    cmyk.adobe = true;
    Seed("dct", "ycck", Prefix() + EncodeJpeg(cmyk, Gradient(16, 16, 4)));
}

void FaxSeeds() {
    // Columns 200 (the prefix's second byte), K from the third, flags from
    // the fourth (end of block unless bit 2), rows from the fifth.
    const jbig2::TestBitmap image = jbig2::MakeTestImage(200, 40, 5);
    struct Form {
        const char *name, *compression;
        int k;
        int flags;
    } forms[] = {
        {"g4", "g4", -1, 0}, {"g3-1d", "g3:1d", 0, 0}, {"g3-2d", "g3:2d", 1, 0}, {"g3-fill", "g3:1d:fill", 0, 2}};
    for (const Form &f : forms) {
        const std::string data = EncodeFax(200, 40, image.packed(), f.compression);
        if (data.empty()) continue;
        std::string prefix = Prefix();
        prefix[1] = static_cast<char>(200);
        prefix[2] = static_cast<char>(f.k + 2);
        prefix[3] = static_cast<char>(f.flags);
        prefix[4] = 40;
        Seed("ccitt", f.name, prefix + data);
    }
}

void Jbig2Seeds() {
    using namespace tavro::test::jbig2;
    auto page = [](int w, int h) { return Segment(0, 48, PageInfo(w, h)); };
    const TestBitmap img = MakeTestImage(60, 40, 7);
    // The fuzz input: a globals split byte (0: none), a read mode byte.
    for (int templ = 0; templ < 4; ++templ) {
        const std::string data = page(64, 48) +
                                 Segment(1, 38, GenericData(img, 2, 3, 0, templ, templ == 1, DefaultAT(templ))) +
                                 Segment(2, 49, "");
        Seed("jbig2", "generic" + std::to_string(templ), std::string{0, 0} + data);
    }
    const std::string mmr = GenericMMRData(img, 0, 0, 0);
    if (!mmr.empty()) Seed("jbig2", "mmr", std::string{0, 1} + page(60, 40) + Segment(1, 38, mmr));
    const TestBitmap ref = MakeTestImage(60, 40, 8);
    Seed("jbig2", "refine",
         std::string{0, 0} + page(60, 40) + Segment(1, 36, GenericData(img, 0, 0, 0, 0, false, DefaultAT(0))) +
             Segment(2, 40, RefinementData(ref, img, 0, 0, 0, 0, false, AT{{-1, -1, -1, -1, 0, 0, 0, 0}}), {1}));

    std::vector<TestBitmap> syms;
    for (int i = 0; i < 5; ++i) syms.push_back(MakeTestImage(5 + i, 8, 20 + uint32_t(i)));
    std::vector<TextInstance> inst;
    for (int i = 0; i < 8; ++i) {
        TextInstance t;
        t.s = 2 + i * 3;
        t.id = uint32_t(i % 5);
        inst.push_back(t);
    }
    for (bool huff : {false, true}) {
        DictOptions d;
        d.huff = huff;
        TextOptions o;
        o.huff = huff;
        const std::string globals = Segment(1, 0, SymbolDictData(syms, 0, d));
        const std::string pageData =
            page(100, 40) + Segment(2, 6, TextRegionData(90, 30, 4, 5, 0, syms, 5, inst, o), {1});
        // The split byte puts the symbol dictionary into the globals.
        const std::string body = globals + pageData;
        const int split = int((globals.size() * 256 + body.size() - 1) / body.size());
        if (split < 256 && (body.size() * split) / 256 == globals.size())
            Seed("jbig2", huff ? "text-huffman" : "text", std::string{static_cast<char>(split), 0} + body);
        else
            Seed("jbig2", huff ? "text-huffman" : "text", std::string{0, 0} + body);
    }
}

// The GDI+ image converters: each operation over samples of a gradient,
// with the layout of the target's input (see fuzz/gdiplus_image.cpp).
void GdiplusImageSeeds() {
    const std::vector<unsigned char> px = Gradient(24, 16, 3);
    const std::string samples(px.begin(), px.end());
    for (int op = 0; op < 4; ++op) {
        const char head[] = {char(op),     '\x18',       '\x10', '\x0c', '\x08', '\x03', char(op % 2 ? 0 : 3),
                             char(op % 3), char(op & 1), '\x01', '\x00', '\x10', '\x80', '\xf0'};
        Seed("gdiplus_image", "op" + std::to_string(op), std::string(head, sizeof head) + samples);
    }
}

// Animated GIFs: frames of each disposal with a loop count, and one frame
// without the NETSCAPE block.
void GifSeeds() {
    const std::vector<uint32_t> palette = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};
    Seed("gif_frames", "disposals",
         BuildGif(16, 12, palette, {{0, 0, 16, 12, 0, 5, 1}, {2, 2, 8, 6, 1, 10, 2}, {6, 4, 8, 8, 2, 0, 3}}, 3));
    Seed("gif_frames", "still", BuildGif(8, 8, palette, {{1, 1, 6, 6, 3}}, -1));
}

void JpxSeeds(const TempDir &work) {
    struct Image {
        const char *name, *magic;
        int comps;
    } images[] = {{"gray", "P5", 1}, {"rgb", "P6", 3}};
    for (const Image &im : images) {
        const std::vector<unsigned char> px = Gradient(24, 16, im.comps);
        const std::string in =
            work.writeFile(std::string(im.name) + (im.comps == 1 ? ".pgm" : ".ppm"),
                           std::string(im.magic) + "\n24 16\n255\n" + std::string(px.begin(), px.end()));
        for (const char *ext : {"j2k", "jp2"}) {
            const std::string out = work.file(std::string(im.name) + "." + ext);
            std::string log, bytes;
            if (RunTool(CommandLine({"opj_compress", "-n", "3", "-i", in, "-o", out}) + " 2>&1", &log) != 0 ||
                !ReadFileBytes(out, &bytes))
                continue;
            Seed("jpx", std::string(im.name) + "-" + ext, std::string(1, '\0') + bytes);
            Seed("jpx", std::string(im.name) + "-" + ext + "-rl", std::string(1, '\x10') + bytes);
            // The GDI+ converters' layout: operation 4 (JPEG 2000), four
            // sides, two depths, space, polarity, matte flag, no Decode,
            // matte, then the data.
            Seed("gdiplus_image", std::string(im.name) + "-" + ext,
                 std::string("\x04\x18\x10\x18\x10\x03\x03", 7) + char(im.comps == 1 ? 0 : 1) +
                     std::string("\x01\x00\x00\xff\xff\xff", 6) + bytes);
        }
    }
}

uint32_t BE32(const std::string &s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

// The bytes of one table of an sfnt font, empty when it is absent.
std::string SfntTable(const std::string &font, const char *tag) {
    if (font.size() < 12) return {};
    const size_t count = static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
    for (size_t i = 0; i < count && 12 + 16 * (i + 1) <= font.size(); ++i) {
        const size_t rec = 12 + 16 * i;
        if (font.compare(rec, 4, tag) != 0) continue;
        const uint32_t off = BE32(font, rec + 8), len = BE32(font, rec + 12);
        return size_t(off) + len <= font.size() ? font.substr(off, len) : std::string();
    }
    return {};
}

void FontSeeds(const TempDir &work) {
    // Type 1: a whole font, its clear-text part alone (quick to run), and
    // that part with a little of the encrypted part in PFB segments.
    std::string t1;
    if (ReadFileBytes("/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1", &t1)) {
        Seed("font_type1", "symbol.t1", t1);
        const size_t eexec = t1.find("eexec");
        if (eexec != std::string::npos) {
            const std::string clear = t1.substr(0, eexec + 6);
            Seed("font_type1", "symbol-clear.t1", clear);
            const std::string binary = t1.substr(eexec + 6, 2048);
            auto segment = [](int type, const std::string &data) {
                std::string seg{static_cast<char>(0x80), static_cast<char>(type)};
                for (int i = 0; i < 4; ++i) seg.push_back(static_cast<char>(data.size() >> (8 * i)));
                return seg + data;
            };
            Seed("font_type1", "symbol.pfb", segment(1, clear) + segment(2, binary) + "\x80\x03");
        }
    }
    // Small subsets of installed fonts keep the seeds quick to run.
    struct Font {
        const char *target, *path, *name;
    } fonts[] = {
        {"font_truetype", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "dejavu.ttf"},
        {"font_truetype", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", "dejavu-serif.ttf"},
        {"font_truetype", "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", "nimbus.otf"},
        {"font_cff", "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", "nimbus.cff"},
        {"font_cff", "/usr/share/fonts/opentype/urw-base35/D050000L.otf", "dingbats.cff"},
        {"truetype_subset", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "dejavu.ttf"},
    };
    for (const Font &f : fonts) {
        const std::string out = work.file(f.name);
        std::string log, bytes;
        if (RunTool(CommandLine({"pyftsubset", f.path, "--unicodes=U+0020-007E,U+00E9,U+2022,U+2713", "--glyph-names",
                                 "--output-file=" + out}) +
                        " 2>&1",
                    &log) != 0 ||
            !ReadFileBytes(out, &bytes))
            continue;
        if (!strcmp(f.target, "font_cff")) bytes = SfntTable(bytes, "CFF ");
        if (!bytes.empty()) Seed(f.target, f.name, bytes);
    }
}

void DocumentSeeds() {
    const std::string content = "BT /F1 12 Tf 72 712 Td (Hello) Tj ET 0 0 m 100 100 l S";
    Seed("document", "minimal", PdfBuilder::minimalDocument(3, content));
    for (auto form : {PdfBuilder::XRefForm::Table, PdfBuilder::XRefForm::Stream, PdfBuilder::XRefForm::Hybrid}) {
        PdfBuilder b;
        b.setXRefForm(form);
        const int contents = b.addStream("", content, true);
        const int page = form == PdfBuilder::XRefForm::Table
                             ? b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents " +
                                           std::to_string(contents) + " 0 R >>")
                             : b.addCompressedObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Rotate 90 "
                                                     "/Contents " +
                                                     std::to_string(contents) + " 0 R >>");
        b.addObjectAt(1, 0,
                      "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /r /P (p-) >>] >> "
                      "/Names << /Dests << /Names [(a) [" +
                          std::to_string(page) + " 0 R /Fit]] >> >> /Dests << /Chapter1 [" + std::to_string(page) +
                          " 0 R /XYZ 0 0 0] >> >>");
        b.addObjectAt(2, 0, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
        b.setTrailer("Root", "1 0 R");
        const std::string bytes = b.build();
        const std::string name = form == PdfBuilder::XRefForm::Table    ? "table"
                                 : form == PdfBuilder::XRefForm::Stream ? "xref-stream"
                                                                        : "hybrid";
        // The writer and the resource readers take whole documents too.
        for (const char *target : {"document", "xref", "writer", "resources"}) Seed(target, name, bytes);
    }
    // Resources of each pre-parsed kind, by reference and direct.
    PdfBuilder res;
    res.addPageTree(1, "/CS0 cs 0.5 sc /GS0 gs /Sh0 sh /P0 scn 0 0 10 10 re f /Im0 Do");
    res.addObject("<< /ColorSpace << /CS0 [/ICCBased 0 0 R] /CS1 [/Indexed /DeviceRGB 1 <000000FFFFFF>] "
                  "/CS2 [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C1 [0 0 0 1] /N 1 >>] >> "
                  "/ExtGState << /GS0 << /CA 0.5 /ca 0.5 /BM /Multiply /SMask /None >> >> "
                  "/Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 10 0] "
                  "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> "
                  "/Properties << /OC0 << /Type /OCG /Name (Layer) >> >> >>");
    res.setTrailer("Root", "1 0 R");
    Seed("resources", "kinds", res.build());
    PdfBuilder updated;
    updated.addPageTree(2, content);
    updated.setTrailer("Root", "1 0 R");
    updated.beginUpdate();
    updated.addObject("<< /Producer (update) >>");
    Seed("xref", "update", updated.build());
    PdfBuilder broken;
    broken.addPageTree(2, content);
    broken.setTrailer("Root", "1 0 R");
    broken.corruptXrefOffsets();
    Seed("xref", "bad-offsets", broken.build());
    Seed("document", "bad-offsets", broken.build());
}

void TextSeeds() {
    Seed("lexer", "content",
         "BT /F1 12 Tf 72 712 Td (Hello \\(world\\) \\101) Tj [(a) -250 (b)] TJ ET\n"
         "% comment\n0.5 -.25 +3 1e5 <48656C6C6F> <</Name#20X 1 0 R>> true false null {} ");
    Seed("parser", "objects",
         std::string(1, '\0') + "1 0 obj << /Type /Example /Length 2 0 R /Kids [3 0 R 4 0 R] >> stream\nhello "
                                "world\nendstream endobj\n2 0 obj 12 endobj\n3 0 obj [1 2.5 (str) /N <4142> true null] "
                                "endobj\n4 0 obj << /A << /B [[[]]] >> >> endobj");
    Seed("parser", "rc4",
         std::string(1, '\1') + "1 0 obj << /Length 4 >> stream\n\x12\x34\x56\x78\nendstream endobj "
                                "2 0 obj (\x9a\xbc) endobj");
    Seed("parser", "badlength", std::string(1, '\0') + "1 0 obj << /Length 99 >> stream\nshort\nendstream endobj");
    Seed("text_string", "utf16", std::string("\xfe\xff\x00H\x00i\xd8\x3d\xde\x00", 10));
    Seed("text_string", "pdfdoc", "Caf\xe9 \x80\x93\x9f");
    Seed("text_string", "utf8", "\xef\xbb\xbf\xed\x95\x9c\xea\xb8\x80 text");
    Seed("config", "config",
         "include nothing.cfg\ncMapDir Adobe-Japan1 /nowhere\ntoUnicodeDir /nowhere\n"
         "fontFile Times-Roman /x/t.pfa\nfontDir /x\nerrQuiet yes\nantialias no\n# comment\n");
    Seed("cmap", "embedded",
         std::string(1, '\0') + "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Test def\n"
                                "2 begincodespacerange <00> <80> <8140> <9ffc> endcodespacerange\n"
                                "1 begincidrange <20> <7e> 1 endcidrange\n1 begincidchar <8145> 700 endcidchar\n"
                                "1 beginnotdefrange <00> <1f> 1 endnotdefrange endcmap CMapName currentdict "
                                "/CMap defineresource pop end end");
    Seed("cmap", "usecmap", std::string(1, '\4') + "/Base-H usecmap 1 begincidchar <41> 9 endcidchar");
    Seed("cmap", "tounicode",
         std::string(1, '\2') + "1 begincodespacerange <0000> <ffff> endcodespacerange\n"
                                "2 beginbfchar <0003> <0020> <0024> <00660066> endbfchar\n"
                                "1 beginbfrange <0010> <0020> [<0041> <0042>] endbfrange\n/Base-UCS2 usecmap");
    Seed("function", "calculator", std::string(1, '\0') + "{ 2 copy mul exch pop dup 0.5 gt { 1 } { 0 } ifelse }");
    Seed("function", "exponential",
         std::string(1, '\1') + "<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 0.5] /N 2 >>");
    Seed("function", "sampled",
         std::string(1, '\1') +
             "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1] /Size [4] "
             "/BitsPerSample 8 >>" +
             std::string(1, '\0') + "\x00\xff\x40\x80\xc0\x10\xff\x00");
    Seed("function", "stitching",
         std::string(1, '\1') + "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] "
                                "/Functions [<< /FunctionType 2 /Domain [0 1] /N 1 >> "
                                "<< /FunctionType 2 /Domain [0 1] /N 3 >>] >>");
    Seed("function", "type4-stream",
         std::string(1, '\1') + "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1] >>" + std::string(1, '\0') +
             "{ add 2 div }");
    std::string key(32, '\0');
    for (int i = 0; i < 32; ++i) key[size_t(i)] = static_cast<char>(i * 7 + 1);
    for (int alg = 0; alg < 4; ++alg)
        Seed("decrypt_stream", "alg" + std::to_string(alg),
             std::string(1, static_cast<char>(alg)) + key + Sample(80, 9));
}

// A form with fields of every kind; document scripts as uid, field names
// and script, split at zero bytes.
void FormSeeds() {
    Seed("form_fields", "form", MakeFormFixture());
    const std::string zero(1, '\0');
    Seed("script_eval", "calc",
         "doc" + zero + "a.b" + zero + "x\\');app.alert(1);//" + zero +
             "event.value = this.getField('a.b').value + 1; app.alert(event.value);");
    Seed("script_eval", "grow", "d" + zero + "var a = []; while (1) a.push(new Array(1000).fill(1));");
    Seed("script_eval", "timers", "app.setTimeOut('1', 0); function f() { return f(); } f();");
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    gOut = argv[1];
    mkdir(gOut.c_str(), 0755);
    TempDir work;
    FilterSeeds();
    JpegSeeds();
    FaxSeeds();
    Jbig2Seeds();
    JpxSeeds(work);
    GdiplusImageSeeds();
    GifSeeds();
    FontSeeds(work);
    DocumentSeeds();
    TextSeeds();
    FormSeeds();
    printf("%d seeds in %s\n", gWritten, gOut.c_str());
    return gWritten > 0 ? 0 : 1;
}
