// Developer tool: opens a document in a book as the viewer would and prints
// what the book knows of it, or draws what a window of the book shows.
//   tavro-book --info FILE
//   tavro-book [--mode N] [--zoom Z|auto|fit-page|fit-width] [--size WxH]
//              [--scroll X,Y] [--page N] -o OUT.png FILE
//   tavro-book --print OUT.pdf|--queue NAME [--pages RANGES] [--as-image [DPI]]
//              [--paper a4|letter] [--landscape] [--no-fit] [--no-rotate]
//              [--copies N] [--duplex long|short] FILE
//   tavro-book FILE --redact-find TEXT|--redact-pattern N [--regex] [--mark all]
//              [--apply-redactions [--remove ROWS]] [--save OUT.pdf]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PngFile.h"
#include "TavroRedact.h"
#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/load/LoadingAnnotManager.h"
#include "base/Utf16.h"
#include "book/BookLayout.h"
#include "book/BookPaint.h"
#include "book/BookPrintJob.h"
#include "book/BookZoom.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/EngineStartup.h"
#include "book/UpdateEditingService.h"
#include "book/ViewerSettings.h"
#include "ui/core/Window.h"
#include "ui/print/PdfPrintJob.h"

namespace {

constexpr int kDefaultWidth = 1000;
constexpr int kDefaultHeight = 800;
constexpr int kMaxWindowSide = 16384;
// Paints until no render job remains, for at most this long.
constexpr auto kMaxWait = std::chrono::seconds(60);
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// The automatic zoom: from 100 % down in 5 % steps to 5 %.
constexpr int kAutoZoomStart = 100;
constexpr int kAutoZoomStep = 5;
constexpr int kBytesPerPixel = 3;
constexpr int64_t kMegabyte = 1024 * 1024;

int usage() {
    fprintf(stderr, "usage: tavro-book --info FILE\n"
                    "       tavro-book [--mode 1-4] [--zoom Z|auto|fit-page|fit-width] [--size WxH] [--scroll X,Y]\n"
                    "                  [--page N] -o OUT.png FILE\n"
                    "       tavro-book --print OUT.pdf|--queue NAME [--pages RANGES] [--as-image [DPI]]\n"
                    "                  [--paper a4|letter] [--landscape] [--no-fit] [--no-rotate] [--copies N]\n"
                    "                  [--duplex long|short] FILE\n");
    return 2;
}

// A window without a display: posts wait in a queue until drained here.
class HeadlessWindow : public plat::Window {
public:
    explicit HeadlessWindow(plat::ui::Rect client) : client_(client) {}
    ~HeadlessWindow() override { closePosts(); }

    plat::ui::Rect clientRect() const override { return client_; }
    plat::ui::Point scrollPosition() const override { return scroll_; }
    void setScrollPosition(plat::ui::Point p) override { scroll_ = p; }
    void invalidate(const plat::ui::Rect &) override { dirty_ = true; }
    void invalidateAll() override { dirty_ = true; }
    void update() override {}
    void setCapture() override {}
    void releaseCapture() override {}
    bool hasCapture() const override { return false; }
    void setCursor(plat::Cursor) override {}
    plat::ui::Point clientToScreen(plat::ui::Point p) const override { return p; }
    plat::ui::Point screenToClient(plat::ui::Point p) const override { return p; }
    int dpi() const override { return CPDFBookView::kDefaultDpi; }

    // Runs the queued posts; the number run.
    size_t drain() {
        size_t n = 0;
        for (;;) {
            std::pair<uint32_t, intptr_t> event;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (queue_.empty()) return n;
                event = queue_.front();
                queue_.pop_front();
            }
            // Workers post when a bitmap is ready: every post repaints.
            deliver(event.first, event.second);
            dirty_ = true;
            ++n;
        }
    }
    bool takeDirty() {
        const bool d = dirty_;
        dirty_ = false;
        return d;
    }

protected:
    void queuePost(uint32_t code, intptr_t lParam) override {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.emplace_back(code, lParam);
    }

private:
    plat::ui::Rect client_;
    plat::ui::Point scroll_;
    bool dirty_ = true;
    std::mutex mutex_;
    std::deque<std::pair<uint32_t, intptr_t>> queue_;
};

