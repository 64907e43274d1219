// Drawing a page's bitmaps and a thumbnail into the book's back buffer, and
// dropping cached bitmaps after edits.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "book/BookImages.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/ViewerSettings.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"

namespace {

// The two-page view mode: even pages sit at the right of their rectangle.
constexpr int kViewModeTwoPages = 2;
// Edits reach a little beyond their box (anti-aliased edges), in points.
constexpr double kEditMargin = 2;

plat::Rect ToLayerRect(const plat::ui::Rect &a) {
    return plat::Rect{a.left, a.top, a.right - a.left, a.bottom - a.top};
}

int Width(const plat::ui::Rect &a) { return a.right - a.left; }
int Height(const plat::ui::Rect &a) { return a.bottom - a.top; }

bool RangesMeet(double a1, double a2, double b1, double b2) {
    return std::min(a1, a2) <= std::max(b1, b2) && std::min(b1, b2) <= std::max(a1, a2);
}

}  // namespace

namespace tavro {

void BookRenderer::DrawRotated(plat::Graphics *graphics, plat::Bitmap *image, const plat::ui::Rect &d) {
    DrawImageRotated(graphics, image, ViewQuarterTurns() * 90, nullptr, float(d.left), float(d.top), float(Width(d)),
                     float(Height(d)));
}

std::vector<plat::ui::Rect> BookRenderer::TileGrid(int pw, int ph) const {
    const int tw = std::max(1, ViewSettings().TileWidth.load()), th = std::max(1, ViewSettings().TileHeight.load());
    const int columns = std::max(1, (pw + tw - 1) / tw), rows = std::max(1, (ph + th - 1) / th);
    std::vector<plat::ui::Rect> tiles;
    // Evenly divided; the last column and row end at the page's edge.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            tiles.push_back({int(int64_t(j) * pw / columns), int(int64_t(i) * ph / rows),
                             j == columns - 1 ? pw : int(int64_t(j + 1) * pw / columns),
                             i == rows - 1 ? ph : int(int64_t(i + 1) * ph / rows)});
    return tiles;
}

plat::ui::Rect BookRenderer::PlaceTile(const plat::ui::Rect &t, const plat::ui::Rect &r, int q) {
    switch (q) {
        case 1: return {r.right - t.bottom, r.top + t.left, r.right - t.top, r.top + t.right};
        case 2: return {r.right - t.right, r.bottom - t.bottom, r.right - t.left, r.bottom - t.top};
        case 3: return {r.left + t.top, r.bottom - t.right, r.left + t.bottom, r.bottom - t.left};
        default: return {t.left + r.left, t.top + r.top, t.right + r.left, t.bottom + r.top};
    }
}

int BookRenderer::DrawPageBitmaps(plat::Graphics *g, const plat::ui::Rect &pageRect, int page) {
    CMyPDF *pdf = m_host->renderer();
    if (!pdf || page < 1 || page > pdf->m_pageCount) return 1;
    const int q = ViewQuarterTurns();
    const plat::SolidBrush paper(m_paperColor);
    if (m_wholePageBitmaps.load()) {
        CachedImage image = FindPageBitmap(page);
        if (!image && !m_firstPaintDone.load()) image = RenderPageBitmap(page, 0, nullptr, nullptr, true);
        if (image) {
            int w = image->GetWidth(), h = image->GetHeight();
            if (q % 2) std::swap(w, h);
            int x = pageRect.left;
            const int y = pageRect.top + (Height(pageRect) - h) / 2;
            if (m_host->viewMode() == kViewModeTwoPages && page % 2 == 0 && w != Width(pageRect))
                x = pageRect.right - w;
            DrawRotated(g, image.get(), {x, y, x + w, y + h});
            return 1;
        }
        if (CachedImage nearest = FindNearestPageBitmap(page))
            DrawRotated(g, nearest.get(), pageRect);
        else
            g->FillRectangle(paper, plat::RectF{float(pageRect.left), float(pageRect.top), float(Width(pageRect)),
                                                float(Height(pageRect))});
        RequestPageBitmaps(page, page, true, true, -1);
        ++m_paintRequests;
        return 0;
    }
    // Tiles, over a stretched bitmap of another zoom while they are missing.
    bool substitute = false;
    if (m_firstPaintDone.load())
        if (CachedImage nearest = FindNearestPageBitmap(page)) {
            SetFastGraphicsModes(g);
            DrawRotated(g, nearest.get(), pageRect);
            substitute = true;
        }
    const plat::GraphicsState saved = g->Save();
    if (g->IsVisible(ToLayerRect(pageRect))) {
        g->SetClip(ToLayerRect(pageRect), plat::CombineModeIntersect);
        const int pw = q % 2 ? Height(pageRect) : Width(pageRect), ph = q % 2 ? Width(pageRect) : Height(pageRect);
        for (const plat::ui::Rect &t : TileGrid(pw, ph)) {
            const plat::ui::Rect d = PlaceTile(t, pageRect, q);
            if (!g->IsVisible(ToLayerRect(d))) continue;
            CachedImage image = FindTileBitmap(page, 0, t);
            if (!image && !m_firstPaintDone.load()) image = RenderTileBitmap(page, 0, nullptr, nullptr, true, t);
            if (image) {
                if (q)
                    DrawRotated(g, image.get(), d);
                else
                    g->DrawImage(image.get(), float(d.left), float(d.top));
                continue;
            }
            if (!substitute)
                g->FillRectangle(paper, plat::RectF{float(d.left), float(d.top), float(Width(d)), float(Height(d))});
            if (m_paintRequests.load() != 0) {
                ++m_paintRequests;
                RequestAreaBitmap(page, 0, t);
            }
        }
    }
    g->Restore(saved);
    return 1;
}

