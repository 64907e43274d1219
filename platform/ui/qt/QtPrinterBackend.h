#pragma once
// plat::PrinterBackend: queues from QPrinterInfo; a job is a PDF written by
// QPrinter and handed to CUPS with "lp" and an argument list.
#include "ui/core/PrinterBackend.h"

#include <QStringList>

namespace plat {

class QtPrinterBackend : public PrinterBackend {
public:
    std::vector<PrinterInfo> printers() override;
    std::unique_ptr<PrintJob> begin(const PrintJobOptions &options) override;
};

// The arguments of "lp" for a finished job file.
QStringList LpArguments(const PrintJobOptions &options, const QString &file);

}  // namespace plat
