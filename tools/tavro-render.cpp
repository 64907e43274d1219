// Developer tool: renders PDF pages to PNG/PPM files and prints document
// information. It grows with the engine; options it cannot serve yet are
// refused with a clear message.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PngFile.h"
#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/EngineStartup.h"
#include "content/font/SubstituteCache.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageLabelRun.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "gdiplus/GpBitmap.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"
#include "text/PDFTextExtractor.h"
#include "text/PageTextLock.h"
#include "text/TextOutputDev.h"

namespace {

// Writes the layer bitmap's colours as RGB rows (its 24-bit rows are BGR).
bool WriteLayerBitmapPng(const std::string &name, plat::Bitmap *bitmap, std::string *error) {
    plat::BitmapData data;
    if (!bitmap || bitmap->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat24bppRGB, &data) != plat::Ok)
        return false;
    std::vector<uint8_t> rgb(size_t(data.Width) * data.Height * 3);
    for (int y = 0; y < int(data.Height); ++y) {
        const uint8_t *row = data.Scan0 + ptrdiff_t(y) * data.Stride;
        uint8_t *out = rgb.data() + size_t(y) * data.Width * 3;
        for (int x = 0; x < int(data.Width); ++x) {
            out[3 * x] = row[3 * x + 2];
            out[3 * x + 1] = row[3 * x + 1];
            out[3 * x + 2] = row[3 * x];
        }
    }
    bitmap->UnlockBits(&data);
    return data.Width > 0 && tavro::WritePngRows(name, int(data.Width), int(data.Height), 3, rgb.data(),
                                                 ptrdiff_t(data.Width) * 3, error);
}

// Per thread: each render thread reports the errors of its own page.
thread_local std::string lastMessage;
// Errors (not warnings) reported since the count was last cleared.
thread_local int errorCount = 0;
// The page's errors in order, for standard error: a damaged page can
// report thousands, the first ones tell.
thread_local std::vector<std::string> pageErrors;
constexpr size_t kMaxPageErrorLines = 20;

// Keeps the engine's last message for the error line; only what the
// application would show (internal errors) is shown while the document
// opens, since damaged files report a lot on their way.
void RememberMessage(void *data, int category, int64_t position, const char *message) {
    lastMessage = message ? message : "";
    if (category != errSyntaxWarning && ++errorCount <= int(kMaxPageErrorLines)) pageErrors.push_back(lastMessage);
    EngineErrorCallback(data, category, position, message);
}

int usage() {
    fprintf(stderr,
            "usage: tavro-render --info file.pdf [--password PW]\n"
            "       tavro-render [-r dpi] [-p page|first-last] [--device raster|gdiplus] [-j threads]\n"
            "                    [--repeat N]   (draws the pages N times, for memory measurements)\n"
            "                    -o out.png file.pdf   (-o - draws the pages and writes nothing)\n"
            "                    [--password PW]   (%%d in the output name renders every page, or those of -p)\n"
            "       tavro-render --text [--blocks] [-p page|first-last] file.pdf [--password PW]\n"
            "                    (the words in reading order; --blocks: the text blocks and their boxes)\n"
            "       tavro-render --find TEXT [--whole-word] [--case] [-p page|first-last] file.pdf\n"
            "                    (each hit: page x0 y0 x1 y1 in user space)\n"
            "       tavro-render --can-open   (exit 0 when documents can be opened)\n"
            "Rendering exits 0 when every page was drawn, even with the engine's errors about damaged\n"
            "parts (a broken stream, a missing font: printed on standard error, one line each), and 1\n"
            "when a page could not be drawn at all.\n");
    return 2;
}

const char *ErrorText(int code) {
    switch (code) {
        case docErrOpenFile: return "cannot open the file";
        case docErrCatalog: return "cannot read the page catalog";
        case docErrXRef: return "cannot read the cross-reference table (not a PDF file, or badly damaged)";
        case docErrEncrypted: return "the document is encrypted and the password is missing or wrong";
        default: return "cannot open the document";
    }
}

