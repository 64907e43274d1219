#include "support/forms/FormFixtures.h"

#include "support/PdfBuilder.h"

#include <iterator>

namespace tavro::test {
namespace {

// A widget annotation's entries on page object p.
std::string Widget(int page, const char *rect) {
    return std::string("/Type /Annot /Subtype /Widget /F 4 /P ") + std::to_string(page) + " 0 R /Rect [" + rect + "] ";
}

}  // namespace

std::string MakeFormFixture() {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm 30 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 5 0 R /Resources << /Font << /F1 6 "
                  "0 R >> >> /Annots [11 0 R 12 0 R 13 0 R 15 0 R 16 0 R 20 0 R 24 0 R 25 0 R 26 0 R 28 0 R 29 0 R "
                  "31 0 R] >>");
    b.addObjectAt(4, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 7 0 R /Resources << /Font << /F1 6 "
                  "0 R >> >> /Annots [32 0 R 33 0 R] >>");
    b.addStreamAt(5, 0, "", "BT /F1 12 Tf 20 280 Td (Page one) Tj ET\n");
    b.addObjectAt(6, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addStreamAt(7, 0, "", "BT /F1 12 Tf 20 280 Td (Page two) Tj ET\n");
    b.addObjectAt(10, 0, "<< /T (a) /FT /Tx /Kids [11 0 R 12 0 R] >>");
    b.addObjectAt(11, 0, "<< /T (b) /Parent 10 0 R " + Widget(3, "10 250 110 270") + ">>");
    b.addObjectAt(12, 0, "<< /T (c) /Parent 10 0 R /V (cv) " + Widget(3, "120 250 220 270") + ">>");
    b.addObjectAt(13, 0, "<< /T (name) /FT /Tx /V (old) /DA (/Helv 10 Tf 0 g) " + Widget(3, "10 220 110 240") + ">>");
    b.addObjectAt(14, 0, "<< /T (color) /FT /Btn /Ff 49152 /V /red /Kids [15 0 R 16 0 R] >>");
    b.addObjectAt(15, 0,
                  "<< /Parent 14 0 R /AS /red /AP << /N << /red 17 0 R /Off 18 0 R >> >> " +
                      Widget(3, "10 190 24 204") + ">>");
    b.addObjectAt(16, 0,
                  "<< /Parent 14 0 R /AS /Off /AP << /N << /blue 17 0 R /Off 18 0 R >> >> " +
                      Widget(3, "30 190 44 204") + ">>");
    b.addStreamAt(17, 0, "/Type /XObject /Subtype /Form /BBox [0 0 14 14]", "q 0 0 1 rg 2 2 10 10 re f Q\n");
    b.addStreamAt(18, 0, "/Type /XObject /Subtype /Form /BBox [0 0 14 14]", "q 0 G 0.5 0.5 13 13 re S Q\n");
    b.addObjectAt(20, 0,
                  "<< /T (pick) /FT /Ch /Ff 131072 /Opt [[(e1) (One)] [(e2) (Two)] (three)] /V (e2) " +
                      Widget(3, "10 160 110 180") + ">>");
    b.addObjectAt(21, 0, "<< /T (hidden) /FT /Tx /V (secret data) >>");
    b.addObjectAt(23, 0, "<< /T (inh) /FT /Ch /Ff 2097152 /V (y) /Opt [(x) (y)] /I [1] /Kids [24 0 R] >>");
    b.addObjectAt(24, 0, "<< /T (kid) /Parent 23 0 R " + Widget(3, "10 100 110 150") + ">>");
    b.addObjectAt(25, 0, "<< /T (sig1) /FT /Sig /V 27 0 R " + Widget(3, "150 10 250 40") + ">>");
    b.addObjectAt(26, 0, "<< /T (sig2) /FT /Sig " + Widget(3, "150 50 250 80") + ">>");
    b.addObjectAt(27, 0, "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /Contents <00> >>");
    b.addObjectAt(28, 0,
                  "<< /T (agree) /FT /Btn /V /Off /AS /Off /MK << /CA (8) >> /AP << /N << /Yes 17 0 R /Off 18 0 R >> "
                  ">> " +
                      Widget(3, "10 70 24 84") + ">>");
    b.addObjectAt(29, 0, "<< /T (go) /FT /Btn /Ff 65536 /MK << /CA (Go) >> " + Widget(3, "10 40 60 60") + ">>");
    b.addObjectAt(31, 0, "<< /T (pw) /FT /Tx /Ff 8192 " + Widget(3, "10 10 110 30") + ">>");
    b.addObjectAt(32, 0,
                  "<< /T (num) /FT /Tx /V (1234.567) /TAVROTEST_SCORE 5 /TAVROTEST_DEDUCTION 5.0 "
                  "/TAVROTEST_AUTO_CHECK_ANSWER 1 /AA << /F << /S /JavaScript /JS (AFNumber_Format\\(2, 0, 0, 0, "
                  "\"$\", true\\);) >> >> " +
                      Widget(4, "10 250 110 270") + ">>");
    b.addObjectAt(33, 0,
                  "<< /T (opt) /FT /Btn /Opt [(first) (second)] /AS /Off /AP << /N << /Yes 17 0 R /Off 18 0 R >> >> " +
                      Widget(4, "10 220 24 234") + ">>");
    b.addObjectAt(30, 0,
                  "<< /Fields [10 0 R 13 0 R 14 0 R 20 0 R 21 0 R 23 0 R 25 0 R 26 0 R 28 0 R 29 0 R 31 0 R 32 0 R 33 "
                  "0 R] /DA (/Helv 0 Tf 0 g) /CO [32 0 R] >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

std::string MakeInvoiceFormFixture() {
    const char *const names[] = {"qty1",  "price1",   "line1", "qty2",  "price2",
                                 "line2", "subtotal", "tax",   "total", "date"};
    PdfBuilder b;
    std::string annots, fields;
    const int first = 10;
    for (int i = 0; i < int(std::size(names)); ++i) {
        const int num = first + i;
        const int y = 360 - 30 * i;
        const std::string rect = "100 " + std::to_string(y) + " 250 " + std::to_string(y + 20);
        b.addObjectAt(num, 0,
                      std::string("<< /T (") + names[i] + ") /FT /Tx /DA (/Helv 10 Tf 0 g) " + Widget(3, rect.c_str()) +
                          ">>");
        annots += " " + std::to_string(num) + " 0 R";
        fields += " " + std::to_string(num) + " 0 R";
    }
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 5 0 R /Resources << /Font << /F1 6 "
                  "0 R >> >> /Annots [" +
                      annots + " ] >>");
    b.addObjectAt(4, 0, "<< /Fields [" + fields + " ] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 6 0 R >> >> >>");
    b.addStreamAt(5, 0, "", "BT /F1 12 Tf 20 380 Td (Invoice) Tj ET\n");
    b.addObjectAt(6, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

std::string MakeNoFormFixture() {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

}  // namespace tavro::test
