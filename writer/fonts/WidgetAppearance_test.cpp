// Appearances of form-field widgets built with the editor's font manager:
// what each field kind draws, and the saved widgets pass qpdf and draw as
// the reference renderer draws them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "content/EngineConfig.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/XRefTable.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/FormFieldTree.h"
#include "document/PageAnnotation.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/PageRender.h"
#include "support/engine/StreamTestSupport.h"
#include "support/engine/TestAppearanceEditor.h"
#include "support/writer/ContentTokens.h"
#include "support/writer/FontSession.h"
#include "writer/update/UpdateAppearanceEditor.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

// The form's entries after its fields.
const char kAcroForm[] =
    "/DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont "
    "/Helvetica /Encoding /WinAnsiEncoding >> /ZaDb << /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >> >> "
    ">>";

// A page of 400 x 300 with the widgets (each its own field) as annotations.
std::string FormPdf(const std::vector<std::string> &widgets) {
    PdfBuilder b;
    std::string refs;
    for (size_t i = 0; i < widgets.size(); ++i) refs += std::to_string(4 + i) + " 0 R ";
    b.addObject("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + refs + "] " + kAcroForm + " >> >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Annots [" + refs + "] >>");
    for (size_t i = 0; i < widgets.size(); ++i)
        b.addObject("<< /Type /Annot /Subtype /Widget /P 3 0 R /T (f" + std::to_string(i) + ") " + widgets[i] + " >>");
    // After the widgets: a button icon, a red square of 10 x 20 units.
    b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 10 20]", "1 0 0 rg 0 0 10 20 re f");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

struct Form {
    explicit Form(const std::vector<std::string> &widgets)
        : s(std::string("fontFile NanumGothic ") + kNanumGothicPath + "\n", FormPdf(widgets)) {
        if (!s.session) return;
        PDFValue catalog;
        s.xref()->fetch(1, 0, &catalog);
        catalog.getDict()->getResolved("AcroForm", &acroForm);
        catalog.clear();
        list = s.session->writer->getDocument()->getPage(1)->getAnnotList(true);
        // Standard fonts in mode 2, as the editor sets it.
        s.fonts->SetFontFallback(1);
    }
    const PDFDict *form() { return acroForm->isDict() ? acroForm->getDict() : nullptr; }

    FontSession s;
    ScopedValue acroForm;
    PageAnnotationList *list = nullptr;
};

// The appearance stream the build left, as text.
std::string Content(PageAnnotation *a, int target = -1) {
    const PDFValue &v = target == 1 ? a->onAppearance : target == 0 ? a->offAppearance : a->appearance;
    return v.isStream() ? ReadAll(v.getStream()) : std::string("<none>");
}

int Count(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

const char kCheckOutline[] = "230 196 m";

}  // namespace

