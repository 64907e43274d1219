// Until render jobs run on workers, the book draws its pages synchronously:
// a whole-page bitmap or the tiles that meet the paint, each rendered on a
// cache miss and kept in the page-bitmap cache under the keys the workers
// will use. This file goes when the render jobs and page bitmaps land.
#include <algorithm>
#include <cstdio>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPageImageCache.h"
#include "book/ViewerSettings.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"

namespace {

constexpr int kKilobyte = 1024;
constexpr int kBytesPerPixel = 3;
// Render every annotation with the page.
constexpr int kAnnotsAll = 1;

std::string PageKey(int page, int layerKey, double resolution, const char *suffix) {
    char key[64];
    snprintf(key, sizeof key, "%06d-%d-%04d%s", page, layerKey, int(resolution * 100), suffix);
    return key;
}

std::string TileKey(int page, int layerKey, double resolution, const tavro::PixelArea &a, const char *suffix) {
    char key[128];
    snprintf(key, sizeof key, "B-%06d-%d-%04d-%d-%d-%d-%d-%d%s", page, layerKey, int(resolution * 100), 0, a.left,
             a.top, a.right, a.bottom, suffix);
    return key;
}

}  // namespace

int CPDFBook::GetRenderJobCount() {
    std::lock_guard<std::recursive_mutex> lock(m_jobLock);
    return int(m_renderJobs.size());
}

int CPDFBook::CancelRenderJobs(int) { return 0; }

void CPDFBook::WaitRenderJobs() {}

void CPDFBook::RequestPageBitmaps(int, int, bool, bool, int) {}

bool CPDFBook::FitsWholePageBitmap(int zoom) {
    const tavro::ViewerSettingValues &settings = tavro::ViewSettings();
    int w = 0, h = 0;
    m_renderer->GetPageSizePixels(zoom * settings.DeviceResolution / 100.0, m_currentPage, -1, &w, &h);
    if (tavro::IsPageMode(m_viewMode) && m_pageTurnMode != 0 && m_pageCount > 1) {
        const int64_t kb = int64_t(w) * h * kBytesPerPixel / kKilobyte;
        return kb > 0 && kb <= int64_t(settings.MaxPageImageSizeMB) * kKilobyte;
    }
    return w <= settings.TileWidth && h <= settings.TileHeight;
}

int CPDFBook::DrawPageBitmaps(plat::Graphics *g, const tavro::BookRect &pageRect, int page) {
    DrawPageNow(g, pageRect, page);
    return 1;
}

void CPDFBook::DrawPageNow(plat::Graphics *g, const tavro::BookRect &pageRect, int page) {
    if (!IsOpen() || pageRect.isEmpty()) return;
    const double resolution = m_renderer->m_resolution;
    const bool gdiplus = tavro::ViewSettings().UseGdiplsDev != 0;
    const auto render = [&](const tavro::PixelArea *area) {
        if (!gdiplus) return m_renderer->RenderPage(false, page, -1, 0, area, kAnnotsAll, nullptr, nullptr, resolution);
        std::lock_guard<std::recursive_mutex> render(m_renderLock);
        return m_renderer->RenderPage(true, page, -1, 0, area, kAnnotsAll, nullptr, nullptr, resolution);
    };
    const auto draw = [&](plat::Bitmap *image, int x, int y) {
        g->DrawImage(image, plat::RectF{float(x), float(y), float(image->GetWidth()), float(image->GetHeight())},
                     plat::RectF{0, 0, float(image->GetWidth()), float(image->GetHeight())});
    };
    if (m_wholePageBitmaps) {
        const std::string key = PageKey(page, m_layerStateKey, resolution, "");
        tavro::CachedImage image = m_pageBitmapCache->Lookup(key);
        if (!image) image = m_pageBitmapCache->Insert(key, render(nullptr), true);
        if (image) draw(image.get(), pageRect.left, pageRect.top);
        return;
    }
    const tavro::ViewerSettingValues &settings = tavro::ViewSettings();
    const tavro::BookRect visible = pageRect.intersected(m_paintUpdate).offset(-pageRect.left, -pageRect.top);
    if (visible.isEmpty()) return;
    const int tw = std::max(1, settings.TileWidth.load()), th = std::max(1, settings.TileHeight.load());
    for (int top = visible.top / th * th; top < visible.bottom; top += th)
        for (int left = visible.left / tw * tw; left < visible.right; left += tw) {
            const tavro::PixelArea area{left, top, std::min(left + tw, pageRect.width()),
                                        std::min(top + th, pageRect.height())};
            const std::string key = TileKey(page, m_layerStateKey, resolution, area, "");
            tavro::CachedImage image = m_pageBitmapCache->Lookup(key);
            if (!image) image = m_pageBitmapCache->Insert(key, render(&area), true);
            if (image) draw(image.get(), pageRect.left + left, pageRect.top + top);
        }
}
