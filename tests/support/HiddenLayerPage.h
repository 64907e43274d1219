#pragma once
// One page whose resources name a layer that is off ("/OC /Off BDC ...
// EMC" hides what it marks) and F1, Helvetica in WinAnsi: for text drawn
// before, inside and after a hidden layer.
#include <functional>
#include <string>

#include "support/PdfBuilder.h"

namespace tavro::test {

// Objects 1 to 6 are taken (5 the font, 6 the layer); extra adds more
// and extraResources more resource entries (such as "/XObject << ... >>").
inline std::string HiddenLayerPage(const std::string &mediaBox, const std::string &content,
                                   const std::string &extraResources = "",
                                   const std::function<void(PdfBuilder &)> &extra = nullptr) {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R] /D << /OFF [6 0 R] >> >> >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox +
                      " /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> /Properties << /Off 6 0 R >> " +
                      extraResources + " >> >>");
    b.addStreamAt(4, 0, "", content);
    b.addObjectAt(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    b.addObjectAt(6, 0, "<< /Type /OCG /Name (Off) >>");
    if (extra) extra(b);
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

}  // namespace tavro::test
