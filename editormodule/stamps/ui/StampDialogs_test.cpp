// The header/footer and watermark dialogs offscreen on a real book: the
// live preview, Cancel and Delete on the host's list, the typed clamps,
// mode 1's list and scope, and the preview control's band.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "book/CPDFBook.h"
#include "book/UpdateEditingService.h"
#include "editormodule/stamps/BookStamps.h"
#include "editormodule/stamps/HeaderFooterData.h"
#include "editormodule/stamps/StampHost.h"
#include "editormodule/stamps/ui/CHeaderFooterDlg.h"
#include "editormodule/stamps/ui/CWatermarkDlg.h"
#include "editormodule/stamps/ui/CWatermarkThumbView.h"
#include "gdiplus/GpBitmap.h"
#include "support/Corpus.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestUi.h"
#include "support/writer/A4Pages.h"

using namespace tavro::stamps;

namespace {

QString Texts(int id) { return QString::number(id); }

class StampDialogsTest : public tavro::test::BookEngineTest {
protected:
    void SetUp() override {
        previous = tavro::GetBookServiceFactory();
        tavro::BookServiceFactory f = previous;
        f.editing = tavro::MakeUpdateEditingService;
        tavro::SetBookServiceFactory(f);
        BookEngineTest::SetUp();
        Open(dir.writeFile("four.pdf", tavro::test::A4Pages(4)));
    }
    void Open(const std::string &path) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(path), 1);
    }
    void TearDown() override {
        BookEngineTest::TearDown();
        tavro::SetBookServiceFactory(previous);
    }
    template <typename T>
    T *Control(QWidget *dialog, int id) {
        return dialog->findChild<T *>(QString::number(id));
    }
    // Lets the coalesced previews run.
    void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    plat::test::TestUi ui;
    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
    tavro::BookServiceFactory previous;
};

class StampDialogsCorpusTest : public StampDialogsTest {};

// Dark pixels of the grab inside the rectangle.
int DarkPixels(const QImage &image, const QRect &r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 200) ++n;
    return n;
}

}  // namespace

