// Arbitrary bytes opened as a document and its first pages drawn through the
// raster device, as the application draws them (RGB, anti-aliased, with
// annotations) at a small size: paths, clips, groups and soft masks, text,
// shadings, patterns and images from whatever the file holds. The first page
// is drawn again from its recorded operator list.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "DocumentBytes.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::unique_ptr<EngineDocument> doc = tavro::fuzz::OpenDrawnDocument(data, size);
    if (!doc) return 0;
    DocCatalog *catalog = doc->getCatalog();
    const int pages = std::min(catalog->getPageCount(), tavro::fuzz::kMaxDrawnPages);
    const uint8_t white[3] = {255, 255, 255};
    RasterOutputDev device(tavro::kRasterRGB8, white, true, true);
    device.startDocument(doc->getXRef(), nullptr, nullptr);
    for (int n = 1; n <= pages; ++n) {
        DocPage *page = catalog->getPage(n);
        if (!page) continue;
        const double dpi = tavro::fuzz::SmallPageDpi(page);
        page->display(&device, 0, 0, false, 1, 1, 0, nullptr, nullptr, dpi, dpi);
        if (n == 1) page->display(&device, 0, 0, false, 1, 1, 1, nullptr, nullptr, dpi, dpi);
        std::unique_ptr<RasterPixmap> bitmap = device.takeBitmap();
    }
    return 0;
}
