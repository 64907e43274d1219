// The backstage's Sample page offscreen: the cell picture of a wide
// thumbnail, the category buttons, a first click that only selects, Open
// on a sample in the folder, and Download from a loopback HTTPS server
// through the downloading dialog, Cancel leaving no file.
#include "shell/ui/CBackstagePageSample.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "shell/SampleCatalog.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/platform/TestAuthority.h"

namespace {

using tavro::CBackstagePageSample_View;

bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(SampleCell, AWideThumbnailIsFittedAndCentredDownwards) {
    QImage wide(400, 100, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    const QImage cell = tavro::SampleCellImage(wide);
    ASSERT_EQ(cell.size(), QSize(200, 200));
    EXPECT_EQ(QColor(cell.pixel(100, 74)), QColor(Qt::white));
    EXPECT_EQ(QColor(cell.pixel(100, 76)), QColor(Qt::red));
    EXPECT_EQ(QColor(cell.pixel(100, 124)), QColor(Qt::red));
    EXPECT_EQ(QColor(cell.pixel(100, 126)), QColor(Qt::white));
    EXPECT_EQ(QColor(cell.pixel(0, 0)), QColor(0xDC, 0xDC, 0xDC));
    EXPECT_EQ(QColor(cell.pixel(199, 100)), QColor(0xDC, 0xDC, 0xDC));
}

TEST(SampleDownloadBar, ChunksOfTwelveFiveApartFromTheLeft) {
    tavro::CXTPProgressCtrlThemeCorvale bar;
    bar.setRange(0, 100);
    bar.resize(2 + 170, 20);
    bar.setValue(50);
    // 85 filled pixels start five chunks: (85 + 16) / 17.
    EXPECT_EQ(tavro::CXTPProgressCtrlThemeCorvale::ChunkCount(85), 5);
    const QImage shot = bar.grab().toImage();
    auto chunk = [&](int x) { return QColor(shot.pixel(1 + x, 10)) == QColor(43, 87, 154); };
    EXPECT_TRUE(chunk(0));
    EXPECT_TRUE(chunk(11));
    EXPECT_FALSE(chunk(12)) << "the gap";
    EXPECT_TRUE(chunk(17));
    EXPECT_TRUE(chunk(4 * 17 + 11));
    EXPECT_FALSE(chunk(5 * 17)) << "no sixth chunk";
    bar.setValue(0);
    EXPECT_FALSE(QColor(bar.grab().toImage().pixel(1, 10)) == QColor(43, 87, 154));
}

class SamplePage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        QImage thumb(100, 140, QImage::Format_ARGB32);
        thumb.fill(Qt::blue);
        thumb.save(QString::fromStdString(dir.file("t.png")));
        dir.writeFile("here.pdf", "%PDF-1.4 here");
        body = source.writeFile("body.pdf", std::string(20000, 'x'));
        dir.writeFile(tavro::kSampleCatalogName,
                      "[CATEGORY]\nTYPE=Forms|Other|Third\n[here.pdf]\nCATEGORY=Forms\nTITLENM=Here\nTHUMBNM=t.png\n"
                      "[away.pdf]\nCATEGORY=Other\nTITLENM=Away\nTHUMBNM=t.png\nFILEURL=" +
                          server.url("/file?path=" + body) +
                          "\n[slow.pdf]\nCATEGORY=Other\nTITLENM=Slow\nTHUMBNM=t.png\nFILEURL=" + server.url("/drip") +
                          "\n");
        page = std::make_unique<CBackstagePageSample_View>(dir.path(),
                                                           [this](const std::string &p) { opened.push_back(p); });
        page->resize(900, 600);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    void TearDown() override { page.reset(); }
    // A click on the row's button (a first one selects it).
    void ClickButton(int row) {
        tavro::CCorvaleImageList *grid = page->grid();
        const QModelIndex index = grid->model()->index(row, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->ButtonRect(index).center());
    }

    tavro::test::LoopbackHttpServer server{true};
    tavro::test::TrustedTestAuthority trusted{server};
    tavro::test::TempDir dir, source;
    std::string body;
    std::unique_ptr<CBackstagePageSample_View> page;
    std::vector<std::string> opened;
};

TEST_F(SamplePage, CategoriesAndOpen) {
    // "ALL" and two of the three categories, all samples shown.
    ASSERT_EQ(page->categoryButtons().size(), 3u);
    EXPECT_TRUE(page->categoryButtons()[0]->isChecked());
    EXPECT_EQ(page->categoryButtons()[2]->text(), "Other");
    EXPECT_EQ(page->grid()->model()->rowCount(), 3);
    QTest::mouseClick(page->categoryButtons()[1], Qt::LeftButton);
    ASSERT_EQ(page->grid()->model()->rowCount(), 1);
    EXPECT_EQ(page->grid()->sampleName(0), "here.pdf");
    // The first click selects only; the second opens the sample's file.
    ClickButton(0);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(page->grid()->selectionModel()->isSelected(page->grid()->model()->index(0, 0)));
    ClickButton(0);
    EXPECT_EQ(opened, std::vector<std::string>{dir.file("here.pdf")});
}

TEST_F(SamplePage, TheLookIsPassedOnAndTheButtonsAreTheDrawnPictures) {
    const QColor accent(200, 40, 60);
    page->ApplyLook(accent, QColor(20, 20, 20), QColor(250, 250, 250));
    QToolButton *all = page->categoryButtons()[0];
    ASSERT_TRUE(all->isChecked());
    // Past the icon, right of the text: the checked button's background.
    EXPECT_EQ(QColor(all->grab().toImage().pixel(all->width() - 3, all->height() / 2)), accent);
    EXPECT_EQ(page->grid()->palette().color(QPalette::Highlight), accent);
    EXPECT_FALSE(all->icon().isNull());

    // A selected sample shows its button picture: Open (blue) for one in
    // the folder, Download (green) for one that is not.
    struct Case {
        int row;
        QColor colour;
    } cases[] = {{0, QColor(43, 87, 154)}, {1, QColor(46, 125, 50)}};
    tavro::CCorvaleImageList *grid = page->grid();
    for (const Case &c : cases) {
        const QModelIndex index = grid->model()->index(c.row, 0);
        grid->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        const QRect button = grid->ButtonRect(index);
        const QImage shot = grid->viewport()->grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(button.x() + 3, button.center().y())), c.colour) << grid->sampleName(c.row);
    }
}

