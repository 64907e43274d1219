// Fault pages of annotations drawn without appearance streams: a form
// that asks for new appearances and gives none (a text field with a set
// size, one sized to fit, a checked box), a free text with no appearance,
// ink whose Rect misses its points and areas marked for redaction.
#include <string>
#include <vector>

#include "support/PdfBuilder.h"
#include "support/engine/FaultPages.h"

namespace tavro::test {

namespace {

// The page's annotations as objects 4 on, each with /P; the form's
// fields are the widgets among them.
std::string AnnotationPage(const std::vector<std::string> &annots, const std::string &fields,
                           const std::string &formEntries) {
    PdfBuilder b;
    std::string refs;
    for (size_t i = 0; i < annots.size(); ++i) refs += std::to_string(4 + i) + " 0 R ";
    b.addObject("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields + "] " + formEntries + " >> >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 240 120] /Annots [" + refs + "] >>");
    for (const std::string &a : annots) b.addObject("<< /Type /Annot /P 3 0 R /F 4 " + a + " >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// Field text and its frame in the substitute face, compared on blocks:
// each reader sets the lines a little higher or lower; missing text is far
// beyond these.
ImageTolerance FieldText() { return ImageTolerance{8, 64, 0.08}; }

}  // namespace

void AddFormFaultPages(std::vector<FaultPage> &pages) {
    const std::string form =
        "/NeedAppearances true /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv << /Type /Font /Subtype /Type1 "
        "/BaseFont /Helvetica /Encoding /WinAnsiEncoding >> /ZaDb << /Type /Font /Subtype /Type1 /BaseFont "
        "/ZapfDingbats >> >> >>";
    pages.push_back({{"form-need-appearances",
                      AnnotationPage({"/Subtype /Widget /FT /Tx /T (name) /V (Jane 851.5) /DA (/Helv 18 Tf 0 0 1 rg) "
                                      "/Rect [10 70 230 110] /MK << /BC [1 0 0] /BG [0.9 0.9 0.9] >>",
                                      "/Subtype /Widget /FT /Btn /T (agree) /V /Yes /AS /Yes /DA (/ZaDb 0 Tf 0 g) "
                                      "/Rect [10 20 30 40] /MK << /BC [0 0 0] /CA (4) >>",
                                      "/Subtype /Widget /FT /Tx /T (auto) /V (Fitted) /Rect [60 10 230 50] "
                                      "/MK << /BC [0 0 0] >>"},
                                     "4 0 R 5 0 R 6 0 R", form)},
                     FieldText(),
                     true});
    pages.push_back({{"freetext-no-appearance",
                      AnnotationPage({"/Subtype /FreeText /Contents (Free text\\rnote) /DA (/Helv 40 Tf 1 0 0 rg) "
                                      "/Rect [10 5 230 115]"},
                                     "", form)},
                     FieldText(),
                     true});
    pages.push_back({{"ink-outside-rect",
                      AnnotationPage({"/Subtype /Ink /Rect [0 0 10 10] /C [0 0 1] /BS << /W 4 >> "
                                      "/InkList [[20 20 60 100] [60 100 100 20] [100 20 140 100] [140 100 180 20]]"},
                                     "", "")},
                     FieldText()});
    pages.push_back({{"redact-no-appearance", AnnotationPage({"/Subtype /Redact /Rect [20 20 120 100]",
                                                              "/Subtype /Redact /Rect [140 20 220 100] /OC [0 0 1]"},
                                                             "", "")},
                     FieldText()});
}

}  // namespace tavro::test
