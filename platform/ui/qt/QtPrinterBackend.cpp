#include "ui/qt/QtPrinterBackend.h"

#include "ui/qt/QtImage.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryFile>

namespace plat {
namespace {

// How long lp may take to accept a job file.
constexpr int kLpTimeoutMs = 60000;

class QtPrintJob : public PrintJob {
public:
    QtPrintJob(const PrintJobOptions &options, QString file, bool temporary)
        : options_(options), file_(std::move(file)), temporary_(temporary), printer_(QPrinter::HighResolution) {
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(file_);
        printer_.setDocName(QString::fromStdString(options.documentName));
        printer_.setFullPage(true);
    }
    ~QtPrintJob() override {
        if (!done_) abort();
    }

    bool addPage(const Image &page, double widthPt, double heightPt) override {
        if (done_ || widthPt <= 0 || heightPt <= 0) return false;
        const QPageSize size(QSizeF(widthPt, heightPt), QPageSize::Point, QString(), QPageSize::ExactMatch);
        const QPageLayout::Orientation orientation =
            widthPt > heightPt ? QPageLayout::Landscape : QPageLayout::Portrait;
        if (!painter_.isActive()) {
            printer_.setPageLayout(QPageLayout(size, orientation, QMarginsF()));
            if (!painter_.begin(&printer_)) return false;
        } else {
            printer_.setPageLayout(QPageLayout(size, orientation, QMarginsF()));
            if (!printer_.newPage()) return false;
        }
        const QImage image = ToQImage(page);
        painter_.setRenderHint(QPainter::SmoothPixmapTransform);
        painter_.drawImage(QRectF(printer_.pageLayout().fullRectPixels(printer_.resolution())), image);
        ++pages_;
        return true;
    }

    bool end() override {
        if (done_) return false;
        done_ = true;
        if (!painter_.isActive() || !painter_.end()) {
            QFile::remove(file_);
            return false;
        }
        if (!temporary_) return true;
        QProcess lp;
        lp.start(QStringLiteral("lp"), LpArguments(options_, file_));
        const bool ok =
            lp.waitForFinished(kLpTimeoutMs) && lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
        QFile::remove(file_);
        return ok;
    }

    void abort() override {
        if (done_) return;
        done_ = true;
        if (painter_.isActive()) painter_.end();
        QFile::remove(file_);
    }

private:
    PrintJobOptions options_;
    QString file_;
    bool temporary_;
    QPrinter printer_;
    QPainter painter_;
    int pages_ = 0;
    bool done_ = false;
};

}  // namespace

QStringList LpArguments(const PrintJobOptions &options, const QString &file) {
    QStringList args;
    if (!options.printer.empty()) args << "-d" << QString::fromStdString(options.printer);
    args << "-n" << QString::number(std::max(1, options.copies));
    if (!options.documentName.empty()) args << "-t" << QString::fromStdString(options.documentName);
    args << "-o" << (options.collate ? "collate=true" : "collate=false");
    args << "-o" << (options.duplex ? "sides=two-sided-long-edge" : "sides=one-sided");
    if (!options.color)
        args << "-o"
             << "print-color-mode=monochrome";
    // The file after "--", so no name can pass for an option.
    args << "--" << file;
    return args;
}

std::vector<PrinterInfo> QtPrinterBackend::printers() {
    std::vector<PrinterInfo> out;
    for (const QPrinterInfo &q : QPrinterInfo::availablePrinters()) {
        PrinterInfo p;
        p.name = q.printerName().toStdString();
        p.description = q.description().toStdString();
        p.isDefault = q.isDefault();
        p.duplex = q.supportedDuplexModes().size() > 1;
        p.color = q.supportedColorModes().contains(QPrinter::Color);
        for (const QPageSize &s : q.supportedPageSizes()) {
            const QSizeF pt = s.size(QPageSize::Point);
            p.papers.push_back({s.name().toStdString(), pt.width(), pt.height()});
        }
        for (int r : q.supportedResolutions()) p.resolutions.push_back(r);
        out.push_back(std::move(p));
    }
    return out;
}

std::unique_ptr<PrintJob> QtPrinterBackend::begin(const PrintJobOptions &options) {
    if (!options.outputFile.empty())
        return std::make_unique<QtPrintJob>(options, QString::fromStdString(options.outputFile), false);
    QTemporaryFile temp(QDir::tempPath() + "/tavro-print-XXXXXX.pdf");
    temp.setAutoRemove(false);
    if (!temp.open()) return nullptr;
    const QString name = temp.fileName();
    temp.close();
    return std::make_unique<QtPrintJob>(options, name, true);
}

}  // namespace plat
