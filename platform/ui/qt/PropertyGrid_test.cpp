#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"
#include "ui/qt/Markup.h"
#include "ui/qt/MessageBar.h"
#include "ui/qt/PropertyGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace plat {
namespace {

class PropertyGridTest : public testing::Test {
protected:
    void SetUp() override {
        grid_.resize(320, 260);
        grid_.addCategory("Appearance");
        grid_.addItem("Color", PropertyKind::Color, "#ff0000");
        grid_.addItem("Width", PropertyKind::Spin, "1").setRange(0, 12);
        grid_.addItem("Style", PropertyKind::Combo, "Solid").setOptions({"Solid", "Dashed"});
        grid_.addCategory("General");
        grid_.addItem("Author", PropertyKind::Text, "kim").setValidator([](const QString &v) { return !v.isEmpty(); });
        grid_.addItem("Opacity", PropertyKind::Number, "100");
        grid_.addItem("Locked", PropertyKind::Check);
        grid_.addItem("Created", PropertyKind::ReadOnly, "2026-12-17");
        grid_.onChanged = [this](const PropertyItem &i) { changed_.push_back(i.caption()); };
        grid_.onRefused = [this](const PropertyItem &i, const QString &) { refused_.push_back(i.caption()); };
        grid_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
    }
    // The open text editor (closed ones wait for their deletion, hidden).
    QLineEdit *openEditor() const {
        for (QLineEdit *edit : grid_.tree()->viewport()->findChildren<QLineEdit *>())
            if (edit->isVisible()) return edit;
        return nullptr;
    }
    PropertyGrid grid_;
    QStringList changed_, refused_;
};

TEST_F(PropertyGridTest, ValuesReadBackByCaptionAndRefusalsKeepTheOldValue) {
    struct Case {
        const char *caption;
        const char *value;
        bool accepted;
    } cases[] = {
        {"Width", "12", true},     {"Width", "13", false},    {"Width", "x", false},      {"Color", "#00ff00", true},
        {"Color", "green", false}, {"Style", "Dashed", true}, {"Style", "Dotted", false}, {"Author", "", false},
        {"Author", "lee", true},   {"Opacity", "55.5", true}, {"Opacity", "5a", false},   {"Locked", "1", true},
        {"Missing", "1", false},
    };
    for (const Case &c : cases) {
        const std::optional<QString> before = grid_.value(c.caption);
        EXPECT_EQ(grid_.setValue(c.caption, c.value), c.accepted) << c.caption << "=" << c.value;
        EXPECT_EQ(grid_.value(c.caption), c.accepted ? std::optional<QString>(c.value) : before) << c.caption;
    }
    EXPECT_EQ(grid_.item("Author")->category(), "General");
}

TEST_F(PropertyGridTest, TheEditorCommitsOnlyWhatTheValidatorTakes) {
    ASSERT_TRUE(grid_.startEditing("Author"));
    QLineEdit *edit = openEditor();
    ASSERT_TRUE(edit);
    edit->clear();
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits from a queued call
    EXPECT_EQ(grid_.value("Author"), "kim");
    EXPECT_EQ(refused_, QStringList{"Author"});

    ASSERT_TRUE(grid_.startEditing("Author"));
    edit = openEditor();
    ASSERT_TRUE(edit);
    edit->setText("park");
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits from a queued call
    EXPECT_EQ(grid_.value("Author"), "park");
    EXPECT_EQ(changed_, QStringList{"Author"});
    EXPECT_FALSE(grid_.startEditing("Created"));  // read-only
}

TEST_F(PropertyGridTest, TheColourEditorAsksTheChooser) {
    test::TestUi ui;
    ui.prompt.answerColor(MakeColorRef(0x12, 0x34, 0x56));
    ASSERT_TRUE(grid_.startEditing("Color"));
    auto *choose = grid_.tree()->viewport()->findChild<QToolButton *>();
    ASSERT_TRUE(choose);
    choose->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid_.value("Color"), "#123456");
}

TEST_F(PropertyGridTest, TheGridIsDrawn) { EXPECT_DRAWN(&grid_, "property-grid", 8); }

TEST(MarkupTest, TheSubsetBecomesRichText) {
    struct Case {
        const char *markup;
        const char *html;
    } cases[] = {
        {"<TextBlock><Bold>[ Signed PDF ]</Bold></TextBlock>", "<span><b>[ Signed PDF ]</b></span>"},
        {"<TextBlock Foreground='Red'>x</TextBlock>", "<span style=\"color:#ff0000\">x</span>"},
        {"<Hyperlink NavigateUri='https://a.b/?q=1&amp;r=2'>go</Hyperlink>",
         "<a href=\"https://a.b/?q=1&amp;r=2\">go</a>"},
        {"<StackPanel Orientation='Horizontal'><Image Source='696'/>\t\t<TextBlock>a&lt;b</TextBlock></StackPanel>",
         "<img src=\"markup:696\" style=\"vertical-align:middle\"/><span>a&lt;b</span>"},
        {"<StackPanel Orientation='Vertical'><TextBlock>1</TextBlock><TextBlock>2</TextBlock></StackPanel>",
         "<div><span>1</span></div><div><span>2</span></div>"},
        {"<TextBlock>open", "&lt;TextBlock&gt;open"},  // not well formed: shown as it is
        {"<Unknown>kept  <Italic>i</Italic></Unknown>", "kept <i>i</i>"},
    };
    for (const Case &c : cases) EXPECT_EQ(MarkupToRichText(c.markup), c.html) << c.markup;
}

TEST(MessageBarTest, ButtonsAndCloseReportAndTheBarIsDrawn) {
    MessageBar bar;
    bar.resize(500, 34);
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(40, 120, 200));
    bar.label()->setImage(696, icon);
    bar.setMarkup("<StackPanel Orientation='Horizontal'><Image Source='696'/><TextBlock Padding='10, 0, 0, 0'>"
                  "<Bold>[ Signed PDF ]</Bold></TextBlock><TextBlock>See <Hyperlink NavigateUri='about:sig'>"
                  "details</Hyperlink></TextBlock></StackPanel>");
    std::vector<int> pressed;
    bool closed = false;
    bar.onButton = [&](int id) { pressed.push_back(id); };
    bar.onClosed = [&] { closed = true; };
    QPushButton *edit = bar.addButton(7, "Edit Anyway");
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_TRUE(bar.label()->plainText().contains("[ Signed PDF ]"));
    EXPECT_DRAWN(&bar, "message-bar", 8);
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(pressed, std::vector<int>{7});
    QTest::mouseClick(bar.closeButton(), Qt::LeftButton);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(bar.isVisible());
}

}  // namespace
}  // namespace plat
