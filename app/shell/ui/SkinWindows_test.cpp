// The skinned windows on an offscreen screen: the dialog base's painting,
// shape and presses, an image map's hot and pushed looks, the progress box
// in its three looks and the page scroller on the fake clock. The grabs of
// the progress box and of the image-map window are saved to out/ for a
// person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "gdiplus/GpBitmap.h"
#include "shell/AppViewSettings.h"
#include "shell/ui/CProgressDlg.h"
#include "shell/ui/CScrollerDlg.h"
#include "shell/ui/SkinPainting.h"
#include "support/shell/SkinFixtures.h"
#include "support/ui/TestTimers.h"
#include "support/ui/qt/GrabCheck.h"
#include "ui/core/Services.h"

namespace {

using tavro::SkinRect;

// A picture whose column x has the colour (x * 20, 0, 100).
QImage ColumnPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 20, 0, 100));
    return image;
}

int RedAt(const QImage &image, int x, int y) { return qRed(image.pixel(x, y)); }

TEST(CDialogSK, SlicesThePictureAndShapesTheWindow) {
    CDialogSK dialog;
    dialog.resize(30, 5);
    ASSERT_EQ(dialog.SetBitmap(tavro::SkinPictureFromImage(ColumnPicture(10, 5))), 1);
    const QImage client = dialog.RenderClient();
    // Columns up to width - 3 at the left, the last two stretched, then
    // repeated once at the right edge.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(RedAt(client, x, 2), x * 20) << x;
    for (int x = 8; x < 28; ++x) EXPECT_TRUE(RedAt(client, x, 2) == 160 || RedAt(client, x, 2) == 180) << x;
    EXPECT_EQ(RedAt(client, 28, 2), 160);
    EXPECT_EQ(RedAt(client, 29, 2), 180);

    // A colour key cuts its pixels out; 255 without a key is opaque again.
    const tavro::SkinColor key = tavro::SkinRgb(0, 0, 100);  // column 0
    dialog.SetTransparency(255, key, true);
    EXPECT_FALSE(dialog.mask().contains(QPoint(0, 2)));
    EXPECT_TRUE(dialog.mask().contains(QPoint(5, 2)));
    EXPECT_DOUBLE_EQ(dialog.windowOpacity(), 1.0);
    dialog.SetTransparency(128, key, false);
    EXPECT_TRUE(dialog.mask().isEmpty());
    EXPECT_NEAR(dialog.windowOpacity(), 128 / 255.0, 0.01);
    dialog.SetTransparency(255, key, false);
    EXPECT_FALSE(dialog.Transparency().layered);
    EXPECT_DOUBLE_EQ(dialog.windowOpacity(), 1.0);
}

TEST(CDialogSK, PressesOnTheBorderSizeAndInsideDrag) {
    CDialogSK dialog;
    dialog.resize(200, 100);
    dialog.SetSizable(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(50, 1));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(50, 1));
    EXPECT_EQ(dialog.LastPress().hit, tavro::kHitTop);
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(1, 98));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(1, 98));
    EXPECT_EQ(dialog.LastPress().hit, tavro::kHitBottomLeft);
    dialog.SetSizable(false);
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(50, 1));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(50, 1));
    EXPECT_EQ(dialog.LastPress().hit, tavro::kHitCaption);
    // Neither movable nor with a parent to move: nothing.
    dialog.SetMovable(false);
    dialog.SetMoveParent(true);
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(dialog.LastPress().target, tavro::SkinPress::Target::None);
}

// A skinned window with one image-map button and no state pictures, so its
// hot and pushed looks are frames.
class MapWindow : public CDialogSK {
public:
    MapWindow() : window(this, [this](uint32_t, uintptr_t id, intptr_t) { commands.push_back(id); }), map(&window) {
        resize(80, 40);
        SetBackgroundColor(tavro::SkinRgb(40, 60, 90));
        map.AddButton(
            std::make_unique<CImageCommandButton>(SkinRect{20, 10, 60, 30}, &window, tavro::kCommandMessage, 7));
        SetImageMap(&map);
    }
    tavro::QtImageMapWindow window;
    CImageCommandMap map;
    std::vector<uintptr_t> commands;
};

