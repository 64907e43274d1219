// The Properties command on real books: the dialog's values through the
// seam, what reaches the annotation, its one undo step, the read-only cases
// and the default style.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/layer/AnnotPropertiesUndo.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotPropertyFields.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/BookServices.h"
#include "book/CPDFBook.h"
#include "book/UndoStack.h"
#include "commands/CommandIds.h"
#include "support/ScopedEnv.h"
#include "support/view/AnnotLayerViewTest.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "view/ViewConstants.h"
#include "view/creators/CreatorServices.h"

namespace {

using namespace tavro;

constexpr char kFreeText[] =
    "<< /Type /Annot /Subtype /FreeText /Rect [100 600 300 650] /DA (/Helv 12 Tf 0 0 1 rg) /Contents (Hello) "
    "/NM (ft) /T (amy) >>";
constexpr char kSquare[] =
    "<< /Type /Annot /Subtype /Square /Rect [100 500 200 560] /C [1 0 0] /BS << /W 2 >> /NM (sq) /T (amy) >>";

class Properties : public test::AnnotLayerViewTest {
protected:
    // The annotation's snapshot as the file has it now.
    AnnotPropertySnapshot Stored(CTavroAnnotation *m) {
        AnnotPageSelection selection(*editor(), m->page);
        return CaptureAnnotProperties(*editor(), editor()->FindAnnotByObjNum(m->annotNumber), m->type);
    }
    void Answer(plat::Answer answer, plat::DialogFields fields) {
        ui.prompt.answerDialog(kAnnotPropertiesDialogName, answer, std::move(fields));
    }
    CTavroAnnotation *SelectOnly(int number) {
        layer->ClearSelection();
        layer->SelectModel(Model(number), false);
        return Model(number);
    }
    bool Enabled() {
        CmdUI state;
        view->OnUpdateCmd(kCmdSelectedAnnotProperties, state);
        return state.enabled;
    }
};

TEST_F(Properties, AFontSizeOnlyChangeWritesOnlyTheSizeAsOneStep) {
    Make({{kFreeText}});
    CTavroAnnotation *m = SelectOnly(4);
    ASSERT_EQ(m->type, kAnnotFreeText);
    const AnnotPropertySnapshot before = Stored(m);
    Answer(plat::Answer::Ok, {{PropertyValueField(AnnotProperty::FontSize), "20"}});
    view->OnCmdMsg(kCmdSelectedAnnotProperties);
    ASSERT_EQ(ui.prompt.dialogs().back(), kAnnotPropertiesDialogName);
    AnnotPropertySnapshot after = Stored(m);
    EXPECT_EQ(after.fontSize, 20);
    EXPECT_EQ(dynamic_cast<CTavroFreeTextAnnot *>(m)->fontSize, 20);
    // Nothing else of the annotation moved.
    after.fontSize = before.fontSize;
    EXPECT_EQ(after, before);
    ASSERT_EQ(book->m_undoStack->GetCount(), 1);
    EXPECT_NE(book->m_modified.load(), 0);
    view->OnCmdMsg(kCmdUndo);
    EXPECT_EQ(Stored(m).fontSize, 12);
    EXPECT_EQ(dynamic_cast<CTavroFreeTextAnnot *>(Model(4))->fontSize, 12);
    view->OnCmdMsg(kCmdRedo);
    EXPECT_EQ(Stored(m).fontSize, 20);
}

TEST_F(Properties, SeveralValuesAreOneStepAndUndoGivesEachBack) {
    Make({{kSquare}});
    CTavroAnnotation *m = SelectOnly(4);
    const AnnotPropertySnapshot before = Stored(m);
    Answer(plat::Answer::Ok, {{PropertyValueField(AnnotProperty::LineColor), std::to_string(0xFF0000)},
                              {PropertyValueField(AnnotProperty::Thickness), "5"},
                              {PropertyValueField(AnnotProperty::Opacity), "40"},
                              {PropertyValueField(AnnotProperty::Title), "Checked"}});
    view->OnCmdMsg(kCmdSelectedAnnotProperties);
    const AnnotPropertySnapshot after = Stored(m);
    EXPECT_EQ(after.color, 0xFF0000);
    EXPECT_EQ(after.borderWidth, 5);
    EXPECT_NEAR(after.opacity, 0.4, 1e-6);
    EXPECT_EQ(after.subject, u"Checked");
    EXPECT_EQ(after.author, before.author);
    ASSERT_EQ(book->m_undoStack->GetCount(), 1);
    view->OnCmdMsg(kCmdUndo);
    EXPECT_EQ(Stored(m), before);
    EXPECT_EQ(Model(4)->color, 0x0000FFu);
    EXPECT_EQ(Model(4)->GetLineWidth(), 2);
    EXPECT_EQ(Model(4)->opacity, 100);
}

TEST_F(Properties, ReadOnlyCancelledOrUnchangedRecordsNothing) {
    Make({{kSquare, kFreeText}});
    const plat::DialogFields edit{{PropertyValueField(AnnotProperty::Opacity), "30"}};
    // Cancelled.
    CTavroAnnotation *square = SelectOnly(4);
    Answer(plat::Answer::Cancel, edit);
    view->OnCmdMsg(kCmdSelectedAnnotProperties);
    // OK without a change.
    Answer(plat::Answer::Ok, {});
    view->OnCmdMsg(kCmdSelectedAnnotProperties);
    // Another reviewer's annotation: the dialog shows it, nothing changes.
    CTalkClient *talks = BookTalkClient(book.get());
    ASSERT_TRUE(talks && talks->FindTalk(u"sq"));
    talks->loginType = 1;
    talks->ownTalker = std::make_unique<CTalker>();
    talks->ownTalker->SetValue(u"nm", u"bob");
    Answer(plat::Answer::Ok, edit);
    view->OnCmdMsg(kCmdSelectedAnnotProperties);
    EXPECT_EQ(ui.prompt.dialogs().size(), 3u);
    EXPECT_EQ(square->opacity, 100);
    EXPECT_NEAR(Stored(square).opacity, 1.0, 1e-6);
    EXPECT_EQ(book->m_undoStack->GetCount(), 0);
    // Two selected, or none: not offered.
    layer->SelectModel(Model(5), true);
    EXPECT_FALSE(Enabled());
    layer->ClearSelection();
    EXPECT_FALSE(Enabled());
    layer->SelectModel(Model(5), false);
    EXPECT_TRUE(Enabled());
}

TEST_F(Properties, TheDefaultBoxKeepsTheStyleForTheKind) {
    // The default styles are saved into the user's folder: this test's own.
    const test::ScopedEnv home("XDG_CONFIG_HOME", dir.path());
    Make({{kSquare}});
    CTavroAnnotation *m = SelectOnly(4);
    window->takePosts();
    Answer(plat::Answer::Ok, {{PropertyValueField(AnnotProperty::Thickness), "4"}, {kPropertySetAsDefaultField, "1"}});
    view->OnCmdMsg(kCmdSelectedAnnotProperties);
    CTavroAnnotation *style = manager()->GetDefaultStyle(m->type + 1000 * m->GetVariant());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetLineWidth(), 4);
    const std::vector<intptr_t> posted = ChangesPosted();
    EXPECT_NE(std::find(posted.begin(), posted.end(), PackDocEventArg(kAnnotsStyleKept, 0)), posted.end());
}

}  // namespace
