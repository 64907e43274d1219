#pragma once
// A file of 100 x 100 pages, each showing a black bar 10 points high whose
// width (10 points per page number) tells the pages apart.
#include <string>

#include "support/PdfBuilder.h"

namespace tavro::test {

inline std::string NumberedPages(int count) {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int p = 0; p < count; ++p) kids += std::to_string(3 + 2 * p) + " 0 R ";
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
    for (int p = 0; p < count; ++p) {
        b.addObjectAt(3 + 2 * p, 0,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents " + std::to_string(4 + 2 * p) +
                          " 0 R >>");
        b.addStreamAt(4 + 2 * p, 0, "", "0 g 10 10 " + std::to_string(10 * (p + 1)) + " 10 re f");
    }
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

}  // namespace tavro::test