TEST(CImageCommandMap, HotAndPushedFramesShowInTheWindow) {
    MapWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRgb plain = window.RenderClient().pixel(20, 10);
    window.map.OnMouseMove(30, 20);
    const QImage hot = window.RenderClient();
    EXPECT_EQ(hot.pixel(20, 10), qRgb(255, 255, 255));  // lit top-left
    EXPECT_EQ(hot.pixel(59, 29), qRgb(0, 0, 0));        // shaded bottom-right
    EXPECT_EQ(hot.pixel(19, 9), qRgb(200, 200, 200));   // the outline
    tavro::test::SaveGrab(hot, "skin-image-map-hot");
    window.map.OnLButtonDown(30, 20);
    const QImage pushed = window.RenderClient();
    EXPECT_EQ(pushed.pixel(20, 10), qRgb(0, 0, 0));
    EXPECT_EQ(pushed.pixel(59, 29), qRgb(255, 255, 255));
    tavro::test::SaveGrab(pushed, "skin-image-map-pushed");
    // Released outside: normal again and nothing posted.
    window.map.OnMouseMove(70, 35);
    window.map.OnLButtonUp(70, 35);
    QApplication::processEvents();
    EXPECT_EQ(window.RenderClient().pixel(20, 10), plain);
    EXPECT_TRUE(window.commands.empty());
    // A real click posts the command.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(30, 20));
    QApplication::processEvents();
    EXPECT_EQ(window.commands, (std::vector<uintptr_t>{7}));
}

TEST(CProgressDlg, StandardLookCancelsOnlyWhenCancellable) {
    tavro::test::ScopedSkinHome home;
    EXPECT_TRUE(IsProgressCancelled(nullptr));
    std::unique_ptr<CProgressDlg> box = ShowProgressBox("Saving", nullptr, false);
    ASSERT_EQ(box->GetLook(), CProgressDlg::Look::Standard);
    auto *cancel = box->findChild<QPushButton *>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(box->findChildren<QLabel *>().front()->text(), "Saving");
    SetProgressMessage(box.get(), "page 3");
    SetProgressPosition(box.get(), 1, 4);
    EXPECT_EQ(box->findChild<QProgressBar *>()->value(), 25);
    SetProgressPosition(box.get(), 7, 0);
    EXPECT_EQ(box->Percent(), 0);
    tavro::test::SaveGrab(tavro::test::GrabWidget(box.get()), "skin-progress-standard");
    // Escape does nothing until cancelling is enabled.
    QTest::keyClick(box.get(), Qt::Key_Escape);
    EXPECT_FALSE(IsProgressCancelled(box.get()));
    EXPECT_TRUE(box->isVisible());
    box->EnableCancel("Close");
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_EQ(cancel->text(), "Close");
    QTest::keyClick(box.get(), Qt::Key_Escape);
    EXPECT_TRUE(IsProgressCancelled(box.get()));
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->SetProgress(2, 4));
}

TEST(CProgressDlg, BuiltInSkinShowsTitleMessageAndFill) {
    tavro::test::ScopedSkinHome home;
    // The skin names a progress-box sub-skin without a Plain picture.
    home.writeSkinFile("sub.skn", "[Images]\nOver=x.bmp\n");
    home.writeSkinFile(GetSkinFile(), "[Skin]\nProgressBox=sub.skn\n");
    std::unique_ptr<CProgressDlg> box = ShowProgressBox("Downloading file...", nullptr, true);
    ASSERT_EQ(box->GetLook(), CProgressDlg::Look::BuiltIn);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    EXPECT_EQ(box->size(), QSize(345, 50));
    // The key colour's corners are cut out.
    EXPECT_FALSE(box->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(box->mask().contains(QPoint(170, 25)));
    SetProgressMessage(box.get(), "12 KB of 48 KB");
    SetProgressPosition(box.get(), 1, 100);
    const QRgb empty = box->RenderClient().pixel(40, 23);
    EXPECT_EQ(box->RenderClient().pixel(10, 23), qRgb(64, 156, 255));
    SetProgressPosition(box.get(), 2, 100);
    EXPECT_EQ(box->RenderClient().pixel(13, 23), qRgb(64, 156, 255));
    SetProgressPosition(box.get(), 50, 100);
    const QImage half = box->RenderClient();
    EXPECT_EQ(half.pixel(100, 23), qRgb(64, 156, 255));
    EXPECT_EQ(half.pixel(200, 23), empty);
    // A white title and a grey message.
    auto count = [&](QRect area, QRgb colour) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) n += half.pixel(x, y) == colour;
        return n;
    };
    EXPECT_GT(count(QRect(10, 2, 300, 18), qRgb(255, 255, 255)), 10);
    EXPECT_GT(count(QRect(10, 28, 300, 18), qRgb(200, 200, 200)), 10);
    tavro::test::SaveGrab(tavro::test::GrabWidget(box.get()), "skin-progress-built-in");

    // Placed at the reference's lower-left inner corner.
    QWidget reference;
    reference.setGeometry(100, 100, 600, 400);
    reference.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reference));
    SetProgressPlacement(box.get(), &reference, 1, 3);
    const QPoint corner = reference.mapToGlobal(QPoint(0, reference.height()));
    EXPECT_EQ(box->frameGeometry().bottomLeft() + QPoint(0, 1), corner);

    // The skinned cancel button cancels.
    QTest::mouseClick(box.get(), Qt::LeftButton, {}, QPoint(329, 23));
    QApplication::processEvents();
    EXPECT_TRUE(IsProgressCancelled(box.get()));
}

