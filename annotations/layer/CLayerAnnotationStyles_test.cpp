// The Annotation Edit tab's styles on the selected annotations of a real
// view: what each request writes into the annotations and models, one
// undo group per request that gives the old values back, the default
// styles, and the common values the tab is shown.
#include <gtest/gtest.h>

#include <cstdlib>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/layer/PopupNoteWindow.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/richedit/AnnotStyleNames.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "base/Utf16.h"
#include "book/UndoStack.h"
#include "core/DynString.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"

namespace {

using namespace tavro;
using tavro::test::ViewTestHost;
using tavro::test::ViewTestWindow;

std::string FreeText(const std::string &rect, const std::string &font, const std::string &extra = "") {
    return "<< /Type /Annot /Subtype /FreeText /Rect [" + rect + "] /DA (0 g /" + font + " 12 Tf) /DS (font: " + font +
           " 12pt) /Contents (text) " + extra + " >>";
}

class AnnotStyles : public test::AnnotModelBookTest {
protected:
    // The default styles the requests keep are written to a folder of the
    // test's own, never the user's.
    void SetUp() override {
        if (const char *was = std::getenv("XDG_CONFIG_HOME")) previousConfig = was;
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    }
    void TearDown() override {
        // The manager keeps its defaults as it goes: before the folder does.
        ReleaseBooks();
        if (previousConfig.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", previousConfig.c_str(), 1);
    }
    std::string previousConfig;
    void Make(const std::vector<std::string> &annots) {
        ASSERT_TRUE(OpenBytes(test::AnnotPages({annots})));
        Show();
    }
    // A saved file opened again in a view of its own.
    void Reopen(const std::string &path) {
        layer = nullptr;
        view.reset();
        ASSERT_TRUE(Open(path));
        Show();
    }
    void Show() {
        book->CreateUndoStack();
        window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, 1000, 800});
        view = std::make_unique<PageView>(host, *window);
        window->view = view.get();
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) {
            if (code >= DOC_EVENT_ANNOT_FONT_SIZE_SHOW && code <= DOC_EVENT_ANNOT_LINE_WIDTH_SHOW && lParam)
                shown[code] = reinterpret_cast<const char16_t *>(lParam), ++sends[code];
            if (code >= DOC_EVENT_SHOW_RIBBON_TAB && code <= DOC_EVENT_ANNOT_FILL_COLOR_SHOW)
                values[code] = lParam, ++sends[code];
            return view->OnDocEvent(code, lParam);
        });
        PageView::SetLayerFactory(MakeProgramLayers);
        view->OnCreate(nullptr);
        book->m_viewMode = kViewModeSinglePage;
        view->AttachBook(book.get());
        window->drain();
        layer = dynamic_cast<CLayerAnnotation *>(view->FindLayer(kAnnotationLayerName));
        ASSERT_NE(layer, nullptr);
    }
    void ReleaseBooks() override {
        view.reset();
        book.reset();
        PageView::SetLayerFactory({});
    }
    CTavroAnnotation *Model(int number) { return manager()->GetAnnotation(manager()->FindByObjNum(number)); }
    CTavroFreeTextAnnot *Text(int number) { return dynamic_cast<CTavroFreeTextAnnot *>(Model(number)); }
    void Select(std::initializer_list<int> numbers) {
        layer->ClearSelection();
        for (int n : numbers) layer->SelectModel(Model(n), true);
    }
    intptr_t Request(uint32_t code, intptr_t arg) {
        const intptr_t answer = view->OnDocEvent(code, arg);
        window->drain();
        return answer;
    }
    std::string FontOf(int number) {
        AnnotPageSelection selection(*editor(), 1);
        const DynStringPtr name = editor()->GetFontName(editor()->FindAnnotByObjNum(number));
        return name ? name->getCString() : "(none)";
    }
    double SizeOf(int number) {
        AnnotPageSelection selection(*editor(), 1);
        return editor()->GetFontSize(editor()->FindAnnotByObjNum(number));
    }
    int Records() { return book->m_undoStack->GetPosition(); }
    void Undo() {
        view->OnCmdMsg(kCmdUndo);
        window->drain();
    }
    void Redo() {
        view->OnCmdMsg(kCmdRedo);
        window->drain();
    }

    plat::test::TestUi ui;
    ViewTestHost host;
    std::unique_ptr<ViewTestWindow> window;
    std::unique_ptr<PageView> view;
    CLayerAnnotation *layer = nullptr;
    std::map<uint32_t, std::u16string> shown;
    std::map<uint32_t, intptr_t> values;
    std::map<uint32_t, int> sends;
};

TEST(ResolveFontStyleName, WritesOutTheStylePart) {
    const struct {
        const char16_t *in, *out;
    } cases[] = {
        {u"Helvetica,Bold", u"Helvetica-Bold"},
        {u"'Arial,BoldOblique'", u"Arial-BoldItalic"},
        {u"Times", u"Times-Roman"},
        {u"Times,Italic", u"Times-Italic"},
        {u"Arial-Black", u"Arial-Black"},
        {u"Times New Roman", u"Times New Roman"},
        {u" \"Courier-Oblique\" ", u"Courier-Oblique"},
        {u"-Bold", u"-Bold"},
    };
    for (const auto &c : cases) EXPECT_EQ(ResolveFontStyleName(c.in), c.out) << plat::Utf16ToUtf8(c.in);
}

TEST_F(AnnotStyles, ASizeRequestWritesOnlyADifferentSizeAndUndoGivesTheRectBack) {
    Make({FreeText("100 600 300 700", "Helv")});
    Select({4});
    const int before = Records();
    Request(DOC_EVENT_ANNOT_FONT_SIZE_SET, 1200);
    EXPECT_EQ(Records(), before);
    const double rect[4] = {Model(4)->rect[0], Model(4)->rect[1], Model(4)->rect[2], Model(4)->rect[3]};
    Request(DOC_EVENT_ANNOT_FONT_SIZE_SET, 1250);
    EXPECT_EQ(Records(), before + 1);
    EXPECT_DOUBLE_EQ(SizeOf(4), 12.5);
    EXPECT_DOUBLE_EQ(Text(4)->fontSize, 12.5);
    EXPECT_EQ(shown[DOC_EVENT_ANNOT_FONT_SIZE_SHOW], u"12.50 pt");
    Undo();
    EXPECT_DOUBLE_EQ(SizeOf(4), 12);
    EXPECT_DOUBLE_EQ(Text(4)->fontSize, 12);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Model(4)->rect[i], rect[i], 0.01) << i;
    Redo();
    EXPECT_DOUBLE_EQ(SizeOf(4), 12.5);
}

TEST_F(AnnotStyles, AFaceRequestWritesEveryFreeTextInOneStepAndBecomesTheDefault) {
    Make({FreeText("100 600 300 700", "Helv"), FreeText("100 400 300 500", "Helv"),
          "<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /C [1 0 0] >>"});
    Select({4, 5, 6});
    const int before = Records();
    const std::u16string face = u"Helvetica,Bold";
    Request(DOC_EVENT_ANNOT_FONT_FACE_SET, reinterpret_cast<intptr_t>(face.c_str()));
    EXPECT_EQ(Records(), before + 1);
    EXPECT_EQ(FontOf(4), "Helvetica-Bold");
    EXPECT_EQ(FontOf(5), "Helvetica-Bold");
    EXPECT_EQ(Text(5)->fontName, u"Helvetica-Bold");
    auto *defaults = dynamic_cast<CTavroFreeTextAnnot *>(manager()->GetDefaultStyle(kAnnotFreeText));
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->fontName, u"Helvetica-Bold");
    Undo();
    EXPECT_NE(FontOf(4), "Helvetica-Bold");
    EXPECT_NE(Text(5)->fontName, u"Helvetica-Bold");
    Redo();
    EXPECT_EQ(FontOf(4), "Helvetica-Bold");
    EXPECT_EQ(Text(4)->fontName, u"Helvetica-Bold");
}

TEST_F(AnnotStyles, ColoursFillAndOpacityGoToTheKindsThatHaveThem) {
    Make({"<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /C [1 0 0] /IC [0 0 1] /CA 0.05 >>",
          FreeText("100 600 300 700", "Helv", "/CA 0.5")});
    Select({4, 5});
    const uint32_t green = 0x00FF00;
    Request(DOC_EVENT_ANNOT_LINE_COLOR_SET, green);
    EXPECT_EQ(Model(4)->color, green);
    EXPECT_EQ(Model(5)->color, green);
    const uint32_t blue = 0xFF0000;
    Request(DOC_EVENT_ANNOT_FONT_COLOR_SET, blue);
    EXPECT_EQ(Model(4)->color, green);
    EXPECT_EQ(Text(5)->textColor, blue);
    Request(DOC_EVENT_ANNOT_FILL_COLOR_SET, -1);
    EXPECT_EQ(Model(4)->fillColor, -1);
    {
        AnnotPageSelection selection(*editor(), 1);
        double r, g, b;
        EXPECT_FALSE(editor()->GetFillColor(editor()->FindAnnotByObjNum(4), &r, &g, &b));
    }
    Undo();
    EXPECT_NE(Model(4)->fillColor, -1);
    // Undo leaves the selection empty.
    Select({4, 5});
    Request(DOC_EVENT_ANNOT_OPACITY_STEP, -10);
    EXPECT_EQ(Model(4)->opacity, 0);
    EXPECT_EQ(Model(5)->opacity, 40);
    Request(DOC_EVENT_ANNOT_OPACITY_SET, 150);
    EXPECT_EQ(Model(4)->opacity, 100);
    EXPECT_EQ(Model(5)->opacity, 100);
    Undo();
    EXPECT_EQ(Model(4)->opacity, 0);
    EXPECT_EQ(Model(5)->opacity, 40);
}

TEST_F(AnnotStyles, BoldItalicAndAlignmentFollowTheReferenceAndLeaveTypewritersAligned) {
    Make({FreeText("100 600 300 700", "Helv"), FreeText("100 400 300 500", "Helv"),
          FreeText("100 200 300 300", "Helv", "/IT /FreeTextTypewriter")});
    Text(4)->SetFontName(u"Arial-BoldItalic");
    Text(5)->SetFontName(u"Arial-Italic");
    Select({4, 5});
    CmdUI state;
    ASSERT_TRUE(layer->OnUpdateCmd(kCmdBold, state));
    EXPECT_FALSE(state.enabled);
    view->OnCmdMsg(kCmdBold);
    EXPECT_EQ(Text(5)->fontName, u"Arial-BoldItalic");
    EXPECT_EQ(Text(4)->fontName, u"Arial-BoldItalic");
    ASSERT_TRUE(layer->OnUpdateCmd(kCmdBold, state));
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(state.checked);

    Text(4)->SetFontName(u"Helvetica");
    Select({4});
    view->OnCmdMsg(kCmdItalic);
    EXPECT_EQ(Text(4)->fontName, u"Helvetica-Oblique");
    EXPECT_EQ(FontOf(4), "Helvetica-Oblique");
    view->OnCmdMsg(kCmdItalic);
    EXPECT_EQ(Text(4)->fontName, u"Helvetica");

    Select({6, 4});
    view->OnCmdMsg(kCmdAlignTextCenter);
    EXPECT_EQ(Text(4)->textAlign, 1);
    EXPECT_EQ(Text(6)->textAlign, 0);
    Select({4, 6});
    ASSERT_TRUE(layer->OnUpdateCmd(kCmdAlignTextCenter, state));
    EXPECT_FALSE(state.enabled);
}

TEST_F(AnnotStyles, TheTabShowsTheCommonSizeFaceOpacityAndWidth) {
    Make({FreeText("100 600 300 700", "Helv"), FreeText("100 400 300 500", "Helv")});
    const struct {
        double a, b;
        const char16_t *text;
    } sizes[] = {{12, 12.5, u""}, {12, 12, u"12 pt"}, {10.5, 10.5, u"10.50 pt"}};
    for (const auto &s : sizes) {
        Text(4)->fontSize = s.a;
        Text(5)->fontSize = s.b;
        Select({4, 5});
        shown.clear();
        layer->UpdateStyleControls(0);
        EXPECT_EQ(shown[DOC_EVENT_ANNOT_FONT_SIZE_SHOW], s.text) << s.a << " " << s.b;
    }
    EXPECT_EQ(shown[DOC_EVENT_ANNOT_OPACITY_SHOW], u"100");
    EXPECT_EQ(shown[DOC_EVENT_ANNOT_LINE_WIDTH_SHOW], u"1.0");
}

std::string Square(const std::string &rect, const std::string &colours) {
    return "<< /Type /Annot /Subtype /Square /Rect [" + rect + "] " + colours + " >>";
}

TEST_F(AnnotStyles, TheUpdateHandlersShowTheCommonColoursAndEmptyTheBoxesOfGreyControls) {
    Make({Square("100 600 200 700", "/C [1 0 0] /IC [0 1 0]"), Square("300 600 400 700", "/C [1 0 0] /IC [0 1 0]"),
          FreeText("100 300 300 400", "Helv")});
    CmdUI state;
    // Nothing selected: the boxes are grey and emptied, once.
    layer->ClearSelection();
    for (int pass = 0; pass < 2; ++pass)
        for (int id : {kCtrlFontFace, kCtrlFontSize, kCtrlOpacity, kCtrlLineWidth}) {
            ASSERT_TRUE(layer->OnUpdateCmd(id, state));
            EXPECT_FALSE(state.enabled) << id;
        }
    for (uint32_t code : {DOC_EVENT_ANNOT_FONT_FACE_SHOW, DOC_EVENT_ANNOT_FONT_SIZE_SHOW, DOC_EVENT_ANNOT_OPACITY_SHOW,
                          DOC_EVENT_ANNOT_LINE_WIDTH_SHOW}) {
        EXPECT_EQ(shown.count(code), 1u) << code;
        EXPECT_EQ(shown[code], u"") << code;
        EXPECT_EQ(sends[code], 1) << code;
    }
    // The colours of the selection, -1 once they differ.
    Select({4, 5});
    struct Case {
        int control;
        uint32_t code;
        intptr_t same, mixed;
    };
    const Case cases[] = {{kCtrlLineColor, DOC_EVENT_ANNOT_LINE_COLOR_SHOW, 0x0000FF, -1},
                          {kCtrlFillColor, DOC_EVENT_ANNOT_FILL_COLOR_SHOW, 0x00FF00, -1}};
    for (const Case &c : cases) {
        ASSERT_TRUE(layer->OnUpdateCmd(c.control, state));
        EXPECT_TRUE(state.enabled);
        EXPECT_EQ(values[c.code], c.same) << c.control;
    }
    Model(5)->color = 0xFF0000;
    Model(5)->fillColor = 0x000001;
    for (const Case &c : cases) {
        layer->OnUpdateCmd(c.control, state);
        layer->OnUpdateCmd(c.control, state);
        EXPECT_EQ(values[c.code], c.mixed) << c.control;
        EXPECT_EQ(sends[c.code], 2) << c.control;
    }
    Text(6)->textColor = 0x123456;
    Select({6});
    ASSERT_TRUE(layer->OnUpdateCmd(kCtrlFontColor, state));
    EXPECT_EQ(values[DOC_EVENT_ANNOT_FONT_COLOR_SHOW], 0x123456);
    // A new selection brings the Annotation Edit tab forward.
    layer->UpdateStyleControls(1);
    EXPECT_EQ(values[DOC_EVENT_SHOW_RIBBON_TAB], kTabAnnotationEdit);

    // While the editor is open its selection's face, size and colour show.
    ASSERT_EQ(layer->OpenRichTextEditor(Text(6)), 1);
    CAnnotRichTextEdit *edit = layer->GetRichTextEditor();
    edit->SetSelectionColor(1, 0, 0);
    for (int id : {kCtrlFontFace, kCtrlFontSize, kCtrlFontColor}) {
        ASSERT_TRUE(layer->OnUpdateCmd(id, state));
        EXPECT_TRUE(state.enabled) << id;
    }
    EXPECT_EQ(shown[DOC_EVENT_ANNOT_EDITOR_FONT_SHOW], plat::Utf8ToUtf16(edit->GetSelectionFontName()));
    EXPECT_FALSE(shown[DOC_EVENT_ANNOT_EDITOR_FONT_SHOW].empty());
    EXPECT_EQ(shown[DOC_EVENT_ANNOT_FONT_SIZE_SHOW], u"12.00");
    EXPECT_EQ(values[DOC_EVENT_ANNOT_FONT_COLOR_SHOW], 0x0000FF);
    layer->CloseRichTextEditor();
}

// A note whose text box has the focus, or not.
class FocusedNote : public PopupNoteWindow {
public:
    FocusedNote(CTavroAnnotation *model, bool focused, uint32_t *given)
        : model_(model), focused_(focused), given_(given) {}
    CTavroAnnotation *Model() const override { return model_; }
    void Commit() override {}
    plat::ui::Rect Area() const override { return {10, 10, 160, 130}; }
    bool TextHasFocus() const override { return focused_; }
    void SetColor(uint32_t color) override { *given_ = color; }

private:
    CTavroAnnotation *model_;
    bool focused_;
    uint32_t *given_;
};

TEST_F(AnnotStyles, ANoteBeingTypedIntoTakesTheLineColour) {
    Make({Square("100 600 200 700", "/C [1 0 0]"), Square("300 600 400 700", "/C [1 0 0]")});
    for (bool focused : {true, false}) {
        uint32_t given = 7;
        SetPopupNoteMaker([&](CPDFBook *, plat::Window *, CTavroAnnotation *m) {
            return std::make_unique<FocusedNote>(m, focused, &given);
        });
        layer->OpenPopupNote(Model(4));
        ASSERT_TRUE(layer->HasPopupNote());
        Select({4, 5});
        Request(DOC_EVENT_ANNOT_LINE_COLOR_SET, focused ? 0x00C864 : 0x010203);
        EXPECT_EQ(given, focused ? 0x00C864u : 7u);
        layer->ClosePopupNote();
    }
    SetPopupNoteMaker({});
}

TEST_F(AnnotStyles, AColourAndOpacitySavedAndReopenedThreeTimesKeepTheirBytes) {
    Make({Square("100 600 200 700", "/C [1 0 0]")});
    Select({4});
    Request(DOC_EVENT_ANNOT_LINE_COLOR_SET, 0x0164C8);  // (200, 100, 1)
    Request(DOC_EVENT_ANNOT_OPACITY_SET, 57);
    std::string saved = Save();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_FALSE(saved.empty());
        Reopen(saved);
        ASSERT_NE(Model(4), nullptr);
        EXPECT_EQ(Model(4)->color, 0x0164C8u);
        EXPECT_EQ(Model(4)->opacity, 57);
        // Written again from what was read: away and back.
        Select({4});
        const intptr_t color = Model(4)->color, opacity = Model(4)->opacity;
        Request(DOC_EVENT_ANNOT_LINE_COLOR_SET, 0);
        Request(DOC_EVENT_ANNOT_LINE_COLOR_SET, color);
        Request(DOC_EVENT_ANNOT_OPACITY_SET, 10);
        Request(DOC_EVENT_ANNOT_OPACITY_SET, opacity);
        saved = Save();
    }
}

// The numbers after a key of `mutool show`'s text of an object (an array's
// or one), or the number before "Tf" for "Tf".
std::vector<double> ShownNumbers(const std::string &path, int object, const std::string &key) {
    std::string text;
    test::RunTool("mutool show " + test::ShellQuote(path) + " " + std::to_string(object) + " 2>/dev/null", &text);
    const std::string number = "(-?[0-9.]+)";
    const std::regex pattern =
        key == "Tf" ? std::regex(number + " Tf") : std::regex(key + R"(\s*(\[[^\]]*\]|-?[0-9.]+))");
    std::smatch m;
    std::vector<double> out;
    if (!std::regex_search(text, m, pattern)) return out;
    const std::string found = m[1];
    const std::regex each(number);
    for (auto it = std::sregex_iterator(found.begin(), found.end(), each); it != std::sregex_iterator(); ++it)
        out.push_back(std::stod((*it)[1]));
    return out;
}

using AnnotStylesReference = AnnotStyles;

TEST_F(AnnotStylesReference, UndoAndRedoOfEachRequestGiveTheFileItsValuesBackAndAgain) {
    REQUIRE_TOOL("mutool");
    Make({Square("100 600 200 700", "/C [1 0 0] /IC [0 1 0] /CA 1 /BS << /W 1 >>"),
          FreeText("100 300 300 400", "Helv")});
    struct Case {
        int object;
        uint32_t code;
        intptr_t arg;
        const char *key;
        std::vector<double> before, after;
    };
    const double k = 1 / 255.0;
    const Case cases[] = {
        {4, DOC_EVENT_ANNOT_LINE_COLOR_SET, 0x0164C8, "/C", {1, 0, 0}, {200 * k, 100 * k, k}},
        {4, DOC_EVENT_ANNOT_FILL_COLOR_SET, 0x00FF80, "/IC", {0, 1, 0}, {128 * k, 1, 0}},
        {4, DOC_EVENT_ANNOT_OPACITY_SET, 57, "/CA", {1}, {0.57}},
        {4, DOC_EVENT_ANNOT_LINE_WIDTH_SET, 250, "/W", {1}, {2.5}},
        {5, DOC_EVENT_ANNOT_FONT_SIZE_SET, 2000, "Tf", {12}, {20}},
    };
    const auto near = [](const std::vector<double> &a, const std::vector<double> &b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs(a[i] - b[i]) > 1e-3) return false;
        return true;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        Select({c.object});
        EXPECT_TRUE(near(ShownNumbers(Save(), c.object, c.key), c.before));
        Request(c.code, c.arg);
        const std::string done = Save();
        EXPECT_TRUE(near(ShownNumbers(done, c.object, c.key), c.after)) << c.key;
        const double rect = Model(c.object)->rect[1];
        Undo();
        EXPECT_TRUE(near(ShownNumbers(Save(), c.object, c.key), c.before)) << c.key;
        Redo();
        EXPECT_TRUE(near(ShownNumbers(Save(), c.object, c.key), c.after)) << c.key;
        EXPECT_DOUBLE_EQ(Model(c.object)->rect[1], rect);
    }
    // The models follow.
    EXPECT_EQ(Model(4)->color, 0x0164C8u);
    EXPECT_EQ(Model(4)->opacity, 57);
    EXPECT_DOUBLE_EQ(Text(5)->fontSize, 20);
    Undo();
    EXPECT_DOUBLE_EQ(Text(5)->fontSize, 12);
}

}  // namespace
