// The form-wide side of the widget layer in a real page view: the highlight
// and focus-frame switches and their pixels, the form commands of the Edit
// tab through the prompt seam (form data out and into a pristine copy,
// flattening after the required-field check), submit actions saved as
// XFDF, reformatting after a change, going to a field, and the flash.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/UndoStack.h"
#include "commands/CommandIds.h"
#include "core/PDFValue.h"
#include "document/LinkAction.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/forms/FormFixtures.h"
#include "support/view/WidgetLayerViewTest.h"

namespace tavro::test {
namespace {

// One page of 300 x 300 points: name [10] "Ada"; a hidden required text
// field [11] and a shown one, req [12], both empty; city [13] "Oslo".
std::string MakeRequiredFormFixture() {
    auto widget = [](const char *rect, const char *more) {
        return std::string("/Type /Annot /Subtype /Widget /P 3 0 R /DA (/Helv 10 Tf 0 g) /Rect [") + rect + "] " + more;
    };
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm 30 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R 12 0 R 13 0 R] >>");
    b.addObjectAt(10, 0, "<< /T (name) /FT /Tx /V (Ada) " + widget("10 260 150 280", "/F 4") + ">>");
    b.addObjectAt(11, 0, "<< /T (secret) /FT /Tx /Ff 2 " + widget("10 230 150 250", "/F 6") + ">>");
    b.addObjectAt(12, 0, "<< /T (req) /FT /Tx /Ff 2 " + widget("10 200 150 220", "/F 4") + ">>");
    b.addObjectAt(13, 0, "<< /T (city) /FT /Tx /V (Oslo) " + widget("10 170 150 190", "/F 4") + ">>");
    b.addObjectAt(30, 0, "<< /Fields [10 0 R 11 0 R 12 0 R 13 0 R] /DA (/Helv 0 Tf 0 g) >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class WidgetFormTest : public WidgetLayerTest {
protected:
    bool Checked(int id) {
        CmdUI state;
        EXPECT_TRUE(view->OnUpdateCmd(id, state));
        return state.checked;
    }
    bool Enabled(int id) {
        CmdUI state;
        EXPECT_TRUE(view->OnUpdateCmd(id, state));
        return state.enabled;
    }
    // Pixels of the normal field tint (a blue wash over white).
    int TintPixels() {
        const std::vector<uint32_t> pixels = LayerPixels();
        return int(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
            const int r = (p >> 16) & 0xFF, b = p & 0xFF;
            return b > r + 20;
        }));
    }
    TempDir dir;
};

TEST_F(WidgetFormTest, TheHighlightAndFocusFrameSwitchAsTheEventSays) {
    Make(MakeWidgetLayerFixture());
    struct Case {
        intptr_t arg;
        bool highlight, frame;
    } cases[] = {
        {2, false, true},   {2, true, true},    // toggled twice: as it was
        {0, false, true},   {5, true, true},    // off, any other value on
        {102, true, false}, {102, true, true},  // the focus frame the same way
        {100, true, false}, {101, true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(layer->OnDocEvent(DOC_EVENT_FIELD_HIGHLIGHT, c.arg), 0);
        EXPECT_EQ(layer->GetHighlightFields(), c.highlight) << c.arg;
        EXPECT_EQ(layer->GetShowFocusFrame(), c.frame) << c.arg;
    }
    // 261 is the toggle, checked while the tints show, and they go and come.
    const int tinted = TintPixels();
    EXPECT_GT(tinted, 1000);
    EXPECT_TRUE(Checked(kCmdHighlightFields));
    EXPECT_TRUE(view->OnCmdMsg(kCmdHighlightFields));
    EXPECT_FALSE(Checked(kCmdHighlightFields));
    EXPECT_EQ(TintPixels(), 0);
    view->OnCmdMsg(kCmdHighlightFields);
    EXPECT_EQ(TintPixels(), tinted);
}

TEST_F(WidgetFormTest, FlatteningStopsAtTheFirstShownEmptyRequiredFieldAndLeavesTheForm) {
    Make(MakeRequiredFormFixture());
    EXPECT_TRUE(Enabled(kCmdFlattenFormData));
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    view->OnCmdMsg(kCmdFlattenFormData);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 2u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].caption, "Flattening All Form Fields");
    EXPECT_EQ(ui.prompt.messageBoxes()[0].buttons, plat::Buttons::YesNo);
    EXPECT_EQ(ui.prompt.messageBoxes()[1].text, "Required input form field is empty!");
    EXPECT_EQ(ui.prompt.messageBoxes()[1].caption, "Required Form Field");
    EXPECT_EQ(ui.prompt.messageBoxes()[1].icon, plat::Icon::Warning);
    // The hidden required field is passed over.
    EXPECT_EQ(layer->GetFocusedWidget(), 12);
    EXPECT_EQ(form()->GetFieldCount(), 4);
    EXPECT_EQ(book->m_modified, 0);

    // The flash runs on the timers, never on a sleep: five frames drawn in
    // the warm and cool colours 100 ms apart, then it stops.
    EXPECT_TRUE(layer->IsFlashing());
    EXPECT_TRUE(ui.timers.sleeps().empty());
    auto orange = [&] {
        const std::vector<uint32_t> p = LayerPixels();
        return std::count(p.begin(), p.end(), 0xFFFFC878u);
    };
    auto blue = [&] {
        const std::vector<uint32_t> p = LayerPixels();
        return std::count(p.begin(), p.end(), 0xFF78C8FFu);
    };
    EXPECT_GT(orange(), 100);
    ui.timers.advance(std::chrono::milliseconds(100));
    EXPECT_GT(blue(), 100);
    ui.timers.advance(std::chrono::milliseconds(400));
    EXPECT_FALSE(layer->IsFlashing());
    EXPECT_EQ(orange(), 0);

    // Typed into, the field is no longer empty when flattening commits it:
    // flattened, the undo stack cleared.
    EXPECT_EQ(layer->FindEmptyRequiredField(), 12);
    ASSERT_TRUE(layer->IsEditorOpen());
    Type(u"x");
    ui.prompt.answerMessageBox(plat::Answer::No);
    view->OnCmdMsg(kCmdFlattenFormData);
    EXPECT_EQ(form()->GetFieldCount(), 4);
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    view->OnCmdMsg(kCmdFlattenFormData);
    window->drain();
    EXPECT_EQ(form()->GetFieldCount(), 0);
    EXPECT_EQ(book->m_undoStack->GetCount(), 0);
    EXPECT_EQ(book->m_modified, 1);
    EXPECT_FALSE(Enabled(kCmdFlattenFormData));
    // The values as they were are kept with the document.
    const std::string kept = book->LoadPrivateFormData();
    EXPECT_EQ(kept.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<", 0), 0u) << kept;
    EXPECT_NE(kept.find("Oslo"), std::string::npos);
}

