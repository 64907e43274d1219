#include "book/BookPrintJob.h"

#include <algorithm>
#include <cmath>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPdfDocument.h"

namespace tavro {
namespace {

constexpr double kPointsPerInch = 72;
// Printers that take only page images get them at this resolution at most:
// a sheet at 600 dpi would be 130 MB of pixels.
constexpr int kMaxImagePageDpi = 150;
constexpr uint32_t kWhite = 0xFFFFFFFF;

int Pixels(double points, int dpi) { return int(std::lround(points * dpi / kPointsPerInch)); }

int PageAt(const BookPrintRequest &r, int position) {
    return r.ranges.empty() ? position : MapPrintIndexToPage(r.ranges, position);
}

// Draws the page on the graphics of a sheet (origin at its corner).
bool DrawOnSheet(CPDFBook &book, plat::Graphics *g, const plat::PrintPaper &sheet, const BookPrintRequest &r, int page,
                 std::function<void(const plat::PdfTextRun &)> addText) {
    PrintDevice device = PrintDeviceOf(sheet);
    device.graphics = g;
    plat::Matrix origin;
    origin.Translate(device.offsetX, device.offsetY);
    g->SetTransform(origin);
    if (addText)
        device.addText = [&](const plat::PdfTextRun &run) {
            plat::PdfTextRun moved = run;
            moved.x += device.offsetX;
            moved.y += device.offsetY;
            addText(moved);
        };
    const int flags = (r.asImage ? CPDFBook::kPrintAsImage : 0) | (r.markups ? CPDFBook::kPrintRendererFlag : 0);
    return book.PrintPage(&device, page, r.fit, r.fit || r.rotate, r.rotate, flags, r.asImage ? r.imageDpi : 0) == 1;
}

}  // namespace

plat::PrintPaper OrientedPaper(const plat::PrintPaper &paper, bool landscape) {
    if (!landscape) return paper;
    // Turned a quarter to the left: the top margin goes to the left side.
    plat::PrintPaper p = paper;
    p.widthPt = paper.heightPt, p.heightPt = paper.widthPt;
    p.leftPt = paper.topPt, p.topPt = paper.rightPt, p.rightPt = paper.bottomPt, p.bottomPt = paper.leftPt;
    return p;
}

PrintDevice PrintDeviceOf(const plat::PrintPaper &s) {
    PrintDevice d;
    d.dpi = s.dpi;
    d.paperWidth = Pixels(s.widthPt, s.dpi);
    d.paperHeight = Pixels(s.heightPt, s.dpi);
    d.offsetX = Pixels(s.leftPt, s.dpi);
    d.offsetY = Pixels(s.topPt, s.dpi);
    d.printableWidth = std::max(1, d.paperWidth - d.offsetX - Pixels(s.rightPt, s.dpi));
    d.printableHeight = std::max(1, d.paperHeight - d.offsetY - Pixels(s.bottomPt, s.dpi));
    return d;
}

bool PrintBookPage(CPDFBook &book, plat::PrintJob &job, const BookPrintRequest &r, int page) {
    const plat::PrintPaper sheet = OrientedPaper(r.paper, r.landscape);
    if (plat::Graphics *g = job.beginPage(sheet.widthPt, sheet.heightPt, sheet.dpi)) {
        // Printed as an image, a page has no words to keep.
        const bool drawn =
            DrawOnSheet(book, g, sheet, r, page,
                        r.asImage ? nullptr : std::function([&](const plat::PdfTextRun &run) { job.addText(run); }));
        return job.endPage() && drawn;
    }
    plat::PrintPaper small = sheet;
    small.dpi = std::min(sheet.dpi, kMaxImagePageDpi);
    const PrintDevice d = PrintDeviceOf(small);
    std::unique_ptr<plat::Bitmap> bitmap =
        plat::Bitmap::Create(d.paperWidth, d.paperHeight, plat::PixelFormat32bppARGB);
    std::unique_ptr<plat::Graphics> g = bitmap ? plat::Graphics::FromImage(bitmap.get()) : nullptr;
    if (!g) return false;
    g->Clear(kWhite);
    if (!DrawOnSheet(book, g.get(), small, r, page, nullptr)) return false;
    g.reset();
    plat::BitmapData bits;
    if (bitmap->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &bits) != plat::Ok) return false;
    plat::Image image{d.paperWidth, d.paperHeight, {}};
    image.pixels.resize(size_t(d.paperWidth) * size_t(d.paperHeight));
    for (int y = 0; y < d.paperHeight; ++y)
        std::copy_n(reinterpret_cast<const uint32_t *>(bits.Scan0 + ptrdiff_t(y) * bits.Stride), d.paperWidth,
                    image.pixels.begin() + ptrdiff_t(y) * d.paperWidth);
    bitmap->UnlockBits(&bits);
    return job.addPage(image, sheet.widthPt, sheet.heightPt);
}

BookPrintResult PrintBook(CPDFBook &book, plat::PrinterBackend &printers, const BookPrintRequest &r,
                          const BookPrintProgress &progress) {
    BookPrintResult result;
    const int step = r.last < r.first ? -1 : 1;
    const int firstPage = PageAt(r, r.first), lastPage = PageAt(r, r.last);
    std::vector<int> flat;
    for (const auto &[a, b] : r.ranges) flat.insert(flat.end(), {a, b});
    const int *list = r.ranges.size() > 1 ? flat.data() : nullptr;
    const int pairs = std::max<int>(1, int(r.ranges.size()));
    if (!book.BeginPrint(r.printer.c_str(), firstPage, lastPage, list, pairs, r.job.copies)) {
        result.error = plat::Utf16ToUtf8(book.GetErrorText());
        return result;
    }
    std::unique_ptr<plat::PrintJob> job = printers.begin(r.job);
    int lowest = 1, highest = 0;  // nothing printed: none
    bool failed = !job;
    if (failed) result.error = "The print job could not be started.";
    for (int position = r.first; !failed && position != r.last + step; position += step) {
        const int page = PageAt(r, position);
        if (page < 1) break;
        if (progress && !progress(position, page)) {
            result.cancelled = true;
            break;
        }
        if (!PrintBookPage(book, *job, r, page)) {
            failed = true;
            result.error = "A page could not be printed.";
            break;
        }
        lowest = result.printed ? std::min(lowest, page) : page;
        highest = result.printed ? std::max(highest, page) : page;
        ++result.printed;
    }
    if (job && (failed || result.cancelled)) job->abort();
    // The book hears of the pages printed.
    if (r.ranges.size() > 1) {
        PageRangeList done;
        TruncatePageRanges(&done, r.ranges, result.printed);
        std::vector<int> doneFlat;
        for (const auto &[a, b] : done) doneFlat.insert(doneFlat.end(), {a, b});
        book.EndPrint(r.printer.c_str(), 1, result.printed, doneFlat.data(), int(done.size()), r.job.copies);
    } else {
        book.EndPrint(r.printer.c_str(), lowest, highest, nullptr, 1, r.job.copies);
    }
    if (failed || result.cancelled) return result;
    if (!job->end()) {
        result.error = job->error().empty() ? "The print job could not be finished." : job->error();
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace tavro
