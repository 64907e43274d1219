#include "view/ViewPrinting.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "base/Utf16.h"
#include "book/BookPrintJob.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/PrintOrientation.h"
#include "tavro/ResourceStrings.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "ui/print/PdfPrintJob.h"

namespace tavro {
namespace {

// The document name a job carries is cut to this many characters.
constexpr size_t kMaxDocumentName = 259;
constexpr int kAppNameString = 57344;
constexpr int kCustomPrinterString = 4380;
constexpr int kStartFailedString = 4381;
constexpr int kToFileString = 4382;
constexpr int kOnPortString = 4383;
constexpr int kToFileTitleString = 4384;

PrintUi *gPrintUi = nullptr;
std::atomic<bool> gPrintRunning{false};
std::atomic<bool> gPrintAborted{false};
std::mutex gPresetLock;
PageRangeList gPresetRanges;

std::string Text(int id, const char *fallback) {
    const char *text = FindResourceString(id);
    return text ? text : fallback;
}

std::string Formatted(const std::string &format, const std::string &arg) {
    const size_t at = format.find("%s");
    return at == std::string::npos ? format : format.substr(0, at) + arg + format.substr(at + 2);
}

void Tell(const std::string &text) {
    if (text.empty()) return;
    if (plat::Prompt *prompt = plat::services().prompt)
        prompt->messageBox(text, Text(kAppNameString, "Tavro Reader 3.0"), unsigned(plat::Icon::Warning));
}

bool Encrypted(CPDFBook &book) { return book.m_renderer && book.m_renderer->GetSecurityHandler() != nullptr; }

// Whole characters up to the limit: never half of a UTF-8 sequence.
std::string CutToCharacters(const std::string &text, size_t limit) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++count > limit) return text.substr(0, i);
    }
    return text;
}

// Marks the loop running for its scope; the main window is enabled again
// on every way out.
class RunningScope {
public:
    explicit RunningScope(PrintUi &ui) : ui_(ui) { gPrintRunning = true; }
    ~RunningScope() {
        ui_.EnableMainWindow(true);
        gPrintRunning = false;
    }
    RunningScope(const RunningScope &) = delete;
    RunningScope &operator=(const RunningScope &) = delete;

private:
    PrintUi &ui_;
};

// The queue a Quick Print uses: the named one, else the default, else the
// first; "PDF file" of our own without any queue.
std::optional<PrintChoice> QuickChoice(CPDFBook &book, const std::vector<plat::PrinterInfo> &printers,
                                       const QuickPrintTarget &target) {
    PrintChoice c;
    c.fit = c.rotate = true;
    c.markups = c.asImage = false;
    const plat::PrinterInfo *chosen = nullptr;
    if (!target.printer.empty()) {
        for (const plat::PrinterInfo &p : printers)
            if (p.name == target.printer) chosen = &p;
        if (!chosen) Tell(Text(kCustomPrinterString, "Failed to select custom printer"));
    }
    for (const plat::PrinterInfo &p : printers)
        if (!chosen && p.isDefault) chosen = &p;
    if (!chosen && !printers.empty()) chosen = &printers.front();
    if (chosen) {
        c.printer = *chosen;
    } else {
        c.printer.name = c.printer.description = "PDF file";
        c.printer.paper = plat::DefaultPdfPaper();
        c.isPdfFile = c.printToFile = true;
    }
    c.paper = c.printer.paper;
    PaperOrientation o{false, false, c.paper.widthPt, c.paper.heightPt};
    book.AdjustPrintOrientation(&o);
    c.landscape = o.landscape;
    return c;
}

// The file a print to file writes; nothing when it is refused or cancelled.
std::optional<std::string> AskOutputFile(CPDFBook &book, const std::string &documentName) {
    if (Encrypted(book) || !book.CanCopy()) return std::nullopt;
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return std::nullopt;
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::Save;
    request.title = Text(kToFileTitleString, "Print to File");
    request.fileName = documentName + ".pdf";
    request.filters = {{"PDF Files", {"*.pdf"}}};
    request.defaultExtension = "pdf";
    const std::optional<plat::FileDialogResult> chosen = prompt->fileDialog(request);
    if (!chosen || chosen->paths.empty() || chosen->paths.front().empty()) return std::nullopt;
    return chosen->paths.front();
}

}  // namespace

PrintUi *InstalledPrintUi() { return gPrintUi; }
void InstallPrintUi(PrintUi *ui) { gPrintUi = ui; }

bool PrintRunning() { return gPrintRunning; }
void SetPrintAborted() { gPrintAborted = true; }

void SetPresetPrintRanges(PageRangeList ranges) {
    std::lock_guard<std::mutex> lock(gPresetLock);
    gPresetRanges = std::move(ranges);
}