TEST_F(WidgetFormTest, FormDataExportedByTheCommandImportsIntoAPristineCopy) {
    const std::string pdf = MakeRequiredFormFixture();
    Make(pdf);
    book->m_displayName = u"my.form.pdf";
    form()->SetFieldValue(form()->FindFieldByName(u"req"), u"filled");
    const std::string fdf = dir.file("values.FDF");
    ui.prompt.answerFileDialog(plat::FileDialogResult{{fdf}, 0});
    view->OnCmdMsg(kCmdExportFormData);
    ASSERT_EQ(ui.prompt.fileDialogs().size(), 1u);
    EXPECT_EQ(ui.prompt.fileDialogs()[0].fileName, "my.form");

    view.reset();
    book.reset();
    Make(pdf);
    EXPECT_EQ(Value(u"req"), u"");
    ui.prompt.answerFileDialog(plat::FileDialogResult{{fdf}, 0});
    view->OnCmdMsg(kCmdImportFormData);
    EXPECT_EQ(Value(u"req"), u"filled");
    EXPECT_EQ(Value(u"name"), u"Ada");
    EXPECT_EQ(Value(u"city"), u"Oslo");
}

TEST_F(WidgetFormTest, ASubmitActionSavesTheChosenFieldsAsXfdfLocally) {
    Make(MakeRequiredFormFixture());
    struct Case {
        const char *what;
        std::vector<std::string> fields;  // "(name)" a string, "/x" a name, else a reference
        int32_t flags;
        bool name, city;
    } cases[] = {
        {"no field named: every field", {}, 0, true, true},
        {"one by name", {"(city)"}, 0, false, true},
        {"one by reference, excluded", {"10"}, 1, false, true},
        {"unknown entries skipped", {"(nowhere)", "99", "/x"}, 0, false, false},
    };
    for (const Case &c : cases) {
        LinkSubmitForm action;
        action.flags = c.flags;
        for (const std::string &e : c.fields) {
            ScopedValue v;
            if (e[0] == '(')
                v->initString(DynString::fromBytes(e.data() + 1, int(e.size()) - 2));
            else if (e[0] == '/')
                v->initName(e.c_str() + 1);
            else
                v->initRef(std::stoi(e), 0);
            action.fields.append(&v);
        }
        const std::string out = dir.file(std::string("submit") + std::to_string(&c - cases) + ".xfdf");
        ui.prompt.answerFileDialog(plat::FileDialogResult{{out}, 0});
        EXPECT_EQ(view->OnDocEvent(DOC_EVENT_ACTION, reinterpret_cast<intptr_t>(&action)), 1) << c.what;
        const std::string xml = ReadAll(out);
        EXPECT_EQ(xml.find("Ada") != std::string::npos, c.name) << c.what << xml;
        EXPECT_EQ(xml.find("Oslo") != std::string::npos, c.city) << c.what << xml;
    }
    EXPECT_EQ(ui.prompt.fileDialogs().back().title, "Export form data");
    EXPECT_EQ(ui.prompt.fileDialogs().back().defaultExtension, "xfdf");
    // A cancelled dialog still takes the action.
    LinkSubmitForm action;
    ui.prompt.answerFileDialog(std::nullopt);
    EXPECT_EQ(view->OnDocEvent(DOC_EVENT_ACTION, reinterpret_cast<intptr_t>(&action)), 1);
}

