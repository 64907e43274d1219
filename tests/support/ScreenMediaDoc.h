#pragma once
// A one-page document whose screen annotation 40 plays a clip through a
// rendition (object 41) with two subtitles: 100 to 300 ms over
// (110, 510)-(190, 590) and 400 to 600 ms over (210, 410)-(290, 490), both
// inside the annotation's rectangle (100, 400)-(300, 600).
#include <string>

#include "support/PagesDocument.h"

namespace tavro::test {

constexpr int kScreenAnnot = 40;

inline std::string ScreenMediaDocument() {
    PdfBuilder b;
    b.addObjectAt(kScreenAnnot, 0, "<< /Type /Annot /Subtype /Screen /Rect [100 400 300 600] /A 41 0 R >>");
    b.addObjectAt(41, 0, "<< /S /Rendition /OP 0 /AN 40 0 R /R 42 0 R >>");
    b.addObjectAt(42, 0,
                  "<< /S /MR /C << /S /MCD /CT (audio/wav) /D << /Type /Filespec /F (clip.wav) >> >> "
                  "/TAVRO_SUBTITLES [ << /Range [100 300] /QuadPoints [110 590 190 590 110 510 190 510] >> "
                  "<< /Range [400 600] /QuadPoints [210 490 290 490 210 410 290 410] >> ] >>");
    return PagesDocument(b, {"/MediaBox [0 0 612 792] /Annots [40 0 R]"});
}

}  // namespace tavro::test
