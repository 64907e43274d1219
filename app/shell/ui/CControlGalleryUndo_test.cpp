#include "shell/ui/CControlGalleryUndo.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "commands/CommandIds.h"
#include "ui/qt/Ribbon.h"

namespace {

TEST(ControlGalleryUndo, TheLabelCountsTheStepsUnderThePointer) {
    plat::Ribbon ribbon;
    plat::RibbonGroup *group = ribbon.addTab(1, "Home")->addGroup(2, "Undo");
    QLabel *other = group->addLabel(tavro::kCmdUndo + 1, "other", 0);
    QLabel *label = group->addLabel(tavro::kCmdUndo, "", 0);
    auto *gallery = new tavro::CControlGalleryUndo(tavro::kCmdUndo, QSize(120, 17), group);
    std::vector<plat::GalleryItem> steps(5);
    for (size_t i = 0; i < steps.size(); ++i) steps[i].text = QString("step %1").arg(i + 1);
    gallery->setItems(steps);
    gallery->setColumns(1);
    gallery->setHeadingsShown(false);
    ribbon.resize(800, 200);
    ribbon.show();
    gallery->resize(gallery->sizeHint());
    gallery->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ribbon));

    QTest::mouseMove(gallery, gallery->itemRect(2).center());
    EXPECT_EQ(label->text(), "Undo 3 Actions");
    QTest::mouseMove(gallery, gallery->itemRect(0).center());
    EXPECT_EQ(label->text(), "Undo 1 Actions");
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(gallery, &leave);
    EXPECT_EQ(label->text(), "Cancel");
    EXPECT_EQ(other->text(), "other");  // another id's label is left alone

    const std::unique_ptr<tavro::CControlGalleryUndo> copy = gallery->Clone();
    EXPECT_EQ(copy->id(), tavro::kCmdUndo);
    EXPECT_EQ(copy->items().size(), steps.size());
}

}  // namespace
