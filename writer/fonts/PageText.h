#pragma once
// Text written onto a page by the font manager: a content stream laid out
// in a box, appended to the page's content after the page's own, which is
// kept between a save and a restore of the graphics state; the fonts go
// into the page's resources (and the form's default resources).
#include <string>

class CDocUpdateEditor;

namespace tavro {

struct PageTextOptions {
    std::string font;  // a font name or tag, empty for the default fonts
    double size = 12;
    int mode = 1;
    int flags = 0;
    int comb = 0;
    int rotation = 0;
};

// Page n (from 1) gets the text in box (x1, y1, x2, y2); false when the
// page or the editor's fonts are missing or no text was laid out.
bool WritePageText(CDocUpdateEditor *editor, int page, const double box[4], const std::u16string &text,
                   const PageTextOptions &options);

}  // namespace tavro
