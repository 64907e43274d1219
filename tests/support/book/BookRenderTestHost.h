#pragma once
// A book for the render-job tests without a window or a CPDFBook: a
// renderer, page rectangles laid out in one column, a set of visible pages,
// and a record of what the workers asked of the window. Workers can be held
// at their next document check until the test lets them go, so a job stays
// running while the test makes its requests. Header only.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/Utf16.h"
#include "book/BookRenderHost.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/ViewerSettings.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"

namespace tavro::test {

class BookRenderTestHost : public BookRenderHost {
public:
    BookRenderTestHost() : uiThread(std::this_thread::get_id()) {}

    // Opens the bytes; every page is visible until setVisible says otherwise.
    bool open(const std::string &bytes) {
        const std::u16string path = plat::Utf8ToUtf16(dir.writeFile("doc.pdf", bytes));
        const std::u16string cache = plat::Utf8ToUtf16(dir.path());
        if (!pdf.OpenFile(path, &cache, 0)) return false;
        std::lock_guard<std::mutex> hold(lock);
        for (int p = 1; p <= pdf.m_pageCount; ++p) visible.insert(p);
        return true;
    }
    void setVisible(std::set<int> pages) {
        std::lock_guard<std::mutex> hold(lock);
        visible = std::move(pages);
    }
    // Workers wait at their next isOpen or pageCount until released, so a
    // cancelled job stays listed while held.
    void waitIfHeld() {
        if (std::this_thread::get_id() == uiThread) return;
        std::unique_lock<std::mutex> hold(lock);
        released.wait(hold, [&] { return !held; });
    }
    void holdWorkers(bool on) {
        std::lock_guard<std::mutex> hold(lock);
        held = on;
        if (!on) released.notify_all();
    }

    CMyPDF *renderer() override { return &pdf; }
    bool isOpen() override {
        waitIfHeld();
        return pdf.IsOpen();
    }
    int pageCount() override {
        waitIfHeld();
        return pdf.m_pageCount;
    }
    int currentPage() override { return current.load(); }
    bool isPageVisible(int page) override {
        std::lock_guard<std::mutex> hold(lock);
        return visible.count(page) != 0;
    }
    // Pages of 600 x 800 pixels, one under the other.
    plat::ui::Rect pageLayoutRect(int page) override { return {0, (page - 1) * 800, 600, page * 800}; }
    plat::ui::Rect visibleLayoutRect() override { return window ? plat::ui::Rect{0, 0, 600, 800} : plat::ui::Rect{}; }
    int viewMode() override { return mode.load(); }
    int pageTurnMode() override { return 0; }
    bool hasWindow() override { return window.load(); }
    void invalidateWindow() override { ++invalidations; }
    void notifyThumbnail(int page) override {
        std::lock_guard<std::mutex> hold(lock);
        thumbnailsReady.push_back(page);
    }
    void postAnnotsChanged(intptr_t arg) override {
        std::lock_guard<std::mutex> hold(lock);
        annotEvents.push_back(arg);
    }
    int layerStateKey() override { return 0; }
    bool writerAttached() override { return writer.load(); }
    bool loadsAnnotModelsFirst() override { return false; }
    void loadPageAnnots(int) override { ++annotLoads; }

    std::vector<intptr_t> postedAnnotEvents() {
        std::lock_guard<std::mutex> hold(lock);
        return annotEvents;
    }

    TempDir dir;
    CMyPDF pdf;
    std::atomic<int> current{1};
    std::atomic<int> mode{3};
    std::atomic<bool> window{true};
    std::atomic<bool> writer{true};
    std::atomic<int> invalidations{0};
    std::atomic<int> annotLoads{0};

private:
    std::thread::id uiThread;
    std::mutex lock;
    std::condition_variable released;
    bool held = false;
    std::set<int> visible;
    std::vector<int> thumbnailsReady;
    std::vector<intptr_t> annotEvents;
};

// A document of pages with the given MediaBox size (points) and Rotate,
// each drawing a square in its lower-left corner.
inline std::string PagesOfSize(int pages, double width, double height, int rotate = 0) {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addStreamAt(3, 0, "", "0 0 1 rg 0 0 20 20 re f");
    std::string kids;
    for (int p = 0; p < pages; ++p) {
        const int num = 10 + p;
        b.addObjectAt(num, 0,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                          std::to_string(height) + "] /Rotate " + std::to_string(rotate) + " /Contents 3 0 R >>");
        kids += std::to_string(num) + " 0 R ";
    }
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// A test host, the three caches with the book's limits and the renderer;
// workers are let go, cancelled and joined at the end.
struct RenderBook {
    RenderBook() {
        ResetViewSettings();
        pages.SetLimits(0, 50 << 20);
        annots.SetLimits(0, 20 << 20);
        thumbnails.SetLimits(40, 0);
    }
    ~RenderBook() {
        host.holdWorkers(false);
        jobs.CancelRenderJobs(2);
        jobs.WaitRenderJobs();
    }
    BookRenderTestHost host;
    CPageImageCache pages, annots, thumbnails;
    std::recursive_mutex renderLock;
    BookRenderer jobs{&host, &pages, &annots, &thumbnails, &renderLock};
};

}  // namespace tavro::test
