// Arbitrary bytes as the content of a page drawn by the raster device:
// paths, clips and colours, and through the page's resources a
// transparency group form, a luminosity soft mask and a tiling pattern, so
// that hostile content reaches group, mask and pattern drawing. Drawn
// directly and from a recorded list, in RGB and in one-bit mono.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "DocumentBytes.h"
#include "document/DocPage.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"

namespace {

// A page whose object table is rebuilt by the reader (no xref needed).
const char kPage[] = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                     "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                     "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 24 24] /Resources << "
                     "/XObject << /G 4 0 R >> /ExtGState << /M << /SMask << /S /Luminosity /G 4 0 R /BC [0.5] >> >> "
                     "/A << /ca 0.5 /BM /Multiply >> >> /Pattern << /P 5 0 R >> >> >> endobj\n"
                     "4 0 obj << /Subtype /Form /BBox [0 0 16 16] /Group << /S /Transparency /CS /DeviceRGB /K true >> "
                     "/Length 27 >> stream\n0.5 g 0 0 8 8 re f 1 0 0 rg\nendstream endobj\n"
                     "5 0 obj << /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 "
                     "/Resources << >> /Length 21 >> stream\n1 0 0 rg 0 0 2 2 re f\nendstream endobj\n"
                     "trailer << /Root 1 0 R >>\n%%EOF\n";

// One-bit mono and RGB devices, as the page editor and the viewer make them.
void Draw(DocPage *page, XRefTable *xref, int mode, int opListMode) {
    const uint8_t white[3] = {255, 255, 255};
    RasterOutputDev dev(mode, white, mode != tavro::kRasterMono1, mode != tavro::kRasterMono1);
    dev.withAlpha = mode != tavro::kRasterMono1;
    dev.startDocument(xref, nullptr, nullptr);
    page->display(&dev, 0, 0, false, 1, 0, opListMode, nullptr, nullptr, 72, 72);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 16)) return 0;
    tavro::fuzz::QuietEngineErrors();
    std::unique_ptr<EngineDocument> doc = tavro::fuzz::OpenPageWithContent(kPage, data, size);
    if (!doc) return 0;
    DocPage *page = doc->getPage(1);
    Draw(page, doc->getXRef(), tavro::kRasterRGB8, -1);
    Draw(page, doc->getXRef(), tavro::kRasterMono1, -1);
    // Recorded once, then replayed from the document's cache.
    Draw(page, doc->getXRef(), tavro::kRasterRGB8, 1);
    Draw(page, doc->getXRef(), tavro::kRasterRGB8, 1);
    return 0;
}
