#pragma once
// One render job: a request for page bitmaps, a tile, thumbnails, an
// annotation bitmap or the loading of annotation models, run on a worker
// thread of its own. Other threads cancel it through its flag; the engine
// sees the flag through RenderJobProgress.
#include <atomic>

#include "ui/core/Geometry.h"

namespace tavro {
class BookRenderer;
}

enum RenderJobKind : int {
    kJobPageBitmaps = 0,
    kJobAreaBitmap = 1,
    kJobThumbnails = 2,
    kJobAnnotBitmap = 3,
    kJobAnnotBitmapPrint = 4,
    kJobAnnotLoad = 8,
};

// Urgency, and with it the worker's priority.
enum : int {
    kJobLevelBelowNormal = -1,
    kJobLevelLowest = -2,
};

class CRenderJob {
public:
    CRenderJob(tavro::BookRenderer *book, int first, int last, int invalidate, int zoom, int level, RenderJobKind kind,
               const plat::ui::Rect *area);

    tavro::BookRenderer *m_book;
    int m_firstPage;
    // Walked upwards when not below m_firstPage, else downwards; the
    // annotation's object number for annotation-bitmap jobs.
    int m_lastPage;
    int m_invalidate;
    std::atomic<int> m_cancel{0};
    int m_level;
    // Percent (-1 or 0: the current zoom), the thumbnail box size, or -1.
    int m_zoom;
    RenderJobKind m_kind;
    plat::ui::Rect m_area;
    std::atomic<int> m_progressCount{0};
};

// The abort callback the workers hand to the renderer: yields the processor
// on every 1001st call and answers the job's cancel flag.
int RenderJobProgress(void *job);
