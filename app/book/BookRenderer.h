#pragma once
// A book's render jobs and page bitmaps: missing whole-page bitmaps, tiles,
// thumbnails and annotation appearances are requested as jobs, each on a
// worker thread of its own, rendered into the book's caches, and drawn from
// there by the user-interface thread (BookRendererJobs.cpp has the jobs,
// BookRendererBitmaps.cpp the bitmaps, BookRendererDraw.cpp the drawing and
// invalidation).
//
// Locks: the render lock (the GDI+ device, edits), then a cache lock, then
// the renderer's document lock; the job lock guards only the job list and
// is never held while rendering or with a cache lock.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "book/BookRenderHost.h"
#include "book/CPageImageCache.h"
#include "book/CRenderJob.h"
#include "device/OutputDev.h"

namespace plat {
class Bitmap;
class Graphics;
}  // namespace plat

namespace tavro {

class BookRenderer {
public:
    // The caches and the render lock are the book's; the jobs are kept here.
    BookRenderer(BookRenderHost *host, CPageImageCache *pageBitmaps, CPageImageCache *annotBitmaps,
                 CPageImageCache *thumbnails, std::recursive_mutex *renderLock);
    // Cancels every job and joins the workers.
    ~BookRenderer();
    BookRenderer(const BookRenderer &) = delete;
    BookRenderer &operator=(const BookRenderer &) = delete;

    BookRenderHost *host() const { return m_host; }

    // --- the job list
    int GetRenderJobCount();
    // Cancels jobs of a level at most threshold (2: all, -2: the automatic
    // page jobs and thumbnails); returns how many.
    int CancelRenderJobs(int threshold);
    // Every kind of job of the page; page <= 0: all.
    int CancelPageJobs(int page);
    // Returns when every worker has ended (after cancelling, before the
    // document closes or changes).
    void WaitRenderJobs();
    // While held (a print job applies the print state of optional content),
    // requested jobs are listed but start only when released.
    void HoldJobs(bool held);

    // What the listed jobs are, in request order.
    struct JobState {
        RenderJobKind kind;
        int firstPage, level, zoom;
        bool cancelled;
    };
    std::vector<JobState> GetJobStates();

    // --- requests (user-interface thread)
    void RequestPageBitmaps(int first, int last, bool invalidate, bool async, int zoom);
    void RequestAreaBitmap(int page, int zoom, const plat::ui::Rect &area);
    void RequestThumbnails(int first, int last, int boxSize);
    void RequestAnnotBitmap(int page, int annotNumber, int zoom, bool printFlag, const plat::ui::Rect *area);
    void RequestAnnotLoad(int lastPage);
    // The automatic zoom of a page (100 % down to 5 % in 5 % steps) whose
    // bitmap fits the memory limit; 0 when none does.
    int AutomaticZoom(int page);

    // --- lookups: the image with the cache's lock held, or empty
    CachedImage FindPageBitmap(int page);
    CachedImage FindNearestPageBitmap(int page);
    CachedImage FindTileBitmap(int page, int zoom, const plat::ui::Rect &area);
    CachedImage FindAnnotBitmap(int page, int annotNumber, int zoom, bool printFlag, const plat::ui::Rect *area);

    // --- rendering into the caches: with keepLocked the image comes back
    // leased, else the lease is empty (the image stays in the cache)
    CachedImage RenderPageBitmap(int page, int zoom, AbortCheckFn abortFn, void *abortData, bool keepLocked);
    CachedImage RenderTileBitmap(int page, int zoom, AbortCheckFn abortFn, void *abortData, bool keepLocked,
                                 const plat::ui::Rect &area);
    CachedImage GetAnnotBitmap(int page, int annotNumber, int zoom, bool printFlag, bool underFlag,
                               AbortCheckFn abortFn, void *abortData, bool keepLocked, const plat::ui::Rect *area,
                               bool onPageFlag);
    // True when a thumbnail was found or made; with useCache it is cached,
    // else it goes to *uncached (when given).
    bool RenderThumbnail(int page, int boxWidth, int boxHeight, bool useCache, bool printMode, bool withAnnots,
                         AbortCheckFn abortFn, void *abortData, std::unique_ptr<plat::Bitmap> *uncached = nullptr);

