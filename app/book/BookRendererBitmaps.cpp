// Whole-page bitmaps, tiles, annotation bitmaps and thumbnails: each looked
// up in its cache first, rendered on a miss and stored. The same functions
// run on workers and, for the first paint, on the user-interface thread;
// Insert keeps the entry that got there first.
#include <algorithm>
#include <cstdio>

#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/ViewerSettings.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"
#include "gdiplus/GpBitmap.h"

namespace {

constexpr int kKilobyte = 1024;
constexpr int kBytesPerPixel = 3;
// Thumbnails of documents that refuse copying stay small.
constexpr int kMaxUncopyableThumbnailZoom = 30;
constexpr double kPointsPerInch = 72;

bool Aborted(AbortCheckFn fn, void *data) { return fn && fn(data); }

// Annotation modes of the renderer.
constexpr int kAnnotsOfContents = 0, kAnnotsAll = 1, kAnnotsAllMarked = 2;

}  // namespace

namespace tavro {

double BookRenderer::ZoomResolution(int zoom) {
    if (zoom > 0) return zoom * double(ViewSettings().DeviceResolution.load()) / 100;
    CMyPDF *pdf = m_host->renderer();
    return pdf ? pdf->m_resolution.load() : kPointsPerInch;
}

int BookRenderer::CurrentZoom() {
    CMyPDF *pdf = m_host->renderer();
    const double res = pdf ? pdf->m_resolution.load() : kPointsPerInch;
    return int(res * 100 / ViewSettings().DeviceResolution.load() + 0.5);
}

int BookRenderer::ViewQuarterTurns() {
    CMyPDF *pdf = m_host->renderer();
    return pdf ? (pdf->m_rotation.load() / 90 % 4 + 4) % 4 : 0;
}

bool BookRenderer::CanRender(int page) {
    CMyPDF *pdf = m_host->renderer();
    return pdf && pdf->IsOpen() && page >= 1 && page <= pdf->m_pageCount && !pdf->StreamFailed();
}

std::unique_lock<std::recursive_mutex> BookRenderer::GdiplsRenderLock(bool alsoWhen) {
    // The document's single GDI+ device must not draw for two threads.
    if (ViewSettings().UseGdiplsDev.load() || alsoWhen) return std::unique_lock<std::recursive_mutex>(*m_renderLock);
    return std::unique_lock<std::recursive_mutex>(*m_renderLock, std::defer_lock);
}

std::string BookRenderer::PageKey(int page, double resolution) {
    char key[64];
    snprintf(key, sizeof key, "%06d-%d-%04d%s", page, m_host->layerStateKey(), int(resolution * 100),
             m_host->writerAttached() ? "-A" : "");
    return key;
}

std::string BookRenderer::TileKey(int page, double resolution, const plat::ui::Rect &a) {
    char key[128];
    snprintf(key, sizeof key, "B-%06d-%d-%04d-%d-%d-%d-%d-%d%s", page, m_host->layerStateKey(), int(resolution * 100),
             0, a.left, a.top, a.right, a.bottom, m_host->writerAttached() ? "-A" : "");
    return key;
}

std::string BookRenderer::AnnotKey(int page, int annotNumber, double resolution, bool printFlag, bool underFlag,
                                   const plat::ui::Rect *area, bool onPageFlag) {
    char key[128];
    const int res = int(resolution * 100);
    if (area)
        snprintf(key, sizeof key, "A-%06d-%d-%d-%d-%d-%d-%d-%d-%d-%d", page, annotNumber, res, printFlag, underFlag,
                 area->left, area->top, area->right, area->bottom, onPageFlag);
    else
        snprintf(key, sizeof key, "A-%06d-%d-%d-%d-%d-0-0-0-0", page, annotNumber, res, printFlag, underFlag);
    return key;
}

CachedImage BookRenderer::FindPageBitmap(int page) {
    return m_pageBitmapCache->Lookup(PageKey(page, ZoomResolution(0)));
}

CachedImage BookRenderer::FindNearestPageBitmap(int page) {
    char prefix[32];
    snprintf(prefix, sizeof prefix, "%06d-%d-", page, m_host->layerStateKey());
    return m_pageBitmapCache->FindNearest(prefix, int64_t(ZoomResolution(0) * 100));
}

CachedImage BookRenderer::FindTileBitmap(int page, int zoom, const plat::ui::Rect &area) {
    return m_pageBitmapCache->Lookup(TileKey(page, ZoomResolution(zoom), area));
}

CachedImage BookRenderer::FindAnnotBitmap(int page, int annotNumber, int zoom, bool printFlag,
                                          const plat::ui::Rect *area) {
    return m_annotBitmapCache->Lookup(AnnotKey(page, annotNumber, ZoomResolution(zoom), printFlag, false, area, false));
}

namespace {

int PageAnnotMode(BookRenderHost *host) { return host->writerAttached() ? kAnnotsAll : kAnnotsOfContents; }

}  // namespace

CachedImage BookRenderer::RenderPageBitmap(int page, int zoom, AbortCheckFn abortFn, void *abortData, bool keepLocked) {
    if ((zoom <= 0 && !m_wholePageBitmaps.load()) || !CanRender(page)) return {};
    // Before the render lock: the user-interface thread draws models under
    // the manager's lock and may render their appearances.
    if (m_host->loadsAnnotModelsFirst()) m_host->loadPageAnnots(page);
    std::unique_lock<std::recursive_mutex> render = GdiplsRenderLock();
    if (Aborted(abortFn, abortData)) return {};
    CMyPDF *pdf = m_host->renderer();
    const double resolution = ZoomResolution(zoom);
    int w = 0, h = 0;
    pdf->GetPageSizePixels(resolution, page, -1, &w, &h);
    // In 64 bits: in 32 a large page at a high zoom wraps past the check.
    const int64_t needKB = int64_t(w) * h * kBytesPerPixel / kKilobyte;
    if (needKB < 0 || needKB > int64_t(ViewSettings().MaxPageImageSizeMB.load()) * kKilobyte) return {};
    const std::string key = PageKey(page, resolution);
    if (CachedImage hit = m_pageBitmapCache->Lookup(key)) {
        if (!keepLocked) hit.release();
        return hit;
    }
    // Unrotated: the view rotation is applied when it is drawn.
    std::unique_ptr<plat::Bitmap> image = pdf->RenderPage(ViewSettings().UseGdiplsDev.load() != 0, page, 0, 0, nullptr,
                                                          PageAnnotMode(m_host), abortFn, abortData, resolution);
    if (!image || Aborted(abortFn, abortData)) return {};
    m_host->drawQuizMarks(image.get(), page, plat::ui::Rect{0, 0, image->GetWidth(), image->GetHeight()}, resolution);
    return m_pageBitmapCache->Insert(key, std::move(image), keepLocked);
}

CachedImage BookRenderer::RenderTileBitmap(int page, int zoom, AbortCheckFn abortFn, void *abortData, bool keepLocked,
                                           const plat::ui::Rect &area) {
    if (!CanRender(page) || area.isEmpty()) return {};
    if (m_host->loadsAnnotModelsFirst()) m_host->loadPageAnnots(page);
    std::unique_lock<std::recursive_mutex> render = GdiplsRenderLock();
    if (Aborted(abortFn, abortData)) return {};
    const double resolution = ZoomResolution(zoom);
    const std::string key = TileKey(page, resolution, area);
    if (CachedImage hit = m_pageBitmapCache->Lookup(key)) {
        if (!keepLocked) hit.release();
        return hit;
    }
    std::unique_ptr<plat::Bitmap> image =
        m_host->renderer()->RenderPage(ViewSettings().UseGdiplsDev.load() != 0, page, 0, 0, &area,
                                       PageAnnotMode(m_host), abortFn, abortData, resolution);
    if (!image || Aborted(abortFn, abortData)) return {};
    m_host->drawQuizMarks(image.get(), page, area, resolution);
    return m_pageBitmapCache->Insert(key, std::move(image), keepLocked);
}

CachedImage BookRenderer::GetAnnotBitmap(int page, int annotNumber, int zoom, bool printFlag, bool underFlag,
                                         AbortCheckFn abortFn, void *abortData, bool keepLocked,
                                         const plat::ui::Rect *area, bool onPageFlag) {
    if (!CanRender(page)) return {};
    std::unique_lock<std::recursive_mutex> render = GdiplsRenderLock();
    if (Aborted(abortFn, abortData)) return {};
    const double resolution = ZoomResolution(zoom);
    const std::string key = AnnotKey(page, annotNumber, resolution, printFlag, underFlag, area, onPageFlag);
    if (CachedImage hit = m_annotBitmapCache->Lookup(key)) {
        if (!keepLocked) hit.release();
        return hit;
    }
    std::unique_ptr<plat::Bitmap> image = m_host->renderer()->RenderAnnotAppearance(
        resolution, page, annotNumber, printFlag, underFlag, abortFn, abortData, area, onPageFlag);
    if (!image || Aborted(abortFn, abortData)) return {};
    return m_annotBitmapCache->Insert(key, std::move(image), keepLocked);
}

bool BookRenderer::RenderThumbnail(int page, int boxWidth, int boxHeight, bool useCache, bool printMode,
                                   bool withAnnots, AbortCheckFn abortFn, void *abortData,
                                   std::unique_ptr<plat::Bitmap> *uncached) {
    if (!CanRender(page)) return false;
    const bool modelsFirst = m_host->loadsAnnotModelsFirst();
    if (modelsFirst) m_host->loadPageAnnots(page);
    // The print usage changes the document's optional-content state.
    std::unique_lock<std::recursive_mutex> render = GdiplsRenderLock(printMode);
    char key[16];
    snprintf(key, sizeof key, "%06d", page);
    if (useCache && m_thumbnailCache->Lookup(key)) return true;
    int annotMode = withAnnots ? kAnnotsAll : kAnnotsOfContents;
    if (modelsFirst) annotMode = kAnnotsAllMarked;
    CMyPDF *pdf = m_host->renderer();
    int w72 = 0, h72 = 0;
    pdf->GetPageSizePixels(kPointsPerInch, page, -1, &w72, &h72);
    if (w72 <= 0 || h72 <= 0 || boxWidth <= 0) return false;
    if (boxHeight <= 0) boxHeight = boxWidth;
    const double scale = std::min(double(boxWidth) / w72, double(boxHeight) / h72);
    int zoom = int(scale * 100 + 0.5);
    if (!pdf->OkToCopy()) zoom = std::min(zoom, kMaxUncopyableThumbnailZoom);
    const double resolution = zoom * kPointsPerInch / 100;
    OptContentConfig *oc = printMode ? pdf->m_doc->getOptContentConfig() : nullptr;
    if (oc) oc->applyUsage("Print");
    std::unique_ptr<plat::Bitmap> image =
        pdf->RenderPage(ViewSettings().UseGdiplsDev.load() != 0, page, 0, printMode ? -1 : 0, nullptr, annotMode,
                        abortFn, abortData, resolution);
    if (oc) oc->applyUsage("View");
    if (!image || Aborted(abortFn, abortData)) return false;
    if (useCache)
        m_thumbnailCache->Insert(key, std::move(image), false);
    else if (uncached)
        *uncached = std::move(image);
    return true;
}

bool BookRenderer::FitsWholePageBitmap(int zoom) {
    CMyPDF *pdf = m_host->renderer();
    if (!pdf) return false;
    int w = 0, h = 0;
    pdf->GetPageSizePixels(ZoomResolution(zoom), m_host->currentPage(), -1, &w, &h);
    const ViewerSettingValues &s = ViewSettings();
    // Page views that turn pages show whole pages up to the memory limit.
    constexpr int kFirstContinuousMode = 3;
    if (m_host->viewMode() < kFirstContinuousMode && m_host->pageTurnMode() != 0 && m_host->pageCount() > 1) {
        const int64_t needKB = int64_t(w) * h * kBytesPerPixel / kKilobyte;
        return needKB >= 0 && needKB <= int64_t(s.MaxPageImageSizeMB.load()) * kKilobyte;
    }
    return w <= s.TileWidth.load() && h <= s.TileHeight.load();
}

}  // namespace tavro
