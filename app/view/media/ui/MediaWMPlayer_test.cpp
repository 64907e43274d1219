#include "view/media/MediaWMPlayer.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

#include "book/DocEvents.h"
#include "document/MediaAction.h"
#include "support/BmpFile.h"
#include "support/Fixtures.h"
#include "support/MjpegAvi.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/ui/qt/GrabCheck.h"
#include "ui/qt/QtWindow.h"
#include "ui/qt/media/QtMediaBackend.h"
#include "view/media/MediaPlayers.h"
#include "view/media/ui/CMediaDlg.h"

namespace {

using tavro::test::RunTool;

constexpr int kWaitMs = 15000;

struct Event {
    uint32_t code;
    intptr_t arg;
};

// A host widget with a window of the seam that records its events.
struct Host {
    Host() : window(&widget) {
        widget.resize(320, 240);
        widget.show();
        window.setDocEventHandler([this](uint32_t code, intptr_t arg) -> intptr_t {
            events.push_back({code, arg});
            return 0;
        });
    }
    std::vector<uint32_t> Codes(intptr_t mediaId) const {
        std::vector<uint32_t> codes;
        for (const Event &e : events)
            if (e.arg == mediaId) codes.push_back(e.code);
        return codes;
    }
    QWidget widget;
    plat::QtWindow window;
    std::vector<Event> events;
};

std::unique_ptr<IMediaPlayer> MakePlayer(MediaPlaySettings &s, Host &host, plat::ui::Rect rect = {}) {
    tavro::BookMediaPlay play;
    play.settings = &s;
    plat::InstallQtMediaBackend();
    return tavro::NewMediaWMPlayer(play, &host.window, rect);
}

TEST(MediaWMPlayerReference, WaveFromSoxPlaysTwiceThenFinishes) {
    REQUIRE_TOOL("sox");
    tavro::test::TempDir dir;
    const std::string wave = dir.file("tone.wav");
    ASSERT_EQ(RunTool("sox -n -r 22050 -c 1 -b 16 '" + wave + "' synth 1.5 sine 440", nullptr), 0);

    Host host;
    MediaPlaySettings s;
    s.screenAnnot = {7, 0};
    s.windowType = 2;
    s.mediaType = 11;
    s.mediaPath = wave;
    s.repeatCount = 2;
    s.volume = 50;
    auto player = MakePlayer(s, host);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->Open());
    EXPECT_EQ(player->GetVolume(), 25);  // half the document's 50 %

    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.Codes(7).empty(); }, kWaitMs)) << "never opened";
    EXPECT_EQ(host.Codes(7).front(), uint32_t(DOC_EVENT_MEDIA_STATE));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->GetPosition() > 0.2; }, kWaitMs)) << "position stays";
    const double early = player->GetPosition();
    QTest::qWait(300);
    EXPECT_GT(player->GetPosition(), early);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_NEAR(player->GetDuration(), 1.5, 0.1);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto codes = host.Codes(7);
            return !codes.empty() && codes.back() == uint32_t(DOC_EVENT_ANIMATION_STATE);
        },
        kWaitMs));
    // Opened, the first end (playing again), then the last end.
    EXPECT_EQ(host.Codes(7),
              (std::vector<uint32_t>{DOC_EVENT_MEDIA_STATE, DOC_EVENT_MEDIA_STATE, DOC_EVENT_ANIMATION_STATE}));
}

}  // namespace

namespace {

TEST(MediaWMPlayer, MjpegAviShowsItsFrameInsideTheAnnotationRectangle) {
    REQUIRE_TOOL("cjpeg");
    tavro::test::TempDir dir;
    constexpr int kWidth = 64, kHeight = 48, kFps = 10, kFrames = 30;
    const std::string jpeg = tavro::test::SolidJpegByCjpeg(dir.path(), kWidth, kHeight, 220, 30, 40);
    ASSERT_FALSE(jpeg.empty());
    const std::string avi = dir.writeFile(
        "clip.avi", tavro::test::MjpegAvi(std::vector<std::string>(kFrames, jpeg), kWidth, kHeight, kFps));

    Host host;
    host.widget.setStyleSheet("background: white");
    host.widget.setAutoFillBackground(true);
    MediaPlaySettings s;
    s.screenAnnot = {9, 0};
    s.windowType = IMediaPlayer::kInAnnotation;
    s.mediaType = 3;
    s.mediaPath = avi;
    const plat::ui::Rect rect{40, 30, 200, 150};
    auto player = MakePlayer(s, host, rect);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->Open());
    auto *surface = host.widget.findChild<plat::MediaVideoWidget *>();
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !surface->frame().isNull(); }, kWaitMs)) << "no frame arrived";
    QTest::qWait(50);
    const QImage grab = host.widget.grab().toImage();
    const QColor inside = grab.pixelColor(120, 90);
    const QColor outside = grab.pixelColor(20, 20);
    const bool red = inside.red() > 180 && inside.green() < 80 && inside.blue() < 90;
    EXPECT_TRUE(red) << inside.name().toStdString() << " saved "
                     << tavro::test::SaveGrab(grab, "avi-frame").toStdString();
    EXPECT_EQ(outside, QColor(Qt::white)) << outside.name().toStdString();
    // The frame fills the rectangle and no more.
    EXPECT_NE(grab.pixelColor(rect.left + 2, rect.top + 2), QColor(Qt::white));
    EXPECT_EQ(grab.pixelColor(rect.right + 2, rect.bottom + 2), QColor(Qt::white));
}

}  // namespace