const char *ModeName(int mode) {
    switch (mode) {
        case tavro::kViewModeSinglePage: return "single page";
        case tavro::kViewModeTwoPages: return "two pages";
        case tavro::kViewModeOneColumn: return "one column";
        case tavro::kViewModeTwoColumns: return "two columns";
        default: return "none";
    }
}

int PrintInfo(const std::string &path) {
    CPDFBook book(kEditorBookName);
    if (!book.OpenFile(path)) {
        printf("error: %s\n", plat::Utf16ToUtf8(book.GetErrorText()).c_str());
        return 1;
    }
    printf("pages: %d\n", book.m_pageCount);
    printf("title: %s\n", plat::Utf16ToUtf8(book.m_title).c_str());
    printf("view mode: %d (%s)\n", book.m_viewMode, ModeName(book.m_viewMode));
    printf("start side: %s\n", book.m_startAtLeft ? "left" : "right");
    printf("reading order: %s\n", book.m_rightToLeft ? "right to left" : "left to right");
    printf("locked: %s\n", book.m_locked ? "yes" : "no");
    printf("key: %s\n", book.m_docKey.c_str());
    return 0;
}

bool ParseInt(const char *text, int lo, int hi, int *out) {
    char *end = nullptr;
    const long v = strtol(text, &end, 10);
    if (!*text || *end || v < lo || v > hi) return false;
    *out = int(v);
    return true;
}

bool ParsePair(const char *text, char separator, int lo, int hi, int *a, int *b) {
    const char *sep = strchr(text, separator);
    if (!sep) return false;
    const std::string first(text, sep);
    return ParseInt(first.c_str(), lo, hi, a) && ParseInt(sep + 1, lo, hi, b);
}

// The largest zoom, from 100 % down, whose page bitmap fits the memory limit.
int AutomaticZoom(CPDFBook &book, int page) {
    const double dpi = tavro::ViewSettings().DeviceResolution;
    const int64_t limit = int64_t(tavro::ViewSettings().MaxPageImageSizeMB) * kMegabyte;
    for (int zoom = kAutoZoomStart; zoom > kAutoZoomStep; zoom -= kAutoZoomStep) {
        double box[4] = {0, 0, 0, 0};
        if (!book.GetPageCropBox(page, box)) break;
        const double scale = zoom * dpi / 100 / 72;
        const int64_t bytes =
            int64_t((box[2] - box[0]) * scale + 0.5) * int64_t((box[3] - box[1]) * scale + 0.5) * kBytesPerPixel;
        if (bytes <= limit) return zoom;
    }
    return kAutoZoomStep;
}

struct DrawOptions {
    int mode = 0;  // 0: the document's own
    std::string zoom = "auto";
    int width = kDefaultWidth, height = kDefaultHeight;
    bool scrollGiven = false;
    int scrollX = 0, scrollY = 0;
    int page = 1;
    std::string output;
};

