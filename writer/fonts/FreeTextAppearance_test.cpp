// Free-text appearances of plain text laid out by the editor's font
// manager: colours, alignment, typewriters, growth and rotation; saved
// ones pass qpdf and draw as the reference renderer draws them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/EngineConfig.h"
#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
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

std::string NotesPdf(const std::vector<std::string> &notes) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    std::string refs;
    for (size_t i = 0; i < notes.size(); ++i) refs += std::to_string(4 + i) + " 0 R ";
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Annots [" + refs + "] >>");
    for (const std::string &n : notes) b.addObject("<< /Type /Annot /Subtype /FreeText /P 3 0 R " + n + " >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

struct Notes {
    explicit Notes(const std::vector<std::string> &notes) : s("", NotesPdf(notes)) {
        if (s.session) list = s.session->writer->getDocument()->getPage(1)->getAnnotList(true);
    }
    FontSession s;
    PageAnnotationList *list = nullptr;
};

std::string Described(const PDFDict *d, const char *key) {
    ScopedValue v;
    d->getResolved(key, &v);
    return Describe(v.get());
}

}  // namespace

TEST(FreeTextAppearance, PlainTextLayouts) {
    struct Case {
        const char *name;
        std::string note;
        bool grow;
        std::vector<std::string> present;
        std::vector<std::string> absent;
        std::string rect;  // after the build, when given
    };
    const std::vector<Case> cases = {
        {"plain",
         "/Rect [10 10 110 40] /Contents (Hello) /DA (/Helv 12 Tf 1 0 0 rg) /C [1 1 0]",
         false,
         {"q\n1 1 0 rg\n1 0 0 RG\n1 w\n0.5 0.5 99 29 re b\n1 1 98 28 re\nW n\n", "1 0 0 rg", "/Helv 12 Tf"},
         {},
         ""},
        {"red on red turns black",
         "/Rect [10 10 110 40] /Contents (Hi) /DA (/Helv 12 Tf 1 0 0 rg) /C [1 0 0]",
         false,
         {"0 0 0 rg\n0 Tr"},
         {"1 0 0 rg\n0 Tr"},
         ""},
        {"black on black turns white",
         "/Rect [10 10 110 40] /Contents (Hi) /DA (/Helv 12 Tf 0 g) /C [0 0 0]",
         false,
         {"1 1 1 rg\n0 Tr"},
         {},
         ""},
        {"DS centres and keeps the DA size",
         "/Rect [10 10 110 40] /Contents (Hi) /Q 0 /DA (/Helv 12 Tf 0 g) /DS (font-size:0pt; text-align:center)",
         false,
         {"/Helv 12 Tf", "1 0 0 1 42.84 -11.17 Tm"},
         {},
         ""},
        {"no text, background only",
         "/Rect [10 10 110 40] /C [0 0 1] /Border [0 0 0]",
         false,
         {"q\n0 0 1 rg\n0 0 100 30 re f\nQ\n"},
         {"BT"},
         ""},
        {"typewriter grows to the right and is not clipped",
         "/Rect [10 200 20 220] /IT /FreeTextTypewriter /Contents (A long typed line) /DA (/Helv 12 Tf 0 g) "
         "/Border [0 0 0]",
         true,
         {"q\n1 0 0 1 0.0000 20.0000 cm\n"},
         {"W n"},
         "[10.0 200.0 "},
        {"grows downwards keeping its top",
         "/Rect [10 250 80 280] /Contents (one two three four five six seven) /DA (/Helv 12 Tf 0 g)",
         true,
         {"q\n1 0 0 1 1.5000 "},
         {},
         "[10.0 "},
        {"rotated a quarter",
         "/Rect [10 10 40 110] /Rotate 90 /Contents (Up) /DA (/Helv 12 Tf 0 g) /Border [0 0 0]",
         true,
         {"q\n0 1 -1 0 0.0000 0.0000 cm\n"},
         {},
         ""},
        {"box of no size", "/Rect [10 10 10 10] /Contents (Hi) /DA (/Helv 12 Tf 0 g)", false, {}, {"BT"}, ""},
        {"callout: a knee, an open arrow at the point, the rectangle kept",
         "/Rect [10 10 210 110] /IT /FreeTextCallout /CL [20 20 60 60 110 60] /LE /OpenArrow /RD [100 20 0 0] "
         "/Contents (Callout) /DA (/Helv 12 Tf 0 0 1 rg)",
         false,
         {"q\n0 0 1 RG\n1 w\n10 10 m\n50 50 l\n100 50 l\nS\n", "13.036 19.4 m\n10.707 10.707 l\n19.4 13.036 l\n"},
         {},
         "[10 10 210 110]"},
        {"callout: a square ending shortens the line and is filled with IC",
         "/Rect [10 10 210 110] /CL [20 20 120 20] /LE /Square /IC [1 0 0] /RD [100 20 0 0] /Contents (Box) "
         "/DA (/Helv 12 Tf 0 g)",
         false,
         {"1 0 0 rg\n", "11 10 m\n110 10 l\nS\n"},
         {},
         ""},
        {"callout of one point and of none drawn without a line",
         "/Rect [10 10 110 40] /CL [20 20] /Contents (Hi) /DA (/Helv 12 Tf 0 g) /Border [0 0 0]",
         false,
         {},
         {" m\n"},
         ""},
    };
    std::vector<std::string> notes;
    for (const Case &c : cases) notes.push_back(c.note);
    Notes n(notes);
    ASSERT_TRUE(n.s.fonts);
    ASSERT_EQ(n.list->getCount(), int(cases.size()));
    TestAppearanceEditor editor;
    editor.fonts = n.s.fonts;
    EngineMessages messages;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        PageAnnotation *a = n.list->getAnnot(int(i));
        PDFValue obj;
        n.s.xref()->fetch(a->ref.num, a->ref.gen, &obj);
        a->buildAppearance(obj.getDict(), nullptr, c.grow ? 1 : 0, &editor, nullptr, nullptr);
        ASSERT_TRUE(a->appearance.isStream()) << c.name;
        const std::string content = ReadAll(a->appearance.getStream());
        for (const std::string &p : c.present)
            EXPECT_NE(content.find(p), std::string::npos) << c.name << ": " << p << "\n" << content;
        for (const std::string &p : c.absent)
            EXPECT_EQ(content.find(p), std::string::npos) << c.name << ": " << p << "\n" << content;
        const std::string rect = Described(obj.getDict(), "Rect");
        if (!c.rect.empty()) {
            EXPECT_EQ(rect.rfind(c.rect, 0), 0u) << c.name << ": " << rect;
        }
        obj.clear();
    }
    EXPECT_TRUE(messages.has("Free text box of no size")) << messages.joined();
}