plat::ui::Rect BookRenderer::FitPageInRect(const plat::ui::Rect &rect, int page) {
    CMyPDF *pdf = m_host->renderer();
    int w = 0, h = 0;
    if (pdf) pdf->GetPageSizePixels(72, page, -1, &w, &h);
    if (w <= 0 || h <= 0) return {};
    const double scale = std::min(double(Height(rect)) / h, double(Width(rect)) / w);
    const int dw = int(w * scale), dh = int(h * scale);
    const int left = rect.left + (Width(rect) - dw) / 2;
    return {left, rect.bottom - dh, left + dw, rect.bottom};
}

int BookRenderer::DrawThumbnail(plat::Graphics *g, const plat::ui::Rect &rect, int page) {
    if (page > m_host->pageCount()) return 1;
    char key[16];
    snprintf(key, sizeof key, "%06d", page);
    CachedImage image = m_thumbnailCache->Lookup(key);
    if (!image) return 0;
    int w = image->GetWidth(), h = image->GetHeight();
    if (ViewQuarterTurns() % 2) std::swap(w, h);
    const int rw = Width(rect), rh = Height(rect);
    int dw, dh;
    if (w - rw <= w / 10 && h - rh <= h / 10) {
        // Nearly the box's size: drawn as it is, an overflowing side limited
        // to the box's own side.
        dw = std::min(w, rw);
        dh = std::min(h, rh);
    } else {
        const double scale = std::min(double(rh) / h, double(rw) / w);
        dw = int(w * scale);
        dh = int(h * scale);
    }
    const int left = rect.left + (rw - dw) / 2;
    DrawRotated(g, image.get(), {left, rect.bottom - dh, left + dw, rect.bottom});
    return 1;
}

int BookRenderer::InvalidateAnnotBitmaps(int page, int annotNumber) {
    if (!m_annotBitmapCache) return 0;
    if ((page > 0 ? CancelPageJobs(page) : CancelRenderJobs(2)) > 0) m_host->invalidateWindow();
    std::lock_guard<std::recursive_mutex> render(*m_renderLock);
    char prefix[48];
    if (page <= 0)
        snprintf(prefix, sizeof prefix, "A-");
    else if (annotNumber > 0)
        snprintf(prefix, sizeof prefix, "A-%06d-%d-", page, annotNumber);
    else
        snprintf(prefix, sizeof prefix, "A-%06d-", page);
    return m_annotBitmapCache->RemoveByPrefix(prefix);
}

int BookRenderer::InvalidatePageArea(int page, bool annotsOnly, double x1, double y1, double x2, double y2) {
    if (!m_pageBitmapCache) return 0;
    if ((page > 0 ? CancelPageJobs(page) : CancelRenderJobs(2)) > 0) m_host->invalidateWindow();
    std::lock_guard<std::recursive_mutex> render(*m_renderLock);
    CMyPDF *pdf = m_host->renderer();
    if (!annotsOnly) {
        // Annotation changes leave the contents, and so the file cache and
        // the text, valid.
        if (pdf) pdf->DropCachedArea(x1, y1, page, x2, y2);
        m_host->invalidateTextPage(page);
    }
    if (page <= 0) {
        const int count = m_pageBitmapCache->GetCount();
        m_pageBitmapCache->Clear();
        return count;
    }
    char pagePrefix[16], tilePrefix[16];
    snprintf(pagePrefix, sizeof pagePrefix, "%06d-", page);
    snprintf(tilePrefix, sizeof tilePrefix, "B-%06d-", page);
    const int pages = m_pageBitmapCache->RemoveByPrefix(pagePrefix);
    if (x1 == x2 || y1 == y2) return pages + m_pageBitmapCache->RemoveByPrefix(tilePrefix);
    const double ax1 = std::min(x1, x2) - kEditMargin, ax2 = std::max(x1, x2) + kEditMargin;
    const double ay1 = std::min(y1, y2) - kEditMargin, ay2 = std::max(y1, y2) + kEditMargin;
    std::vector<std::string> keys;
    m_pageBitmapCache->ListKeys(tilePrefix, &keys);
    for (const std::string &key : keys) {
        // B, page, layer key, resolution x 100, 0, left, top, right, bottom
        long long n[9] = {};
        int fields = 0;
        for (size_t at = key.find('-'); at != std::string::npos && fields < 8; at = key.find('-', at + 1))
            n[++fields] = strtoll(key.c_str() + at + 1, nullptr, 10);
        if (fields < 8 || !pdf) continue;
        const double s = double(n[3]) / (72 * 100);
        double r[4] = {0, 0, 0, 0};
        CMyPDF::PixelRectToPageRect(pdf->m_doc.get(), page, plat::ui::Rect{int(n[5]), int(n[6]), int(n[7]), int(n[8])},
                                    r, s);
        if (RangesMeet(r[0], r[2], ax1, ax2) && RangesMeet(r[1], r[3], ay1, ay2))
            m_pageBitmapCache->RemoveByPrefix(key);
    }
    return pages;
}

void BookRenderer::ReloadPageObjects() {
    {
        std::lock_guard<std::recursive_mutex> render(*m_renderLock);
        if (CMyPDF *pdf = m_host->renderer()) pdf->ReleaseAllPageLinks();
        m_host->resetTextCache();
        m_pageBitmapCache->Clear();
        m_thumbnailCache->Clear();
    }
    InvalidatePageArea(0, false, 0, 0, 0, 0);
}

}  // namespace tavro