    // --- drawing (user-interface thread); rectangles in window pixels
    bool FitsWholePageBitmap(int zoom);
    // 1, or 0 when a whole-page bitmap is missing (a job is requested).
    int DrawPageBitmaps(plat::Graphics *graphics, const plat::ui::Rect &pageRect, int page);
    int DrawThumbnail(plat::Graphics *graphics, const plat::ui::Rect &rect, int page);
    plat::ui::Rect FitPageInRect(const plat::ui::Rect &rect, int page);
    // The tiles of an unrotated page of pw x ph pixels, row by row.
    std::vector<plat::ui::Rect> TileGrid(int pw, int ph) const;
    // A tile of the unrotated page placed on the page rectangle.
    static plat::ui::Rect PlaceTile(const plat::ui::Rect &tile, const plat::ui::Rect &pageRect, int quarterTurns);

    // --- invalidation after edits; areas in page space (points)
    int InvalidateAnnotBitmaps(int page, int annotNumber);
    int InvalidatePageArea(int page, bool annotsOnly, double x1, double y1, double x2, double y2);
    void ReloadPageObjects();

    // --- state the book sets and the painting reads
    std::atomic<int> m_wholePageBitmaps{1};
    std::atomic<int> m_paintRequests{0};
    std::atomic<int> m_firstPaintDone{1};
    uint32_t m_paperColor = 0xFFFFFFFF;  // ARGB

    // --- for the workers
    CPageImageCache *pageBitmapCache() const { return m_pageBitmapCache; }
    // Resolution (dots per inch) of a zoom; <= 0: the renderer's.
    double ZoomResolution(int zoom);
    // The current zoom in percent, from the renderer's resolution.
    int CurrentZoom();
    void RunJob(CRenderJob *job);
    // "--timing": the first page drawn whole (its last tile job ended),
    // with its size in pixels.
    void ReportFirstRender(CRenderJob *job);

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    // Under the job lock: appends the job and starts its worker.
    void StartJob(std::unique_ptr<CRenderJob> job);
    void StartWorker(CRenderJob *job);
    // Joins the workers that have ended.
    void ReapWorkers();
    void RemoveRenderJob(CRenderJob *job);
    // Under the job lock: a job not cancelled is doing the same work.
    bool HasLiveJob(RenderJobKind kind, int first, int last, int zoom, const plat::ui::Rect *area = nullptr) const;
    // Cancels, under the job lock, every other job the rule picks.
    template <class Rule>
    void CancelWhere(Rule rule);

    void PageJob(CRenderJob *job);
    void AreaJob(CRenderJob *job);
    void ThumbnailJob(CRenderJob *job);
    void AnnotJob(CRenderJob *job);
    void AnnotLoadJob(CRenderJob *job);

    std::string PageKey(int page, double resolution);
    std::string TileKey(int page, double resolution, const plat::ui::Rect &area);
    static std::string AnnotKey(int page, int annotNumber, double resolution, bool printFlag, bool underFlag,
                                const plat::ui::Rect *area, bool onPageFlag);
    // The book's render lock when the GDI+ device draws.
    std::unique_lock<std::recursive_mutex> GdiplsRenderLock(bool alsoWhen = false);
    bool CanRender(int page);
    int ViewQuarterTurns();
    void DrawRotated(plat::Graphics *graphics, plat::Bitmap *image, const plat::ui::Rect &dest);

    BookRenderHost *m_host;
    CPageImageCache *m_pageBitmapCache;
    CPageImageCache *m_annotBitmapCache;
    CPageImageCache *m_thumbnailCache;
    std::recursive_mutex *m_renderLock;

    std::recursive_mutex m_jobLock;
    // In request order; a job leaves (and is freed) when its worker ends.
    std::vector<std::unique_ptr<CRenderJob>> m_renderJobs;
    std::vector<CRenderJob *> m_heldJobs;  // listed, not started
    bool m_held = false;
    std::mutex m_workerLock;
    std::list<Worker> m_workers;
};

}  // namespace tavro
