#include "view/ViewPrinting.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/Fixtures.h"
#include "support/MarkerPages.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/BookStandIns.h"
#include "support/platform/RecordingLp.h"
#include "support/ui/TestUi.h"
#include "ui/print/PdfPrintJob.h"

namespace {

using tavro::PrintChoice;
using tavro::test::CommandLine;
using tavro::test::RunTool;

constexpr double kA4W = 595.28, kA4H = 841.89;

std::string Tool(std::initializer_list<std::string_view> args) {
    std::string out;
    EXPECT_EQ(RunTool(CommandLine(args) + " 2>&1", &out), 0) << out;
    return out;
}

// The marker words of a printed file, in page order.
std::vector<int> PrintedMarkers(const std::string &file) {
    const std::string text = Tool({"mutool", "draw", "-F", "txt", file});
    std::vector<int> pages;
    for (size_t at = text.find("Marker page"); at != std::string::npos; at = text.find("Marker page", at + 1))
        pages.push_back(std::atoi(text.c_str() + at + 11));
    return pages;
}

plat::PrinterInfo Queue(const std::string &name, bool isDefault) {
    plat::PrinterInfo p;
    p.name = p.description = name;
    p.makeAndModel = "Generic PDF";
    p.isDefault = isDefault;
    p.duplex = true;
    p.paper = {kA4W, kA4H, 18, 18, 18, 18, 300};
    return p;
}

// The windows of printing as a script: the dialog's answer, what the
// progress box was told, and a Cancel pressed at a chosen page.
class ScriptedPrintUi : public tavro::PrintUi {
public:
    std::function<std::optional<PrintChoice>(CPDFBook &, const tavro::PrintDialogPresets &)> dialog;
    std::vector<tavro::PrintDialogPresets> presetsSeen;
    std::vector<std::string> pageTexts;
    std::vector<std::string> progressTexts;  // document, printer, port
    int cancelAtText = 0;                    // the n-th page text presses Cancel
    int disabled = 0, enabled = 0;

    std::optional<PrintChoice> RunPrintDialog(CPDFBook &book, const std::vector<plat::PrinterInfo> &,
                                              const tavro::PrintDialogPresets &presets) override {
        presetsSeen.push_back(presets);
        return dialog ? dialog(book, presets) : std::nullopt;
    }
    std::unique_ptr<tavro::PrintProgressUi> OpenProgress(const std::string &document, const std::string &printer,
                                                         const std::string &port) override {
        progressTexts = {document, printer, port};
        return std::make_unique<Progress>(*this);
    }
    void EnableMainWindow(bool enable) override { ++(enable ? enabled : disabled); }
    bool PumpEvents() override { return true; }
    std::string DocumentName(CPDFBook &) override { return "report"; }

private:
    class Progress : public tavro::PrintProgressUi {
    public:
        explicit Progress(ScriptedPrintUi &ui) : ui_(ui) {}
        void SetPageText(const std::string &text) override {
            ui_.pageTexts.push_back(text);
            if (int(ui_.pageTexts.size()) == ui_.cancelAtText) tavro::SetPrintAborted();
        }

    private:
        ScriptedPrintUi &ui_;
    };
};

class ViewPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ui.printers.setPrinters({});
        plat::Services s = plat::services();
        s.printers = &pdfPrinters;
        services.emplace(s);
        tavro::InstallPrintUi(&printUi);
    }
    void TearDown() override {
        tavro::InstallPrintUi(nullptr);
        services.reset();
        book.reset();
        ShutdownEngineGlobals();
    }
    void open(const std::string &pdf) { ASSERT_EQ(book->OpenFile(dir.writeFile("in.pdf", pdf)), 1); }
    // The dialog's answer: the ranges on a queue or the PDF file entry.
    void answer(const PageRangeList &ranges, const plat::PrinterInfo &printer, bool pdfFile) {
        printUi.dialog = [=](CPDFBook &, const tavro::PrintDialogPresets &) {
            PrintChoice c;
            c.printer = printer;
            c.isPdfFile = c.printToFile = pdfFile;
            c.rangeMode = 2;
            c.pageRanges = ranges;
            c.pagesToPrint = CountPages(ranges);
            c.paper = printer.paper;
            return std::optional<PrintChoice>(c);
        };
    }
    void answerFile(const std::string &path) { ui.prompt.answerFileDialog(plat::FileDialogResult{{path}, 0}); }

    // Queues of the test listed, jobs made as PDF for a file or for lp.
    class ListedPdfPrinters : public plat::PdfPrinterBackend {
    public:
        std::vector<plat::PrinterInfo> queues;
        std::vector<plat::PrinterInfo> printers() override { return queues; }
    };

    plat::test::TestUi ui;
    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
    std::unique_ptr<CPDFBook> book;
    ListedPdfPrinters pdfPrinters;
    std::optional<plat::ScopedServices> services;
    ScriptedPrintUi printUi;
};

