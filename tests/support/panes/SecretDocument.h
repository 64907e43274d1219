#pragma once
// A two-page document that hides one word in every place hidden data
// lives: the text of page 1, the catalog's Metadata, the Metadata of an
// image drawn on both pages, the Info dictionary, and an attached file's
// name and bytes. Only the bytes: it calls no engine.
#include <string>

#include "support/PdfBuilder.h"

namespace tavro::test {

inline std::string SecretDocument(const std::string &secret) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R /Metadata 8 0 R /Names << /EmbeddedFiles << /Names [(" + secret +
                ".txt) 10 0 R] >> >> >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    const std::string resources = "/Resources << /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R >> >>";
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] " + resources + " /Contents 7 0 R >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] " + resources + " /Contents 9 0 R >>");
    b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    b.addStream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                "/Metadata 11 0 R",
                std::string("\x20\x80\x80\x20", 4));
    b.addStream("", "BT /F1 16 Tf 20 250 Td (The " + secret + " word) Tj ET q 40 0 0 40 200 40 cm /Im1 Do Q");
    b.addStream("/Type /Metadata /Subtype /XML", "<x:xmpmeta><dc:title>" + secret + "</dc:title></x:xmpmeta>");
    b.addStream("", "BT /F1 16 Tf 20 250 Td (Nothing here) Tj ET q 40 0 0 40 200 40 cm /Im1 Do Q");
    b.addObject("<< /Type /Filespec /F (" + secret + ".txt) /EF << /F 12 0 R >> >>");
    b.addStream("/Type /Metadata /Subtype /XML", "<x:xmpmeta><dc:source>" + secret + "</dc:source></x:xmpmeta>");
    b.addStream("/Type /EmbeddedFile", "the " + secret + " file");
    b.addObject("<< /Title (" + secret + ") /Author (" + secret + ") >>");
    b.setTrailer("Root", "1 0 R");
    b.setTrailer("Info", "13 0 R");
    return b.build();
}

}  // namespace tavro::test