bool CanPrintBook(CPDFBook *book) {
    return book && book->IsOpen() && book->m_renderer && book->m_renderer->OkToPrint() && !gPrintRunning;
}

bool PrintAbortProc() {
    PrintUi *ui = gPrintUi;
    if (ui && !ui->PumpEvents()) return false;
    return !gPrintAborted;
}

std::string PrintProgressText(bool quick, int position, int count, int page) {
    char text[64];
    if (quick)
        std::snprintf(text, sizeof text, "%d/%d", position, count);
    else
        std::snprintf(text, sizeof text, "%d/%d (%d)", position, count, page);
    return text;
}

PrintOutcome OnFilePrint(CPDFBook &book, bool quick, const QuickPrintTarget &target) {
    PrintOutcome outcome;
    PrintUi *ui = gPrintUi;
    plat::PrinterBackend *backend = plat::services().printers;
    if (!ui || !backend || gPrintRunning.exchange(true)) return outcome;
    RunningScope running(*ui);
    if (!book.IsOpen() || !book.m_renderer || !book.m_renderer->OkToPrint()) return outcome;
    book.m_errorText.clear();
    book.m_errorCode = 0;
    const int pageCount = book.m_pageCount;
    const bool fileAllowed = !Encrypted(book) && book.CanCopy();

    const std::vector<plat::PrinterInfo> printers = backend->printers();
    std::optional<PrintChoice> choice;
    if (quick) {
        choice = QuickChoice(book, printers, target);
    } else {
        PrintDialogPresets presets;
        {
            std::lock_guard<std::mutex> lock(gPresetLock);
            presets.ranges = std::exchange(gPresetRanges, {});
        }
        presets.printToFileAllowed = fileAllowed;
        choice = ui->RunPrintDialog(book, printers, presets);
    }
    if (!choice) return outcome;
    const PrintChoice &c = *choice;

    const std::string documentName = CutToCharacters(ui->DocumentName(book), kMaxDocumentName);
    std::string outputFile;
    if (c.printToFile || c.isPdfFile) {
        const std::optional<std::string> file = AskOutputFile(book, documentName);
        if (!file) return outcome;
        outputFile = *file;
    }

    BookPrintRequest request;
    if (quick) {
        request.first = std::clamp(target.fromPage > 0 ? target.fromPage : 1, 1, std::max(1, pageCount));
        request.last = std::clamp(target.toPage > 0 ? target.toPage : pageCount, 1, std::max(1, pageCount));
    } else {
        request.ranges = c.pageRanges;
        request.first = 1;
        request.last = std::max(1, c.pagesToPrint);
    }
    request.fit = c.fit;
    request.rotate = c.rotate;
    request.markups = c.markups;
    request.asImage = c.asImage;
    request.imageDpi = c.asImageDpi;
    request.paper = c.paper;
    request.landscape = c.landscape;
    request.job.printer = c.isPdfFile ? std::string() : c.printer.name;
    request.job.documentName = documentName;
    request.job.outputFile = outputFile;
    request.job.copies = std::max(1, c.copies);
    request.job.collate = c.collate;
    request.job.duplex = c.duplex;
    const std::string port = outputFile.empty() ? c.printer.name : outputFile;
    // The book's printer description: device, driver and port.
    request.printer = plat::Utf8ToUtf16(c.printer.name + "," + c.printer.makeAndModel + "," + port);

    ui->EnableMainWindow(false);
    gPrintAborted = false;
    std::unique_ptr<PrintProgressUi> progress =
        ui->OpenProgress(documentName, c.printer.name,
                         outputFile.empty() ? Formatted(Text(kOnPortString, "on %s"), port)
                                            : Formatted(Text(kToFileString, "to %s"), outputFile));
    const int step = request.last < request.first ? -1 : 1;
    const int count = (request.last - request.first) * step + 1;
    const BookPrintResult result = PrintBook(book, *backend, request, [&](int position, int page) {
        // Events of the page before (Cancel among them) run first.
        if (position != request.first && !PrintAbortProc()) return false;
        if (progress) progress->SetPageText(PrintProgressText(quick, position, quick ? count : c.pagesToPrint, page));
        return true;
    });
    progress.reset();
    outcome.ok = result.ok;
    outcome.cancelled = result.cancelled;
    outcome.printed = result.printed;
    outcome.error = result.error;
    if (!result.ok && !result.cancelled) {
        const std::u16string bookError = book.GetErrorText();
        Tell(!bookError.empty()     ? plat::Utf16ToUtf8(bookError)
             : result.error.empty() ? Text(kStartFailedString, "Failed to start print job.")
                                    : result.error);
    }
    return outcome;
}

}  // namespace tavro