TEST_F(SamplePage, TheCategoryColumnScrollsWhenThePageIsLow) {
    QScrollArea *area = page->categoryArea();
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
    page->resize(900, 90);
    QTest::qWait(50);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(area->verticalScrollBar()->singleStep(), 10);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // The last button comes into sight.
    QToolButton *last = page->categoryButtons().back();
    const QPoint at = last->mapTo(area->viewport(), QPoint(0, last->height() - 1));
    EXPECT_LE(at.y(), area->viewport()->height());
}

TEST_F(SamplePage, DownloadThenOpenAndCancelLeavesNoFile) {
    QTest::mouseClick(page->categoryButtons()[2], Qt::LeftButton);
    ASSERT_EQ(page->grid()->sampleName(0), "away.pdf");
    ClickButton(0);
    bool cancelled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || cancelled) return;
        cancelled = true;
        QTest::mouseClick(dialog->findChild<QPushButton *>("4722"), Qt::LeftButton);
    });
    // A slow sample cancelled once its dialog shows: no file, nothing opened.
    ASSERT_EQ(page->grid()->sampleName(1), "slow.pdf");
    ClickButton(1);
    poll.start(50);
    ClickButton(1);
    poll.stop();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(opened.empty());
    for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("slow.pdf", 0), std::string::npos) << entry.path();
    // Left to run, the download lands in the folder and opens.
    ClickButton(0);
    ClickButton(0);
    ASSERT_EQ(opened, std::vector<std::string>{dir.file("away.pdf")});
    EXPECT_TRUE(Exists(dir.file("away.pdf")));
}

}  // namespace