int Draw(const std::string &path, const DrawOptions &o) {
    // The window outlives the book, whose view still sends it events while it closes.
    HeadlessWindow window({0, 0, o.width, o.height});
    CPDFBook book(kEditorBookName);
    if (!book.OpenFile(path)) {
        printf("error: %s\n", plat::Utf16ToUtf8(book.GetErrorText()).c_str());
        return 1;
    }
    book.m_bookView->Attach(&window);
    if (o.mode) book.m_viewMode = o.mode;
    book.InitPageRange(book.m_bookView.get(), o.page);
    int zoom;
    if (o.zoom == "auto")
        zoom = AutomaticZoom(book, book.m_currentPage);
    else if (o.zoom == "fit-page")
        zoom = book.ComputeFitZoom(book.m_currentPage, tavro::kFitPage);
    else if (o.zoom == "fit-width")
        zoom = book.ComputeFitZoom(book.m_currentPage, tavro::kFitWidth);
    else if (!ParseInt(o.zoom.c_str(), tavro::kMinZoom, tavro::kMaxZoom, &zoom))
        return usage();
    book.SetZoom(zoom);
    book.SetCurrentPage(o.page, true);
    int sx = o.scrollX, sy = o.scrollY;
    if (!o.scrollGiven && tavro::IsContinuousMode(book.m_viewMode)) {
        const plat::ui::Rect r = book.GetPageLayoutRect(book.m_currentPage);
        sy = r.top - tavro::ViewSettings().PageMargin;
    }
    sx = std::clamp(sx, 0, std::max(0, book.m_layoutWidth - o.width));
    sy = std::clamp(sy, 0, std::max(0, book.m_layoutHeight - o.height));
    window.setScrollPosition({sx, sy});
    book.UpdateCurrentPage(book.m_bookView->GetClientRect());  // as the view does on scrolling
    std::vector<uint32_t> pixels(size_t(o.width) * size_t(o.height));
    const tavro::PixelBuffer buffer{reinterpret_cast<uint8_t *>(pixels.data()), o.width, o.height, o.width * 4};
    book.m_bookView->LendPixels(buffer);
    const auto deadline = std::chrono::steady_clock::now() + kMaxWait;
    for (;;) {
        window.drain();
        if (window.takeDirty()) tavro::PaintBookWindow(book, buffer);
        if (book.GetRenderJobCount() == 0 && !window.takeDirty()) {
            window.drain();
            if (!window.takeDirty()) break;
            tavro::PaintBookWindow(book, buffer);
        }
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    std::vector<uint8_t> rgb(size_t(o.width) * size_t(o.height) * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = uint8_t(pixels[i] >> 16);
        rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
        rgb[3 * i + 2] = uint8_t(pixels[i]);
    }
    std::string error;
    if (!tavro::WritePngRows(o.output, o.width, o.height, 3, rgb.data(), ptrdiff_t(o.width) * 3, &error)) {
        fprintf(stderr, "error: %s\n", error.c_str());
        return 1;
    }
    printf("zoom: %d\nmode: %d\n", book.GetZoom(), book.m_viewMode);
    // Where the current page lies in the image.
    const plat::ui::Rect r = book.GetPageLayoutRect(book.m_currentPage).offset(-sx, -sy);
    printf("page %d: %d %d %d %d\n", book.m_currentPage, r.left, r.top, r.right, r.bottom);
    return 0;
}

constexpr double kA4WidthPt = 595.28, kA4HeightPt = 841.89;
constexpr double kLetterWidthPt = 612, kLetterHeightPt = 792;
constexpr int kMaxCopies = 999;
constexpr int kMinImageDpi = 36, kMaxImageDpi = 2400;

struct PrintOptions {
    bool wanted = false;
    std::string pages;  // empty: all
    tavro::BookPrintRequest request;
};

int Print(const std::string &path, PrintOptions &o) {
    CPDFBook book(kEditorBookName);
    if (!book.OpenFile(path)) {
        printf("error: %s\n", plat::Utf16ToUtf8(book.GetErrorText()).c_str());
        return 1;
    }
    tavro::BookPrintRequest &r = o.request;
    if (o.pages.empty()) {
        r.ranges = {{1, book.m_pageCount}};
    } else {
        std::string normalised;
        if (!ParsePageRanges(o.pages, book.m_pageCount, &r.ranges, &normalised)) return usage();
    }
    r.first = 1;
    r.last = CountPages(r.ranges);
    if (!r.job.printer.empty()) r.printer = plat::Utf8ToUtf16(r.job.printer);
    plat::PdfPrinterBackend printers;
    const tavro::BookPrintResult result = tavro::PrintBook(book, printers, r);
    if (!result.ok) {
        printf("error: %s\n", result.error.c_str());
        return 1;
    }
    printf("printed: %d\n", result.printed);
    return 0;
}

// One print switch at argv[i] (moving i past its value); false when it is
// not one or its value is wrong.
bool ParsePrintSwitch(int argc, char **argv, int &i, PrintOptions &o) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    tavro::BookPrintRequest &r = o.request;
    if ((a == "--print" || a == "--queue") && hasValue) {
        o.wanted = true;
        (a == "--print" ? r.job.outputFile : r.job.printer) = argv[++i];
        return a == "--print" || plat::IsValidQueueName(r.job.printer);
    }
    if (a == "--pages" && hasValue) {
        o.pages = argv[++i];
        return true;
    }
    if (a == "--as-image") {
        r.asImage = true;
        if (hasValue && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9')
            return ParseInt(argv[++i], kMinImageDpi, kMaxImageDpi, &r.imageDpi);
        return true;
    }
    if (a == "--paper" && hasValue) {
        const std::string v = argv[++i];
        if (v != "a4" && v != "letter") return false;
        r.paper.widthPt = v == "a4" ? kA4WidthPt : kLetterWidthPt;
        r.paper.heightPt = v == "a4" ? kA4HeightPt : kLetterHeightPt;
        return true;
    }
    if (a == "--copies" && hasValue) return ParseInt(argv[++i], 1, kMaxCopies, &r.job.copies);
    if (a == "--duplex" && hasValue) {
        const std::string v = argv[++i];
        r.job.duplex = v == "long" ? plat::DuplexLongEdge : v == "short" ? plat::DuplexShortEdge : 0;
        return r.job.duplex != 0;
    }
    if (a == "--landscape") return r.landscape = true;
    if (a == "--no-fit") return !(r.fit = false);
    if (a == "--no-rotate") return !(r.rotate = false);
    return false;
}

}  // namespace

