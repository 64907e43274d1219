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

namespace {

constexpr int kMaxPages = 3;
constexpr double kMaxSidePixels = 160;
constexpr double kDpi = 24;
constexpr int kOtherPrinter = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) return 0;
    tavro::fuzz::QuietEngineErrors();
    std::unique_ptr<EngineDocument> doc(tavro::fuzz::OpenDocumentBytes(data, size));
    if (!doc->isOk()) return 0;
    DocCatalog *catalog = doc->getCatalog();
    const int pages = std::min(catalog->getPageCount(), kMaxPages);
    const uint8_t white[4] = {255, 255, 255, 0};
    GdiplsOutputDev device(white);
    device.startDocument(doc->getXRef(), nullptr);
    for (int n = 1; n <= pages; ++n) {
        DocPage *page = catalog->getPage(n);
        if (!page) continue;
        const double dpi = tavro::fuzz::SmallPageDpi(page, kDpi, kMaxSidePixels);
        device.setTarget(nullptr, 0);
        device.setSoftwareMasks(n % 2 == 0);
        page->display(&device, 0, 0, false, 1, 1, 0, nullptr, nullptr, dpi, dpi);
        device.takeBitmap();
    }
    DocPage *first = pages > 0 ? catalog->getPage(1) : nullptr;
    if (!first) return 0;
    std::unique_ptr<plat::Bitmap> paper =
        plat::Bitmap::Create(int(kMaxSidePixels), int(kMaxSidePixels), plat::PixelFormat32bppARGB);
    std::unique_ptr<plat::Graphics> printer = paper ? plat::Graphics::FromImage(paper.get()) : nullptr;
    if (!printer) return 0;
    GdiplsRegionList regions;
    device.setRegionList(&regions);
    device.setTarget(printer.get(), kOtherPrinter);
    const double dpi = tavro::fuzz::SmallPageDpi(first, kDpi, kMaxSidePixels);
    first->display(&device, 0, 0, false, 1, 1, 0, nullptr, nullptr, dpi, dpi);
    device.setTarget(nullptr, 0);
    device.setRegionList(nullptr);
    return 0;
}
