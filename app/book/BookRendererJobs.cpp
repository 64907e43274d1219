// Render jobs: requests queue jobs that cancel older, less urgent ones; each
// job runs on a worker thread of its own and removes itself when it ends.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "base/StartupTiming.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/ViewerSettings.h"

namespace {

// Calls of the progress callback between two yields of the processor.
constexpr int kProgressCallsPerYield = 1000;
// Niceness of the workers: below normal for level -1, lowest for -2.
constexpr int kNiceBelowNormal = 5;
constexpr int kNiceLowest = 19;
// What annotation loading posts: 0xA00001 done, 0xA00000 cancelled.
constexpr intptr_t kAnnotsLoaded = 0xA00001;
constexpr intptr_t kAnnotsLoadCancelled = 0xA00000;
// The visible rectangle of area requests reaches this far beyond the window.
constexpr int kVisibleMargin = 10;
// Automatic zoom: from 100 % down in 5 % steps.
constexpr int kAutoZoomMax = 100, kAutoZoomStep = 5;
constexpr int kKilobyte = 1024;
constexpr int kBytesPerPixel = 3;

// A refusal (limits of the system) leaves the thread as it is.
void SetThreadLevel(int level) {
    const int nice = level <= kJobLevelLowest ? kNiceLowest : kNiceBelowNormal;
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), nice);
}

