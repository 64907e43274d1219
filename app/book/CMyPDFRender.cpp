// Rendering pages, areas and annotation appearances of the open document
// into bitmaps of the drawing layer, and the file cache of page contents.
#include <cmath>
#include <cstring>

#include "book/CMyPDF.h"
#include "book/CPageImageFileCache.h"
#include "core/DynStringPtr.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "gdiplus/GdiplsBitmap.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "gdiplus/GpBitmap.h"
#include "raster/RasterImageCache.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"

namespace {

const uint8_t kWhitePaper[4] = {255, 255, 255, 0};
// Longest cache name the GDI+ device keeps.
constexpr size_t kMaxCacheName = 256;
// Recorded operator lists: used on screen, never when printing.
constexpr int kUseOpLists = 1;
constexpr int kNoOpLists = -1;
// Pixels of the file-cache keys' resolution per dot per inch.
constexpr double kKeyResolutionScale = 100;

// Calls the abort callback; false without one.
bool Aborted(AbortCheckFn fn, void *data) { return fn && fn(data); }

// The pixmap's colours as a 24-bit bitmap (B, G, R as the layer stores
// them); with its alpha plane as 32-bit ARGB when withAlpha is set.
std::unique_ptr<plat::Bitmap> PixmapToBitmap(const RasterPixmap &pixmap, bool withAlpha) {
    if (!pixmap.isValid()) return nullptr;
    const int w = pixmap.getWidth(), h = pixmap.getHeight();
    const bool alpha = withAlpha && pixmap.getAlpha();
    const plat::PixelFormat format = alpha ? plat::PixelFormat32bppARGB : plat::PixelFormat24bppRGB;
    std::unique_ptr<plat::Bitmap> bitmap = plat::Bitmap::Create(w, h, format);
    if (!bitmap) return nullptr;
    GdiplsLockedBits bits(bitmap.get(), nullptr, plat::ImageLockModeRead | plat::ImageLockModeWrite, format);
    if (!bits.ok) return nullptr;
    const int mode = pixmap.getMode();
    const int outBytes = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y) {
        const uint8_t *in = pixmap.getRow(y);
        const uint8_t *a = alpha ? pixmap.getAlphaRow(y) : nullptr;
        uint8_t *out = bits.data.Scan0 + ptrdiff_t(y) * bits.data.Stride;
        for (int x = 0; x < w; ++x, out += outBytes) {
            uint8_t rgb[3];
            if (mode == tavro::kRasterRGB8) {
                memcpy(rgb, in + 3 * x, 3);
            } else if (mode == tavro::kRasterBGR8) {
                rgb[0] = in[3 * x + 2], rgb[1] = in[3 * x + 1], rgb[2] = in[3 * x];
            } else if (mode == tavro::kRasterMono8) {
                rgb[0] = rgb[1] = rgb[2] = in[x];
            } else {
                rgb[0] = rgb[1] = rgb[2] = (in[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            }
            out[0] = rgb[2];
            out[1] = rgb[1];
            out[2] = rgb[0];
            if (alpha) out[3] = a[x];
        }
    }
    return bitmap;
}

// A bitmap of its own of the GDI+ device's page image.
std::unique_ptr<plat::Bitmap> CopyDeviceImage(plat::Bitmap *image) {
    if (!image) return nullptr;
    const plat::PixelFormat format = image->GetPixelFormat();
    plat::BitmapData data;
    if (image->LockBits(nullptr, plat::ImageLockModeRead, format, &data) != plat::Ok) return nullptr;
    std::unique_ptr<plat::Bitmap> copy =
        plat::Bitmap::CreateFromScan0(data.Width, data.Height, data.Stride, format, data.Scan0);
    image->UnlockBits(&data);
    if (copy && plat::IsIndexedPixelFormat(format)) {
        plat::ColorPalette palette;
        if (image->GetPalette(&palette) == plat::Ok) copy->SetPalette(palette);
    }
    return copy;
}

// The GDI+ device's page image, or null without one of the two kinds.
std::unique_ptr<plat::Bitmap> TakeDeviceImage(GdiplsOutputDev *device) {
    std::unique_ptr<GdiplsBitmap> taken = device->takeBitmap();
    if (!taken || (taken->kind != GdiplsBitmap::kindGrey && taken->kind != GdiplsBitmap::kindARGB)) return nullptr;
    return CopyDeviceImage(taken->getImage());
}

}  // namespace

std::unique_ptr<RasterOutputDev> CMyPDF::NewScreenRasterDevice(const uint8_t *paper) {
    return std::make_unique<RasterOutputDev>(tavro::kRasterRGB8, paper, true, true);
}

bool CMyPDF::StreamFailed() { return !m_doc || m_streamError != 0 || m_doc->getPageStreamStatus(0) != 0; }

void CMyPDF::SetupCaches(const std::string &cacheName, int cipherPages) {
    if (!m_doc || !m_splashDevice || !m_gdiplsDevice) return;
    m_gdiplsDevice->setCacheName(cacheName.substr(0, kMaxCacheName - 1).c_str());
    if (!m_splashDevice->imageCache) {
        const bool cipher = cipherPages && m_doc->getSecurityHandler();
        m_splashDevice->imageCache = tavro::MakeRef<RasterImageCache>(cacheName.c_str(), cipher ? 1 : 0);
    }
    if (m_fileCacheEntries != 0) {
        const int blocks = int(int64_t(m_fileCacheMB) * 1048576 / CImageFileCache::kBlockSize);
        m_fileCache = std::make_unique<CPageImageFileCache>(cacheName.c_str(), m_fileCacheEntries, blocks, cipherPages,
                                                            m_fileCacheLimitMB);
    }
}

std::unique_ptr<RasterOutputDev> CMyPDF::NewWorkerDevice(bool withT3Caches) {
    std::unique_ptr<RasterOutputDev> device = NewScreenRasterDevice(kWhitePaper);
    device->startDocument(m_doc->getXRef(), m_splashDevice->getFontEngine(),
                          withT3Caches ? m_splashDevice->getT3Caches() : nullptr);
    device->imageCache = m_splashDevice->imageCache;
    return device;
}

std::string CMyPDF::FileCacheKey(int page, double resolution, int rotation, const plat::ui::Rect *area) {
    const int res = int(resolution * kKeyResolutionScale);
    tavro::DynStringPtr key;
    if (area) {
        key = tavro::FormatDynString("B-{0:d}-{1:d}-{2:d}-{3:d}-{4:d}-{5:d}-{6:d}-{7:d}-{8:d}", kFileCacheKeyTag, page,
                                     res, rotation, area->left, area->top, area->right, area->bottom,
                                     m_cacheGeneration.load());
    } else {
        const double *box = m_doc->getCatalog()->getPage(page)->getCropBox();
        key =
            tavro::FormatDynString("P-{0:d}-{1:d}-{2:d}-{3:d}-{4:.3f}-{5:.3f}-{6:.3f}-{7:.3f}-{8:d}", kFileCacheKeyTag,
                                   page, res, rotation, box[0], box[1], box[2], box[3], m_cacheGeneration.load());
    }
    return key->toStdString();
}

std::unique_ptr<plat::Bitmap> CMyPDF::RenderPage(bool useGdiplsDevice, int page, int rotation, int mode,
                                                 const plat::ui::Rect *area, int annotMode, AbortCheckFn abortFn,
                                                 void *abortData, double resolution) {
    if (!IsOpen() || page < 1 || page > m_pageCount) return nullptr;
    if ((useGdiplsDevice ? !m_gdiplsDevice : !m_splashDevice) || StreamFailed() || !IsPageObjectLoaded(page))
        return nullptr;
    if (resolution <= 0) resolution = m_resolution;
    if (rotation < 0) rotation = m_rotation;
    if (useGdiplsDevice) return RenderGdiplsPage(page, rotation, mode, area, annotMode, abortFn, abortData, resolution);
    return RenderRasterPage(page, rotation, mode, area, annotMode, abortFn, abortData, resolution);
}

namespace {

// Draws the page, or the area of it, on the device.
void DisplayOn(DocPage *page, OutputDev *device, int rotation, const plat::ui::Rect *area, bool printing, int contents,
               int annotMode, int opLists, AbortCheckFn abortFn, void *abortData, double resolution) {
    // The page scales itself by its UserUnit, as the book's sizes do.
    if (area)
        page->displaySlice(device, rotation, 0, area->left, area->top, area->right - area->left,
                           area->bottom - area->top, printing, contents, annotMode, opLists, abortFn, abortData,
                           resolution, resolution);
    else
        page->display(device, rotation, 0, printing, contents, annotMode, opLists, abortFn, abortData, resolution,
                      resolution);
}

}  // namespace

std::unique_ptr<plat::Bitmap> CMyPDF::RenderGdiplsPage(int page, int rotation, int mode, const plat::ui::Rect *area,
                                                       int annotMode, AbortCheckFn abortFn, void *abortData,
                                                       double resolution) {
    m_gdiplsDevice->setTarget(nullptr, static_cast<GdiplsTargetMode>(mode));
    DisplayOn(m_doc->getCatalog()->getPage(page), m_gdiplsDevice.get(), rotation, area, mode > 0, 1, annotMode,
              kUseOpLists, abortFn, abortData, resolution);
    std::unique_ptr<plat::Bitmap> image = TakeDeviceImage(m_gdiplsDevice.get());
    if (Aborted(abortFn, abortData) || StreamFailed()) return nullptr;
    return image;
}

std::unique_ptr<plat::Bitmap> CMyPDF::RenderRasterPage(int page, int rotation, int mode, const plat::ui::Rect *area,
                                                       int annotMode, AbortCheckFn abortFn, void *abortData,
                                                       double resolution) {
    std::unique_ptr<RasterOutputDev> device;
    if (mode > 0) {
        // Printed without anti-aliasing: a device and fonts of the job's own.
        device = std::make_unique<RasterOutputDev>(tavro::kRasterRGB8, kWhitePaper, true, false);
        device->startDocument(m_doc->getXRef(), PrintFonts(), nullptr);
    } else {
        device = NewWorkerDevice(true);
    }
    device->abortCheck = abortFn;
    device->abortCheckData = abortData;
    DocPage *p = m_doc->getCatalog()->getPage(page);
    std::unique_ptr<RasterPixmap> bitmap;
    if (m_fileCache && mode == 0) {
        const std::string key = FileCacheKey(page, resolution, rotation, area);
        bitmap = m_fileCache->LookupBitmap(key);
        if (!bitmap) {
            ++m_contentRenders;
            DisplayOn(p, device.get(), rotation, area, false, 1, 0, kUseOpLists, abortFn, abortData, resolution);
            bitmap = device->takeBitmap();
            if (StreamFailed()) bitmap.reset();
            // A cancelled drawing is partial: nothing of it is kept.
            if (Aborted(abortFn, abortData)) return nullptr;
            // Strips of one pixel are not worth a file entry.
            if (bitmap && bitmap->getWidth() > 1 && bitmap->getHeight() > 1) m_fileCache->StoreBitmap(key, *bitmap);
        }
        if (annotMode > 0) {
            // The annotations are drawn over the cached contents each time,
            // so annotation edits never stale the file cache.
            if (bitmap) {
                device->setBitmap(std::move(bitmap));
                device->clearToPaper = false;
            }
            DisplayOn(p, device.get(), rotation, area, false, 0, annotMode, kUseOpLists, abortFn, abortData,
                      resolution);
            bitmap = device->takeBitmap();
        }
    } else {
        DisplayOn(p, device.get(), rotation, area, mode != 0, 1, annotMode, kUseOpLists, abortFn, abortData,
                  resolution);
        bitmap = device->takeBitmap();
    }
    device->abortCheck = nullptr;
    device->abortCheckData = nullptr;
    if (!bitmap || Aborted(abortFn, abortData) || StreamFailed()) return nullptr;
    return PixmapToBitmap(*bitmap, false);
}

std::unique_ptr<plat::Bitmap> CMyPDF::RenderAnnotAppearance(double resolution, int page, int annotNumber,
                                                            bool printFlag, bool underFlag, AbortCheckFn abortFn,
                                                            void *abortData, const plat::ui::Rect *area,
                                                            bool onPageFlag) {
    if (!IsOpen() || !m_splashDevice || page < 1 || page > m_pageCount || StreamFailed() || !IsPageObjectLoaded(page))
        return nullptr;
    if (resolution <= 0) resolution = m_resolution;
    std::unique_ptr<RasterOutputDev> device = NewWorkerDevice(false);
    device->abortCheck = abortFn;
    device->abortCheckData = abortData;
    // The page stays transparent where the appearance leaves it so.
    device->keepTransparent = true;
    DocPage *p = m_doc->getCatalog()->getPage(page);
    // NoZoom annotations keep 72 dpi on screen.
    const int keepZoom = printFlag ? 1 : 0;
    if (underFlag) {
        p->displayUnderAnnot(device.get(), annotNumber, keepZoom, abortFn, abortData, resolution, resolution);
    } else if (area && onPageFlag) {
        p->displayAnnotOnPage(device.get(), annotNumber, area->left, area->top, area->right - area->left,
                              area->bottom - area->top, 0, abortFn, abortData, resolution, resolution);
    } else if (area) {
        p->displayAnnotSlice(device.get(), annotNumber, area->left, area->top, area->right - area->left,
                             area->bottom - area->top, keepZoom, abortFn, abortData, resolution, resolution);
    } else {
        p->displayAnnot(device.get(), annotNumber, keepZoom, abortFn, abortData, resolution, resolution);
    }
    std::unique_ptr<RasterPixmap> bitmap = device->takeBitmap();
    device->abortCheck = nullptr;
    device->abortCheckData = nullptr;
    if (!bitmap || Aborted(abortFn, abortData) || StreamFailed()) return nullptr;
    return PixmapToBitmap(*bitmap, true);
}

int CMyPDF::RenderPageToGraphics(plat::Graphics *target, int page, int rotation, const plat::ui::Rect *area,
                                 int modeOffset, int annotMode, GdiplsRegionList *regionList,
                                 std::unique_ptr<plat::Bitmap> *outBitmap, double resolution, bool *textKept,
                                 std::vector<plat::Rect> *textBoxes) {
    if (textKept) *textKept = false;
    if (!IsOpen() || !OkToPrint() || m_printMode != 1 || !m_gdiplsDevice || !m_splashDevice || page < 1 ||
        page > m_pageCount || !IsPageObjectLoaded(page))
        return 0;
    if (resolution <= 0) resolution = m_resolution;
    if (rotation < 0) rotation = m_rotation;
    GdiplsOutputDev device(kWhitePaper);
    device.setRegionList(regionList);
    device.setTarget(target, static_cast<GdiplsTargetMode>(modeOffset > 0 ? m_printMode + modeOffset : m_printMode));
    device.setCacheName(m_gdiplsDevice->getCacheName());
    device.startDocument(m_doc->getXRef(), PrintFonts());
    DisplayOn(m_doc->getCatalog()->getPage(page), &device, rotation, area, m_printMode > 0, 1, annotMode, kNoOpLists,
              nullptr, nullptr, resolution);
    device.setRegionList(nullptr);
    if (textKept) *textKept = device.getGlyphsNotText() == 0;
    if (textBoxes) *textBoxes = device.getTextBoxes();
    if (outBitmap && !target && modeOffset == 1) *outBitmap = TakeDeviceImage(&device);
    return m_printMode;
}

int CMyPDF::PixelRectToPageRect(EngineDocument *document, int page, const plat::ui::Rect &r, double *out, double s) {
    DocPage *p = document && document->isOk() ? document->getCatalog()->getPage(page) : nullptr;
    if (!p) return 0;
    s *= p->getUserUnit();
    if (s <= 0) return 1;
    const double *c = p->getCropBox();
    const double l = r.left / s, t = r.top / s, rt = r.right / s, b = r.bottom / s;
    switch (p->getRotate()) {
        case 0: out[0] = c[0] + l, out[1] = c[3] - t, out[2] = c[0] + rt, out[3] = c[3] - b; break;
        case 90: out[0] = c[0] + t, out[1] = c[1] + l, out[2] = c[0] + b, out[3] = c[1] + rt; break;
        case 180: out[0] = c[2] - l, out[1] = c[1] + t, out[2] = c[2] - rt, out[3] = c[1] + b; break;
        case 270: out[0] = c[2] - t, out[1] = c[3] - l, out[2] = c[2] - b, out[3] = c[3] - rt; break;
        default: break;
    }
    return 1;
}

namespace {

// The numbers of a key between its "-" separators (the first field, the
// kind letter, is skipped).
std::vector<long long> KeyNumbers(const std::string &key) {
    std::vector<long long> numbers;
    size_t at = key.find('-');
    while (at != std::string::npos) {
        const size_t start = at + 1;
        at = key.find('-', start);
        const std::string field = key.substr(start, at == std::string::npos ? std::string::npos : at - start);
        numbers.push_back(field.empty() ? 0 : std::strtoll(field.c_str(), nullptr, 10));
    }
    return numbers;
}

bool RangesMeet(double a1, double a2, double b1, double b2) {
    return std::min(a1, a2) <= std::max(b1, b2) && std::min(b1, b2) <= std::max(a1, a2);
}

}  // namespace

int CMyPDF::DropCachedArea(double x1, double y1, int page, double x2, double y2) {
    std::lock_guard<std::recursive_mutex> hold(m_docLock);
    if (!m_fileCache) return 1;
    if (page <= 0) {
        m_fileCache->clear();
        return 1;
    }
    auto prefix = [&](const char *format) {
        return tavro::FormatDynString(format, kFileCacheKeyTag, page)->toStdString();
    };
    m_fileCache->removeImages(prefix("P-{0:d}-{1:d}-").c_str(), false);
    const std::string areas = prefix("B-{0:d}-{1:d}-");
    if (x1 == x2 || y1 == y2) {
        m_fileCache->removeImages(areas.c_str(), false);
        return 1;
    }
    // Edits reach a little beyond their box (anti-aliased edges).
    constexpr double kMargin = 2;
    const double ax1 = std::min(x1, x2) - kMargin, ax2 = std::max(x1, x2) + kMargin;
    const double ay1 = std::min(y1, y2) - kMargin, ay2 = std::max(y1, y2) + kMargin;
    std::vector<std::string> keys;
    m_fileCache->ListByPrefix(areas, &keys);
    for (const std::string &key : keys) {
        // tag, page, resolution x 100, rotation, left, top, right, bottom, generation
        const std::vector<long long> n = KeyNumbers(key);
        if (n.size() < 8) continue;
        const double s = double(n[2]) / (72 * kKeyResolutionScale);
        plat::ui::Rect px{int(n[4]), int(n[5]), int(n[6]), int(n[7])};
        double r[4] = {0, 0, 0, 0};
        PixelRectToPageRect(m_doc.get(), page, px, r, s);
        if (RangesMeet(r[0], r[2], ax1, ax2) && RangesMeet(r[1], r[3], ay1, ay2))
            m_fileCache->removeImages(key.c_str(), true);
    }
    return 1;
}
