#include "print/ui/CMyPrintDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "print/ui/CPrintPreviewCtrl.h"
#include "support/PagesDocument.h"
#include "support/TempDir.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"

namespace {

constexpr double kA4W = 595.28, kA4H = 841.89;

// Pages of the given sizes, each filled dark blue edge to edge.
std::string SizedPages(const std::vector<std::pair<double, double>> &sizes) {
    tavro::test::PdfBuilder b;
    b.addObjectAt(20, 0, "<< >>");  // the streams take numbers after the pages'
    std::vector<std::string> pages;
    for (const auto &[w, h] : sizes) {
        const int s = b.addStream("", "0 0 0.5 rg 0 0 " + std::to_string(w) + " " + std::to_string(h) + " re f");
        pages.push_back("/MediaBox [0 0 " + std::to_string(w) + " " + std::to_string(h) + "] /Contents " +
                        std::to_string(s) + " 0 R");
    }
    return tavro::test::PagesDocument(b, pages);
}

plat::PrinterInfo A4Queue() {
    plat::PrinterInfo p;
    p.name = "q";
    p.isDefault = true;
    p.paper = {kA4W, kA4H, 18, 18, 18, 18, 600};
    return p;
}

class PrintDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
        book = std::make_unique<CPDFBook>(kEditorBookName);
    }
    void TearDown() override {
        book.reset();
        ShutdownEngineGlobals();
    }
    void open(const std::vector<std::pair<double, double>> &sizes) {
        ASSERT_EQ(book->OpenFile(dir.writeFile("in.pdf", SizedPages(sizes))), 1);
    }
    template <class W>
    static W *Control(QWidget &d, int id) {
        return d.findChild<W *>(QString::number(id));
    }
    static std::string Label(QWidget &d, int id) { return Control<QLabel>(d, id)->text().toStdString(); }

    plat::test::TestUi ui;
    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
    std::unique_ptr<CPDFBook> book;
};

TEST_F(PrintDialogTest, RangesSliderAndInfoLines) {
    open({{kA4W, kA4H}, {kA4W, kA4H}, {kA4H, kA4W}, {kA4W, kA4H}});
    CMyPrintDialog d(book.get(), {A4Queue()}, tavro::ReadPrintPolicy(""));
    d.show();
    EXPECT_EQ(Label(d, 1047), "(1 - 4)");
    EXPECT_EQ(Label(d, 1032), "Paper: 210.0 x 297.0 mm");
    EXPECT_EQ(Label(d, 1035), "Document: 210.0 x 297.0 mm (93%) ");
    d.SetPageRanges({{2, 3}});
    EXPECT_EQ(Control<QSlider>(d, 1134)->value(), 1);
    d.SetPreviewPage(1);  // not printed
    EXPECT_EQ(Control<QSlider>(d, 1134)->value(), 0);
    Control<QSlider>(d, 1134)->setValue(2);  // the second printed page: 3, landscape, turned
    EXPECT_EQ(d.previewPage(), 3);
    EXPECT_EQ(Label(d, 1035), "Document: 297.0 x 210.0 mm (93%) (Rotate:90)");
    EXPECT_EQ(Label(d, 1037), "2/2 (3) ");

    // An unparsable range keeps the dialog open and the field focused.
    QLineEdit *ranges = Control<QLineEdit>(d, 1042);
    ranges->setText(" , ");
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].text, "The print range has been specified incorrectly.");
    EXPECT_EQ(d.focusWidget(), ranges);
    QTest::keyClicks(ranges, "4,1-2");
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.choice().pageRanges, (PageRangeList{{4, 4}, {1, 2}}));
    EXPECT_EQ(d.choice().pagesToPrint, 3);
}

