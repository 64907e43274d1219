// The annotation properties' items and their write-back, without a dialog.
#include "annotations/model/AnnotPropertyFields.h"
#include "annotations/model/AnnotPropertyModel.h"

#include <gtest/gtest.h>

#include <memory>

#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotRecords.h"
#include "annotations/model/AnnotShapes.h"

namespace {

using tavro::AnnotProperty;
using tavro::AnnotPropertyModel;
using tavro::AnnotPropertyOptions;

std::unique_ptr<CTavroRectangleAnnot> Rectangle() {
    auto m = std::make_unique<CTavroRectangleAnnot>(2.0, 10, 10, 100, 60);
    m->author = u"Kim";
    m->subject = u"Box";
    m->opacity = 50;
    m->fillColor = 0x0000FF;
    return m;
}

// The categories of a tab, by the strings of their captions.
std::vector<int> Categories(const std::vector<tavro::AnnotPropertyGroup> &tab) {
    std::vector<int> ids;
    for (const tavro::AnnotPropertyGroup &g : tab) ids.push_back(g.category);
    return ids;
}

TEST(AnnotPropertyModel, OpacityOutsideOneToHundredOrNoNumberKeepsTheValue) {
    const std::pair<const char16_t *, int> cases[] = {{u"0", 50}, {u"101", 50},  {u"100", 100}, {u"abc", 50},
                                                      {u"7", 7},  {u" 12%", 12}, {u"", 50}};
    for (const auto &[typed, kept] : cases) {
        auto m = Rectangle();
        AnnotPropertyModel model(*m, {});
        model.find(AnnotProperty::Opacity)->text = typed;
        EXPECT_EQ(model.Apply(*m), kept != 50);
        EXPECT_EQ(m->opacity, kept);
    }
}

TEST(AnnotPropertyModel, UseFillDecidesTheFillColour) {
    struct Case {
        bool useFill;
        uint32_t colour;
        int32_t stored;
    } cases[] = {{false, 0x00FF00, -1}, {true, 0xFFFFFF, 0xFFFFFF}, {true, 0x00FF00, 0x00FF00}};
    for (const Case &c : cases) {
        auto m = Rectangle();
        m->fillColor = -1;
        AnnotPropertyModel model(*m, {});
        // With no fill the colour item shows white.
        EXPECT_EQ(model.find(AnnotProperty::FillColor)->color, 0xFFFFFFu);
        EXPECT_FALSE(model.find(AnnotProperty::UseFill)->checked);
        const uint32_t line = m->color;
        model.find(AnnotProperty::UseFill)->checked = c.useFill;
        model.find(AnnotProperty::FillColor)->color = c.colour;
        model.Apply(*m);
        EXPECT_EQ(m->fillColor, c.stored) << c.useFill << " " << c.colour;
        EXPECT_EQ(m->color, line);  // the line colour is an item of its own
    }
}

TEST(AnnotPropertyModel, ItemsFollowTheKindOfAnnotation) {
    // A typewriter: no line colour, a font colour.
    std::unique_ptr<CTavroFreeTextAnnot> typewriter(NewFreeTextModel(1.0, 1, 0, 0, 100, 30));
    AnnotPropertyModel text(*typewriter, {});
    EXPECT_EQ(text.find(AnnotProperty::LineColor), nullptr);
    EXPECT_NE(text.find(AnnotProperty::FontColor), nullptr);

    // A stamp without toggle layer or border: its empty line group is last and goes.
    CTavroStampAnnot stamp(0, 0, 50, 50, 0);
    EXPECT_EQ(Categories(AnnotPropertyModel(stamp, {}).display()), std::vector<int>{801});

    // A line: thickness, style and both endings; a negative thickness is ignored.
    CTavroLineAnnot line(1.5, 0, 0, 50, 50);
    line.SetLineEndingCode(1, 2);
    AnnotPropertyModel lines(line, {});
    EXPECT_EQ(Categories(lines.display()), (std::vector<int>{801, 802, 883}));
    EXPECT_EQ(lines.find(AnnotProperty::Thickness)->text, u"1.5");
    EXPECT_EQ(lines.find(AnnotProperty::EndEnding)->choice, 2);
    lines.find(AnnotProperty::StartEnding)->choice = 6;
    lines.find(AnnotProperty::Thickness)->text = u"-3";
    EXPECT_TRUE(lines.Apply(line));
    EXPECT_EQ(line.GetLineEndingCode(0), 6);
    EXPECT_EQ(line.GetLineWidth(), 1.5);

    // An attachment the embedded-file layer takes shows no line group.
    CTavroStampAnnot attachment(0, 0, 20, 20, 1);
    attachment.type = kAnnotFileAttach;
    AnnotPropertyOptions hidden;
    hidden.fileAttachmentsEditable = false;
    EXPECT_EQ(Categories(AnnotPropertyModel(attachment, hidden).display()), std::vector<int>{801});
}

TEST(AnnotPropertyModel, LockedItemsTakeNoEdit) {
    auto m = Rectangle();
    m->brem = std::make_unique<CBremInfo>();
    AnnotPropertyOptions talk;
    talk.authorFromTalk = true;
    AnnotPropertyModel model(*m, talk);
    // The talk identity decides the author; toggle-layer information keeps the title.
    EXPECT_TRUE(model.find(AnnotProperty::Author)->locked);
    EXPECT_TRUE(model.find(AnnotProperty::Title)->locked);
    EXPECT_FALSE(model.find(AnnotProperty::Opacity)->locked);
    model.find(AnnotProperty::Author)->text = u"Lee";
    model.find(AnnotProperty::Title)->text = u"Other";
    EXPECT_FALSE(model.Apply(*m));
    EXPECT_EQ(m->author, u"Kim");

    AnnotPropertyOptions readOnly;
    readOnly.readOnly = true;
    AnnotPropertyModel shown(*m, readOnly);
    for (const auto *tab : {&shown.display(), &shown.general()})
        for (const tavro::AnnotPropertyGroup &g : *tab)
            for (const tavro::AnnotPropertyItem &item : g.items) EXPECT_TRUE(item.locked) << int(item.id);
    shown.find(AnnotProperty::Opacity)->text = u"20";
    EXPECT_FALSE(shown.Apply(*m));
    EXPECT_EQ(m->opacity, 50);
}

TEST(AnnotPropertyModel, RedactionMarksKeepTheirOverlay) {
    CTavroRedactAnnot mark(0, 0, 100, 40);
    mark.SetOverlayText(u"Secret");
    mark.overlayFontSize = 12;
    AnnotPropertyModel model(mark, {});
    ASSERT_NE(model.find(AnnotProperty::MarkText), nullptr);
    EXPECT_EQ(model.find(AnnotProperty::MarkTextSize)->text, u"12.000000");
    model.find(AnnotProperty::MarkText)->text = u"Hidden";
    model.find(AnnotProperty::MarkTextSize)->text = u"9.7";
    model.find(AnnotProperty::UseBackground)->checked = true;
    model.find(AnnotProperty::BackgroundColor)->color = 0x123456;
    model.find(AnnotProperty::Repeat)->checked = false;
    EXPECT_TRUE(model.Apply(mark));
    EXPECT_EQ(mark.GetOverlayText(), u"Hidden");
    EXPECT_EQ(mark.overlayFontSize, 9);
    EXPECT_EQ(mark.markColor, 0x123456);
    EXPECT_EQ(mark.repeat, 0);
}

// Through the dialog seam: the fields rebuild the same tabs, and only the
// values of items the layer's own model leaves open come back.
TEST(AnnotPropertyFields, TheTabsGoAcrossAndOnlyOpenValuesComeBack) {
    auto m = Rectangle();
    AnnotPropertyOptions talk;
    talk.authorFromTalk = true;
    const AnnotPropertyModel sent(*m, talk);
    tavro::AnnotPropertyFieldMap fields;
    tavro::WritePropertyFields(sent, fields);
    std::unique_ptr<AnnotPropertyModel> shown = tavro::PropertyModelFromFields(fields);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Categories(shown->display()), Categories(sent.display()));
    for (const AnnotProperty id : {AnnotProperty::Opacity, AnnotProperty::FillColor, AnnotProperty::UseFill,
                                   AnnotProperty::Style, AnnotProperty::Author, AnnotProperty::Created}) {
        const tavro::AnnotPropertyItem *a = sent.find(id), *b = shown->find(id);
        ASSERT_TRUE(a && b) << int(id);
        EXPECT_EQ(int(a->kind), int(b->kind)) << int(id);
        EXPECT_EQ(a->caption, b->caption);
        EXPECT_EQ(a->locked, b->locked);
        EXPECT_EQ(a->text, b->text);
        EXPECT_EQ(a->color, b->color);
        EXPECT_EQ(a->checked, b->checked);
        EXPECT_EQ(a->choice, b->choice);
    }
    // The dialog's edits, one of them to a locked item, and values that do
    // not read as their kind.
    shown->find(AnnotProperty::Opacity)->text = u"30";
    shown->find(AnnotProperty::Author)->text = u"Lee";
    tavro::WritePropertyFields(*shown, fields);
    fields[tavro::PropertyValueField(AnnotProperty::FillColor)] = "0x12";
    fields[tavro::PropertyValueField(AnnotProperty::UseFill)] = "yes";
    AnnotPropertyModel back(*m, talk);
    tavro::ReadPropertyValues(fields, back);
    EXPECT_TRUE(back.Apply(*m));
    EXPECT_EQ(m->opacity, 30);
    EXPECT_EQ(m->author, u"Kim");
    EXPECT_EQ(m->fillColor, 0x0000FF);
    // Fields that describe no tabs describe no model.
    for (const char *layout : {"801:99", "801:1,x", "abc", "801:2"}) {
        tavro::AnnotPropertyFieldMap broken = fields;
        broken["display"] = layout;
        if (std::string(layout) == "801:2") broken.erase("item.2");
        EXPECT_EQ(tavro::PropertyModelFromFields(broken), nullptr) << layout;
    }
}

}  // namespace
