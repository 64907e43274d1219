#pragma once
// Print jobs written as PDF through Cairo: to the file the user chose
// (replaced whole, so a failure keeps the old one), or spooled in this
// instance's private folder and handed to a CUPS queue by "lp".
#include <memory>
#include <string>

#include "ui/core/PrinterBackend.h"

namespace plat {

// The sheet a PDF file gets without a printer: A4, or Letter where the
// locale (LC_ALL, LC_PAPER, LANG) names a country that uses it; 600 dpi.
PrintPaper DefaultPdfPaper();

// Runs "lp" (found on PATH) with the arguments, without a shell; true when
// it exits 0. Its first error line goes to *error.
bool RunLp(const std::vector<std::string> &arguments, std::string *error);

class PdfPrinterBackend : public PrinterBackend {
public:
    // No queues of its own: a subclass lists them.
    std::vector<PrinterInfo> printers() override { return {}; }
    // Null for a queue name the spooler cannot take or a file that cannot
    // be started.
    std::unique_ptr<PrintJob> begin(const PrintJobOptions &options) override;
};

}  // namespace plat
