#pragma once
// A document of portrait A4 pages (595 x 842), each turned by rotate and
// drawing one shared empty content stream (object 3); pages are objects 10
// onwards, the catalog object 1 with catalogExtra in it, and extra adds
// objects 4 to 9 of the test's own. Header only.
#include <functional>
#include <string>

#include "support/PdfBuilder.h"

namespace tavro::test {

inline std::string A4Pages(int count, const std::string &catalogExtra = "", int rotate = 0,
                           const std::function<void(PdfBuilder &)> &extra = nullptr) {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
    std::string kids;
    for (int i = 0; i < count; ++i) kids += std::to_string(10 + i) + " 0 R ";
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
    b.addStreamAt(3, 0, "", "");
    if (extra) extra(b);
    for (int i = 0; i < count; ++i)
        b.addObjectAt(10 + i, 0,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 3 0 R /Resources << >> /Rotate " +
                          std::to_string(rotate) + " >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

}  // namespace tavro::test