// What each kind of field draws, built in memory.
TEST(WidgetAppearance, EachFieldKindDrawsItsContent) {
    struct Case {
        const char *name;
        std::string widget;
        int target;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::string bordered = " /MK << /BC [0 0 0] >> ";
    const std::vector<Case> cases = {
        {"check box on",
         "/FT /Btn /Rect [0 0 20 20] /V /Yes /AS /Yes /DA (/ZaDb 0 Tf 0 g)" + bordered,
         -1,
         {"0.5 0.5 19 19 re s", kCheckOutline},
         {}},
        {"check box off",
         "/FT /Btn /Rect [0 0 20 20] /V /Off /AS /Off /DA (/ZaDb 0 Tf 0 g)" + bordered,
         -1,
         {"0.5 0.5 19 19 re s"},
         {kCheckOutline}},
        {"check box on state",
         "/FT /Btn /Rect [0 0 20 20] /V /Off /DA (/ZaDb 0 Tf 0 g)" + bordered,
         1,
         {kCheckOutline},
         {}},
        {"check box cross",
         "/FT /Btn /Rect [0 0 20 20] /V /Yes /AS /Yes /DA (/ZaDb 0 Tf 1 0 0 rg) "
         "/MK << /CA (8) >>",
         -1,
         {"1 0 0 RG", " m ", " l s"},
         {kCheckOutline}},
        {"radio, round beveled border",
         "/FT /Btn /Ff 49152 /Rect [0 0 20 20] /V /A /AS /A /BS << /S /B /W 2 >> "
         "/DA (/ZaDb 0 Tf 0 g)" +
             bordered,
         -1,
         {"1 w\n", "0.5 0.5 0.5 RG\n16.01 16.01 m", "0 0 0 rg 15.33 10 m", "c\nf\n"},
         {" re s"}},
        {"radio off",
         "/FT /Btn /Ff 49152 /Rect [0 0 20 20] /V /B /AS /Off /DA (/ZaDb 0 Tf 0 g)" + bordered,
         -1,
         {" c\n", "s\n"},
         {" rg 15.33 10 m", "c\nf\n"}},
        {"right",
         "/FT /Tx /Q 2 /Rect [0 0 100 20] /V (Hi) /DA (/Helv 10 Tf 0 g)",
         -1,
         {"1 0 0 1 88.56 -12.62 Tm\n<4869>Tj"},
         {}},
        {"inset text field",
         "/FT /Tx /Rect [0 0 100 20] /V (Hi) /BS << /S /I /W 2 >> /DA (/Helv 10 Tf 0 g)"
         " /MK << /BC [0 0 1] >>",
         -1,
         {"0 0 m\n0 20 l\n", "2 2 96 16 re W n", "/Helv 10 Tf", "<4869>Tj"},
         {}},
        {"password",
         "/FT /Tx /Ff 8192 /Rect [0 0 100 20] /V (secret) /DA (/Helv 12 Tf 0 g)",
         -1,
         {"<2A2A2A2A2A2A>Tj"},
         {"<736563726574>"}},
        {"comb of five holding three, right",
         "/FT /Tx /Ff 16777216 /MaxLen 5 /Q 2 /Rect [0 0 100 20] /V (abc) "
         "/DA (/Helv 12 Tf 0 g)" +
             bordered,
         -1,
         {"20.3 0.5 m 20.3 19.5 l", "79.7 0.5 m 79.7 19.5 l", "1 0 0 1 45.665 -12.33 Tm\n<61>Tj",
          "1 0 0 1 85.2 -12.33 Tm\n<63>Tj"},
         {}},
        {"max length cuts the value",
         "/FT /Tx /MaxLen 3 /Rect [0 0 100 20] /V (abcdef) /DA (/Helv 12 Tf 0 g)",
         -1,
         {"<616263>Tj"},
         {"<61626364"}},
        {"auto size fills the height",
         "/FT /Tx /Rect [0 0 300 30] /V (Big) /DA (/Helv 0 Tf 0 g)",
         -1,
         {"/Helv 24.6 Tf"},
         {}},
        {"centred",
         "/FT /Tx /Q 1 /Rect [0 0 100 20] /V (Hi) /DA (/Helv 10 Tf 0 g)",
         -1,
         {"1 0 0 1 44.28 -12.62 Tm\n<4869>Tj"},
         {}},
        {"multi-line",
         "/FT /Tx /Ff 4096 /Rect [0 0 60 60] /V (one two three four) /DA (/Helv 10 Tf 0 g)",
         -1,
         {"1 0 0 1 0 -9.31 Tm\n<6F6E65>Tj\n19.46 0 Td <74776F>Tj", "1 0 0 1 0 -22.96 Tm\n<7468726565>Tj"},
         {}},
        {"rotated a quarter",
         "/FT /Tx /Rect [0 0 20 100] /V (Up) /DA (/Helv 10 Tf 0 g) /MK << /R 90 >>",
         -1,
         {"0 1 -1 0 1 1 cm", "<5570>Tj"},
         {}},
        {"rotated three quarters",
         "/FT /Tx /Rect [0 0 20 100] /V (Down) /DA (/Helv 10 Tf 0 g) /MK << /R 270 >>",
         -1,
         {"0 -1 1 0 19 99 cm", "<446F776E>Tj"},
         {}},
        {"default value", "/FT /Tx /Rect [0 0 100 20] /DV (Was) /DA (/Helv 10 Tf 0 g)", -1, {"<576173>Tj"}, {}},
        {"combo shows the option's text",
         "/FT /Ch /Ff 131072 /Rect [0 0 100 20] /V (k2) "
         "/Opt [[(k1) (One)] [(k2) (Two)]] /DA (/Helv 10 Tf 0 g)",
         -1,
         {"<54776F>Tj"},
         {"<6B32>"}},
        {"list with the second row chosen",
         "/FT /Ch /Rect [0 0 100 40] /Opt [(One) (Two) (Three)] /I [1] "
         "/DA (/Helv 10 Tf 0 g)",
         -1,
         {"0.6 0.757 0.855 rg\n0 18 100 11 re f", "<4F6E65>Tj", "<54776F>Tj", "<5468726565>Tj"},
         {}},
        {"list scrolled by TI",
         "/FT /Ch /Rect [0 0 100 40] /Opt [(One) (Two) (Three)] /TI 2 /V (Three) "
         "/DA (/Helv 10 Tf 0 g)",
         -1,
         {"<5468726565>Tj", "0.6 0.757 0.855 rg"},
         {"<4F6E65>"}},
        {"push button caption",
         "/FT /Btn /Ff 65536 /Rect [0 0 100 20] /DA (/Helv 10 Tf 0 g) "
         "/MK << /CA (Send) /BG [0.8 0.8 0.8] >>",
         -1,
         {"0.8 0.8 0.8 rg\n0 0 100 20 re f", "/Helv 10 Tf", "<53656E64>Tj"},
         {}},
        {"push button icon only",
         "/FT /Btn /Ff 65536 /Rect [0 0 100 40] /DA (/Helv 10 Tf 0 g) /MK << /TP 1 /I ICON /CA (Go) >>",
         -1,
         {"q \nq 2 0 0 2 40 0 cm /FRM Do Q\nQ\n"},
         {"Tj"}},
        {"push button caption below the icon",
         "/FT /Btn /Ff 65536 /Rect [0 0 100 40] /DA (/Helv 10 Tf 0 g) /MK << /TP 2 /I ICON /CA (Go) >>",
         -1,
         {"q 1.5 0 0 1.5 42.5 10 cm /FRM Do Q\n", "<476F>Tj"},
         {}},
        {"push button caption right of a stretched icon",
         "/FT /Btn /Ff 65536 /Rect [0 0 100 40] /DA (/Helv 10 Tf 0 g) /MK << /TP 4 /I ICON /CA (Go) /IF << /S /A "
         ">> >>",
         -1,
         {"q 5 0 0 2 0 0 cm /FRM Do Q\n", "<476F>Tj"},
         {}},
        {"no size draws no text", "/FT /Tx /Rect [0 0 0 0] /V (abc) /DA (/Helv 0 Tf 0 g)", -1, {}, {"Tx", " re "}},
    };
    std::vector<std::string> widgets;
    const std::string icon = std::to_string(4 + cases.size()) + " 0 R";
    for (const Case &c : cases) {
        std::string w = c.widget;
        if (size_t at = w.find("ICON"); at != std::string::npos) w.replace(at, 4, icon);
        widgets.push_back(w);
    }
    Form f(widgets);
    ASSERT_TRUE(f.s.fonts);
    ASSERT_EQ(f.list->getCount(), int(cases.size()));
    TestAppearanceEditor editor;
    editor.fonts = f.s.fonts;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        PageAnnotation *a = f.list->getAnnot(int(i));
        PDFValue obj;
        f.s.xref()->fetch(a->ref.num, a->ref.gen, &obj);
        a->buildWidgetAppearance(obj.getDict(), obj.getDict(), f.form(), &editor, c.target);
        obj.clear();
        const std::string content = Content(a, c.target);
        for (const std::string &p : c.present)
            EXPECT_NE(content.find(p), std::string::npos) << c.name << ": " << p << "\n" << content;
        for (const std::string &p : c.absent)
            EXPECT_EQ(content.find(p), std::string::npos) << c.name << ": " << p << "\n" << content;
    }
}

