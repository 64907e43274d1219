#pragma once
// A document whose pages say which they are ("Marker pageN", Helvetica 24
// points, under a black bar), so the text of a printed copy tells which
// pages it holds and in what order.
#include <string>
#include <vector>

#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"

namespace tavro::test {

inline std::string MarkerPages(int count, const std::string &mediaBox = "[0 0 612 792]") {
    PdfBuilder b;
    b.addObjectAt(20, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::vector<std::string> pages;
    for (int n = 1; n <= count; ++n) {
        const int stream = b.addStream("", "0 0 0 rg 72 600 200 20 re f BT /F1 24 Tf 72 500 Td (Marker page" +
                                               std::to_string(n) + ") Tj ET");
        pages.push_back("/MediaBox " + mediaBox + " /Resources << /Font << /F1 20 0 R >> >> /Contents " +
                        std::to_string(stream) + " 0 R");
    }
    return PagesDocument(b, pages);
}

}  // namespace tavro::test