using ViewPrintReferenceTest = ViewPrintTest;

TEST_F(ViewPrintReferenceTest, TheSamplePrintsToAPdfFileWithItsText) {
    REQUIRE_TOOL("mutool", "qpdf");
    ASSERT_EQ(book->OpenFile(tavro::test::SourcePath("resources/samples/sample.pdf")), 1);
    const plat::PrinterInfo pdfFile = Queue("PDF file", true);
    answer({{1, book->m_pageCount}}, pdfFile, true);
    mkdir(tavro::test::SourcePath("out").c_str(), 0755);
    const std::string out = tavro::test::SourcePath("out/printed.pdf");
    answerFile(out);
    const tavro::PrintOutcome outcome = tavro::OnFilePrint(*book, false);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.printed, book->m_pageCount);
    ASSERT_EQ(ui.prompt.fileDialogs().size(), 1u);
    EXPECT_EQ(ui.prompt.fileDialogs()[0].fileName, "report.pdf");
    EXPECT_EQ(ui.prompt.fileDialogs()[0].title, "Print to File");
    EXPECT_EQ(printUi.progressTexts, (std::vector<std::string>{"report", "PDF file", "to " + out}));
    EXPECT_EQ(printUi.disabled, 1);
    EXPECT_GE(printUi.enabled, 1);
    EXPECT_FALSE(tavro::PrintRunning());
    Tool({"qpdf", "--check", out});
    EXPECT_NE(Tool({"mutool", "draw", "-F", "txt", out, "1"}).find("Tavro Reader sample"), std::string::npos);
}

TEST_F(ViewPrintReferenceTest, RangesBackwardsPagesAndTheProgressTexts) {
    REQUIRE_TOOL("mutool", "qpdf");
    open(tavro::test::MarkerPages(8));
    const std::string out = dir.file("ranges.pdf");
    answer({{1, 2}, {7, 8}}, Queue("PDF file", true), true);
    answerFile(out);
    ASSERT_TRUE(tavro::OnFilePrint(*book, false).ok);
    EXPECT_EQ(printUi.pageTexts, (std::vector<std::string>{"1/4 (1)", "2/4 (2)", "3/4 (7)", "4/4 (8)"}));

    // Quick Print of 5 to 3 on the default queue prints 5, 4, 3 without a
    // dialog; its file is asked for as no queue exists.
    printUi.pageTexts.clear();
    const std::string backwards = dir.file("backwards.pdf");
    answerFile(backwards);
    tavro::QuickPrintTarget target;
    target.fromPage = 5, target.toPage = 3;
    ASSERT_TRUE(tavro::OnFilePrint(*book, true, target).ok);
    EXPECT_EQ(printUi.presetsSeen.size(), 1u);  // the dialog ran for the first print only
    EXPECT_EQ(printUi.pageTexts, (std::vector<std::string>{"5/3", "4/3", "3/3"}));
    EXPECT_EQ(PrintedMarkers(out), (std::vector<int>{1, 2, 7, 8}));
    EXPECT_EQ(PrintedMarkers(backwards), (std::vector<int>{5, 4, 3}));
}

TEST_F(ViewPrintTest, CancelRefusalsAndASecondPrint) {
    open(tavro::test::MarkerPages(4));
    const std::string out = dir.file("cancelled.pdf");
    // Cancel while page 2 prints: page 3 never starts, no file is left.
    answer({{1, 4}}, Queue("PDF file", true), true);
    answerFile(out);
    printUi.cancelAtText = 2;
    tavro::PrintOutcome outcome = tavro::OnFilePrint(*book, false);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.printed, 2);
    EXPECT_NE(access(out.c_str(), F_OK), 0);
    EXPECT_TRUE(ui.prompt.messageBoxes().empty());  // a cancel is no failure
    printUi.cancelAtText = 0;

    // Cancelling the file dialog prints nothing; so does the dialog's Cancel.
    ui.prompt.answerFileDialog(std::nullopt);
    EXPECT_FALSE(tavro::OnFilePrint(*book, false).ok);
    printUi.dialog = nullptr;
    EXPECT_FALSE(tavro::OnFilePrint(*book, false).ok);
    EXPECT_EQ(printUi.pageTexts.size(), 2u);

    // While a print runs, Print is disabled and a second one does nothing.
    bool nestedRan = true, enabledInside = true;
    printUi.dialog = [&](CPDFBook &b, const tavro::PrintDialogPresets &) {
        enabledInside = tavro::CanPrintBook(&b);
        nestedRan = tavro::OnFilePrint(b, true).ok;
        return std::optional<PrintChoice>();
    };
    tavro::OnFilePrint(*book, false);
    EXPECT_FALSE(enabledInside);
    EXPECT_FALSE(nestedRan);
    EXPECT_TRUE(tavro::CanPrintBook(book.get()));

    // The thumbnails' preset ranges go to the next interactive print only.
    tavro::SetPresetPrintRanges({{2, 3}});
    tavro::OnFilePrint(*book, false);
    tavro::OnFilePrint(*book, false);
    ASSERT_GE(printUi.presetsSeen.size(), 2u);
    EXPECT_EQ(printUi.presetsSeen[printUi.presetsSeen.size() - 2].ranges, (PageRangeList{{2, 3}}));
    EXPECT_TRUE(printUi.presetsSeen.back().ranges.empty());
    EXPECT_TRUE(printUi.presetsSeen.back().printToFileAllowed);
}

