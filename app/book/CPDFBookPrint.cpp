// Printing: the permission check around the renderer's job, the notice of
// the pages printed, and each page placed on the paper and drawn as
// vectors into the printer's graphics, with the areas the printer cannot
// take as vectors drawn over them as bitmaps (or the whole page as one
// bitmap).
#include <algorithm>
#include <cmath>

#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/PrintOrientation.h"
#include "book/PrintPlacement.h"
#include "book/PrintTextLayer.h"
#include "book/ViewerSettings.h"
#include "core/EngineError.h"
#include "gdiplus/GdiplsCanvas.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"

namespace {

// The renderer's print mode offsets: PostScript pass-through, other printers.
constexpr int kPostScriptPrinter = 2;
constexpr int kOtherPrinter = 3;
constexpr int kBitmapMode = 1;
constexpr int kPrintMode = 1;

void SetPrinterModes(plat::Graphics *g) {
    g->SetPageUnit(plat::UnitPixel);
    g->SetSmoothingMode(plat::SmoothingModeNone);
    g->SetInterpolationMode(plat::InterpolationModeLowQuality);
    g->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    g->SetTextRenderingHint(plat::TextRenderingHintSingleBitPerPixel);
}

plat::RectF RectFOf(const plat::ui::Rect &r) {
    return {float(r.left), float(r.top), float(r.width()), float(r.height())};
}

// An area of a reduced bitmap at the page's resolution.
plat::RectF ScaledBack(const plat::ui::Rect &r, int k) {
    return {float(r.left * k), float(r.top * k), float(r.width() * k), float(r.height() * k)};
}

}  // namespace

int CPDFBook::BeginPrint(const char16_t *printerName, int firstPage, int lastPage, const int *ranges, int rangeCount,
                         int copies) {
    m_printJob = 0;
    if (!IsOpen()) return 0;
    if (!m_renderer->OkToPrint()) {
        m_renderer->GetSecurityErrorText(&m_errorText, &m_errorCode);
        return 0;
    }
    // Workers take no render lock: none may cache a page while the print
    // usage of optional content applies.
    CancelRenderJobs(2);
    WaitRenderJobs();
    // Printer names are used as given.
    m_printJob = m_renderer->BeginPrint(printerName, firstPage, lastPage, ranges, rangeCount, copies) > 0 ? 1 : 0;
    // Requests made while the job runs wait for its end.
    if (m_printJob) m_bitmaps->HoldJobs(true);
    return m_printJob;
}

int CPDFBook::EndPrint(const char16_t *printerName, int firstPage, int lastPage, const int *ranges, int rangeCount,
                       int copies) {
    // Held requests go on even when the document went meanwhile.
    m_bitmaps->HoldJobs(false);
    if (!IsOpen() || !m_renderer->OkToPrint()) return 0;
    m_printJob = 0;
    const int result = m_renderer->EndPrint(printerName, firstPage, lastPage, ranges, rangeCount, copies);
    if (m_bookView) m_bookView->PostEvent(DOC_EVENT_PRINTED, lastPage - firstPage + 1);
    return result;
}

bool CPDFBook::AdjustPrintOrientation(tavro::PaperOrientation *paper) {
    double box[4] = {0, 0, 0, 0};
    if (!IsOpen() || !GetPageCropBox(1, box)) return false;
    return tavro::OrientPaperToFirstPage(std::fabs(box[2] - box[0]), std::fabs(box[3] - box[1]),
                                         m_renderer->GetPageRotate(1), paper);
}

