// Pages per second of the content rewrite (every page re-emitted through
// the rewriter, as a forced rewrite does), of redacting a box on every
// page (content and image samples under it taken out), beside displaying the same pages
// at 72 dpi on a device that draws nothing, over a generated document of
// many pages and the corpus's longest file when it is there.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "content/font/BuiltinFontTables.h"
#include "core/EngineError.h"
#include "document/DocPage.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "support/Corpus.h"
#include "support/ManyPagesDoc.h"
#include "support/TempDir.h"
#include "support/engine/NullOutputDev.h"
#include "support/writer/EditSession.h"

using namespace tavro::test;

namespace {

void Quiet(void *, int, int64_t, const char *) {}

constexpr int kGeneratedPages = 50;

// The generated document, or the corpus file of this name.
std::string Source(TempDir &dir, bool corpus) {
    if (!corpus) return dir.writeFile("many.pdf", ManyPagesDocument(kGeneratedPages));
    for (const std::string &f : CorpusPdfFiles())
        if (f.find("GeoTopo") != std::string::npos) return f;
    return "";
}

// Runs pass over a freshly opened copy of the source each iteration and
// counts its pages.
template <typename Pass>
void PagesPerSecond(benchmark::State &state, Pass pass) {
    SetEngineErrorCallback(&Quiet, nullptr);
    InitBuiltinFontTables();
    TempDir dir;
    const std::string path = Source(dir, state.range(0) != 0);
    if (path.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    int pages = 0;
    for (auto _ : state) {
        auto s = OpenForEdit(path, nullptr, dir.path().c_str());
        pass(*s);
        pages += s->doc->getPageCount();
    }
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
}

void BM_RewritePageContent(benchmark::State &state) {
    PagesPerSecond(state, [](EditSession &s) {
        CPageEditSession session(s.editor.get());
        session.forceRewrite = 1;
        benchmark::DoNotOptimize(session.RewritePageContent(nullptr, nullptr, 0, 0, 0));
    });
}
BENCHMARK(BM_RewritePageContent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A box over the middle of every page, filled black.
void BM_RedactPages(benchmark::State &state) {
    PagesPerSecond(state, [](EditSession &s) {
        CPageEditSession session(s.editor.get());
        for (int p = 1; p <= s.doc->getPageCount(); ++p) {
            const double *box = s.doc->getPage(p)->getMediaBox();
            const double w = box[2] - box[0], h = box[3] - box[1];
            std::vector<TBox> rects = {TBox(box[0] + w / 4, box[1] + h / 4, box[2] - w / 4, box[3] - h / 4)};
            benchmark::DoNotOptimize(session.RedactRegions(p, rects, 0, 0, 0, 0, -1));
        }
    });
}
BENCHMARK(BM_RedactPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DisplayPages(benchmark::State &state) {
    PagesPerSecond(state, [](EditSession &s) {
        for (int p = 1; p <= s.doc->getPageCount(); ++p) {
            NullOutputDev dev;
            s.doc->getPage(p)->displaySlice(&dev, 0, 0, -1, -1, -1, -1, false, 1, 0, -1, nullptr, nullptr, 72, 72);
        }
    });
}
BENCHMARK(BM_DisplayPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
