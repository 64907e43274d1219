#pragma once
// Printers: the queues and what they can do, and print jobs of page images.
#include "ui/core/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace plat {

struct PaperSize {
    std::string name;    // "A4"
    double widthPt = 0;  // portrait, in points
    double heightPt = 0;
};

struct PrinterInfo {
    std::string name;         // the queue name
    std::string description;  // what the user sees
    bool isDefault = false;
    bool color = false;
    bool duplex = false;
    std::vector<PaperSize> papers;
    std::vector<int> resolutions;  // dots per inch
};

struct PrintJobOptions {
    std::string printer;       // queue name; empty: the default printer
    std::string documentName;  // shown in the queue
    std::string outputFile;    // not empty: print to this PDF file instead
    int copies = 1;
    bool collate = true;
    bool duplex = false;
    bool color = true;
};

class PrintJob {
public:
    virtual ~PrintJob() = default;  // aborts a job neither ended nor aborted
    // One page of the given size in points, drawn from the image scaled to it.
    virtual bool addPage(const Image &page, double widthPt, double heightPt) = 0;
    // Hands the job to the printer; false when that failed.
    virtual bool end() = 0;
    virtual void abort() = 0;
};

class PrinterBackend {
public:
    virtual ~PrinterBackend() = default;
    virtual std::vector<PrinterInfo> printers() = 0;
    // Null when the job could not start.
    virtual std::unique_ptr<PrintJob> begin(const PrintJobOptions &options) = 0;
};

}  // namespace plat