int CPDFBook::PrintPage(tavro::PrintDevice *device, int page, bool fit, bool center, bool autoRotate, int flags,
                        int imageResolution) {
    if (!device || !device->graphics || !IsOpen() || !m_renderer->OkToPrint() || m_printJob < 1) return 0;
    CMyPDF &pdf = *m_renderer;
    const tavro::PrintPlacement place = tavro::PlacePrintedPage(
        *device, [&](double res, int rot, int *w, int *h) { pdf.GetPageSizePixels(res, page, rot, w, h); }, fit, center,
        autoRotate);
    if (IsPlayerBook() && m_annotManager) m_annotManager->LoadPageAnnots(true);
    CancelRenderJobs(2);
    WaitRenderJobs();
    std::lock_guard<std::recursive_mutex> render(m_renderLock);
    plat::Graphics *g = device->graphics;
    SetPrinterModes(g);
    const int annotMode = (flags & kPrintRendererFlag) ? 2 : 1;
    const plat::ui::Rect &dest = place.rect;
    if (flags & kPrintAsImage) {
        const double res = imageResolution > 0 ? std::min(place.resolution, double(imageResolution)) : place.resolution;
        std::unique_ptr<plat::Bitmap> image;
        if (tavro::ViewSettings().UseGdiplsDev)
            pdf.RenderPageToGraphics(nullptr, page, place.rotation, nullptr, kBitmapMode, annotMode, nullptr, &image,
                                     res);
        else
            image = pdf.RenderPage(false, page, place.rotation, kPrintMode, nullptr, annotMode, nullptr, nullptr, res);
        if (image)
            g->DrawImage(image.get(), RectFOf(dest),
                         plat::RectF{0, 0, float(image->GetWidth()), float(image->GetHeight())});
        g->Flush();
        return 1;
    }
    const plat::Matrix saved = g->GetTransform();
    g->SetClip(plat::Rect{dest.left, dest.top, dest.width(), dest.height()}, plat::CombineModeReplace);
    plat::Matrix moved = saved;
    moved.Translate(float(dest.left), float(dest.top));
    g->SetTransform(moved);
    GdiplsRegionList reported;
    bool textKept = false;
    std::vector<plat::Rect> textBoxes;
    pdf.RenderPageToGraphics(g, page, place.rotation, nullptr, device->postScript ? kPostScriptPrinter : kOtherPrinter,
                             annotMode, &reported, nullptr, place.resolution, &textKept, &textBoxes);
    std::vector<plat::ui::Rect> regions;
    for (const plat::Rect &r : reported) regions.push_back({r.X, r.Y, r.X + r.Width, r.Y + r.Height});
    regions = tavro::MergeFallbackRegions(regions);
    const int baseK = tavro::FallbackReduction(device->dpi);
    for (size_t i = 0; i < regions.size(); ++i) {
        const plat::ui::Rect region = regions[i];
        int k = baseK;
        plat::ui::Rect scaled;
        const tavro::FallbackBitmapMaker make = [&](const plat::ui::Rect &area, int reduction) {
            std::unique_ptr<plat::Bitmap> made;
            const plat::ui::Rect pixels{area.left, area.top, area.right, area.bottom};
            pdf.RenderPageToGraphics(nullptr, page, place.rotation, &pixels, kBitmapMode, annotMode, nullptr, &made,
                                     place.resolution / reduction);
            return made;
        };
        std::unique_ptr<plat::Bitmap> image = tavro::MakeFallbackBitmap(make, region, baseK, &k, &scaled);
        if (!image) {
            EmitEngineError(errInternal, -1, "Cannot make the bitmap of a printed area");
            continue;
        }
        const plat::RectF whole{0, 0, float(image->GetWidth()), float(image->GetHeight())};
        // The areas nested in this one, which the merge put right after it.
        size_t nested = 0;
        while (i + 1 + nested < regions.size() && tavro::RectInside(regions[i + 1 + nested], region)) ++nested;
        if (nested == 0) {
            g->DrawImage(image.get(), ScaledBack(scaled, k), whole);
            continue;
        }
        const plat::ui::Rect first = regions[i + 1];
        for (size_t j = i + 1; j <= i + nested; ++j) {
            const plat::ui::Rect &r = regions[j];
            if (j > i + 1 && tavro::RectInside(r, first)) continue;  // drawn with the first
            const plat::ui::Rect part = plat::ui::Rect{r.left / k, r.top / k, r.right / k, r.bottom / k}.inflated(1);
            const plat::RectF src{float(part.left - scaled.left), float(part.top - scaled.top), float(part.width()),
                                  float(part.height())};
            g->DrawImage(image.get(), ScaledBack(part, k), src);
        }
        i += nested;
    }
    g->SetTransform(saved);
    g->ResetClip();
    g->Flush();
    // Words the page drew as text are searchable already.
    if (device->addText && !textKept) {
        for (plat::PdfTextRun &run :
             tavro::PrintedPageText(pdf.m_doc.get(), page, place.rotation, place.resolution, annotMode)) {
            // A word the page showed as text is there already.
            if (tavro::RunLiesIn(run, textBoxes)) continue;
            run.x += dest.left;
            run.y += dest.top;
            device->addText(run);
        }
    }
    return 1;
}
