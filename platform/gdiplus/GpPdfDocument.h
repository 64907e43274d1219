#pragma once
// A PDF file drawn page by page through Cairo's PDF surface: each page is a
// Graphics in printer pixels, so paths, text and images stay vectors and
// images as the drawing made them. Printing writes its jobs this way.
#include <cstdio>
#include <memory>
#include <string>

#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpTextFaces.h"

namespace plat {

// Searchable text over a printed page: the words as the page shows them,
// laid over it without being seen.
struct PdfTextRun {
    std::string utf8;
    double x = 0, y = 0;  // the start of the baseline, page pixels
    double size = 0;      // em height, pixels
    double width = 0;     // the advance the text spans, pixels (0: natural)
    double angle = 0;     // radians, clockwise on the page
};

class PdfDocument {
public:
    // Writes to the open stream, which stays the caller's. Null when Cairo
    // cannot start a document.
    static std::unique_ptr<PdfDocument> Create(FILE *out);
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    // A page of the paper size in points; the graphics measures in pixels
    // at dpi from the paper's top left corner, shows glyphs as text in the
    // document's faces, and lives until endPage.
    // Null when the size is unusable or a page is already open.
    Graphics *beginPage(double widthPt, double heightPt, int dpi);
    void addText(const PdfTextRun &run);
    bool endPage();
    // Writes the rest of the file; false when anything failed to write.
    bool finish();
    int pageCount() const { return pages_; }

private:
    // Lets Create make a document with make_unique and no one else.
    struct Made {
        explicit Made() = default;
    };

public:
    explicit PdfDocument(Made) {}

private:
    bool write(const unsigned char *data, unsigned int length);

    cairo_surface_t *surface_ = nullptr;
    // Before the page: each program is embedded once for all pages.
    TextFaces faces_;
    std::unique_ptr<Graphics> page_;
    cairo_t *text_ = nullptr;
    FILE *out_ = nullptr;
    bool writeFailed_ = false;
    bool finished_ = false;
    int pages_ = 0;
};

}  // namespace plat
