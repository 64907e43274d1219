#include "ui/qt/QtPrinterBackend.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "ui/print/CupsQueue.h"

namespace plat {
namespace {

int StateOf(QPrinter::PrinterState s) {
    switch (s) {
        case QPrinter::Active: return PrinterActive;
        case QPrinter::Aborted: return PrinterAborted;
        case QPrinter::Error: return PrinterError;
        default: return PrinterIdle;
    }
}

// The queue's default sheet and the area it prints on, portrait.
PrintPaper PaperOf(const QPrinterInfo &q) {
    QPrinter printer(q, QPrinter::HighResolution);
    const QPageLayout layout = printer.pageLayout();
    const QSizeF size = layout.pageSize().size(QPageSize::Point);
    PrintPaper p;
    if (size.isEmpty()) return DefaultPdfPaper();
    p.widthPt = size.width();
    p.heightPt = size.height();
    const QMarginsF m = layout.margins(QPageLayout::Point);
    p.leftPt = m.left(), p.topPt = m.top(), p.rightPt = m.right(), p.bottomPt = m.bottom();
    if (printer.resolution() > 0) p.dpi = printer.resolution();
    return p;
}

}  // namespace

std::vector<PrinterInfo> QtPrinterBackend::printers() {
    std::vector<PrinterInfo> out;
    for (const QPrinterInfo &q : QPrinterInfo::availablePrinters()) {
        PrinterInfo p;
        p.name = q.printerName().toStdString();
        p.description = q.description().toStdString();
        p.location = q.location().toStdString();
        p.makeAndModel = q.makeAndModel().toStdString();
        p.isDefault = q.isDefault();
        p.state = StateOf(q.state());
        p.queuedJobs = QueuedJobCount(p.name);
        p.duplex = q.supportedDuplexModes().size() > 1;
        p.color = q.supportedColorModes().contains(QPrinter::Color);
        for (const QPageSize &s : q.supportedPageSizes()) {
            const QSizeF pt = s.size(QPageSize::Point);
            p.papers.push_back({s.name().toStdString(), pt.width(), pt.height()});
        }
        for (int r : q.supportedResolutions()) p.resolutions.push_back(r);
        p.paper = PaperOf(q);
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace plat
