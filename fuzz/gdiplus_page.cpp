// Arbitrary bytes opened as a document and its first pages drawn through
// the GDI+ device at a small size: into its own bitmap, with the software
// mask painting on for every other page, and the first page again onto a
// lent printer graphics with a region list, so that images, masks, printer
// bands, blend layers and the region pass see whatever the file holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "DocumentBytes.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "gdiplus/GdiplsOutputDev.h"

namespace {}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::unique_ptr<EngineDocument> doc = tavro::fuzz::OpenDrawnDocument(data, size);
    if (!doc) return 0;
    DocCatalog *catalog = doc->getCatalog();
    const int pages = std::min(catalog->getPageCount(), tavro::fuzz::kMaxDrawnPages);
    const uint8_t white[4] = {255, 255, 255, 0};
    GdiplsOutputDev device(white);
    device.startDocument(doc->getXRef(), nullptr);
    for (int n = 1; n <= pages; ++n) {
        DocPage *page = catalog->getPage(n);
        if (!page) continue;
        const double dpi = tavro::fuzz::SmallPageDpi(page);
        device.setTarget(nullptr, GdiplsTargetMode::Screen);
        device.setSoftwareMasks(n % 2 == 0);
        page->display(&device, 0, 0, false, 1, 1, 0, nullptr, nullptr, dpi, dpi);
        device.takeBitmap();
    }
    DocPage *first = pages > 0 ? catalog->getPage(1) : nullptr;
    if (!first) return 0;
    std::unique_ptr<plat::Bitmap> paper = plat::Bitmap::Create(
        int(tavro::fuzz::kMaxDrawnSide), int(tavro::fuzz::kMaxDrawnSide), plat::PixelFormat32bppARGB);
    std::unique_ptr<plat::Graphics> printer = paper ? plat::Graphics::FromImage(paper.get()) : nullptr;
    if (!printer) return 0;
    GdiplsRegionList regions;
    device.setRegionList(&regions);
    device.setTarget(printer.get(), GdiplsTargetMode::OtherPrinter);
    const double dpi = tavro::fuzz::SmallPageDpi(first);
    first->display(&device, 0, 0, false, 1, 1, 0, nullptr, nullptr, dpi, dpi);
    device.setTarget(nullptr, GdiplsTargetMode::Screen);
    device.setRegionList(nullptr);
    return 0;
}
