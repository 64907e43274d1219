// g++ 12 takes the scripted prompt answers (a std::variant) for uninitialised
// when it inlines them; a false alarm of the compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "view/ui/CTavroEditorView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cstring>

#include "book/BookLayout.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/NumeralPages.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"
#include "support/ui/qt/ShownView.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"

namespace {

using tavro::BookPoint;

constexpr int kWidth = 1000;
constexpr int kHeight = 800;
constexpr int kPages = 5;
constexpr QRgb kBackdrop = qRgb(40, 40, 40);

tavro::test::RgbImage ToRgb(const QImage &in) {
    const QImage rgb = in.convertToFormat(QImage::Format_RGB888);
    tavro::test::RgbImage out;
    out.width = rgb.width();
    out.height = rgb.height();
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 3);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.pixels.data() + size_t(y) * size_t(out.width) * 3, rgb.constScanLine(y), size_t(out.width) * 3);
    return out;
}

class ViewWidget : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
        path = dir.writeFile("numerals.pdf", tavro::test::NumeralPagesDocument(kPages));
    }
    void TearDown() override {
        frame.reset();
        book.reset();
        ShutdownEngineGlobals();
        tavro::ResetViewSettings();
    }

    // A view of 1000 x 800 in a main window, showing the fixture in a mode.
    void Show(int mode) { ASSERT_TRUE(window.Open(path, mode, kWidth, kHeight)); }
    bool Settle() { return window.Settle(); }
    QImage Grab() { return window.Grab(); }

    // The shown page equals the renderer's own picture of it at the view's zoom.
    void ExpectPageAsRendered(int page, const std::string &name) {
        const QImage grab = Grab();
        const QRect shown = view->pageRect(page).intersected(view->viewport()->rect());
        ASSERT_FALSE(shown.isEmpty()) << name;
        const QRect whole = view->pageRect(page);
        const std::string png = dir.file(name + ".png");
        const double dpi = view->zoom() * 96 / 100.0;
        std::string log;
        ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine(
                                           {QCoreApplication::applicationDirPath().toStdString() + "/tavro-render",
                                            "-r", std::to_string(dpi), "-p", std::to_string(page), "-o", png, path}) +
                                           " 2>&1",
                                       &log),
                  0)
            << log;
        const QImage reference(QString::fromStdString(png));
        ASSERT_FALSE(reference.isNull());
        const QImage expected = reference.copy(shown.translated(-whole.topLeft()));
        tavro::test::ImageTolerance tolerance;
        tolerance.meanLimit = 1.0;
        tolerance.outlierShare = 0.001;
        const auto result =
            tavro::test::CompareWithReference(ToRgb(grab.copy(shown)), ToRgb(expected), tolerance, name);
        if (!result.ok) tavro::test::SaveGrab(grab, QString::fromStdString(name + "-window"));
        EXPECT_TRUE(result.ok) << name << ": " << result.message;
    }
    void Wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    }

    tavro::test::RealClockUi seam;
    plat::test::TestUi &ui = seam.ui;
    tavro::test::TempDir dir;
    std::string path;
    tavro::test::ViewWindow window;
    std::unique_ptr<CPDFBook> &book = window.book;
    std::unique_ptr<QMainWindow> &frame = window.frame;
    CTavroEditorView *&view = window.view;
};

TEST_F(ViewWidget, ShowsPageOneFittedOnTheBackdropAsTheRendererDrawsIt) {
    Show(tavro::kViewModeSinglePage);
    EXPECT_EQ(view->core().fitMode(), tavro::kFitPage);
    const QImage grab = Grab();
    EXPECT_EQ(grab.pixel(2, 2), kBackdrop);
    EXPECT_EQ(grab.pixel(kWidth - 3, kHeight - 3), kBackdrop);
    ExpectPageAsRendered(1, "view-fit-page");
}

TEST_F(ViewWidget, PageKeysTurnPagesInSinglePage) {
    Show(tavro::kViewModeSinglePage);
    QTest::keyClick(view, Qt::Key_PageDown);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(book->m_firstShownPage, 2);
    ExpectPageAsRendered(2, "view-page-down");
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(book->m_firstShownPage, kPages);
    ExpectPageAsRendered(kPages, "view-ctrl-end");
}

