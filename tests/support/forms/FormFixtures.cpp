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

// Two pages of 300 x 300 points. Page 1 (object 3): t [10] a text field;
// hidden [11] (F Hidden) and noview [12] (F NoView) text fields; ro [13] a
// read-only push button; [14] a widget of no field; rotext [15] read-only
// text "abc"; ml [16] multiline "x"; cb [17] a check box with V /Yes; a
// radio group rg [18] of on [19] (on) and off [20]; rq [21] a required
// check box, on. Page 2 (object 4): last [22] a text field, maxLen 5.
std::string MakeWidgetLayerFixture() {
    auto widget = [](int page, const char *rect, const char *more) {
        return std::string("/Type /Annot /Subtype /Widget /P ") + std::to_string(page) + " 0 R /Rect [" + rect + "] " +
               more;
    };
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm 30 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R "
                  "15 0 R 16 0 R 17 0 R 19 0 R 20 0 R 21 0 R] >>");
    b.addObjectAt(4, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [22 0 R] >>");
    b.addObjectAt(10, 0, "<< /T (t) /FT /Tx /DA (/Helv 10 Tf 0 g) " + widget(3, "10 260 110 280", "/F 4") + ">>");
    b.addObjectAt(11, 0, "<< /T (hidden) /FT /Tx " + widget(3, "120 260 220 280", "/F 6") + ">>");
    b.addObjectAt(12, 0, "<< /T (noview) /FT /Tx " + widget(3, "120 230 220 250", "/F 36") + ">>");
    b.addObjectAt(13, 0, "<< /T (ro) /FT /Btn /Ff 65537 " + widget(3, "10 230 60 250", "/F 4") + ">>");
    b.addObjectAt(14, 0, "<< " + widget(3, "120 200 220 220", "/F 4") + ">>");
    b.addObjectAt(15, 0,
                  "<< /T (rotext) /FT /Tx /Ff 1 /V (abc) /DA (/Helv 10 Tf 0 g) " + widget(3, "10 200 110 220", "/F 4") +
                      ">>");
    b.addObjectAt(16, 0,
                  "<< /T (ml) /FT /Tx /Ff 4096 /V (x) /DA (/Helv 10 Tf 0 g) " + widget(3, "10 150 110 190", "/F 4") +
                      ">>");
    b.addObjectAt(17, 0,
                  "<< /T (cb) /FT /Btn /V /Yes /AS /Yes /AP << /N << /Yes 23 0 R /Off 24 0 R >> >> " +
                      widget(3, "10 120 24 134", "/F 4") + ">>");
    b.addObjectAt(18, 0, "<< /T (rg) /FT /Btn /Ff 49152 /V /on /Kids [19 0 R 20 0 R] >>");
    b.addObjectAt(19, 0,
                  "<< /Parent 18 0 R /AS /on /AP << /N << /on 23 0 R /Off 24 0 R >> >> " +
                      widget(3, "10 90 24 104", "/F 4") + ">>");
    b.addObjectAt(20, 0,
                  "<< /Parent 18 0 R /AS /Off /AP << /N << /off 23 0 R /Off 24 0 R >> >> " +
                      widget(3, "30 90 44 104", "/F 4") + ">>");
    b.addObjectAt(21, 0,
                  "<< /T (rq) /FT /Btn /Ff 2 /V /Yes /AS /Yes /AP << /N << /Yes 23 0 R /Off 24 0 R >> >> " +
                      widget(3, "10 60 24 74", "/F 4") + ">>");
    b.addObjectAt(22, 0,
                  "<< /T (last) /FT /Tx /MaxLen 5 /DA (/Helv 10 Tf 0 g) " + widget(4, "10 260 110 280", "/F 4") + ">>");
    b.addStreamAt(23, 0, "/Type /XObject /Subtype /Form /BBox [0 0 14 14]", "q 0 0 1 rg 2 2 10 10 re f Q\n");
    b.addStreamAt(24, 0, "/Type /XObject /Subtype /Form /BBox [0 0 14 14]", "q 0 G 0.5 0.5 13 13 re S Q\n");
    b.addObjectAt(30, 0,
                  "<< /Fields [10 0 R 11 0 R 12 0 R 13 0 R 15 0 R 16 0 R 17 0 R 18 0 R 21 0 R 22 0 R] "
                  "/DA (/Helv 0 Tf 0 g) >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

std::string MakePenFieldFixture() {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R 12 0 R] >> >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R 12 0 R] >>");
    b.addObjectAt(10, 0,
                  "<< /T (sign) /FT /Pen /Type /Annot /Subtype /Widget /F 4 /P 3 0 R /Rect [100 120 200 160] >>");
    b.addObjectAt(11, 0,
                  "<< /T (ro) /FT /Pen /Ff 1 /Type /Annot /Subtype /Widget /F 4 /P 3 0 R /Rect [100 40 200 80] >>");
    b.addObjectAt(12, 0,
                  "<< /T (t) /FT /Tx /DA (/Helv 10 Tf 0 g) /Type /Annot /Subtype /Widget /F 4 /P 3 0 R "
                  "/Rect [10 260 110 280] >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

std::string MakeFieldEditorFixture() {
    auto widget = [](const char *rect, const char *more) {
        return std::string("/Type /Annot /Subtype /Widget /F 4 /P 3 0 R /Rect [") + rect + "] " + more;
    };
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm 30 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R "
                  "15 0 R 16 0 R 17 0 R 18 0 R] >>");
    b.addObjectAt(10, 0, "<< /T (plain) /FT /Tx /DA (/Helv 10 Tf 0 g) " + widget("10 260 150 280", "") + ">>");
    b.addObjectAt(11, 0, "<< /T (pw) /FT /Tx /Ff 8192 /DA (/Helv 10 Tf 0 g) " + widget("10 230 150 250", "") + ">>");
    b.addObjectAt(12, 0, "<< /T (max) /FT /Tx /MaxLen 5 /DA (/Helv 10 Tf 0 g) " + widget("10 200 150 220", "") + ">>");
    b.addObjectAt(13, 0,
                  "<< /T (rot) /FT /Tx /Ff 4096 /V (ab\\ncd) /DA (/Helv 10 Tf 0 g) " +
                      widget("200 100 240 280", "/MK << /R 90 >>") + ">>");
    b.addObjectAt(14, 0, "<< /Contents (note) /DA (/Helv 10 Tf 0 g) " + widget("10 100 150 120", "") + ">>");
    b.addObjectAt(15, 0, "<< /T (ml) /FT /Tx /Ff 4096 /DA (/Helv 10 Tf 0 g) " + widget("10 130 150 190", "") + ">>");
    b.addObjectAt(16, 0,
                  "<< /T (ro) /FT /Tx /Ff 1 /V (abc) /DA (/Helv 10 Tf 0 g) " + widget("10 40 150 60", "") + ">>");
    b.addObjectAt(17, 0,
                  "<< /T (rot180) /FT /Tx /Ff 4096 /V (ab\\ncd) /DA (/Helv 10 Tf 0 g) " +
                      widget("160 10 290 60", "/MK << /R 180 >>") + ">>");
    b.addObjectAt(18, 0,
                  "<< /T (rot270) /FT /Tx /Ff 4096 /V (ab\\ncd) /DA (/Helv 10 Tf 0 g) " +
                      widget("250 100 290 280", "/MK << /R 270 >>") + ">>");
    b.addObjectAt(30, 0,
                  "<< /Fields [10 0 R 11 0 R 12 0 R 13 0 R 15 0 R 16 0 R 17 0 R 18 0 R] /DA (/Helv 0 Tf 0 g) /DR << "
                  "/Font << /Helv "
                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

std::string MakeChoiceFieldFixture() {
    auto widget = [](const char *rect, const char *more) {
        return std::string("/Type /Annot /Subtype /Widget /F 4 /P 3 0 R /Rect [") + rect + "] " + more;
    };
    auto letters = [] {
        std::string opt = "[";
        for (char c = 'a'; c <= 'j'; ++c) opt += std::string(" (") + c + ")";
        return opt + "]";
    };
    auto numbered = [](int n) {
        std::string opt = "[";
        for (int i = 0; i < n; ++i) opt += " (o" + std::to_string(i) + ")";
        return opt + "]";
    };
    const std::string ch = "/FT /Ch /DA (/Helv 10 Tf 0 g) ";
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm 30 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 600] /Annots [20 0 R 21 0 R 22 0 R 23 0 R 24 0 R "
                  "25 0 R 26 0 R 27 0 R 28 0 R] >>");
    b.addObjectAt(20, 0,
                  "<< /T (combo) " + ch + "/Ff 131072 /Opt [[(1) (One)] [(2) (Two)]] /V (2) " +
                      widget("10 560 150 576", "") + ">>");
    b.addObjectAt(21, 0,
                  "<< /T (edit) " + ch + "/Ff 393216 /Opt [(One) (Two) (Three?)] /V (One) " +
                      widget("10 530 150 546", "") + ">>");
    b.addObjectAt(22, 0,
                  "<< /T (turned) " + ch + "/Ff 131072 /Opt [(x) (y) (z)] /V (x) " +
                      widget("200 400 216 540", "/MK << /R 270 >>") + ">>");
    b.addObjectAt(23, 0,
                  "<< /T (low) " + ch + "/Ff 131072 /Opt [(p) (q) (r) (s) (t)] /V (p) " + widget("10 10 150 26", "") +
                      ">>");
    b.addObjectAt(24, 0,
                  "<< /T (many) " + ch + "/Ff 131072 /Opt " + numbered(80) + " /V (o50) " +
                      widget("10 292 150 308", "") + ">>");
    b.addObjectAt(25, 0, "<< /T (list) " + ch + "/Opt " + letters() + " " + widget("160 100 290 144", "") + ">>");
    b.addObjectAt(26, 0,
                  "<< /T (multi) " + ch + "/Ff 2097152 /Opt " + letters() + " " + widget("160 150 290 260", "") + ">>");
    b.addObjectAt(27, 0,
                  "<< /T (odd) " + ch + "/Ff 131072 /Opt [12 /Name (ok)] " + widget("10 460 150 476", "") + ">>");
    b.addObjectAt(28, 0, "<< /T (empty) " + ch + widget("10 100 150 144", "") + ">>");
    b.addObjectAt(30, 0,
                  "<< /Fields [20 0 R 21 0 R 22 0 R 23 0 R 24 0 R 25 0 R 26 0 R 27 0 R 28 0 R] /DA (/Helv 0 Tf 0 g) "
                  "/DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

std::string MakeLargeComboFixture(int n) {
    std::string opt;
    opt.reserve(size_t(n) * 10);
    for (int i = 0; i < n; ++i) opt += " (o" + std::to_string(i) + ")";
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm 30 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [20 0 R] >>");
    b.addObjectAt(20, 0,
                  "<< /T (big) /FT /Ch /Ff 131072 /DA (/Helv 10 Tf 0 g) /Opt [" + opt +
                      "] /V (o0) /Type /Annot /Subtype /Widget /F 4 /P 3 0 R /Rect [10 140 150 156] >>");
    b.addObjectAt(30, 0,
                  "<< /Fields [20 0 R] /DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
                  ">> >> >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

}  // namespace tavro::test
