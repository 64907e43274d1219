#pragma once
// The view's print loop of Print and Quick Print: the print dialog (or the
// default queue), the file of a print to file, the progress box with its
// Cancel, each page through the book onto a job of the printer seam, and
// the book's job ended with the pages actually printed. The windows it
// shows come from a PrintUi the program installs; tests install their own.
#include <memory>
#include <optional>
#include <string>

#include "book/PrintPageRanges.h"
#include "ui/core/PrinterBackend.h"

class CPDFBook;

namespace tavro {

// What the print dialog chose.
struct PrintChoice {
    plat::PrinterInfo printer;
    bool isPdfFile = false;  // the entry of our own, printed to a file
    bool printToFile = false;
    int rangeMode = 0;  // 0 all, 1 current page, 2 the ranges
    PageRangeList pageRanges;
    int pagesToPrint = 0;
    bool fit = true, rotate = true, markups = true, asImage = false;
    int asImageDpi = 600;
    int copies = 1;
    bool collate = false;
    int duplex = plat::DuplexNone;
    bool landscape = false;
    plat::PrintPaper paper;  // portrait
};

// What the print dialog starts with.
struct PrintDialogPresets {
    PageRangeList ranges;  // not empty: "Select Pages" with these
    int copies = 1;
    bool printToFileAllowed = true;
};

// The progress box: the page being printed, and its Cancel, which sets the
// print-aborted flag (SetPrintAborted).
class PrintProgressUi {
public:
    virtual ~PrintProgressUi() = default;  // closes the box
    virtual void SetPageText(const std::string &text) = 0;
};

class PrintUi {
public:
    virtual ~PrintUi() = default;
    // Runs the print dialog on the queues; nothing when it was cancelled.
    virtual std::optional<PrintChoice> RunPrintDialog(CPDFBook &book, const std::vector<plat::PrinterInfo> &printers,
                                                      const PrintDialogPresets &presets) = 0;
    // Shows the progress box with the document, printer and port texts.
    virtual std::unique_ptr<PrintProgressUi> OpenProgress(const std::string &document, const std::string &printer,
                                                          const std::string &port) = 0;
    virtual void EnableMainWindow(bool enable) = 0;
    // Runs the events waiting; false when the program is quitting.
    virtual bool PumpEvents() = 0;
    // The book's default save name without its ".pdf".
    virtual std::string DocumentName(CPDFBook &book) = 0;
};

// The installed windows of printing; null: printing does nothing.
PrintUi *InstalledPrintUi();
void InstallPrintUi(PrintUi *ui);

// The process-wide flags: a print runs; the progress box was cancelled.
bool PrintRunning();
void SetPrintAborted();

// The thumbnails' pages for the next interactive print, taken pairwise.
void SetPresetPrintRanges(PageRangeList ranges);

// Whether Print is enabled: an open document whose printing is granted and
// no print running.
bool CanPrintBook(CPDFBook *book);

// The shell's print-to command: the queue to print on without a dialog.
struct QuickPrintTarget {
    std::string printer;  // empty: the default queue
    int fromPage = 0;     // 0: the first page
    int toPage = 0;       // 0: the last; below fromPage prints backwards
};

struct PrintOutcome {
    bool ok = false;
    bool cancelled = false;
    int printed = 0;
    std::string error;
};

// Print (quick false) and Quick Print: the whole loop on the installed
// PrintUi and the seam's printers.
PrintOutcome OnFilePrint(CPDFBook &book, bool quick, const QuickPrintTarget &target = {});

// The abort procedure: runs waiting events; false once the progress box
// was cancelled or the program quits.
bool PrintAbortProc();

// The progress text of a page: "%d/%d" for Quick Print, else
// "%d/%d (%d)" with the page number.
std::string PrintProgressText(bool quick, int position, int count, int page);

}  // namespace tavro