// The services the window's books have that show on the page: the
// annotation models draw every annotation, form widgets included, over the
// page as the window's view and its annotation layer do.
void InstallWindowServices() {
    tavro::BookServiceFactory f = tavro::GetBookServiceFactory();
    f.editing = tavro::MakeUpdateEditingService;
    f.annotEditing = tavro::MakeAnnotEditingService;
    f.annotManager = MakeLayerlessAnnotManager;
    tavro::SetBookServiceFactory(f);
}

int main(int argc, char **argv) {
    tavro::EngineGlobalsScope engine;
    InstallWindowServices();
    if (const int code = tavro::RunRedactTool(argc, argv); code >= 0) return code;
    std::string file;
    bool info = false;
    DrawOptions o;
    PrintOptions print;
    print.request.paper = plat::DefaultPdfPaper();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        const int at = i;
        if (ParsePrintSwitch(argc, argv, i, print)) continue;
        if (i != at) return usage();  // a print switch with a wrong value
        if (a == "--print" || a == "--queue" || a == "--pages" || a == "--as-image" || a == "--paper" ||
            a == "--copies" || a == "--duplex")
            return usage();
        if (a == "--info") {
            info = true;
        } else if (a == "--mode" && hasValue) {
            if (!ParseInt(argv[++i], 1, 4, &o.mode)) return usage();
        } else if (a == "--zoom" && hasValue) {
            o.zoom = argv[++i];
        } else if (a == "--size" && hasValue) {
            if (!ParsePair(argv[++i], 'x', 1, kMaxWindowSide, &o.width, &o.height)) return usage();
        } else if (a == "--scroll" && hasValue) {
            if (!ParsePair(argv[++i], ',', 0, INT32_MAX, &o.scrollX, &o.scrollY)) return usage();
            o.scrollGiven = true;
        } else if (a == "--page" && hasValue) {
            if (!ParseInt(argv[++i], 1, INT32_MAX, &o.page)) return usage();
        } else if (a == "-o" && hasValue) {
            o.output = argv[++i];
        } else if (!a.empty() && a[0] != '-' && file.empty()) {
            file = a;
        } else {
            return usage();
        }
    }
    if (!file.empty() && print.wanted) return Print(file, print);
    if (file.empty() || (!info && o.output.empty())) return usage();
    return info ? PrintInfo(file) : Draw(file, o);
}