// At most two decimals, no trailing zeros, independent of the locale.
std::string FormatPoints(double v) {
    // Out of the range of exact hundredths: whole points are plenty.
    if (!(std::fabs(v) < 1e15)) {
        char big[400];
        snprintf(big, sizeof big, "%.0f", std::isfinite(v) ? v : 0.0);
        return big;
    }
    long long hundredths = static_cast<long long>(v * 100 + (v < 0 ? -0.5 : 0.5));
    const bool negative = hundredths < 0;
    if (negative) hundredths = -hundredths;
    char buf[40];
    const int frac = int(hundredths % 100);
    if (frac == 0)
        snprintf(buf, sizeof buf, "%s%lld", negative ? "-" : "", hundredths / 100);
    else if (frac % 10 == 0)
        snprintf(buf, sizeof buf, "%s%lld.%d", negative ? "-" : "", hundredths / 100, frac / 10);
    else
        snprintf(buf, sizeof buf, "%s%lld.%02d", negative ? "-" : "", hundredths / 100, frac);
    return buf;
}

std::string PageLabel(DocCatalog *catalog, int page) {
    if (!catalog->getPageLabels()) return "-";
    const PageLabelRun *run = catalog->findLabelRun(page);
    if (!run) return std::to_string(page);
    const int n = run->formatLabel(page, nullptr, 0);
    std::u16string text(size_t(n), u'\0');
    run->formatLabel(page, text.data(), n);
    return plat::Utf16ToUtf8(text);
}

// The document, or null after printing why it cannot be opened.
EngineDocument *OpenDocument(const char *path, const char *password) {
    SetEngineErrorCallback(RememberMessage, nullptr);
    const tavro::DynStringPtr pw = password ? tavro::MakeDynString(password) : nullptr;
    auto *doc = new EngineDocument(DynString::fromCStr(path), pw.get(), pw.get(), nullptr);
    if (doc->isOk()) return doc;
    printf("error: %s", ErrorText(doc->getErrorCode()));
    if (!lastMessage.empty()) printf(" (%s)", lastMessage.c_str());
    printf("\n");
    delete doc;
    return nullptr;
}

int PrintInfo(const char *path, const char *password) {
    EngineDocument *doc = OpenDocument(path, password);
    if (!doc) return 1;
    DocCatalog *catalog = doc->getCatalog();
    const int count = catalog->getPageCount();
    printf("pages: %d\n", count);
    for (int i = 1; i <= count; ++i) {
        const DocPage *page = catalog->getPage(i);
        const double *box = page->getCropBox();
        printf("page %d: %s x %s rotate %d label %s\n", i, FormatPoints(box[2] - box[0]).c_str(),
               FormatPoints(box[3] - box[1]).c_str(), page->getRotate(), PageLabel(catalog, i).c_str());
    }
    printf("encrypted: %s\n", doc->getXRef()->isEncrypted() ? "yes" : "no");
    printf("repaired: %s\n", doc->getXRef()->isRebuilt() ? "yes" : "no");
    delete doc;
    return 0;
}

constexpr double kDefaultDpi = 150;
constexpr double kMaxDpi = 2400;
// Render threads -j may ask for.
constexpr long kMaxThreads = 64;
// Rounds --repeat may ask for.
constexpr long kMaxRounds = 10000;

// A whole number from 1 to max in *out; false when text is anything else.
bool ParseCount(const char *text, long max, int *out) {
    char *end = nullptr;
    const long n = strtol(text, &end, 10);
    if (*end || n < 1 || n > max) return false;
    *out = int(n);
    return true;
}

// The output name that draws the pages without writing them (a benchmark
// leaves encoding out this way); like a name with %d it takes every page.
constexpr const char *kDrawOnly = "-";

// The output name of page n: the pattern's %d replaced by the number.
std::string OutputName(const std::string &pattern, int n) {
    const size_t at = pattern.find("%d");
    if (at == std::string::npos) return pattern;
    return pattern.substr(0, at) + std::to_string(n) + pattern.substr(at + 2);
}

// What became of one page: a line for standard output when it could not
// be drawn, or for standard error when it was drawn with the engine's
// messages (a broken stream, a missing font); both empty when it was clean.
struct PageOutcome {
    std::string error;
    std::string warning;
};

void Report(const PageOutcome &outcome, int *status) {
    fputs(outcome.warning.c_str(), stderr);
    fputs(outcome.error.c_str(), stdout);
    if (!outcome.error.empty()) *status = 1;
}

