#pragma once
// A whole print job of a book: the book's job around it, one sheet of the
// printer job per printed page, drawn by CPDFBook::PrintPage as vectors
// (or as page images for printers that take only those), and the end of
// both with the pages actually printed.
#include <functional>
#include <string>

#include "book/PrintPageRanges.h"
#include "book/PrintPlacement.h"
#include "ui/core/PrinterBackend.h"

class CPDFBook;

namespace tavro {

struct BookPrintRequest {
    // Print positions: pages, or with ranges the n-th printed page. last
    // below first prints backwards.
    int first = 1, last = 1;
    PageRangeList ranges;
    bool fit = true;
    bool rotate = true;  // turn the page to the paper and centre it
    bool markups = true;
    bool asImage = false;
    int imageDpi = 600;
    plat::PrintPaper paper;  // portrait
    bool landscape = false;
    plat::PrintJobOptions job;
    std::u16string printer;  // the description the book's job gets
};

struct BookPrintResult {
    bool ok = false;
    bool cancelled = false;
    int printed = 0;
    std::string error;
};

// Called before each page with its print position and page; false cancels.
using BookPrintProgress = std::function<bool(int position, int page)>;

BookPrintResult PrintBook(CPDFBook &book, plat::PrinterBackend &printers, const BookPrintRequest &request,
                          const BookPrintProgress &progress = {});

// The sheet as the job prints it: turned for landscape.
plat::PrintPaper OrientedPaper(const plat::PrintPaper &paper, bool landscape);
// The device values of a sheet (pixels at its resolution).
PrintDevice PrintDeviceOf(const plat::PrintPaper &sheet);
// One page of a started book job onto a new sheet of the printer job.
bool PrintBookPage(CPDFBook &book, plat::PrintJob &job, const BookPrintRequest &request, int page);

}  // namespace tavro
