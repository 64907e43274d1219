// The File backstage's Watermark and Footer in the whole program on a real
// document, answered as a user would: the saved copy shows the watermark
// on every page as mutool draws it, in a group shown and printed but not
// exported, and the footer's page numbers as mutool reads them; qpdf finds
// nothing wrong.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <regex>

#include "PngFile.h"
#include "commands/CommandIds.h"
#include "editormodule/stamps/StampHost.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/panes/OutlineDocuments.h"
#include "support/shell/ui/WholeProgramTest.h"
#include "support/ui/TestUi.h"
#include "ui/core/Services.h"
#include "ui/qt/QtTimers.h"

namespace {

using tavro::test::CommandLine;
using tavro::test::RunTool;

constexpr const char *kFourPages = "/py-pdf-sample-files/004-pdflatex-4-pages_pdflatex-4-pages.pdf";

class StampsInFrameCorpusReference : public tavro::test::WholeProgramTest {
protected:
    // Runs the command; its dialog (the template's id) is worked by fill
    // once it is the modal window on top.
    void RunDialog(int command, const char *dialogId, const std::function<void(QWidget *)> &fill) {
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (seen || !dialog || dialog->objectName() != dialogId) return;
            seen = true;
            // Focus moves between its edits only in the active window.
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            fill(dialog);
        });
        poll.start(50);
        ASSERT_TRUE(frame->dispatchCommand(command));
        poll.stop();
        ASSERT_TRUE(seen) << dialogId;
    }
    template <typename T>
    static T *Control(QWidget *dialog, int id) {
        T *control = dialog->findChild<T *>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    static void Retype(QLineEdit *edit, const QString &text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // The page drawn by mutool at 72 dpi.
    tavro::PngImage Draw(const std::string &path, int page) {
        const std::string png = dir.file("page" + std::to_string(page) + ".png");
        std::string out;
        RunTool(CommandLine({"mutool", "draw", "-r", "72", "-o", png, path, std::to_string(page)}) + " 2>&1", &out);
        tavro::PngImage image;
        EXPECT_TRUE(tavro::ReadPngRgb(png, &image)) << out;
        return image;
    }

    plat::test::TestUi ui;
    plat::QtTimers timers;
    plat::ScopedServices services{plat::Services{&timers, &ui.clipboard, &ui.prompt, &ui.launcher, &ui.modules,
                                                 &ui.printers, &ui.http, &ui.profile}};
    tavro::test::EditingServiceScope editing;
};

// Pixels of the page's middle whose grey is that of black at 30 % over
// paper, with the text's own anti-aliased edges as the baseline.
int WatermarkGreys(const tavro::PngImage &img) {
    int n = 0;
    for (int y = img.height / 4; y < img.height * 3 / 4; ++y)
        for (int x = img.width / 4; x < img.width * 3 / 4; ++x) {
            const uint8_t *p = &img.pixels[(size_t(y) * size_t(img.width) + size_t(x)) * size_t(img.channels)];
            const int grey = (p[0] + p[1] + p[2]) / 3;
            n += grey > 160 && grey < 200;
        }
    return n;
}

}  // namespace

TEST_F(StampsInFrameCorpusReference, AWatermarkOnEveryPageAndAFooterAreSavedAsMutoolAndQpdfSeeThem) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("mutool", "qpdf");
    const std::string source = tavro::test::CorpusFolder() + kFourPages;
    Open(source);
    ASSERT_EQ(book().m_pageCount, 4);

    RunDialog(tavro::kCmdWatermark, "3033", [](QWidget *dialog) {
        QTest::keyClicks(Control<QPlainTextEdit>(dialog, 3086), QStringLiteral("DRAFT"));
        Control<QComboBox>(dialog, 3068)->setEditText(QStringLiteral("72"));
        Retype(Control<QLineEdit>(dialog, 3072), QStringLiteral("45"));
        Retype(Control<QLineEdit>(dialog, 3073), QStringLiteral("30"));
        QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
    });
    RunDialog(tavro::kCmdFooter, "4007", [](QWidget *dialog) {
        // The centre of the footer, the pattern "1/n", Add, Apply.
        Control<QLineEdit>(dialog, 4023)->setFocus();
        auto *numbers = Control<QComboBox>(dialog, 3070);
        numbers->setCurrentIndex(numbers->findText(QStringLiteral("1/n")));
        QTest::mouseClick(Control<QPushButton>(dialog, 4021), Qt::LeftButton);
        EXPECT_EQ(Control<QLineEdit>(dialog, 4023)->text(), QStringLiteral("%d/%d"));
        QTest::mouseClick(Control<QPushButton>(dialog, 4026), Qt::LeftButton);
    });
    const std::string saved = dir.file("stamped.pdf");
    ASSERT_TRUE(app->document()->book().SaveCopyAs(saved));
    EXPECT_EQ(tavro::test::QpdfProblems(saved), "");

    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        EXPECT_GT(WatermarkGreys(Draw(saved, page)), WatermarkGreys(Draw(source, page)) + 500);
    }
    std::string text;
    RunTool(CommandLine({"mutool", "draw", "-F", "txt", "-o", "-", saved, "3"}) + " 2>/dev/null", &text);
    EXPECT_NE(text.find("3/4"), std::string::npos) << text;
    EXPECT_NE(text.find("DRAFT"), std::string::npos) << text;

    // The watermark's group (mutool counts from 1): shown and printed, not exported.
    std::string usage;
    RunTool(CommandLine({"mutool", "show", saved, "trailer/Root/OCProperties/OCGs/1/Usage"}) + " 2>&1", &usage);
    EXPECT_TRUE(std::regex_search(usage, std::regex("/View\\s*<<\\s*/ViewState\\s*/ON"))) << usage;
    EXPECT_TRUE(std::regex_search(usage, std::regex("/Print\\s*<<\\s*/PrintState\\s*/ON"))) << usage;
    EXPECT_TRUE(std::regex_search(usage, std::regex("/Export\\s*<<\\s*/ExportState\\s*/OFF"))) << usage;

    // Opened again, the document lists the watermark with its settings.
    CPDFBook reopened(kEditorBookName);
    ASSERT_EQ(reopened.OpenFile(saved), 1);
    const std::vector<tavro::stamps::ListedWatermark> listed = tavro::stamps::ListWatermarks(reopened);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].label, u"TEXT(1)");
    EXPECT_EQ(listed[0].record.rotate, 45);
    EXPECT_EQ(listed[0].record.alpha, 30);
    EXPECT_EQ(listed[0].record.fontSize, 72);
}