TEST_F(StampDialogsCorpusTest, FooterShowsInThePreviewAtTheBottomCentreAndCancelKeepsTheHostList) {
    REQUIRE_CORPUS();
    Open(tavro::test::CorpusFolder() + "/py-pdf-sample-files/004-pdflatex-4-pages_pdflatex-4-pages.pdf");
    HeaderFooterList host;
    CHeaderFooterDlg dialog(u"", nullptr, &host, true, book.get(), Texts);
    dialog.show();
    Settle();
    ASSERT_TRUE(dialog.preview()->HasImage());
    const QImage before = dialog.preview()->grab().toImage();
    const int rendered = dialog.preview()->rendersDone();

    // The centre edit, the page-number pattern "- 1 -", Add.
    Control<QLineEdit>(&dialog, 4023)->setFocus();
    Control<QComboBox>(&dialog, 3070)->setCurrentIndex(3);
    QTest::mouseClick(Control<QPushButton>(&dialog, 4021), Qt::LeftButton);
    EXPECT_EQ(Control<QLineEdit>(&dialog, 4023)->text(), QStringLiteral("- %d -"));
    // A burst of margin changes makes one preview, not one each.
    for (int i = 1; i <= 6; ++i) Control<QSpinBox>(&dialog, 3073)->setValue(i * 2);
    Settle();
    EXPECT_LE(dialog.preview()->rendersDone(), rendered + 2);
    const QImage after = dialog.preview()->grab().toImage();
    const ThumbRect r = dialog.preview()->geometry().ImageRect();
    const QRect bottomCentre(r.x + r.w / 3, r.y + r.h * 7 / 8, r.w / 3, r.h / 8 - 1);
    const QRect topHalf(r.x, r.y, r.w, r.h / 2);
    EXPECT_GT(DarkPixels(after, bottomCentre), DarkPixels(before, bottomCentre));
    EXPECT_EQ(DarkPixels(after, topHalf), DarkPixels(before, topHalf));

    QTest::mouseClick(Control<QPushButton>(&dialog, 2), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(host.empty()) << "Cancel leaves the host's list as it was";
}

TEST_F(StampDialogsTest, DeleteInTheHeaderDialogKeepsTheFooters) {
    HeaderFooterList host;
    ItemOfPosition(host, 4).format = u"- %d -";
    ItemOfPosition(host, 0).format = u"Old";
    CHeaderFooterDlg dialog(u"", nullptr, &host, false, book.get(), Texts);
    dialog.show();
    Settle();
    // Each column shows the last item of that column.
    EXPECT_EQ(Control<QLineEdit>(&dialog, 4022)->text(), QStringLiteral("Old"));
    EXPECT_EQ(Control<QLineEdit>(&dialog, 4023)->text(), QStringLiteral("- %d -"));
    // In header mode the bottom margin is off for the header's positions.
    EXPECT_FALSE(Control<QSpinBox>(&dialog, 3073)->isEnabled());
    EXPECT_TRUE(Control<QSpinBox>(&dialog, 3072)->isEnabled());
    QTest::mouseClick(Control<QPushButton>(&dialog, 4027), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(&dialog, 4026), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ItemOfPosition(host, 4).format, u"- %d -");
    EXPECT_EQ(ItemOfPosition(host, 0).format, u"");
    // The host stamps the header mode's items only: none are left.
    EXPECT_EQ(ApplyHeaderFooterItems(*book, host, false), 0);
}

TEST_F(StampDialogsTest, FooterDialogKeepsTheTopMarginOffAndALastPageBelowTheFirstSnapsBack) {
    HeaderFooterList host;
    CHeaderFooterDlg dialog(u"", nullptr, &host, true, book.get(), Texts);
    dialog.show();
    Settle();
    for (int id : {4022, 4023, 4024}) {
        Control<QLineEdit>(&dialog, id)->setFocus();
        Settle();
        EXPECT_FALSE(Control<QSpinBox>(&dialog, 3072)->isEnabled()) << id;
    }
    QTest::mouseClick(Control<QRadioButton>(&dialog, 3065), Qt::LeftButton);
    auto *first = Control<QComboBox>(&dialog, 4003);
    auto *last = Control<QComboBox>(&dialog, 4004);
    ASSERT_TRUE(first->isEnabled());
    first->setCurrentIndex(2);
    emit first->activated(2);
    last->setCurrentIndex(0);
    emit last->activated(0);
    EXPECT_EQ(last->currentIndex(), 2);
}

TEST_F(StampDialogsTest, WatermarkDialogClampsTypedValuesAndModeOneScopesToTheCurrentPage) {
    book->m_currentPage = 3;
    CWatermarkData record;
    CWatermarkDlg dialog(u"", 1, nullptr, Texts);
    dialog.SetBook(book.get());
    dialog.SetRecord(&record);
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_FALSE(Control<QComboBox>(&dialog, 3066)->isEnabled());
        EXPECT_EQ(record.scopeStartPage, 3);
        EXPECT_EQ(record.scopeEndPage, 3);
        auto *rotation = Control<QLineEdit>(&dialog, 3072);
        rotation->clear();
        QTest::keyClicks(rotation, QStringLiteral("400"));
        EXPECT_EQ(rotation->text(), QString::fromUtf8("359\u00B0"));
        EXPECT_EQ(record.rotate, 359);
        auto *opacity = Control<QLineEdit>(&dialog, 3073);
        opacity->clear();
        QTest::keyClicks(opacity, QStringLiteral("-5"));
        EXPECT_EQ(opacity->text(), QStringLiteral("0%"));
        EXPECT_EQ(record.alpha, 0);
        // An empty text is refused with its message.
        ui.prompt.answerMessageBox(plat::Answer::Ok);
        QTest::mouseClick(Control<QPushButton>(&dialog, 1), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClicks(Control<QPlainTextEdit>(&dialog, 3086), QStringLiteral("DRAFT"));
        QTest::mouseClick(Control<QPushButton>(&dialog, 1), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(record.text, u"DRAFT");
}

TEST_F(StampDialogsTest, EnterMovesTheFocusToThePreviewAndAMoveOverTheDialogClearsItsZone) {
    CWatermarkData record;
    CWatermarkDlg dialog(u"", 1, nullptr, Texts);
    dialog.SetBook(book.get());
    dialog.SetRecord(&record);
    QTimer::singleShot(0, &dialog, [&] {
        CWatermarkThumbView *preview = dialog.preview();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // Enter in the text is a line break; in any other control it goes
        // to the preview.
        auto *text = Control<QPlainTextEdit>(&dialog, 3086);
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("A"));
        QTest::keyClick(text, Qt::Key_Return);
        EXPECT_TRUE(text->hasFocus());
        EXPECT_EQ(record.text, u"A\r\n");
        for (int id : {3072, 3068, 3076}) {
            QWidget *control = dialog.findChild<QWidget *>(QString::number(id));
            control->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_TRUE(preview->hasFocus()) << id;
            EXPECT_TRUE(dialog.isVisible()) << id;
        }
        QTest::mouseMove(preview, QPoint(preview->width() / 2, preview->height() - 5));
        EXPECT_EQ(preview->highlighted(), kZoneBottom);
        QTest::mouseMove(&dialog, QPoint(2, 2));
        EXPECT_EQ(preview->highlighted(), kZoneNone);
        dialog.reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST_F(StampDialogsTest, ModeTwoWritesACopyWithoutWatermarks) {
    CWatermarkData draft;
    draft.text = u"DRAFT";
    ASSERT_GT(StampWatermark(*book, draft), 0);
    CWatermarkDlg dialog(u"", 2, nullptr, Texts);
    dialog.SetBook(book.get());
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    ASSERT_FALSE(dialog.resultPath().empty());
    EXPECT_EQ(dialog.resultPath().substr(dialog.resultPath().size() - 4), ".pdf");
    CPDFBook copy(kEditorBookName);
    ASSERT_EQ(copy.OpenFile(dialog.resultPath()), 1);
    EXPECT_TRUE(ListWatermarks(copy).empty());
    EXPECT_EQ(ListWatermarks(*book).size(), 1u);
}

TEST_F(StampDialogsTest, ThePreviewShowsTheBandOnlyWhereATileMoveIsPossible) {
    CWatermarkThumbView view;
    view.resize(200, 260);
    view.show();
    view.SetImage(plat::Bitmap::Create(160, 100, plat::PixelFormat32bppARGB));
    // A wide image: 20 pixels from the left, centred vertically.
    EXPECT_EQ(view.geometry().ImageRect().x, 20);
    EXPECT_EQ(view.geometry().ImageRect().y, (260 - 100) / 2);
    // Enlargement 1: no band even at the bottom edge's middle.
    QTest::mouseMove(&view, QPoint(100, 130));
    const QImage flat = view.grab().toImage();
    QTest::mouseMove(&view, QPoint(100, 250));
    EXPECT_EQ(view.grab().toImage(), flat);

    view.SetEnlargement(2);
    view.SetImage(plat::Bitmap::Create(2 * 200 - 40, 2 * 260 - 40, plat::PixelFormat32bppARGB));
    QTest::mouseMove(&view, QPoint(100, 130));
    const QImage plain = view.grab().toImage();
    QTest::mouseMove(&view, QPoint(100, 250));
    const QImage banded = view.grab().toImage();
    // The band darkens the bottom edge's middle, fading to nothing at its base.
    EXPECT_LT(qGray(banded.pixel(100, 257)), qGray(plain.pixel(100, 257)) - 20);
    EXPECT_LT(qGray(banded.pixel(100, 257)), qGray(banded.pixel(100, 245)));
    EXPECT_EQ(banded.pixel(100, 238), plain.pixel(100, 238));
    // Not at the top: no move up from the first tile.
    QTest::mouseMove(&view, QPoint(100, 5));
    EXPECT_EQ(view.grab().toImage().pixel(100, 3), plain.pixel(100, 3));
}