bool Meets(const plat::ui::Rect &a, const plat::ui::Rect &b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

CRenderJob::CRenderJob(tavro::BookRenderer *book, int first, int last, int invalidate, int zoom, int level,
                       RenderJobKind kind, const plat::ui::Rect *area)
    : m_book(book), m_firstPage(first), m_lastPage(last), m_invalidate(invalidate), m_level(level), m_zoom(zoom),
      m_kind(kind), m_area(area ? *area : plat::ui::Rect{}) {}

int RenderJobProgress(void *data) {
    auto *job = static_cast<CRenderJob *>(data);
    if (!job) return 0;
    if (job->m_progressCount.fetch_add(1) + 1 > kProgressCallsPerYield) {
        job->m_progressCount = 0;
        std::this_thread::yield();
    }
    return job->m_cancel.load();
}

namespace tavro {

BookRenderer::BookRenderer(BookRenderHost *host, CPageImageCache *pageBitmaps, CPageImageCache *annotBitmaps,
                           CPageImageCache *thumbnails, std::recursive_mutex *renderLock)
    : m_host(host), m_pageBitmapCache(pageBitmaps), m_annotBitmapCache(annotBitmaps), m_thumbnailCache(thumbnails),
      m_renderLock(renderLock) {}

BookRenderer::~BookRenderer() {
    CancelRenderJobs(2);
    HoldJobs(false);  // held jobs end at once, cancelled
    WaitRenderJobs();
}

void BookRenderer::HoldJobs(bool held) {
    std::lock_guard<std::recursive_mutex> hold(m_jobLock);
    m_held = held;
    if (held) return;
    std::vector<CRenderJob *> waiting;
    waiting.swap(m_heldJobs);
    for (CRenderJob *job : waiting) StartWorker(job);
}

int BookRenderer::GetRenderJobCount() {
    std::lock_guard<std::recursive_mutex> hold(m_jobLock);
    return int(m_renderJobs.size());
}

std::vector<BookRenderer::JobState> BookRenderer::GetJobStates() {
    std::lock_guard<std::recursive_mutex> hold(m_jobLock);
    std::vector<JobState> states;
    for (const auto &job : m_renderJobs)
        states.push_back({job->m_kind, job->m_firstPage, job->m_level, job->m_zoom, job->m_cancel.load() != 0});
    return states;
}

void BookRenderer::RemoveRenderJob(CRenderJob *job) {
    std::lock_guard<std::recursive_mutex> hold(m_jobLock);
    auto it = std::find_if(m_renderJobs.begin(), m_renderJobs.end(), [job](const auto &j) { return j.get() == job; });
    if (it != m_renderJobs.end()) m_renderJobs.erase(it);
}

int BookRenderer::CancelRenderJobs(int threshold) {
    std::lock_guard<std::recursive_mutex> hold(m_jobLock);
    int count = 0;
    for (const auto &job : m_renderJobs)
        if (job->m_level <= threshold) {
            job->m_cancel = 1;
            ++count;
        }
    return count;
}

int BookRenderer::CancelPageJobs(int page) {
    std::lock_guard<std::recursive_mutex> hold(m_jobLock);
    int count = 0;
    for (const auto &job : m_renderJobs)
        if (page <= 0 || (job->m_level <= 2 && job->m_firstPage == page)) {
            job->m_cancel = 1;
            ++count;
        }
    return count;
}

void BookRenderer::WaitRenderJobs() {
    // Workers that removed their job may still be running: they are joined,
    // so a closing book never races an ending worker.
    for (;;) {
        std::list<Worker> workers;
        {
            std::lock_guard<std::mutex> hold(m_workerLock);
            workers.swap(m_workers);
        }
        if (workers.empty()) break;
        for (Worker &w : workers) w.thread.join();
    }
}

void BookRenderer::ReapWorkers() {
    std::list<Worker> ended;
    {
        std::lock_guard<std::mutex> hold(m_workerLock);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            auto next = std::next(it);
            if (it->ended->load()) ended.splice(ended.end(), m_workers, it);
            it = next;
        }
    }
    for (Worker &w : ended) w.thread.join();
}

void BookRenderer::StartJob(std::unique_ptr<CRenderJob> owned) {
    ReapWorkers();
    CRenderJob *job = owned.get();
    m_renderJobs.push_back(std::move(owned));
    if (m_held) {
        m_heldJobs.push_back(job);
        return;
    }
    StartWorker(job);
}

void BookRenderer::StartWorker(CRenderJob *job) {
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<std::mutex> hold(m_workerLock);
    m_workers.push_back({std::thread([this, job, ended] {
                             SetThreadLevel(job->m_level);
                             RunJob(job);
                             // The list owns the job: leaving it frees it.
                             RemoveRenderJob(job);
                             *ended = true;
                         }),
                         ended});
}

namespace {

// "--timing": when the first page or tile job began (-1: none yet).
std::atomic<double> gFirstRenderStart{-1};

}  // namespace

void BookRenderer::RunJob(CRenderJob *job) {
    const bool pageJob = job->m_kind == kJobPageBitmaps || job->m_kind == kJobAreaBitmap;
    double none = -1;
    if (pageJob && plat::StartupTimingEnabled()) gFirstRenderStart.compare_exchange_strong(none, plat::StartupMs());
    switch (job->m_kind) {
        case kJobPageBitmaps: PageJob(job); break;
        case kJobAreaBitmap: AreaJob(job); break;
        case kJobThumbnails: ThumbnailJob(job); break;
        case kJobAnnotBitmap:
        case kJobAnnotBitmapPrint: AnnotJob(job); break;
        case kJobAnnotLoad: AnnotLoadJob(job); break;
    }
    if (pageJob && !job->m_cancel && plat::StartupTimingEnabled()) ReportFirstRender(job);
}

void BookRenderer::ReportFirstRender(CRenderJob *job) {
    {
        // The page is whole once the last of its tiles is drawn.
        std::lock_guard<std::recursive_mutex> hold(m_jobLock);
        for (const auto &other : m_renderJobs)
            if (other.get() != job && !other->m_cancel &&
                (other->m_kind == kJobPageBitmaps || other->m_kind == kJobAreaBitmap))
                return;
    }
    // The page's size in device pixels, so that a comparison draws it as large.
    int w = 0, h = 0;
    if (CMyPDF *pdf = m_host->renderer())
        pdf->GetPageSizePixels(job->m_zoom * ViewSettings().DeviceResolution.load() / 100, job->m_firstPage, -1, &w,
                               &h);
    plat::ReportStartupStep("first page render", gFirstRenderStart.load(), plat::StartupMs(),
                            "page " + std::to_string(job->m_firstPage) + " " + std::to_string(w) + "x" +
                                std::to_string(h) + " px");
}

bool BookRenderer::HasLiveJob(RenderJobKind kind, int first, int last, int zoom, const plat::ui::Rect *area) const {
    for (const auto &job : m_renderJobs)
        if (!job->m_cancel && job->m_kind == kind && job->m_firstPage == first && job->m_lastPage == last &&
            job->m_zoom == zoom && (!area || job->m_area == *area))
            return true;
    return false;
}

template <class Rule>
void BookRenderer::CancelWhere(Rule rule) {
    for (const auto &job : m_renderJobs)
        if (!job->m_cancel && rule(job.get())) job->m_cancel = 1;
}

int BookRenderer::AutomaticZoom(int page) {
    CMyPDF *pdf = m_host->renderer();
    if (!pdf) return 0;
    const int64_t limitKB = int64_t(ViewSettings().MaxPageImageSizeMB.load()) * kKilobyte;
    const double dpi = ViewSettings().DeviceResolution.load();
    for (int z = kAutoZoomMax; z >= kAutoZoomStep; z -= kAutoZoomStep) {
        int w = 0, h = 0;
        pdf->GetPageSizePixels(z * dpi / 100, page, -1, &w, &h);
        // In 64 bits: a large page at a high zoom must not wrap to a small need.
        const int64_t needKB = int64_t(w) * h * kBytesPerPixel / kKilobyte;
        if (needKB >= 0 && needKB <= limitKB) return z;
    }
    return 0;
}

void BookRenderer::RequestPageBitmaps(int first, int last, bool invalidate, bool async, int zoom) {
    if (!m_host->renderer() || !m_host->isOpen()) return;
    int level = kJobLevelBelowNormal;
    if (zoom == 0) {
        zoom = AutomaticZoom(first);
        if (zoom == 0) return;
        level = kJobLevelLowest;
    }
    if (!async) {
        // Run here, never listed.
        CRenderJob job(this, first, last, invalidate, zoom, level, kJobPageBitmaps, nullptr);
        PageJob(&job);
        return;
    }
    std::lock_guard<std::recursive_mutex> hold(m_jobLock);
    if (HasLiveJob(kJobPageBitmaps, first, last, zoom)) return;
    CancelWhere([&](CRenderJob *job) {
        return job->m_level < level || (job->m_level == level && !m_host->isPageVisible(job->m_firstPage));
    });
    StartJob(std::make_unique<CRenderJob>(this, first, last, invalidate, zoom, level, kJobPageBitmaps, nullptr));
}

void BookRenderer::PageJob(CRenderJob *job) {
    const int step = job->m_lastPage >= job->m_firstPage ? 1 : -1;
    for (int p = job->m_firstPage; p >= 0 && p <= m_host->pageCount() && !job->m_cancel && m_host->isOpen();
         p += step) {
        RenderPageBitmap(p, job->m_zoom, RenderJobProgress, job, false);
        if (job->m_invalidate && !job->m_cancel && m_host->hasWindow() && m_host->isPageVisible(p))
            m_host->invalidateWindow();
        if (p == job->m_lastPage) break;
    }
}

void BookRenderer::RequestAreaBitmap(int page, int zoom, const plat::ui::Rect &area) {
    if (!m_host->renderer() || !m_host->isOpen()) return;
    const int current = CurrentZoom();
    if (zoom <= 0) zoom = current;
    std::lock_guard<std::recursive_mutex> hold(m_jobLock);
    plat::ui::Rect visible = m_host->visibleLayoutRect();
    visible = {visible.left - kVisibleMargin, visible.top - kVisibleMargin, visible.right + kVisibleMargin,
               visible.bottom + kVisibleMargin};
    if (HasLiveJob(kJobAreaBitmap, page, page, zoom, &area)) return;
    const int q = ViewQuarterTurns();
    CancelWhere([&](CRenderJob *job) {
        if (job->m_level < kJobLevelBelowNormal) return true;
        if (job->m_level >= 0) return false;
        if (!m_host->isPageVisible(job->m_firstPage)) return true;
        if (job->m_kind != kJobAreaBitmap) return false;
        if (job->m_zoom != current) return true;
        return !Meets(PlaceTile(job->m_area, m_host->pageLayoutRect(job->m_firstPage), q), visible);
    });
    StartJob(std::make_unique<CRenderJob>(this, page, page, 1, zoom, kJobLevelBelowNormal, kJobAreaBitmap, &area));
}

void BookRenderer::AreaJob(CRenderJob *job) {
    const int page = job->m_firstPage;
    if (!job->m_cancel && m_host->isOpen()) {
        if (m_host->isPageVisible(page))
            RenderTileBitmap(page, job->m_zoom, RenderJobProgress, job, false, job->m_area);
        else
            job->m_cancel = 1;
    }
    if (job->m_invalidate && !job->m_cancel && m_host->hasWindow() && m_host->isPageVisible(page))
        m_host->invalidateWindow();
}

void BookRenderer::RequestThumbnails(int first, int last, int boxSize) {
    CancelRenderJobs(kJobLevelLowest);
    std::lock_guard<std::recursive_mutex> hold(m_jobLock);
    StartJob(std::make_unique<CRenderJob>(this, first, last, 1, boxSize, kJobLevelLowest, kJobThumbnails, nullptr));
}

void BookRenderer::ThumbnailJob(CRenderJob *job) {
    const int step = job->m_lastPage >= job->m_firstPage ? 1 : -1;
    for (int p = job->m_firstPage; p >= 0 && p <= m_host->pageCount() && !job->m_cancel && m_host->isOpen();
         p += step) {
        RenderThumbnail(p, job->m_zoom, 0, true, false, false, RenderJobProgress, job);
        if (job->m_invalidate && !job->m_cancel && m_host->hasWindow()) m_host->notifyThumbnail(p);
        if (p == job->m_lastPage) break;
    }
}

void BookRenderer::RequestAnnotBitmap(int page, int annotNumber, int zoom, bool printFlag, const plat::ui::Rect *area) {
    if (!m_host->renderer() || !m_host->isOpen()) return;
    const RenderJobKind kind = printFlag ? kJobAnnotBitmapPrint : kJobAnnotBitmap;
    std::lock_guard<std::recursive_mutex> hold(m_jobLock);
    if (HasLiveJob(kind, page, annotNumber, zoom)) return;
    CancelWhere([&](CRenderJob *job) {
        return job->m_level < kJobLevelBelowNormal || (job->m_level < 0 && !m_host->isPageVisible(job->m_firstPage));
    });
    StartJob(std::make_unique<CRenderJob>(this, page, annotNumber, 1, zoom, kJobLevelBelowNormal, kind, area));
}

void BookRenderer::AnnotJob(CRenderJob *job) {
    const int page = job->m_firstPage;
    if (!job->m_cancel && m_host->isOpen())
        GetAnnotBitmap(page, job->m_lastPage, job->m_zoom, job->m_kind == kJobAnnotBitmapPrint, false,
                       RenderJobProgress, job, false, job->m_area.isEmpty() ? nullptr : &job->m_area, false);
    // Also after a cancellation: the annotation's old look must go.
    if (job->m_invalidate && m_host->hasWindow() && m_host->isPageVisible(page)) m_host->invalidateWindow();
}

void BookRenderer::RequestAnnotLoad(int lastPage) {
    if (!m_host->renderer() || !m_host->isOpen()) return;
    std::lock_guard<std::recursive_mutex> hold(m_jobLock);
    if (HasLiveJob(kJobAnnotLoad, 1, lastPage, -1)) return;
    CancelWhere([&](CRenderJob *job) {
        return job->m_level < kJobLevelBelowNormal || (job->m_level < 0 && !m_host->isPageVisible(job->m_firstPage));
    });
    StartJob(std::make_unique<CRenderJob>(this, 1, lastPage, 1, -1, kJobLevelBelowNormal, kJobAnnotLoad, nullptr));
}

void BookRenderer::AnnotLoadJob(CRenderJob *job) {
    for (int p = job->m_firstPage; p <= job->m_lastPage && p <= m_host->pageCount(); ++p) {
        if (job->m_cancel) {
            if (m_host->hasWindow()) m_host->postAnnotsChanged(kAnnotsLoadCancelled);
            return;
        }
        if (!m_host->isOpen()) break;
        m_host->loadPageAnnots(p);
        std::this_thread::yield();
    }
    if (m_host->hasWindow())
        m_host->postAnnotsChanged(!job->m_cancel && m_host->isOpen() ? kAnnotsLoaded : kAnnotsLoadCancelled);
}

}  // namespace tavro