TEST_F(ViewWidget, AWheelNotchScrollsByItsLines) {
    Show(tavro::kViewModeOneColumn);
    ASSERT_TRUE(view->verticalScrollBar()->maximum() > 0);
    const QImage before = Grab();
    const int y0 = view->core().scrollPos().y;
    Wheel(QPoint(300, 300), -tavro::WHEEL_DELTA);
    ASSERT_TRUE(Settle());
    const int shift = QApplication::wheelScrollLines() * tavro::kScrollLine;
    EXPECT_EQ(view->core().scrollPos().y - y0, shift);
    EXPECT_EQ(view->verticalScrollBar()->value(), y0 + shift);
    const QImage after = Grab();
    // The picture moved up by the shift, pixel for pixel.
    int differing = 0;
    for (int y = 0; y + shift < after.height(); y += 7)
        differing +=
            std::memcmp(after.constScanLine(y), before.constScanLine(y + shift), size_t(after.bytesPerLine())) != 0;
    EXPECT_EQ(differing, 0);
}

TEST_F(ViewWidget, CtrlWheelZoomsAboutTheCursor) {
    Show(tavro::kViewModeOneColumn);
    // Wider than the window, so both axes can scroll.
    view->setZoom(200);
    view->core().ScrollToPosition(60, 40);
    ASSERT_TRUE(Settle());
    // The corner square of page 1 (36..72 by 720..756 in page space).
    const auto marker = [&] {
        const BookPoint d = book->PagePointToDeviceD(1, 54, 738);
        const BookPoint s = view->core().scrollPos();
        return QPoint(d.x - s.x, d.y - s.y);
    };
    const QPoint at = marker();
    const int zoom = view->zoom();
    Wheel(at, tavro::WHEEL_DELTA, Qt::ControlModifier);
    ASSERT_TRUE(Settle());
    EXPECT_GT(view->zoom(), zoom);
    EXPECT_EQ(view->core().fitMode(), 0);
    const QPoint now = marker();
    EXPECT_LE(std::abs(now.x() - at.x()), 2);
    EXPECT_LE(std::abs(now.y() - at.y()), 2);
    EXPECT_EQ(Grab().pixel(at), qRgb(0, 0, 0));
}

TEST_F(ViewWidget, AfterZoomInThePageIsRenderedAtTheNewResolution) {
    Show(tavro::kViewModeSinglePage);
    const int zoom = view->zoom();
    ASSERT_TRUE(view->runCommand(tavro::kCmdZoomIn));
    ASSERT_TRUE(Settle());
    EXPECT_GT(view->zoom(), zoom);
    ExpectPageAsRendered(1, "view-zoom-in");
}

TEST_F(ViewWidget, SnapshotCopiesWhatTheViewShowsAndEscapeLeavesNoFrame) {
    Show(tavro::kViewModeOneColumn);
    const QImage clean = Grab();
    ASSERT_TRUE(view->runCommand(tavro::kToolSnapshot));
    ASSERT_EQ(view->core().toolId(), unsigned(tavro::kToolSnapshot));
    QWidget *surface = view->viewport();

    // Escape in the middle of a drag: the picture comes back bit for bit.
    QTimer::singleShot(0, surface, [&] {
        QTest::mouseMove(surface, QPoint(300, 250));
        QTest::mouseMove(surface, QPoint(500, 400));
        const QImage during = Grab();
        EXPECT_NE(during, clean);  // the hatched frame shows
        tavro::test::SaveGrab(during, "view-snapshot-drag-in-progress");
        QTest::keyClick(surface, Qt::Key_Escape);
    });
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(500, 400));  // the drag is over already
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Grab(), clean);
    EXPECT_TRUE(ui.prompt.messageBoxes().empty());

    // A drag copies what is inside its frame, frame left out.
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    QTimer::singleShot(0, surface, [&] {
        QTest::mouseMove(surface, QPoint(800, 600));
        QTest::mouseMove(surface, QPoint(900, 700));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(900, 700));
    });
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(600, 500));
    const auto image = ui.clipboard.image();
    ASSERT_TRUE(image.has_value());
    const QRect area = QRect(QPoint(600, 500), QPoint(899, 699)).adjusted(2, 2, -2, -2);
    ASSERT_EQ(image->width, area.width());
    ASSERT_EQ(image->height, area.height());
    const QImage expected = clean.copy(area);
    int differing = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            differing += (image->pixels[size_t(y * area.width() + x)] & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].text, "The area you selected has been copied to your clipboard.");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Grab(), clean);  // the view repainted the frame away
}

TEST_F(ViewWidget, AZoomToolClickZoomsByAFifthAboutThePoint) {
    Show(tavro::kViewModeOneColumn);
    view->setZoom(100);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(view->runCommand(tavro::kToolZoomIn));
    QTimer::singleShot(0, view->viewport(),
                       [&] { QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(500, 300)); });
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(500, 300));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(view->zoom(), 120);
    EXPECT_EQ(view->core().toolId(), unsigned(tavro::kToolZoomIn));
}

}  // namespace