TEST_F(WidgetFormTest, EventsGoToFieldsAndReformatWithoutAForm) {
    Make(MakeWidgetLayerFixture());
    const std::u16string last = u"last", none = u"nowhere", empty;
    view->OnDocEvent(DOC_EVENT_GOTO_FIELD, reinterpret_cast<intptr_t>(&last));
    EXPECT_EQ(layer->GetFocusedWidget(), 22);
    view->OnDocEvent(DOC_EVENT_GOTO_FIELD, reinterpret_cast<intptr_t>(&none));
    view->OnDocEvent(DOC_EVENT_GOTO_FIELD, reinterpret_cast<intptr_t>(&empty));
    EXPECT_EQ(layer->GetFocusedWidget(), 22);
    // The field after a widget, and a field by index.
    view->OnDocEvent(DOC_EVENT_FOCUS_NEXT_FIELD, 10);
    EXPECT_NE(layer->GetFocusedWidget(), 10);
    EXPECT_NE(layer->GetFocusedWidget(), 22);
    view->OnDocEvent(DOC_EVENT_FIELD_FOCUS, form()->FindFieldByName(u"t"));
    EXPECT_EQ(layer->GetFocusedWidget(), 10);
    // A script's message reaches the picture exchange; the command's answer.
    const std::u16string message = u"POPUPWEBVIEW;x";
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    EXPECT_EQ(layer->OnDocEvent(DOC_EVENT_APP_MESSAGE, reinterpret_cast<intptr_t>(&message)), 0);
    EXPECT_EQ(ui.prompt.messageBoxes().back().text, "POPUPWEBVIEW;x");

    view.reset();
    book.reset();
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] >> >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
    b.setTrailer("Root", "1 0 R");
    Make(b.build());
    EXPECT_EQ(layer->OnDocEvent(DOC_EVENT_FIELD_CHANGED, 0), 0);
    EXPECT_EQ(layer->OnDocEvent(DOC_EVENT_FIELD_CHANGED, 7), 0);
    EXPECT_FALSE(Enabled(kCmdFlattenFormData));
    EXPECT_TRUE(Enabled(kCmdHighlightFields));
}

class WidgetFormTestReference : public WidgetFormTest {};

TEST_F(WidgetFormTestReference, AnXfdfExportIsWellFormedAndAFlattenedFormDrawsAsBefore) {
    REQUIRE_TOOL("mutool", "qpdf", "xmllint");
    Make(MakeRequiredFormFixture());
    // The values written draw their appearances: the picture to keep.
    form()->SetFieldValue(form()->FindFieldByName(u"req"), u"Required & <done>");
    form()->SetFieldValue(form()->FindFieldByName(u"city"), u"Bergen");
    FlushFormChanges(*book);
    book->m_modified = 1;
    const std::string xfdf = dir.file("values.xfdf");
    ui.prompt.answerFileDialog(plat::FileDialogResult{{xfdf}, 0});
    view->OnCmdMsg(kCmdExportFormData);
    std::string out;
    EXPECT_EQ(RunTool(CommandLine({"xmllint", "--noout", xfdf}) + " 2>&1", &out), 0) << out;
    EXPECT_NE(ReadAll(xfdf).find("Bergen"), std::string::npos);

    const std::string before = dir.file("before.pdf"), after = dir.file("after.pdf");
    ASSERT_TRUE(book->SaveCopyAs(before));
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    view->OnCmdMsg(kCmdFlattenFormData);
    ASSERT_EQ(form()->GetFieldCount(), 0);
    ASSERT_TRUE(book->SaveCopyAs(after));
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", after}) + " 2>&1", &out), 0) << out;
    EXPECT_EQ(
        RunTool(CommandLine({"qpdf", "--qdf", "--object-streams=disable", after, dir.file("after-qdf.pdf")}) + " 2>&1",
                &out),
        0)
        << out;
    // No widget stays, the hidden one neither: flattening draws what shows
    // and takes every field off the page and out of the form.
    const std::string qdf = ReadAll(dir.file("after-qdf.pdf"));
    EXPECT_EQ(qdf.find("/Subtype /Widget"), std::string::npos);
    EXPECT_EQ(qdf.find("(secret)"), std::string::npos);
    std::string fields;
    RunTool(CommandLine({"mutool", "show", after, "trailer/Root/AcroForm/Fields"}) + " 2>/dev/null", &fields);
    EXPECT_TRUE(fields == "null\n" || fields == "[ ]\n") << fields;
    RgbImage a, b;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(before, 1, 72, &a, &error)) << error;
    ASSERT_TRUE(MutoolRenderRgb(after, 1, 72, &b, &error)) << error;
    ImageTolerance tolerance;
    const ComparisonResult result = CompareWithReference(b, a, tolerance, "flattened-form");
    EXPECT_TRUE(result.ok) << result.message;
}

}  // namespace
}  // namespace tavro::test
