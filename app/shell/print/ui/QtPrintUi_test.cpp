#include "print/ui/QtPrintUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "print/ui/CMyPrintDialog.h"
#include "print/ui/CMyPrintingDialog.h"
#include "support/Fixtures.h"
#include "support/MarkerPages.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestUi.h"
#include "ui/print/PdfPrintJob.h"

namespace {

template <class W>
W *TopLevel() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = dynamic_cast<W *>(w); found && found->isVisible()) return found;
    return nullptr;
}

class QtPrintUiReferenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        plat::Services s = plat::services();
        s.printers = &pdfPrinter;  // no queue: "PDF file"
        services.emplace(s);
        printUi.setMainWindow(&frame);
        tavro::InstallPrintUi(&printUi);
        frame.resize(400, 300);
        frame.show();
    }
    void TearDown() override {
        tavro::InstallPrintUi(nullptr);
        services.reset();
        book.reset();
        ShutdownEngineGlobals();
    }

    void answerFile(const std::string &path) {
        plat::FileDialogResult chosen;
        chosen.paths = {path};
        ui.prompt.answerFileDialog(chosen);
    }

    plat::test::TestUi ui;
    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
    std::unique_ptr<CPDFBook> book;
    plat::PdfPrinterBackend pdfPrinter;
    std::optional<plat::ScopedServices> services;
    tavro::QtPrintUi printUi;
    QWidget frame;
};

TEST_F(QtPrintUiReferenceTest, TheDialogsRangesGoToTheFileAndCancelStopsTheJob) {
    REQUIRE_TOOL("mutool");
    ASSERT_EQ(book->OpenFile(dir.writeFile("in.pdf", tavro::test::MarkerPages(4))), 1);
    const std::string out = dir.file("printed.pdf");
    answerFile(out);
    std::string toFileText;
    bool mainDisabled = false;
    QTimer::singleShot(0, [&] {
        CMyPrintDialog *d = TopLevel<CMyPrintDialog>();
        ASSERT_TRUE(d);
        QLineEdit *ranges = d->findChild<QLineEdit *>("1042");
        QTest::keyClicks(ranges, "4,2");
        d->accept();
        // Seen once the progress box is up.
        QTimer::singleShot(0, [&] {
            CMyPrintingDialog *p = TopLevel<CMyPrintingDialog>();
            ASSERT_TRUE(p);
            toFileText = p->findChild<QLabel *>("203")->text().toStdString();
            mainDisabled = !frame.isEnabled();
        });
    });
    tavro::PrintOutcome outcome = tavro::OnFilePrint(*book, false);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.printed, 2);
    EXPECT_EQ(toFileText, "to " + out);
    EXPECT_TRUE(mainDisabled);
    EXPECT_TRUE(frame.isEnabled());
    EXPECT_EQ(TopLevel<CMyPrintingDialog>(), nullptr);
    std::string text;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"mutool", "draw", "-F", "txt", out}), &text), 0);
    EXPECT_LT(text.find("Marker page4"), text.find("Marker page2")) << text;

    // Cancel in the progress box while page 1 prints: no page 2, no file.
    const std::string cancelled = dir.file("cancelled.pdf");
    answerFile(cancelled);
    QTimer::singleShot(0, [&] {
        TopLevel<CMyPrintDialog>()->accept();
        QTimer::singleShot(0, [&] {
            CMyPrintingDialog *p = TopLevel<CMyPrintingDialog>();
            ASSERT_TRUE(p);
            QTest::mouseClick(p->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
    });
    outcome = tavro::OnFilePrint(*book, false);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.printed, 1);
    EXPECT_NE(access(cancelled.c_str(), F_OK), 0);
    EXPECT_TRUE(frame.isEnabled());
}

}  // namespace
