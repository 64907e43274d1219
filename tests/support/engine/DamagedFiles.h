#pragma once
// Documents damaged as real files are: for the repairs of document loading.
#include <string>

#include "support/PdfBuilder.h"

namespace tavro::test {

// Three pages whose top page-tree node (object 2, which the catalog names)
// is missing, as in a file cut short: page "First" (object 7, first in the
// file) and node 8 (pages "Second" and "Third") name it as their parent.
// With orphans false nothing names it.
inline std::string LostPagesNodeDocument(bool orphans = true) {
    PdfBuilder b;
    const std::string parent = orphans ? "/Parent 2 0 R " : "";
    auto page = [&](int num, const std::string &parentEntry, int content) {
        b.addObjectAt(num, 0,
                      "<< /Type /Page " + parentEntry + "/MediaBox [0 0 200 200] /Contents " + std::to_string(content) +
                          " 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
    };
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    page(7, parent, 4);
    b.addObjectAt(8, 0, "<< /Type /Pages " + parent + "/Kids [3 0 R 9 0 R] /Count 2 >>");
    page(3, "/Parent 8 0 R ", 10);
    page(9, "/Parent 8 0 R ", 11);
    b.addStreamAt(4, 0, "", "BT /F1 24 Tf 20 100 Td (First) Tj ET");
    b.addStreamAt(10, 0, "", "BT /F1 24 Tf 20 100 Td (Second) Tj ET");
    b.addStreamAt(11, 0, "", "BT /F1 24 Tf 20 100 Td (Third) Tj ET");
    b.addObjectAt(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// A one-page file cut short inside its last object, the page's Flate
// content stream: the file ends (no table, no trailer) after about half the
// compressed data, which decodes to text beginning "Kept words" and then
// breaks off.
inline std::string CutShortDocument() {
    std::string content = "BT /F1 18 Tf 20 150 Td (Kept words) Tj ET\n";
    // Numbers that compress poorly, so half the data is well past the text.
    for (int i = 0; i < 400; ++i) content += std::to_string(i * 7919 % 10007) + " 0 0 1 1 re\n";
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                  " /Resources << /Font << /F1 5 0 R >> >> >>");
    b.addObjectAt(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addStreamAt(4, 0, "", content, true);
    b.setTrailer("Root", "1 0 R");
    const std::string whole = b.build();
    const size_t data = whole.find("stream", size_t(b.offsetOf(4)));
    const size_t end = whole.find("endstream", data);
    return whole.substr(0, data + (end - data) / 2);
}

}  // namespace tavro::test
