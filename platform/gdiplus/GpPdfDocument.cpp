#include "gdiplus/GpPdfDocument.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cmath>

namespace plat {
namespace {

constexpr double kPointsPerInch = 72;
// Paper sides beyond this many points (about 5 m) are no printer's.
constexpr double kMaxPaperPt = 14400;
// Printer resolutions taken, in dots per inch.
constexpr int kMinDpi = 36, kMaxDpi = 4800;
// Cairo drops fully transparent text, so the searchable words are written
// at the least opacity there is: nothing a screen or printer shows.
constexpr double kHiddenTextAlpha = 1.0 / 255;
constexpr const char *kTextFace = "sans-serif";

}  // namespace

bool PdfDocument::write(const unsigned char *data, unsigned int length) {
    if (std::fwrite(data, 1, length, out_) == length) return true;
    writeFailed_ = true;
    return false;
}

std::unique_ptr<PdfDocument> PdfDocument::Create(FILE *out) {
    if (!out) return nullptr;
    auto doc = std::make_unique<PdfDocument>(Made());
    doc->out_ = out;
    // The size is set again for every page.
    const cairo_write_func_t write = [](void *closure, const unsigned char *data, unsigned int length) {
        return static_cast<PdfDocument *>(closure)->write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                        : CAIRO_STATUS_WRITE_ERROR;
    };
    doc->surface_ = cairo_pdf_surface_create_for_stream(write, doc.get(), 612, 792);
    if (cairo_surface_status(doc->surface_) != CAIRO_STATUS_SUCCESS) return nullptr;
    return doc;
}

PdfDocument::~PdfDocument() {
    if (text_) cairo_destroy(text_);
    page_.reset();
    if (surface_) {
        if (!finished_) cairo_surface_finish(surface_);
        cairo_surface_destroy(surface_);
    }
}

Graphics *PdfDocument::beginPage(double widthPt, double heightPt, int dpi) {
    if (page_ || finished_ || !(widthPt >= 1 && heightPt >= 1 && widthPt <= kMaxPaperPt && heightPt <= kMaxPaperPt) ||
        dpi < kMinDpi || dpi > kMaxDpi)
        return nullptr;
    cairo_pdf_surface_set_size(surface_, widthPt, heightPt);
    const double scale = kPointsPerInch / dpi;
    cairo_surface_set_device_scale(surface_, scale, scale);
    const int w = int(std::lround(widthPt / scale)), h = int(std::lround(heightPt / scale));
    page_ = Graphics::FromSurface(surface_, w, h);
    if (!page_) return nullptr;
    page_->SetTextFaces(&faces_);
    text_ = cairo_create(surface_);
    return page_.get();
}

void PdfDocument::addText(const PdfTextRun &run) {
    if (!text_ || run.utf8.empty() || !(run.size > 0) || !std::isfinite(run.x) || !std::isfinite(run.y) ||
        !std::isfinite(run.angle) || !std::isfinite(run.width))
        return;
    cairo_save(text_);
    cairo_translate(text_, run.x, run.y);
    cairo_rotate(text_, run.angle);
    cairo_select_font_face(text_, kTextFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(text_, run.size);
    cairo_text_extents_t extents;
    cairo_text_extents(text_, run.utf8.c_str(), &extents);
    if (run.width > 0 && extents.x_advance > 0) cairo_scale(text_, run.width / extents.x_advance, 1);
    cairo_set_source_rgba(text_, 0, 0, 0, kHiddenTextAlpha);
    cairo_move_to(text_, 0, 0);
    cairo_show_text(text_, run.utf8.c_str());
    cairo_restore(text_);
}

bool PdfDocument::endPage() {
    if (!page_) return false;
    page_.reset();
    cairo_destroy(text_);
    text_ = nullptr;
    cairo_surface_show_page(surface_);
    ++pages_;
    return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS && !writeFailed_;
}

bool PdfDocument::finish() {
    if (finished_) return false;
    if (page_) endPage();
    finished_ = true;
    cairo_surface_finish(surface_);
    return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS && std::fflush(out_) == 0 && !writeFailed_ &&
           pages_ > 0;
}

}  // namespace plat