TEST_F(ViewPrintReferenceTest, ADocumentWhoseCopyingIsRefusedIsNotPrintedToAFile) {
    REQUIRE_TOOL("qpdf");
    const std::string plain = dir.writeFile("plain.pdf", tavro::test::MarkerPages(1));
    const std::string locked = dir.file("locked.pdf");
    Tool({"qpdf", "--encrypt", "", "owner", "256", "--extract=n", "--", plain, locked});
    ASSERT_EQ(book->OpenFile(locked), 1);
    ASSERT_FALSE(book->CanCopy());
    answer({{1, 1}}, Queue("PDF file", true), true);
    const tavro::PrintOutcome outcome = tavro::OnFilePrint(*book, false);
    EXPECT_FALSE(outcome.ok);
    ASSERT_EQ(printUi.presetsSeen.size(), 1u);
    EXPECT_FALSE(printUi.presetsSeen[0].printToFileAllowed);
    EXPECT_TRUE(ui.prompt.fileDialogs().empty());
    EXPECT_TRUE(printUi.pageTexts.empty());
}

TEST_F(ViewPrintReferenceTest, QueueJobsGoToLpAndFailuresAreReported) {
    REQUIRE_TOOL("mutool", "qpdf");
    open(tavro::test::MarkerPages(2));
    pdfPrinters.queues = {Queue("first", false), Queue("q", true)};
    {
        tavro::test::RecordingLp lp(0);
        printUi.dialog = [&](CPDFBook &, const tavro::PrintDialogPresets &) {
            PrintChoice c;
            c.printer = pdfPrinters.queues[1];
            c.pageRanges = {{1, 2}};
            c.pagesToPrint = 2;
            c.copies = 2;
            c.collate = true;
            c.duplex = plat::DuplexLongEdge;
            c.paper = c.printer.paper;
            return std::optional<PrintChoice>(c);
        };
        ASSERT_TRUE(tavro::OnFilePrint(*book, false).ok);
        const std::string args = lp.args();
        const std::string file = args.substr(args.rfind('\n', args.size() - 2) + 1);
        EXPECT_EQ(args, "-d\nq\n-n\n2\n-t\nreport\n-o\ncollate=true\n-o\nsides=two-sided-long-edge\n--\n" + file);
        EXPECT_TRUE(tavro::test::SpoolFiles().empty());
        Tool({"qpdf", "--check", lp.job()});
        EXPECT_EQ(PrintedMarkers(lp.job()), (std::vector<int>{1, 2}));
    }
    {
        // Quick Print: the default queue, whatever the dialog would say; a
        // failing lp is told and leaves no spool file.
        tavro::test::RecordingLp lp(1);
        ui.prompt.answerMessageBox(plat::Answer::Ok);
        const tavro::PrintOutcome outcome = tavro::OnFilePrint(*book, true);
        EXPECT_FALSE(outcome.ok);
        ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
        EXPECT_EQ(ui.prompt.messageBoxes()[0].text, "lp: The printer or class does not exist.");
        EXPECT_EQ(lp.args().substr(0, 5), "-d\nq\n");
        EXPECT_TRUE(tavro::test::SpoolFiles().empty());
    }
    {
        // A print-to command naming a queue that is not listed says so and
        // uses the default one.
        tavro::test::RecordingLp lp(0);
        ui.prompt.answerMessageBox(plat::Answer::Ok);
        tavro::QuickPrintTarget target;
        target.printer = "gone";
        EXPECT_TRUE(tavro::OnFilePrint(*book, true, target).ok);
        EXPECT_EQ(ui.prompt.messageBoxes().back().text, "Failed to select custom printer");
        EXPECT_EQ(lp.args().substr(0, 5), "-d\nq\n");
    }
}

}  // namespace
