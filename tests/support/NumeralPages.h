#pragma once
// A document whose pages show their number in large figures (Helvetica,
// 300 points, black) and a small filled square near the top-left corner, so
// a picture of the view tells which page it shows and where.
#include <string>
#include <vector>

#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"

namespace tavro::test {

inline std::string NumeralPagesDocument(int pageCount, const std::string &mediaBox = "[0 0 612 792]") {
    PdfBuilder b;
    const int font = 20;
    b.addObjectAt(font, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::vector<std::string> pages;
    for (int n = 1; n <= pageCount; ++n) {
        const std::string content =
            "0 0 0 rg 36 720 36 36 re f BT /F1 300 Tf 150 250 Td (" + std::to_string(n) + ") Tj ET";
        const int stream = b.addStream("", content);
        pages.push_back("/MediaBox " + mediaBox + " /Resources << /Font << /F1 " + std::to_string(font) +
                        " 0 R >> >> /Contents " + std::to_string(stream) + " 0 R");
    }
    return PagesDocument(b, pages);
}

}  // namespace tavro::test