// Values from the file that would make huge or endless drawings.
TEST(WidgetAppearance, HostileValuesStayBounded) {
    std::string manyOptions;
    for (int i = 0; i < 3000; ++i) manyOptions += "(o" + std::to_string(i) + ") ";
    const std::vector<std::string> widgets = {
        "/FT /Tx /Ff 16777216 /MaxLen 2147483647 /Rect [0 0 100 20] /V (abc) /DA (/Helv 12 Tf 0 g) "
        "/MK << /BC [0 0 0] >>",
        "/FT /Ch /Rect [0 0 100 40] /Opt [(One) (Two)] /TI 1000000 /I [-1 7 1] /DA (/Helv 10 Tf 0 g)",
        "/FT /Ch /Rect [0 0 100 40] /Opt [" + manyOptions + "] /DA (/Helv 0 Tf 0 g)",
        "/FT /Btn /Rect [0 0 0 0] /V /Yes /AS /Yes /DA (/ZaDb 0 Tf 0 g) /MK << /BC [0 0 0] >>",
        "/FT /Zz /Rect [0 0 50 20] /V (x) /MK << /BG [1 0 0] >>",
        "/FT /Tx /Rect [0 0 100 20] /V (x) /DA (/Nope 9 Tf 0 g) /MK << /R 45 >>",
    };
    Form f(widgets);
    ASSERT_TRUE(f.s.fonts);
    TestAppearanceEditor editor;
    editor.fonts = f.s.fonts;
    std::vector<std::string> built;
    EngineMessages messages;
    for (int i = 0; i < f.list->getCount(); ++i) {
        PageAnnotation *a = f.list->getAnnot(i);
        PDFValue obj;
        f.s.xref()->fetch(a->ref.num, a->ref.gen, &obj);
        a->buildWidgetAppearance(obj.getDict(), obj.getDict(), f.form(), &editor, -1);
        obj.clear();
        built.push_back(Content(a));
    }
    ASSERT_EQ(built.size(), widgets.size());
    // A divider per point of width at most.
    EXPECT_LE(Count(built[0], " m "), 99);
    EXPECT_NE(built[0].find("<61>Tj"), std::string::npos) << built[0];
    EXPECT_EQ(built[0].find(" -3."), std::string::npos) << "every letter in a cell of its own";
    // The scroll position is clamped to the last row; bad indexes are skipped.
    EXPECT_NE(built[1].find("<54776F>Tj"), std::string::npos) << built[1];
    EXPECT_EQ(built[1].find("<4F6E65>"), std::string::npos) << built[1];
    EXPECT_EQ(Count(built[1], "re f"), 1) << built[1];
    // Rows past the box are not drawn.
    EXPECT_LE(Count(built[2], "Tj"), 10);
    EXPECT_EQ(built[3], "%\n");
    EXPECT_EQ(built[4], "%\n1 0 0 rg\n0 0 50 20 re f\n");
    EXPECT_TRUE(messages.has("Unknown field type")) << messages.joined();
    // An unknown font falls back to the default one; R rounds down to quarters.
    EXPECT_NE(built[5].find("<78>Tj"), std::string::npos) << built[5];
    EXPECT_EQ(built[5].find(" cm 0 1 -1 0"), std::string::npos) << built[5];
}