namespace {

TEST(CMediaDlg, FloatingWindowWithoutTitleBarShowsTheFrameAndItsCloseBox) {
    REQUIRE_TOOL("cjpeg");
    tavro::test::TempDir dir;
    const std::string jpeg = tavro::test::SolidJpegByCjpeg(dir.path(), 64, 48, 40, 200, 60);
    ASSERT_FALSE(jpeg.empty());
    const std::string avi =
        dir.writeFile("clip.avi", tavro::test::MjpegAvi(std::vector<std::string>(30, jpeg), 64, 48, 10));
    tavro::InstallMediaWindows();
    Host host;
    MediaPlaySettings s;
    s.screenAnnot = {11, 0};
    s.windowType = 0;
    s.mediaType = 3;
    s.mediaPath = avi;
    s.windowRect[2] = 160;
    s.windowRect[3] = 120;
    s.titleBar = false;
    s.windowPosition = 4;
    auto player = MakePlayer(s, host);
    ASSERT_NE(player, nullptr);
    auto *dialog = dynamic_cast<CMediaDlg *>(static_cast<MediaWMPlayer *>(player.get())->window());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->size(), QSize(160, 120));
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    ASSERT_TRUE(player->Open());
    auto *surface = dialog->findChild<plat::MediaVideoWidget *>();
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !surface->frame().isNull(); }, kWaitMs)) << "no frame arrived";
    QTest::qWait(50);
    const QImage grab = dialog->grab().toImage();
    const QColor frame = grab.pixelColor(80, 80);
    EXPECT_TRUE(frame.green() > 160 && frame.red() < 90)
        << frame.name().toStdString() << " " << tavro::test::SaveGrab(grab, "media-window").toStdString();
    // The close box's corner and its diagonal are darker than the frame.
    const QRect box = dialog->CloseBoxRect();
    for (const QPoint p : {box.topLeft(), box.center()})
        EXPECT_LT(grab.pixelColor(p).green(), frame.green() - 40)
            << p.x() << "," << p.y() << " " << tavro::test::SaveGrab(grab, "media-window").toStdString();
    EXPECT_EQ(box, QRect(160 - 18, 2, 16, 16));

    // Escape asks the owner to stop once; a second one finds no player.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    QTest::qWait(20);
    int stops = 0;
    for (const Event &e : host.events) stops += e.code == DOC_EVENT_MEDIA_STOP && e.arg == 11;
    EXPECT_EQ(stops, 1);
}

}  // namespace

namespace {

TEST(CMediaDlg, FloatingPictureWindowShowsTheFrameItsPlayerDraws) {
    tavro::test::TempDir dir;
    const std::string still = dir.writeFile("still.bmp", tavro::test::SolidBmp(30, 20, 250, 200, 0));
    tavro::InstallMediaWindows();
    Host host;
    MediaPlaySettings s;
    s.screenAnnot = {12, 0};
    s.windowType = 0;
    s.mediaType = 19;
    s.mediaPath = still;
    s.windowRect[2] = 120;
    s.windowRect[3] = 80;
    s.titleBar = false;
    tavro::BookMediaPlay play;
    play.settings = &s;
    auto player = tavro::NewMediaAnimationPlayer(play, &host.window, {});
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->Open());
    auto *dialog = host.widget.window()->findChild<CMediaDlg *>();
    if (!dialog)
        for (QWidget *w : QApplication::topLevelWidgets())
            if ((dialog = qobject_cast<CMediaDlg *>(w))) break;
    ASSERT_NE(dialog, nullptr);
    const QImage grab = dialog->grab().toImage();
    // A 30 x 20 frame fitted into 120 x 80: the whole window but for nothing.
    const QColor frame = grab.pixelColor(60, 40);
    EXPECT_EQ(frame, QColor(250, 200, 0))
        << frame.name().toStdString() << " " << tavro::test::SaveGrab(grab, "media-picture").toStdString();
    const QRect box = dialog->CloseBoxRect();
    EXPECT_LT(grab.pixelColor(box.topLeft()).red(), 220) << tavro::test::SaveGrab(grab, "media-picture").toStdString();
}

}  // namespace
