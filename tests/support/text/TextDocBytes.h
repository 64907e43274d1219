#pragma once
// Documents for tests of page text: pages of given content with the
// standard fonts F1 Helvetica, F2 Times-Roman and F3 Courier, and F4 and F5
// two-byte fonts (horizontal and vertical writing) whose codes are the
// UTF-16 values they show (strings from Utf16Hex), an optional rotation
// per page and article threads. Only the bytes: widget tests include it
// without the engine's headers.
#include <string>
#include <vector>

#include "support/PdfBuilder.h"

namespace tavro::test {

struct TextPageSpec {
    std::string content;
    int rotate = 0;
    double width = 300, height = 300;
};

// One bead: the page (from 0) and its rectangle in user space.
struct TextBead {
    int page;
    double x0, y0, x1, y1;
};

// A string of two-byte codes for F4 and F5: <00410042...>.
inline std::string Utf16Hex(const std::u16string &text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "<";
    for (char16_t c : text)
        for (int shift = 12; shift >= 0; shift -= 4) out += digits[(c >> shift) & 0xF];
    return out + ">";
}

// Right-to-left text as a page shows it: its glyphs drawn from left to
// right in the reverse of the order they are read (text of one direction).
inline std::u16string DrawnOrder(const std::u16string &logical) {
    return std::u16string(logical.rbegin(), logical.rend());
}

// Every two-byte code maps to the same UTF-16 value.
inline std::string IdentityToUnicode() {
    std::string s = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Ident def "
                    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def "
                    "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
    static const char digits[] = "0123456789ABCDEF";
    for (int block = 0; block < 256; block += 64) {
        s += "64 beginbfrange\n";
        for (int hi = block; hi < block + 64; ++hi) {
            const std::string h = {digits[hi >> 4], digits[hi & 15]};
            s += "<" + h + "00> <" + h + "FF> <" + h + "00>\n";
        }
        s += "endbfrange\n";
    }
    return s + "endcmap CMapName currentdict /CMap defineresource pop end end";
}

inline std::string TwoByteFont(const char *encoding, int toUnicode) {
    return std::string("<< /Type /Font /Subtype /Type0 /BaseFont /TestSans /Encoding /") + encoding + " /ToUnicode " +
           std::to_string(toUnicode) +
           " 0 R /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /TestSans "
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 "
           "/FontDescriptor << /Type /FontDescriptor /FontName /TestSans /Flags 4 /FontBBox [0 -200 1000 800] "
           "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >> >>] >>";
}

inline std::string TextDocBytes(const std::vector<TextPageSpec> &pages,
                                const std::vector<std::vector<TextBead>> &threads = {}) {
    PdfBuilder b;
    const int n = int(pages.size());
    // 1 catalog, 2 pages, 3-5 standard fonts, 6-7 two-byte fonts, 8 their
    // ToUnicode map, then per page the page and its content.
    constexpr int kFirstPage = 9;
    b.addObject("");
    std::string kids;
    for (int i = 0; i < n; ++i) kids += std::to_string(kFirstPage + 2 * i) + " 0 R ";
    b.addObject("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
    for (const char *font : {"Helvetica", "Times-Roman", "Courier"})
        b.addObject(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + font +
                    " /Encoding /WinAnsiEncoding >>");
    b.addObject(TwoByteFont("Identity-H", 8));
    b.addObject(TwoByteFont("Identity-V", 8));
    b.addStream("", IdentityToUnicode());
    for (int i = 0; i < n; ++i) {
        const TextPageSpec &p = pages[size_t(i)];
        b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(p.width) + " " +
                    std::to_string(p.height) + "] /Rotate " + std::to_string(p.rotate) + " /Contents " +
                    std::to_string(kFirstPage + 1 + 2 * i) +
                    " 0 R /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R /F5 7 0 R >> >> >>");
        b.addStream("", p.content);
    }
    std::string threadRefs;
    int next = kFirstPage + 2 * n;
    for (const auto &beads : threads) {
        const int thread = next++;
        const int first = next;
        next += int(beads.size());
        threadRefs += std::to_string(thread) + " 0 R ";
        b.addObjectAt(thread, 0, "<< /Type /Thread /F " + std::to_string(first) + " 0 R >>");
        for (size_t k = 0; k < beads.size(); ++k) {
            const TextBead &bd = beads[k];
            int nextBead = first + int((k + 1) % beads.size());
            b.addObjectAt(first + int(k), 0,
                          "<< /Type /Bead /T " + std::to_string(thread) + " 0 R /N " + std::to_string(nextBead) +
                              " 0 R /P " + std::to_string(kFirstPage + 2 * bd.page) + " 0 R /R [" +
                              std::to_string(bd.x0) + " " + std::to_string(bd.y0) + " " + std::to_string(bd.x1) + " " +
                              std::to_string(bd.y1) + "] >>");
        }
    }
    b.addObjectAt(
        1, 0, "<< /Type /Catalog /Pages 2 0 R" + (threadRefs.empty() ? "" : " /Threads [" + threadRefs + "]") + " >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

}  // namespace tavro::test