TEST(CProgressDlg, SubSkinGivesPicturesButtonsAndTransparency) {
    tavro::test::ScopedSkinHome home;
    const std::string plain = tavro::test::MakeBmp(200, 40, [](int x, int y) -> uint32_t {
        return x < 2 || y < 2 ? 0xFF00FF : x == 20 ? 0xFFCC00 : 0x303848;
    });
    const std::string name = tavro::test::DigestName(plain);
    home.writeSkinFile(name, plain);
    home.writeSkinFile("box.skn", "[Images]\nPlain=" + name +
                                      "\n[Buttons]\nNumOfButtons=3\n01=TITLE,4,2,150,14\n02=progress,20,20,160,6\n"
                                      "03=Close,180,4,14,14\n[View]\nTransparency=50\nTransparentColor=255,0,255\n");
    home.writeSkinFile(GetSkinFile(), "[Skin]\nProgressBox=box.skn\n");
    std::unique_ptr<CProgressDlg> box = ShowProgressBox("Skinned", nullptr, false);
    ASSERT_EQ(box->GetLook(), CProgressDlg::Look::Skinned);
    EXPECT_EQ(box->size(), QSize(200, 40));
    EXPECT_NEAR(box->windowOpacity(), 127 / 255.0, 0.01);
    EXPECT_FALSE(box->mask().contains(QPoint(0, 0)));
    // Not cancellable: its Close button is hidden and inactive.
    const CImageCommandButton *close = box->Map()->FindButton(tavro::kCommandMessage, CProgressDlg::kCancelId);
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->shown || close->active);
    SetProgressPosition(box.get(), 3, 4);
    EXPECT_EQ(box->RenderClient().pixel(100, 22), qRgb(255, 204, 0));
    tavro::test::SaveGrab(tavro::test::GrabWidget(box.get()), "skin-progress-skinned");
}

class ScrollerTest : public ::testing::Test {
protected:
    ScrollerTest() : scope(services()) {}
    plat::Services services() {
        plat::Services s;
        s.timers = &timers;
        return s;
    }
    plat::test::TestTimers timers;
    plat::ScopedServices scope;
};

TEST_F(ScrollerTest, HeldScrollerRepeatsOnTheFakeClock) {
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    CScrollerDlg scroller(&owner);
    int sent = 0;
    scroller.SetCommandSink([&](unsigned command) { sent += command == 57 ? 1 : 0; });
    scroller.command = 57;
    scroller.imageId = CScrollerDlg::kRightImage;
    scroller.repeat = true;
    scroller.OnInitDialog();
    scroller.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroller));
    EXPECT_EQ(scroller.size(), QSize(42, 48));
    EXPECT_FALSE(scroller.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(scroller.mask().contains(QPoint(21, 24)));
    EXPECT_NEAR(scroller.windowOpacity(), 200 / 255.0, 0.01);

    QTest::mousePress(&scroller, Qt::LeftButton, {}, QPoint(21, 24));
    timers.advance(std::chrono::milliseconds(1000));
    QTest::mouseRelease(&scroller, Qt::LeftButton, {}, QPoint(21, 24));
    EXPECT_EQ(sent, 11);
    EXPECT_FALSE(scroller.IsHeld());

    // Once, at the release, even outside.
    scroller.repeat = false;
    sent = 0;
    QTest::mousePress(&scroller, Qt::LeftButton, {}, QPoint(21, 24));
    timers.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(sent, 0);
    QTest::mouseRelease(&scroller, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(sent, 1);

    // Escape leaves a scroller that is not closable open.
    QTest::keyClick(&scroller, Qt::Key_Escape);
    EXPECT_TRUE(scroller.isVisible());
    scroller.closable = true;
    QTest::keyClick(&scroller, Qt::Key_Escape);
    EXPECT_FALSE(scroller.isVisible());
}

}  // namespace