// Rich contents: in the simple mode inside border and background, and in
// the rich layout, where italic lines reaching beyond the box widen RD; the
// editor's baseline places the text along it.
TEST(FreeTextAppearance, RichContentsLayouts) {
    const std::string body = "<body style=\"font-family:Helvetica;font-size:12pt\">";
    struct Case {
        const char *name;
        std::string note;
        bool grow, baseline;
        std::vector<std::string> present;
        std::string rect, rd;  // prefixes after the build, when given
    };
    const std::vector<Case> cases = {
        {"simple mode",
         "/Rect [10 10 210 60] /C [1 1 0.8] /Contents (plain bold) /RC (" + body + "<p>plain <b>bold</b></p></body>)",
         false,
         false,
         {"1 1 0.8 rg", "W n", "/Helv 12 Tf", "/HeBo 12 Tf", "<626F6C64>Tj"},
         "[10 10 210 60]",
         ""},
        {"rich layout widens RD",
         "/Rect [10 10 210 60] /Border [0 0 0] /RC (" + body + "<p><i>leaf</i></p></body>)",
         false,
         false,
         {"q\n1 0 0 1 2.0400 50.0000 cm\n", "/HeOb 12 Tf"},
         "[7.96 10.0 220.056 60.0]",
         "[2.04 0.0 10.056 0.0]"},
        {"typewriter grows to the right",
         "/Rect [10 10 20 30] /IT /FreeTextTypewriter /RC (" + body + "<p>typed words</p></body>)",
         true,
         false,
         {"/Helv 12 Tf"},
         "[10.0 ",
         ""},
        {"along the editor's baseline",
         "/Rect [0 0 1 1] /Border [0 0 0] /_BASELINE_ [50 50 50 150] /RC (" + body + "<p>up</p></body>)",
         true,
         true,
         {"q\n0.0000 1.0000 -1.0000 0.0000 "},
         "",
         ""},
        {"plain text along the baseline",
         "/Rect [0 0 1 1] /Border [0 0 0] /_BASELINE_ [50 50 150 50] /Contents (flat) /DA (/Helv 10 Tf 0 g)",
         true,
         true,
         {"q\n1.0000 0.0000 0.0000 1.0000 0.0000 "},
         "[50.0 ",
         ""},
    };
    std::vector<std::string> notes;
    for (const Case &c : cases) notes.push_back(c.note);
    Notes n(notes);
    ASSERT_TRUE(n.s.fonts);
    TestAppearanceEditor editor;
    editor.fonts = n.s.fonts;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        PageAnnotation *a = n.list->getAnnot(int(i));
        PDFValue obj;
        n.s.xref()->fetch(a->ref.num, a->ref.gen, &obj);
        n.s.fonts->baselineRequest = c.baseline;
        a->buildAppearance(obj.getDict(), nullptr, c.grow ? 1 : 0, &editor, nullptr, nullptr);
        n.s.fonts->baselineRequest = false;
        ASSERT_TRUE(a->appearance.isStream()) << c.name;
        const std::string content = ReadAll(a->appearance.getStream());
        for (const std::string &p : c.present)
            EXPECT_NE(content.find(p), std::string::npos) << c.name << ": " << p << "\n" << content;
        EXPECT_EQ(content.find("(plain bold)"), std::string::npos) << c.name;
        if (!c.rect.empty()) {
            const std::string rect = Described(obj.getDict(), "Rect");
            EXPECT_EQ(rect.rfind(c.rect, 0), 0u) << c.name << ": " << rect;
        }
        if (!c.rd.empty()) {
            EXPECT_EQ(Described(obj.getDict(), "RD"), c.rd) << c.name;
        }
        obj.clear();
    }
}

