// Arbitrary bytes as the content of a page whose resources hold a standard
// font, a Type 3 font whose glyphs cache (d1), draw directly (d0) and show
// their own font again, and a two-byte CID font: drawn through the text
// device and through the raster device, directly and from a recorded list.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "DocumentBytes.h"
#include "content/EngineConfig.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"
#include "text/TextOutputDev.h"

namespace {

// A page whose object table is rebuilt by the reader (no xref needed).
const char kPage[] =
    "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
    "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 40 30] /Resources << /Font << /F1 4 0 R /T3 5 0 R "
    "/C1 8 0 R >> >> >> endobj\n"
    "4 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n"
    "5 0 obj << /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] "
    "/FirstChar 97 /LastChar 99 /Widths [1000 500 700] /Encoding << /Differences [97 /a /b /c] >> "
    "/CharProcs << /a 6 0 R /b 7 0 R /c 9 0 R >> >> endobj\n"
    "6 0 obj << /Length 38 >> stream\n1000 0 0 0 800 800 d1 0 0 800 800 re f\nendstream endobj\n"
    "7 0 obj << /Length 39 >> stream\n500 0 d0 BT /T3 1 Tf (ab) Tj ET 0 0 m S\nendstream endobj\n"
    "8 0 obj << /Type /Font /Subtype /Type0 /BaseFont /Cid /Encoding /Identity-H /DescendantFonts [<< /Type /Font "
    "/Subtype /CIDFontType2 /BaseFont /Cid /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
    ">> >>] >> endobj\n"
    "9 0 obj << /Length 52 >> stream\n700 0 -100 -100 90000 90000 d1 BT /T3 5 Tf (a) Tj ET\nendstream endobj\n"
    "trailer << /Root 1 0 R >>\n%%EOF\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 16)) return 0;
    tavro::fuzz::QuietEngineErrors();
    tavro::fuzz::UseDefaultEngineConfig();
    std::unique_ptr<EngineDocument> doc = tavro::fuzz::OpenPageWithContent(kPage, data, size);
    if (!doc) return 0;
    DocPage *page = doc->getPage(1);
    TextOutputDev text;
    page->display(&text, 0, 0, false, 1, 0, -1, nullptr, nullptr, 72, 72);
    text.takeTextLayout();
    const uint8_t white[3] = {255, 255, 255};
    // Directly, then recorded once and replayed from the document's cache.
    for (int mode : {-1, 1, 1}) {
        RasterOutputDev raster(tavro::kRasterRGB8, white, true, true);
        raster.startDocument(doc->getXRef(), nullptr, nullptr);
        page->display(&raster, 0, 0, false, 1, 0, mode, nullptr, nullptr, 72, 72);
        raster.takeBitmap();
    }
    return 0;
}