TEST_F(PrintDialogTest, PolicyPresetsAndThePdfFileEntry) {
    open({{kA4W, kA4H}});
    tavro::PrintPolicy policy = tavro::ReadPrintPolicy("");
    policy.asImageEnabled = 0;
    policy.copiesMax = 3;
    policy.infoMessage = "One\nTwo";
    CMyPrintDialog d(book.get(), {}, policy);
    d.SetCopies(5);
    EXPECT_EQ(Control<QComboBox>(d, 1139)->currentText().toStdString(), CMyPrintDialog::kPdfFileEntry);
    QCheckBox *toFile = Control<QCheckBox>(d, 1040);
    EXPECT_TRUE(toFile->isChecked());
    EXPECT_FALSE(toFile->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(d, 1045)->isHidden());
    EXPECT_EQ(Control<QSpinBox>(d, 1154)->value(), 3);
    EXPECT_EQ(d.findChild<QLabel *>("infoLabel")->text().count('\n'), 1);
    d.SetPrintToFileAllowed(false);  // a document whose copying is refused
    EXPECT_FALSE(toFile->isChecked());
}

TEST_F(PrintDialogTest, PreviewPlacesTurnsFitsAndCachesThePage) {
    // Page 1 portrait keeps the A4 paper portrait; page 2 is landscape.
    const double printableW = kA4W - 36;
    open({{kA4W, kA4H}, {kA4H, kA4W}, {2 * printableW, 300}});
    CMyPrintDialog d(book.get(), {A4Queue()}, tavro::ReadPrintPolicy(""));
    d.show();
    CPrintPreviewCtrl *preview = d.preview();
    QCheckBox *fit = Control<QCheckBox>(d, 1080), *rotate = Control<QCheckBox>(d, 1081);
    fit->setChecked(false);
    d.SetPreviewPage(2);
    const tavro::PreviewLayout turned = preview->layout();
    EXPECT_TRUE(turned.rotated);
    EXPECT_LT(turned.page.width(), turned.page.height());
    EXPECT_NEAR(turned.page.left - turned.paper.left, turned.paper.right - turned.page.right, 1);
    QImage grab = tavro::test::GrabWidget(preview);
    const QPoint middle((turned.page.left + turned.page.right) / 2, (turned.page.top + turned.page.bottom) / 2);
    EXPECT_GT(qBlue(grab.pixel(middle)), qRed(grab.pixel(middle)) + 40)
        << "saved " << tavro::test::SaveGrab(grab, "print-preview-turned").toStdString();

    rotate->setChecked(false);
    const tavro::PreviewLayout upright = preview->layout();
    EXPECT_FALSE(upright.rotated);
    EXPECT_EQ(upright.page.left, upright.paper.left);
    EXPECT_EQ(upright.page.top, upright.paper.top);
    ASSERT_FALSE(upright.clip.empty());
    grab = tavro::test::GrabWidget(preview);
    // The page runs past the paper's printable width: its clip outline.
    const QRgb edge = grab.pixel(upright.clip.right - 1, (upright.clip.top + upright.clip.bottom) / 2);
    EXPECT_GT(qRed(edge), qBlue(edge)) << "saved "
                                       << tavro::test::SaveGrab(grab, "print-preview-upright").toStdString();

    // Fitting a page twice the printable width shows about half its size.
    fit->setChecked(true);
    d.SetPreviewPage(3);
    EXPECT_NEAR(preview->printScale(), 0.5, 0.01);
    const std::string half = Label(d, 1035);
    EXPECT_TRUE(half.find("(50%)") != std::string::npos || half.find("(49%)") != std::string::npos) << half;
    fit->setChecked(false);
    EXPECT_NE(Label(d, 1035).find("(100%)"), std::string::npos) << Label(d, 1035);

    // Markups on and off are two cached images: no render after the first two.
    QCheckBox *markups = Control<QCheckBox>(d, 1044);
    const int before = preview->renderCount();
    markups->setChecked(false);
    const QImage without = preview->picture();
    markups->setChecked(true);
    markups->setChecked(false);
    EXPECT_EQ(preview->renderCount(), before + 1);
    EXPECT_EQ(preview->picture(), without);
}

}  // namespace