// Free texts saved through the editor draw as the reference draws them.
TEST(FreeTextAppearanceReference, SavedNotesDrawAsTheReferenceDraws) {
    REQUIRE_TOOL("mutool", "qpdf");
    const std::vector<std::string> notes = {
        "/Rect [20 220 200 280] /Contents (A yellow note with red text that wraps) /DA (/Helv 14 Tf 1 0 0 rg) "
        "/C [1 1 0.6] /Q 1",
        "/Rect [220 220 380 280] /Contents (Dashed border) /DA (/Helv 12 Tf 0 0 1 rg) /BS << /W 2 /S /D /D [3 2] >> "
        "/RD [4 4 4 4]",
        "/Rect [20 120 40 200] /IT /FreeTextTypewriter /Contents (Typed text) /DA (/Helv 12 Tf 0 g) /Border [0 0 0]",
        "/Rect [220 20 260 200] /Rotate 90 /Contents (Turned a quarter) /DA (/Helv 12 Tf 0 g) /C [0.9 0.9 1]",
        "/Rect [20 20 200 100] /Contents (\\376\\377\\256\\100\\273\\374) /DA (/NanumGothic 14 Tf 0 g) "
        "/C [0.9 1 0.9]",
        "/Rect [220 120 380 200] /C [0.8 0.9 1] /RC (<body style=\"font-family:Helvetica;font-size:11pt\"><p>Rich "
        "<b>bold</b> <i>italic</i> <span style=\"text-decoration:underline;color:#CC0000\">red</span></p>"
        "<p style=\"text-align:right\">right</p></body>)",
    };
    TempDir dir;
    const std::string path = dir.file("notes.pdf");
    {
        FontSession s(std::string("fontFile NanumGothic ") + kNanumGothicPath + "\n", NotesPdf(notes));
        ASSERT_TRUE(s.fonts);
        XTavroIncrementalWriter &w = *s.session->writer;
        UpdateAppearanceEditor editor(s.editor());
        PageAnnotationList *list = w.getDocument()->getPage(1)->getAnnotList(true);
        ASSERT_EQ(list->getCount(), int(notes.size()));
        for (int i = 0; i < list->getCount(); ++i) {
            PageAnnotation *a = list->getAnnot(i);
            XPDObj *obj = w.EditObject(a->ref.num, a->ref.gen);
            ASSERT_TRUE(obj && obj->value.isDict()) << i;
            PDFDict *d = obj->value.getDict();
            a->buildAppearance(d, nullptr, 1, &editor, nullptr, nullptr);
            ASSERT_TRUE(a->appearance.isXPDObj()) << notes[size_t(i)];
            PDFValue ap;
            ap.initDict(s.xref());
            ap.getDict()->set("N", a->appearance);
            d->set("AP", ap);
        }
        s.fonts->FinishFonts();
        ASSERT_GT(s.editor()->Save(path.c_str(), false), 0);
    }
    EXPECT_EQ(QpdfProblems(path), "");
    std::string text;
    EXPECT_EQ(MutoolDrawMessages(path), "");
    ASSERT_EQ(RunTool("mutool draw -q -F txt -o - " + path + " 2>/dev/null", &text), 0);
    EXPECT_NE(text.find("\xEA\xB9\x80\xEB\xAF\xBC"), std::string::npos) << text;
    SystemFontsConfig systemFonts;
    EngineDocument saved(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
    ASSERT_TRUE(saved.isOk());
    const auto result = tavro::test::CompareFirstPageWithMutool(&saved, path, "saved-free-text");
    EXPECT_TRUE(result.ok) << result.message;
}