// Draws page n on the device and writes it.
PageOutcome RenderPage(DocCatalog *catalog, int n, double dpi, const std::string &output, RasterOutputDev *device,
                       GdiplsOutputDev *gdiplusDevice) {
    DocPage *page = catalog->getPage(n);
    lastMessage.clear();
    errorCount = 0;
    pageErrors.clear();
    const std::string name = OutputName(output, n);
    std::string error;
    bool written = false;
    if (gdiplusDevice) {
        gdiplusDevice->setTarget(nullptr, GdiplsTargetMode::Screen);
        page->display(gdiplusDevice, 0, 0, false, 1, 1, 0, nullptr, nullptr, dpi, dpi);
        std::unique_ptr<GdiplsBitmap> bitmap = gdiplusDevice->takeBitmap();
        if (bitmap)
            written = name == kDrawOnly ? bitmap->getImage() != nullptr
                                        : WriteLayerBitmapPng(name, bitmap->getImage(), &error);
    } else {
        page->display(device, 0, 0, false, 1, 1, 0, nullptr, nullptr, dpi, dpi);
        // The device's RGB rows go to the file as they are, without a copy
        // of the page; the device keeps its bitmap for the next page of the
        // same size, which spares a fresh allocation (and its page faults,
        // which threads take turns for) per page.
        const RasterPixmap *bitmap = device->getBitmap();
        if (bitmap && bitmap->isValid())
            written = name == kDrawOnly || tavro::WritePngRows(name, bitmap->getWidth(), bitmap->getHeight(), 3,
                                                               bitmap->getRow(0), bitmap->getRowSize(), &error);
    }
    if (!written)
        return {"error: page " + std::to_string(n) + ": " + (error.empty() ? "no page bitmap" : error) + "\n", ""};
    // What was drawn is written: a caller tells a drawn page by the status.
    PageOutcome drawn;
    const std::string prefix = "warning: page " + std::to_string(n) + ": ";
    for (const std::string &message : pageErrors) drawn.warning += prefix + message + "\n";
    if (errorCount > int(pageErrors.size()))
        drawn.warning += prefix + std::to_string(errorCount - int(pageErrors.size())) + " more errors\n";
    return drawn;
}

// Never asks to stop; the page's errors are what the exit code reports.
// With threads > 1 the pages are shared out to that many threads, each with
// its own raster device on the one document and font engine, as the
// application's render jobs draw; the error lines still come in page order.
int RenderPages(const char *path, const char *password, double dpi, int firstPage, int lastPage,
                const std::string &output, bool gdiplus, int threads, int rounds) {
    tavro::EngineGlobalsScope engine;
    EngineDocument *doc = OpenDocument(path, password);
    if (!doc) return 1;
    DocCatalog *catalog = doc->getCatalog();
    const int count = catalog->getPageCount();
    const bool numbered = output == kDrawOnly || output.find("%d") != std::string::npos;
    const int first = firstPage > 0 ? firstPage : 1;
    // Without %d only one page can be written.
    const int last = std::min(!numbered ? first : lastPage > 0 ? lastPage : count, count);
    int status = 0;
    if (first > count) {
        printf("error: page %d does not exist (the document has %d)\n", first, count);
        status = 1;
    }
    if (gdiplus) {
        // White paper with a zero fourth byte, as the document's renderer sets it.
        const uint8_t gdiplusPaper[4] = {255, 255, 255, 0};
        GdiplsOutputDev gdiplusDevice(gdiplusPaper);
        gdiplusDevice.startDocument(doc->getXRef(), nullptr);
        for (int n = first; n <= last; ++n) {
            Report(RenderPage(catalog, n, dpi, output, nullptr, &gdiplusDevice), &status);
        }
    } else if (first <= last) {
        const uint8_t paper[3] = {255, 255, 255};
        // Threads share the document's objects under its lock, as the
        // viewer's render jobs do.
        std::recursive_mutex documentLock;
        if (threads > 1) doc->getXRef()->setFetchLock(&documentLock);
        RasterOutputDev device(tavro::kRasterRGB8, paper, true, true);
        device.startDocument(doc->getXRef(), nullptr, nullptr);
        // Each round draws every page again on the same document and font
        // engine, as a viewer coming back to the pages would.
        for (int round = 0; round < rounds; ++round) {
            std::vector<PageOutcome> lines(size_t(last - first + 1));
            std::atomic<int> next{first};
            auto work = [&](RasterOutputDev *dev) {
                for (int n; (n = next++) <= last;)
                    lines[size_t(n - first)] = RenderPage(catalog, n, dpi, output, dev, nullptr);
            };
            std::vector<std::thread> workers;
            const int extra = std::min(threads, last - first + 1) - 1;
            for (int t = 0; t < extra; ++t)
                workers.emplace_back([&] {
                    RasterOutputDev own(tavro::kRasterRGB8, paper, true, true);
                    own.startDocument(doc->getXRef(), device.getFontEngine(), device.getT3Caches());
                    work(&own);
                });
            work(&device);
            for (std::thread &w : workers) w.join();
            // The rounds draw the same pages: the last one's lines tell.
            if (round == rounds - 1)
                for (const PageOutcome &line : lines) Report(line, &status);
        }
        doc->getXRef()->setFetchLock(nullptr);
    }
    delete doc;
    return status;
}

// Page text as UTF-8 with a newline at each line break.
std::string TextUtf8(const std::u16string &text) {
    std::u16string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        lines += text[i];
    }
    return plat::Utf16ToUtf8(lines);
}

std::u16string Utf8ToUtf16(const char *s) { return plat::Utf8ToUtf16(s ? s : ""); }

struct TextOptions {
    bool blocks = false;
    const char *find = nullptr;
    bool wholeWord = false;
    bool matchCase = false;
};

// The bounding box in user space of one hit's quads.
void PrintHit(CPDFTextExtractor &text, int page, const TextRange &range) {
    CTextSelection one(page, range[0], range[1], range[2], range[3]);
    std::unique_ptr<CTextSelection> quads(text.BuildSelectionQuads(&one));
    if (!quads || quads->quads.empty()) return;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const TOrientedBox &q : quads->quads) {
        const double xs[4] = {q.x1, q.x1 + q.vx, q.x1 + q.hx, q.x1 + q.vx + q.hx};
        const double ys[4] = {q.y1, q.y1 + q.vy, q.y1 + q.hy, q.y1 + q.vy + q.hy};
        for (int i = 0; i < 4; ++i) {
            x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
            y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
        }
    }
    printf("%d %.2f %.2f %.2f %.2f\n", page, x0, y0, x1, y1);
}

// One page's words in reading order, or its text blocks with their boxes.
void PrintPageText(CPDFTextExtractor &text, int page, const TextOptions &options) {
    PageTextLock held(text, page, false, true);
    const CTextPageCacheEntry *entry = held.entry;
    if (!entry || entry->WordCount() == 0) return;
    if (!options.blocks) {
        const int last = entry->WordCount() - 1;
        std::string out = TextUtf8(text.PageText(*entry, {0, 0}, {last, entry->Word(last)->count}));
        printf("%s\n", out.c_str());
        return;
    }
    for (size_t i = 0; entry->blocks && i < entry->blocks->size(); ++i) {
        const TextBlockRec &b = *(*entry->blocks)[i];
        if (b.firstLine < 0 || b.lastLine >= entry->LineCount()) continue;
        const int last = entry->LineEnd(b.lastLine) - 1;
        std::string out =
            TextUtf8(text.PageText(*entry, {entry->LineStart(b.firstLine), 0}, {last, entry->Word(last)->count}));
        printf("block %zu [%.1f %.1f %.1f %.1f] column %d\n%s\n", i + 1, b.xMin, b.yMin, b.xMax, b.yMax, b.columnNumber,
               out.c_str());
    }
}

// The words of the pages firstPage..lastPage (0: every page) through the
// page text service, with a form feed between pages; or each hit of a query
// as its page and box.
int PrintText(const char *path, const char *password, int firstPage, int lastPage, const TextOptions &options) {
    tavro::EngineGlobalsScope engine;
    EngineDocument *doc = OpenDocument(path, password);
    if (!doc) return 1;
    const int count = doc->getPageCount();
    int status = 0;
    if (lastPage > count) {
        fprintf(stderr, "error: page %d does not exist (the document has %d)\n", lastPage, count);
        status = 1;
    } else {
        CPDFTextExtractor text;
        text.Init(doc);
        const int first = firstPage ? firstPage : 1;
        const int last = firstPage ? lastPage : count;
        const std::u16string query = Utf8ToUtf16(options.find);
        for (int i = first; i <= last; ++i) {
            if (options.find) {
                std::unique_ptr<CTextSelection> hits(
                    text.FindTextOnPage(i, query.c_str(), options.matchCase, options.wholeWord, 1, false));
                for (int h = 0; hits && h < hits->GetRangeCount(); ++h) PrintHit(text, i, *hits->GetRange(h));
                continue;
            }
            if (i > first) fputc('\f', stdout);
            PrintPageText(text, i, options);
        }
        text.Shutdown();
    }
    delete doc;
    return status;
}

}  // namespace

int main(int argc, char **argv) {
    SetEngineErrorCallback(EngineErrorCallback, nullptr);
    // Stand-in faces for fonts a page names but does not embed, as found
    // by earlier runs.
    tavro::UseSubstituteCache(tavro::DefaultSubstituteCacheFile());
    if (argc < 2) return usage();
    if (strcmp(argv[1], "--can-open") == 0) return 0;

    bool info = false;
    bool text = false;
    TextOptions textOptions;
    const char *file = nullptr;
    const char *password = nullptr;
    const char *output = nullptr;
    double dpi = kDefaultDpi;
    int firstPage = 0, lastPage = 0;
    bool gdiplus = false;
    int threads = 1;
    int rounds = 1;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--info") == 0) {
            info = true;
        } else if (strcmp(argv[i], "--text") == 0) {
            text = true;
        } else if (strcmp(argv[i], "--blocks") == 0) {
            textOptions.blocks = true;
        } else if (strcmp(argv[i], "--find") == 0 && i + 1 < argc) {
            text = true;
            textOptions.find = argv[++i];
        } else if (strcmp(argv[i], "--whole-word") == 0) {
            textOptions.wholeWord = true;
        } else if (strcmp(argv[i], "--case") == 0) {
            textOptions.matchCase = true;
        } else if (strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
            password = argv[++i];
        } else if (strcmp(argv[i], "--device") == 0 && i + 1 < argc) {
            const char *name = argv[++i];
            if (strcmp(name, "gdiplus") != 0 && strcmp(name, "raster") != 0) return usage();
            gdiplus = strcmp(name, "gdiplus") == 0;
        } else if (strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            output = argv[++i];
        } else if (strcmp(argv[i], "-r") == 0 && i + 1 < argc) {
            char *end = nullptr;
            dpi = strtod(argv[++i], &end);
            if (*end || !(dpi > 0 && dpi <= kMaxDpi)) return usage();
        } else if (strcmp(argv[i], "-p") == 0 && i + 1 < argc) {
            char *end = nullptr;
            const long n = strtol(argv[++i], &end, 10);
            long m = n;
            if (*end == '-') m = strtol(end + 1, &end, 10);
            if (*end || n < 1 || m < n || m > INT32_MAX) return usage();
            firstPage = int(n);
            lastPage = int(m);
        } else if (strcmp(argv[i], "-j") == 0 && i + 1 < argc) {
            if (!ParseCount(argv[++i], kMaxThreads, &threads)) return usage();
        } else if (strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            if (!ParseCount(argv[++i], kMaxRounds, &rounds)) return usage();
        } else if (argv[i][0] == '-' && argv[i][1]) {
            return usage();
        } else if (!file) {
            file = argv[i];
        } else {
            return usage();
        }
    }
    if (!file) return usage();
    if (info) return PrintInfo(file, password);
    if (text) return PrintText(file, password, firstPage, lastPage, textOptions);
    if (!output) return usage();
    if (gdiplus && (threads > 1 || rounds > 1)) {
        fprintf(stderr, "tavro-render: -j and --repeat render with the raster device only\n");
        return 2;
    }
    return RenderPages(file, password, dpi, firstPage, lastPage, output, gdiplus, threads, rounds);
}
