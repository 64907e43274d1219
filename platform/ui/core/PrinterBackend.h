#pragma once
// Printers: the queues and what they can do, and print jobs whose pages are
// drawn as vectors into a graphics of the paper, or given as page images.
#include "ui/core/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace plat {

class Graphics;
struct PdfTextRun;

struct PaperSize {
    std::string name;    // "A4"
    double widthPt = 0;  // portrait, in points
    double heightPt = 0;
};

// A sheet as a job prints it: its size (as oriented), the margins the
// printer cannot reach, and the resolution the page is drawn at.
struct PrintPaper {
    double widthPt = 0, heightPt = 0;
    double leftPt = 0, topPt = 0, rightPt = 0, bottomPt = 0;
    int dpi = 600;
};

// Queue states, as bits a status text is made of.
enum PrinterState : int { PrinterIdle = 0, PrinterActive = 1, PrinterAborted = 2, PrinterError = 4 };

struct PrinterInfo {
    std::string name;         // the queue name
    std::string description;  // what the user sees
    std::string location;
    std::string makeAndModel;  // the driver
    bool isDefault = false;
    bool color = false;
    bool duplex = false;
    int state = PrinterIdle;
    int queuedJobs = 0;  // waiting or printing
    std::vector<PaperSize> papers;
    std::vector<int> resolutions;  // dots per inch
    PrintPaper paper;              // the default sheet, portrait
};

// Sides of the sheet a job prints on.
enum Duplex : int { DuplexNone = 1, DuplexLongEdge = 2, DuplexShortEdge = 3 };

struct PrintJobOptions {
    std::string printer;       // queue name; empty: the default printer
    std::string documentName;  // shown in the queue
    std::string outputFile;    // not empty: print to this PDF file instead
    int copies = 1;
    bool collate = true;
    int duplex = DuplexNone;
    bool color = true;
};

class PrintJob {
public:
    virtual ~PrintJob() = default;  // aborts a job neither ended nor aborted
    // One page of the given size in points, drawn from the image scaled to it.
    virtual bool addPage(const Image &page, double widthPt, double heightPt) = 0;
    // A page drawn as vectors: a graphics in pixels at dpi over the whole
    // sheet (origin at its top left corner), valid until endPage; null when
    // the job takes only images or the size is unusable.
    virtual Graphics *beginPage(double widthPt, double heightPt, int dpi) { return nullptr; }
    // Searchable text over the open page, not seen.
    virtual void addText(const PdfTextRun &) {}
    virtual bool endPage() { return false; }
    // Hands the job to the printer; false when that failed. Whatever made
    // it fail is in error().
    virtual bool end() = 0;
    virtual void abort() = 0;
    virtual std::string error() const { return {}; }
};

class PrinterBackend {
public:
    virtual ~PrinterBackend() = default;
    virtual std::vector<PrinterInfo> printers() = 0;
    // Null when the job could not start.
    virtual std::unique_ptr<PrintJob> begin(const PrintJobOptions &options) = 0;
};

// Whether a queue name can be handed to the spooler: printable, without
// blanks, '#' or a leading '-', at most 127 bytes ("name/instance" allowed).
bool IsValidQueueName(const std::string &name);

// The arguments of "lp" (without the program name) for a finished job file.
std::vector<std::string> LpArguments(const PrintJobOptions &options, const std::string &file);

}  // namespace plat
