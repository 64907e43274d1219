// Printing a book into a PDF file as a print job does: the corpus's
// 117-page text document (or a generated long text document without the
// corpus) at the default printer's 600 dpi, and one page of many small
// paths filled with triangle-mesh shadings at 72 and 600 dpi, the printed
// file's size beside each time.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "book/BookPrintJob.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "support/Corpus.h"
#include "support/ManyPagesDoc.h"
#include "support/ShadedPathsPage.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"
#include "ui/print/PdfPrintJob.h"

namespace {

constexpr int kGeneratedPages = 117;
const char kCorpusFile[] = "/py-pdf-sample-files/009-pdflatex-geotopo_GeoTopo-komprimiert.pdf";
constexpr double kA4WidthPt = 595.28, kA4HeightPt = 841.89;
constexpr double kMB = 1024.0 * 1024.0;

struct EngineScope {
    EngineScope() { InitEngineGlobals(nullptr, nullptr); }
    ~EngineScope() { ShutdownEngineGlobals(); }
    plat::test::TestUi ui;  // first: the engine reads the profile
};

double FileMB(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? double(st.st_size) / kMB : 0;
}

// Prints pages first..last (0: all) of the file at dpi into out.
bool Print(const std::string &in, const std::string &out, int first, int last, int dpi, int *printed) {
    CPDFBook book(kEditorBookName);
    if (book.OpenFile(in) != 1) return false;
    tavro::BookPrintRequest r;
    r.first = first;
    r.last = last > 0 ? last : book.m_pageCount;
    r.paper = {kA4WidthPt, kA4HeightPt, 0, 0, 0, 0, dpi};
    r.job.outputFile = out;
    plat::PdfPrinterBackend printer;
    const tavro::BookPrintResult result = tavro::PrintBook(book, printer, r);
    *printed = result.printed;
    return result.ok;
}

// Arg: 0 the generated document, 1 the corpus file.
void BM_PrintLongTextDocument(benchmark::State &state) {
    EngineScope engine;
    tavro::test::TempDir dir;
    std::string in;
    if (state.range(0) == 1) {
        const std::string corpus = tavro::test::CorpusFolder();
        if (corpus.empty()) {
            state.SkipWithError("no corpus");
            return;
        }
        in = corpus + kCorpusFile;
    } else {
        in = dir.writeFile("pages.pdf", tavro::test::ManyPagesDocument(kGeneratedPages));
    }
    const std::string out = dir.file("printed.pdf");
    int printed = 0;
    for (auto _ : state) {
        if (!Print(in, out, 1, 0, plat::DefaultPdfPaper().dpi, &printed)) {
            state.SkipWithError("the print failed");
            return;
        }
    }
    state.counters["pages"] = printed;
    state.counters["printed_MB"] = FileMB(out);
    state.counters["size_x_source"] = FileMB(out) / FileMB(in);
}
BENCHMARK(BM_PrintLongTextDocument)->ArgName("corpus")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arg: the printer's resolution.
void BM_PrintShadedPathsPage(benchmark::State &state) {
    EngineScope engine;
    tavro::test::TempDir dir;
    const std::string in = dir.writeFile("shaded.pdf", tavro::test::ShadedPathsPage());
    const std::string out = dir.file("printed.pdf");
    int printed = 0;
    for (auto _ : state) {
        if (!Print(in, out, 1, 1, int(state.range(0)), &printed)) {
            state.SkipWithError("the print failed");
            return;
        }
    }
    state.counters["printed_MB"] = FileMB(out);
}
BENCHMARK(BM_PrintShadedPathsPage)->ArgName("dpi")->Arg(72)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace
