// Form fields filled in the whole program's main window, on a form another
// program made: the fields are tinted, a click into "Last Name" opens its
// editor, typed keys go in and Tab moves the focus frame on; the saved file
// holds the value (tavro-form lists it, mutool draws it as we do, qpdf
// finds nothing wrong); Escape after typing leaves the picture as it was; the
// radio pair and the check box toggle by click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "annotations/fieldedit/CAnnotTextCombo.h"
#include "annotations/fieldedit/CAnnotTextEdit.h"
#include "annotations/fieldedit/CAnnotTextList.h"
#include "annotations/model/AnnotDrawing.h"
#include "bookscripts/BookFormModel.h"
#include "bookscripts/BookScriptService.h"
#include "document/PageAnnotation.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "shell/fullscreen/FullScreenPage.h"
#include "shell/ui/fullscreen/CFullScreenFrame.h"
#include "shell/ui/fullscreen/CFullScreenWnd.h"
#include "shell/ui/fullscreen/FullScreenSession.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/MutoolRender.h"
#include "support/Require.h"
#include "support/forms/FormFixtures.h"
#include "support/ui/qt/AnnotFrameTest.h"
#include "view/widget/CLayerWidget.h"

namespace {

using tavro::BookPoint;

class FormFieldsInFrame : public tavro::test::AnnotFrameTest {
protected:
    void TearDown() override {
        tavro::test::AnnotFrameTest::TearDown();
        tavro::SetBookServiceFactory(previous);
    }
    void StartForm() {
        // The program's form model with its scripts, as its main installs it.
        tavro::InstallBookScripts();
        Start(tavro::test::CorpusFolder() + "/py-pdf-sample-files/012-libreoffice-form_libreoffice-form.pdf");
        ActualSize();
        widgets = dynamic_cast<CLayerWidget *>(view->core().FindLayer(kWidgetLayerName));
        ASSERT_NE(widgets, nullptr);
        form = tavro::FormModelOf(*book);
        ASSERT_NE(form, nullptr);
    }
    // The client rectangle of a field's first widget.
    QRect Widget(const char16_t *name, int k = 0) {
        const int field = form->FindFieldByName(name);
        const int num = form->GetWidgetObjNum(field, k);
        const int page = form->GetWidgetPage(field, k);
        PageAnnotationList *list = book->GetPageAnnotList(page);
        for (int i = 0; list && i < list->getCount(); ++i)
            if (PageAnnotation *a = list->getAnnot(i); a && a->ref.num == num) {
                const plat::ui::Rect r = book->PageRectToDevice(page, a->rect).normalized();
                return QRect(r.left, r.top, r.width(), r.height());
            }
        return {};
    }
    // The page rectangle of a field's first widget.
    bool WidgetPageRect(const char16_t *name, double *rect) {
        const int field = form->FindFieldByName(name);
        const int num = form->GetWidgetObjNum(field, 0);
        PageAnnotationList *list = book->GetPageAnnotList(form->GetWidgetPage(field, 0));
        for (int i = 0; list && i < list->getCount(); ++i)
            if (PageAnnotation *a = list->getAnnot(i); a && a->ref.num == num) {
                rect[0] = std::min(a->rect[0], a->rect[2]), rect[1] = std::min(a->rect[1], a->rect[3]);
                rect[2] = std::max(a->rect[0], a->rect[2]), rect[3] = std::max(a->rect[1], a->rect[3]);
                return true;
            }
        return false;
    }
    void Click(QPoint at) {
        QWidget *surface = view->viewport();
        QTimer::singleShot(0, surface, [=] { QTest::mouseRelease(surface, Qt::LeftButton, {}, at); });
        QTest::mousePress(surface, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    std::u16string Value(const char16_t *name) {
        return tavro::TextStringToU16(form->GetFieldValue(form->FindFieldByName(name)).get());
    }

    tavro::BookServiceFactory previous = tavro::GetBookServiceFactory();
    CLayerWidget *widgets = nullptr;
    CFormModel *form = nullptr;
};

class FormFieldsInFrameCorpus : public FormFieldsInFrame {};
class FormFieldsInFrameCorpusReference : public FormFieldsInFrame {};
class FormFieldsInFrameReference : public FormFieldsInFrame {};

TEST_F(FormFieldsInFrameCorpusReference, TypedTextIsSavedAndTabMovesTheFocusFrame) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("mutool", "qpdf");
    StartForm();
    const QRect last = Widget(u"Last Name"), birthday = Widget(u"Birthday");
    ASSERT_FALSE(last.isEmpty());
    // White paper inside a field takes the tint.
    const QImage tinted = Grab();
    const QColor inside = tinted.pixelColor(birthday.center());
    EXPECT_EQ(inside.red(), 203);
    EXPECT_EQ(inside.green(), 234);
    EXPECT_EQ(inside.blue(), 255);

    Click(last.center());
    ASSERT_TRUE(widgets->IsEditorOpen());
    view->setFocus();
    QTest::keyClicks(view, "Smith");
    EXPECT_EQ(widgets->GetTextEditor()->GetText(), u"Smith");
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(Value(u"Last Name"), u"Smith");
    const int lastNum = form->GetWidgetObjNum(form->FindFieldByName(u"Last Name"), 0);
    ASSERT_NE(widgets->GetFocusedWidget(), 0);
    EXPECT_NE(widgets->GetFocusedWidget(), lastNum);
    // The focus frame is blue on the focused widget's edge.
    const QImage framed = Grab();
    QRect focused;
    for (const char16_t *name : {u"First Name", u"Birthday", u"First Name_2"})
        if (form->GetWidgetObjNum(form->FindFieldByName(name), 0) == widgets->GetFocusedWidget())
            focused = Widget(name);
    ASSERT_FALSE(focused.isEmpty());
    const QColor edge = framed.pixelColor(focused.center().x(), focused.top());
    EXPECT_GT(edge.blue(), 150);
    EXPECT_LT(edge.red(), 120);

    // A field tall enough for its text to be compared in pixels.
    Click(birthday.center());
    view->setFocus();
    QTest::keyClicks(view, "1999");
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(Value(u"Birthday"), u"1999");
    const QImage typed = Grab();

    const std::string saved = dir.file("form-saved.pdf");
    ASSERT_TRUE(app->document()->book().SaveCopyAs(saved));
    EXPECT_EQ(tavro::test::QpdfProblems(saved), "");
    std::string listed, text;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({TAVRO_FORM_PATH, "--list", saved}), &listed), 0);
    EXPECT_NE(listed.find("Last Name\tTx\t0\tSmith"), std::string::npos) << listed;
    ASSERT_EQ(tavro::test::RunTool(
                  tavro::test::CommandLine({"mutool", "draw", "-F", "txt", saved, "1"}) + " 2>/dev/null", &text),
              0);
    EXPECT_NE(text.find("Smith"), std::string::npos) << text;
    // mutool draws the saved field's text as we do: about as much ink,
    // starting at the same place in the field.
    const double resolution = tavro::RendererResolution(book);
    tavro::test::GrayImage reference;
    std::string error;
    ASSERT_TRUE(tavro::test::MutoolGrayFile(saved, 1, int(std::lround(resolution)), &reference, &error)) << error;
    double crop[4] = {0, 0, 0, 0}, field[4] = {0, 0, 0, 0};
    ASSERT_TRUE(book->GetPageCropBox(1, crop));
    ASSERT_TRUE(WidgetPageRect(u"Birthday", field));
    const double s = resolution / 72;
    const QRect inMutool(int(std::lround((field[0] - crop[0]) * s)), int(std::lround((crop[3] - field[3]) * s)),
                         int(std::lround((field[2] - field[0]) * s)), int(std::lround((field[3] - field[1]) * s)));
    struct Ink {
        int count = 0, left = INT32_MAX;
    };
    // The border left out: only what lies inside it.
    auto ink = [](const QRect &r, const std::function<int(int, int)> &gray) {
        Ink out;
        for (int y = r.top() + 2; y <= r.bottom() - 2; ++y)
            for (int x = r.left() + 2; x <= r.right() - 2; ++x)
                if (gray(x, y) < 110) ++out.count, out.left = std::min(out.left, x - r.left());
        return out;
    };
    const Ink theirs = ink(inMutool, [&](int x, int y) {
        return x >= 0 && y >= 0 && x < reference.width && y < reference.height ? reference.at(x, y) : 255;
    });
    const Ink ours = ink(birthday, [&](int x, int y) { return qGray(typed.pixel(x, y)); });
    ASSERT_GT(ours.count, 20);
    EXPECT_NEAR(theirs.count, ours.count, ours.count * 0.35) << "ours " << ours.count << ", mutool " << theirs.count;
    EXPECT_NEAR(theirs.left, ours.left, 3);
}

TEST_F(FormFieldsInFrameCorpusReference, AComposedKoreanNameIsSavedAndDrawnInHangul) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("mutool", "qpdf");
    StartForm();
    Click(Widget(u"First Name").center());
    ASSERT_TRUE(widgets->IsEditorOpen());
    EXPECT_TRUE(view->testAttribute(Qt::WA_InputMethodEnabled));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    for (const char *syllable : {"홍", "길", "동"}) {
        QInputMethodEvent preedit(QString::fromUtf8(syllable), {});
        QApplication::sendEvent(view, &preedit);
        EXPECT_TRUE(widgets->GetTextEditor()->IsComposing());
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8(syllable));
        QApplication::sendEvent(view, &commit);
    }
    EXPECT_EQ(widgets->GetTextEditor()->GetText(), u"홍길동");
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(Value(u"First Name"), u"홍길동");
    const std::string saved = dir.file("form-korean.pdf");
    ASSERT_TRUE(app->document()->book().SaveCopyAs(saved));
    EXPECT_EQ(tavro::test::QpdfProblems(saved), "");
    std::string text;
    ASSERT_EQ(tavro::test::RunTool(
                  tavro::test::CommandLine({"mutool", "draw", "-F", "txt", saved, "1"}) + " 2>/dev/null", &text),
              0);
    EXPECT_NE(text.find("홍길동"), std::string::npos) << text;
}

TEST_F(FormFieldsInFrameCorpus, NationalityDropsDownItsRowsAndDownDownEnterSavesGerman) {
    REQUIRE_CORPUS();
    StartForm();
    const QRect nationality = Widget(u"Nationality");
    ASSERT_FALSE(nationality.isEmpty());
    Click(nationality.center());
    CAnnotTextCombo *combo = widgets->GetComboEditor();
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->IsDropDownVisible());
    // The grab shows the rows: lines of dark text one above the other.
    const plat::ui::Rect d = combo->GetDropDown()->WindowRect();
    const QImage open = Grab();
    int rows = 0;
    bool inRow = false;
    for (int y = d.top; y < d.bottom; ++y) {
        bool dark = false;
        for (int x = d.left + 2; x < d.right - 2 && !dark; ++x) dark = qGray(open.pixel(x, y)) < 100;
        if (dark && !inRow) ++rows;
        inRow = dark;
    }
    EXPECT_GE(rows, 5);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(combo->GetText(), u"German");
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(Value(u"Nationality"), u"German");
    const std::string saved = dir.file("nationality.pdf");
    ASSERT_TRUE(app->document()->book().SaveCopyAs(saved));
    std::string listed;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({TAVRO_FORM_PATH, "--list", saved}), &listed), 0);
    EXPECT_NE(listed.find("Nationality\tCh\t131072\tGerman"), std::string::npos) << listed;
}

TEST_F(FormFieldsInFrameReference, TwoCtrlClickedItemsOfAMultipleSelectionListAreSaved) {
    REQUIRE_TOOL("mutool");
    tavro::InstallBookScripts();
    Start(dir.writeFile("choices.pdf", tavro::test::MakeChoiceFieldFixture()));
    ActualSize();
    widgets = dynamic_cast<CLayerWidget *>(view->core().FindLayer(kWidgetLayerName));
    ASSERT_NE(widgets, nullptr);
    form = tavro::FormModelOf(*book);
    ASSERT_NE(form, nullptr);
    const QRect multi = Widget(u"multi");
    // The first click opens the list on its second row, Ctrl+click adds
    // the fifth.
    Click({multi.center().x(), multi.top() + multi.height() * 3 / 20});
    CAnnotTextList *list = widgets->GetListEditor();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->IsSelected(1));
    const plat::ui::Rect fifth = list->ItemRect(4);
    const QPoint at((fifth.left + fifth.right) / 2, (fifth.top + fifth.bottom) / 2);
    QWidget *surface = view->viewport();
    QTimer::singleShot(0, surface, [=] { QTest::mouseRelease(surface, Qt::LeftButton, Qt::ControlModifier, at); });
    QTest::mousePress(surface, Qt::LeftButton, Qt::ControlModifier, at);
    QApplication::processEvents();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Tab);
    const std::string saved = dir.file("multi.pdf");
    ASSERT_TRUE(app->document()->book().SaveCopyAs(saved));
    std::string shown;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"mutool", "show", saved, "26"}), &shown), 0);
    EXPECT_NE(shown.find("/I [ 1 4 ]"), std::string::npos) << shown;
    EXPECT_NE(shown.find("/V [ (b) (e) ]"), std::string::npos) << shown;
}

TEST_F(FormFieldsInFrameCorpus, EscapeAfterTypingLeavesThePictureAsItWas) {
    REQUIRE_CORPUS();
    StartForm();
    const QRect last = Widget(u"Last Name");
    Click(last.center());
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(widgets->IsEditorOpen());
    // Pictures are compared once the page's redraws have ended.
    ASSERT_TRUE(Settle());
    const QImage before = Grab();
    Click(last.center());
    view->setFocus();
    QTest::keyClicks(view, "Jones");
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(widgets->IsEditorOpen());
    EXPECT_EQ(Value(u"Last Name"), u"");
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Grab() == before);
}

TEST_F(FormFieldsInFrameCorpus, F11TabAndTypingFillAFieldInFullScreen) {
    REQUIRE_CORPUS();
    StartForm();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F11);
    ASSERT_TRUE(QTest::qWaitFor([] { return tavro::ActiveFullScreenFrame() != nullptr; }, 2000));
    CFullScreenWnd *page = tavro::ActiveFullScreenFrame()->pageWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->settled(); }, 20000));
    CLayerWidget *fields = nullptr;
    for (const auto &l : page->core().layers())
        if (auto *w = dynamic_cast<CLayerWidget *>(l.get())) fields = w;
    ASSERT_NE(fields, nullptr);
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Tab);
    ASSERT_TRUE(fields->IsEditorOpen());
    const int first = fields->GetFocusedWidget();
    QTest::keyClicks(page, "Ann");
    EXPECT_EQ(fields->GetTextEditor()->GetText(), u"Ann");
    QTest::keyClick(page, Qt::Key_Tab);
    EXPECT_NE(fields->GetFocusedWidget(), first);
    EXPECT_EQ(tavro::TextStringToU16(form->GetFieldValue(form->FindFieldByWidget(first)).get()), u"Ann");
    EXPECT_NE(tavro::ActiveFullScreenFrame(), nullptr);
    // Escape with no editor open ends full screen.
    fields->EndEdit(true);
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return tavro::ActiveFullScreenFrame() == nullptr; }, 2000));
}

TEST_F(FormFieldsInFrameCorpus, TheRadioPairAndTheCheckBoxToggleByClick) {
    REQUIRE_CORPUS();
    StartForm();
    const int gender = form->FindFieldByName(u"female");
    const int gdpr = form->FindFieldByName(u"gdpr");
    ASSERT_GE(gender, 0);
    ASSERT_GE(gdpr, 0);
    Click(Widget(u"female", 0).center());
    EXPECT_GT(form->IsBoxChecked(gender, 0), 0);
    EXPECT_EQ(form->IsBoxChecked(gender, 1), 0);
    Click(Widget(u"female", 1).center());
    EXPECT_EQ(form->IsBoxChecked(gender, 0), 0);
    EXPECT_GT(form->IsBoxChecked(gender, 1), 0);
    const QImage off = Grab();
    Click(Widget(u"gdpr").center());
    EXPECT_GT(form->IsBoxChecked(gdpr, 0), 0);
    EXPECT_FALSE(Grab() == off);
    Click(Widget(u"gdpr").center());
    EXPECT_EQ(form->IsBoxChecked(gdpr, 0), 0);
}

}  // namespace
