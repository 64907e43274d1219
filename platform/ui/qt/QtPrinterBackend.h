#pragma once
// plat::PrinterBackend over Qt: the queues come from QPrinterInfo; a job is
// the PDF of its pages, written to the chosen file or handed to CUPS by
// "lp" (Qt cannot send pages drawn outside a QPainter).
#include "ui/print/PdfPrintJob.h"

namespace plat {

class QtPrinterBackend : public PdfPrinterBackend {
public:
    std::vector<PrinterInfo> printers() override;
};

}  // namespace plat
