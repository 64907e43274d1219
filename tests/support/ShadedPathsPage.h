#pragma once
// One A4 page of many small shaded paths, as plotting packages draw a
// surface: a grid of cells, each a form XObject that fills its rectangle
// with a pattern of a free-form triangle-mesh shading (two triangles whose
// corners take colours from a function), outlined after it.
#include <algorithm>
#include <string>

#include "support/PdfBuilder.h"

namespace tavro::test {

inline std::string ShadedPathsPage(int columns = 24, int rows = 16) {
    PdfBuilder b;
    auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
    auto num = [](double v) { return std::to_string(v); };
    constexpr double kCellW = 18, kCellH = 36, kLeft = 80, kBottom = 140;
    const int function = b.addObject("<< /FunctionType 2 /Domain [0 1] /C0 [0 0.5 0] /C1 [1 1 0] /N 1 >>");
    // A vertex: flag byte, 16-bit x and y over the cell, 16-bit t.
    auto vertex = [](int x, int y, int t) {
        std::string v(1, '\0');
        for (int c : {x, y, t}) v += std::string{char((c >> 8) & 0xFF), char(c & 0xFF)};
        return v;
    };
    std::string xobjects, content = "0.3985 w 0 G\n";
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int t0 = (r * columns + c) * 65535 / (rows * columns);
            const int t1 = std::min(65535, t0 + 65535 / columns);
            const std::string mesh = vertex(0, 0, t0) + vertex(65535, 0, t1) + vertex(0, 65535, t1) +
                                     vertex(65535, 0, t1) + vertex(65535, 65535, t0) + vertex(0, 65535, t1);
            const int shading = b.addStream("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 "
                                            "/BitsPerComponent 16 /BitsPerFlag 8 /Decode [0 " +
                                                num(kCellW) + " 0 " + num(kCellH) + " 0 1] /Function " + ref(function),
                                            mesh, true);
            const int pattern = b.addObject("<< /Type /Pattern /PatternType 2 /Shading " + ref(shading) + " >>");
            const int form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 " + num(kCellW) + " " + num(kCellH) +
                                             "] /Resources << /Pattern << /P " + ref(pattern) + " >> >>",
                                         "/Pattern cs /P scn 0 0 " + num(kCellW) + " " + num(kCellH) + " re f", true);
            const std::string name = "/X" + std::to_string(r * columns + c);
            xobjects += name + " " + ref(form) + " ";
            const double x = kLeft + c * kCellW, y = kBottom + r * kCellH;
            content += "q 1 0 0 1 " + num(x) + " " + num(y) + " cm " + name + " Do Q " + num(x) + " " + num(y) + " " +
                       num(kCellW) + " " + num(kCellH) + " re S\n";
        }
    }
    const int stream = b.addStream("", content, true);
    const int pages = b.addObject("");
    const int page = b.addObject("<< /Type /Page /Parent " + ref(pages) +
                                 " /MediaBox [0 0 595.28 841.89] /Resources << /XObject << " + xobjects +
                                 ">> >> /Contents " + ref(stream) + " >>");
    b.addObjectAt(pages, 0, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 1 >>");
    const int cat = b.addObject("<< /Type /Catalog /Pages " + ref(pages) + " >>");
    b.setTrailer("Root", ref(cat));
    return b.build();
}

}  // namespace tavro::test