// Widgets of every kind saved through the editor: the file passes qpdf,
// mutool draws it without a message and as we draw it.
TEST(WidgetAppearanceReference, SavedWidgetsDrawAsTheReferenceDraws) {
    REQUIRE_TOOL("mutool", "qpdf");
    std::vector<std::string> widgets = {
        "/FT /Btn /Rect [20 250 40 270] /V /Yes /AS /Yes /DA (/ZaDb 0 Tf 0 g) /MK << /BC [0 0 0] /BG [1 1 1] >>",
        "/FT /Btn /Rect [50 250 70 270] /V /Off /AS /Off /DA (/ZaDb 0 Tf 0 g) /MK << /BC [0 0 0] >>",
        "/FT /Btn /Ff 49152 /Rect [80 250 100 270] /V /A /AS /A /BS << /S /B /W 2 >> /DA (/ZaDb 0 Tf 0 0 1 rg) "
        "/MK << /BC [0 0 1] >>",
        "/FT /Btn /Ff 49152 /Rect [110 250 130 270] /V /A /AS /A /DA (/ZaDb 0 Tf 0 g) /MK << /BC [0 0 0] /CA (n) >>",
        "/FT /Tx /Rect [150 250 380 275] /V (Plain text, left) /DA (/Helv 12 Tf 0 g) /MK << /BC [0 0 0] >>",
        "/FT /Tx /Q 1 /Rect [20 210 200 235] /V (Centred) /BS << /S /I /W 2 >> /DA (/Helv 0 Tf 0 0 0.5 rg) "
        "/MK << /BC [0.5 0.5 0.5] /BG [0.95 0.95 0.8] >>",
        "/FT /Tx /Ff 16777216 /MaxLen 5 /Q 2 /Rect [220 210 380 235] /V (abc) /DA (/Helv 14 Tf 0 g) "
        "/MK << /BC [0 0 0] >>",
        "/FT /Tx /Ff 8192 /Rect [20 170 200 195] /V (secret) /DA (/Helv 12 Tf 0 g) /MK << /BC [0 0 0] >>",
        "/FT /Tx /Ff 4096 /Rect [220 130 380 195] /V (A longer value that wraps over lines of the box) "
        "/DA (/Helv 10 Tf 0 g) /MK << /BC [0 0 0] >>",
        "/FT /Tx /Rect [20 20 45 160] /V (Rotated) /DA (/Helv 12 Tf 0 g) /MK << /R 90 /BC [0 0 0] >>",
        "/FT /Tx /Rect [55 20 80 160] /V (Rotated) /DA (/Helv 12 Tf 0 g) /MK << /R 270 /BC [0 0 0] >>",
        "/FT /Ch /Ff 131072 /Rect [100 130 200 155] /V (k2) /Opt [[(k1) (One)] [(k2) (Two)]] /DA (/Helv 12 Tf 0 g) "
        "/MK << /BC [0 0 0] >>",
        "/FT /Ch /Rect [100 40 200 115] /Opt [(One) (Two) (Three) (Four)] /I [1] /DA (/Helv 12 Tf 0 g) "
        "/MK << /BC [0 0 0] >>",
        "/FT /Btn /Ff 65536 /Rect [220 40 380 70] /DA (/Helv 12 Tf 0 g) /MK << /CA (Send) /BG [0.8 0.8 0.8] "
        "/BC [0 0 0] >> /BS << /S /B /W 2 >>",
        "/FT /Btn /Ff 65536 /Rect [220 78 380 122] /DA (/Helv 10 Tf 0 g) /MK << /TP 2 /I ICON /CA (With icon) "
        "/BC [0 0 0] >>",
    };
    const std::string icon = std::to_string(4 + widgets.size()) + " 0 R";
    for (std::string &w : widgets)
        if (size_t at = w.find("ICON"); at != std::string::npos) w.replace(at, 4, icon);
    TempDir dir;
    const std::string path = dir.file("widgets.pdf");
    {
        Form f(widgets);
        ASSERT_TRUE(f.s.fonts);
        XTavroIncrementalWriter &w = *f.s.session->writer;
        UpdateAppearanceEditor editor(f.s.editor());
        for (int i = 0; i < f.list->getCount(); ++i) {
            PageAnnotation *a = f.list->getAnnot(i);
            XPDObj *obj = w.EditObject(a->ref.num, a->ref.gen);
            ASSERT_TRUE(obj && obj->value.isDict()) << i;
            PDFDict *d = obj->value.getDict();
            PDFValue ap;
            ap.initDict(f.s.xref());
            ScopedValue ft, ff;
            d->getResolved("FT", &ft);
            d->getResolved("Ff", &ff);
            if (ft->isName("Btn") && !(ff->isInt() && (ff->getInt() & 65536))) {
                // Check boxes and radios: both states, the on state named by AS.
                ScopedValue as;
                d->getResolved("AS", &as);
                const std::string on = as->isName() && !as->isName("Off") ? as->getName() : "Yes";
                a->buildWidgetAppearance(d, d, f.form(), &editor, 1);
                a->buildWidgetAppearance(d, d, f.form(), &editor, 0);
                ASSERT_TRUE(a->onAppearance.isXPDObj() && a->offAppearance.isXPDObj()) << widgets[size_t(i)];
                PDFValue states;
                states.initDict(f.s.xref());
                states.getDict()->set(on.c_str(), a->onAppearance);
                states.getDict()->set("Off", a->offAppearance);
                ap.getDict()->set("N", states);
            } else {
                a->buildWidgetAppearance(d, d, f.form(), &editor, -1);
                ASSERT_TRUE(a->appearance.isXPDObj()) << widgets[size_t(i)];
                ap.getDict()->set("N", a->appearance);
            }
            d->set("AP", ap);
        }
        f.s.fonts->FinishFonts();
        ASSERT_GT(f.s.editor()->Save(path.c_str(), false), 0);
    }
    // Drawn with the installed fonts standing for the standard ones.
    SystemFontsConfig systemFonts;
    EXPECT_EQ(QpdfProblems(path), "");
    EXPECT_EQ(MutoolDrawMessages(path), "");
    EngineDocument saved(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
    ASSERT_TRUE(saved.isOk());
    const auto result = tavro::test::CompareFirstPageWithMutool(&saved, path, "saved-widgets");
    EXPECT_TRUE(result.ok) << result.message;
}

// A form of another program filled through its field tree: values set,
// appearances rebuilt and saved as an incremental update; the Korean value
// is written through the installed Korean font.
TEST(WidgetAppearanceCorpusReference, CorpusFormFilledThroughItsFieldTree) {
    REQUIRE_TOOL("mutool", "qpdf");
    REQUIRE_CORPUS();
    const std::string folder = CorpusFolder();
    const std::string source = folder + "/py-pdf-sample-files/012-libreoffice-form_libreoffice-form.pdf";
    std::ifstream in(source, std::ios::binary);
    ASSERT_TRUE(in) << source;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::pair<std::string, std::u16string>> values = {
        {"First Name", u"\uAE40\uBBFC\uC218 Kim"},
        {"Last Name", u"Smith"},
        {"First Name_2", u"Bob and Alice on two lines of the box"},
        {"Nationality", u"German"},
    };
    TempDir out;
    const std::string path = out.file("filled.pdf");
    {
        FontSession s(std::string("fontFile NanumGothic ") + kNanumGothicPath + "\n", bytes);
        ASSERT_TRUE(s.fonts);
        s.fonts->SetFontFallback(1);
        XTavroIncrementalWriter &w = *s.session->writer;
        EngineDocument *doc = w.getDocument();
        ASSERT_NE(doc->getPage(1)->getAnnotList(true), nullptr);
        FormFieldTree tree(doc);
        ScopedValue catalog, acroForm;
        s.xref()->fetch(s.xref()->getRootNum(), s.xref()->getRootGen(), &catalog);
        catalog->dictGetResolved("AcroForm", &acroForm);
        ASSERT_TRUE(acroForm->isDict());
        UpdateAppearanceEditor editor(s.editor());
        for (const auto &[name, value] : values) {
            // Full names are UTF-16BE with the byte-order mark.
            const tavro::DynStringPtr wanted = tavro::MakeDynString("\xFE\xFF");
            for (char c : name) wanted->appendBytes(std::string{'\0', c}.data(), 2);
            const int index = tree.findFieldByName(wanted.get());
            ASSERT_GE(index, 0) << name;
            FormFieldNode *field = tree.getField(index);
            ASSERT_EQ(field->getWidgetCount(), 1) << name;
            PageAnnotation *widget = field->getWidget(0);
            XPDObj *obj = w.EditObject(widget->ref.num, widget->ref.gen);
            ASSERT_TRUE(obj && obj->value.isDict()) << name;
            ASSERT_EQ(field->setValue(&obj->value, value.c_str()), 1) << name;
            PDFDict *d = obj->value.getDict();
            widget->buildWidgetAppearance(d, d, acroForm->getDict(), &editor, -1);
            ASSERT_TRUE(widget->appearance.isXPDObj()) << name;
            PDFValue ap;
            ap.initDict(s.xref());
            ap.getDict()->set("N", widget->appearance);
            d->set("AP", ap);
        }
        s.fonts->FinishFonts();
        ASSERT_GT(s.editor()->Save(path.c_str(), false), 0);
    }
    // The update follows the original bytes.
    std::ifstream saved(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    ASSERT_GT(written.size(), bytes.size());
    EXPECT_EQ(written.compare(0, bytes.size(), bytes), 0);
    EXPECT_EQ(QpdfProblems(path), "");
    std::string text;
    EXPECT_EQ(MutoolDrawMessages(path), "");
    ASSERT_EQ(RunTool("mutool draw -q -F txt -o - " + path + " 2>/dev/null", &text), 0);
    for (const char *shown : {"\xEA\xB9\x80\xEB\xAF\xBC\xEC\x88\x98 Kim", "Smith", "German", "Bob and"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
}
