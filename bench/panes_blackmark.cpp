// The redaction pane's pattern search over a 2,000-page document of text
// (made with the tests' PDF builder: 40 lines a page, an e-mail address and
// a phone number on every fifth line), headless on the seam's test clock:
// the whole page loop tick by tick as the timer drives it, with the pages
// searched a second and the longest tick (what the window waits for at
// most between two inputs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "forms/js/PDFJSApi.h"
#include "forms/js/PDFJSEngine.h"
#include "panes/BlackmarkPaneCore.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"
#include "tavro/ScriptLibrary.h"

namespace {

constexpr int kPages = 2000;
constexpr int kLines = 40;

std::string TextPages() {
    tavro::test::PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("");
    const int font = b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::string kids;
    for (int p = 0; p < kPages; ++p) {
        std::string content = "BT /F1 9 Tf 40 760 Td 11 TL";
        for (int line = 0; line < kLines; ++line) {
            std::string text = "line " + std::to_string(line) + " of page " + std::to_string(p + 1) +
                               " with some ordinary words to read and search through";
            if (line % 5 == 0)
                text += " write to jo.smith" + std::to_string(p) + "@example.org or call 010-1234-" +
                        std::to_string(1000 + line);
            content += " (" + text + ") Tj T*";
        }
        content += " ET";
        const int stream = b.addStream("", content, true);
        const int page =
            b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 " +
                        std::to_string(font) + " 0 R >> >> /Contents " + std::to_string(stream) + " 0 R >>");
        kids += std::to_string(page) + " 0 R ";
    }
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

class QuietHost : public tavro::BlackmarkPaneHost {
public:
    void setStatus(const std::u16string &) override {}
    void showSearching(bool) override {}
    void rowsAppended(int, int) override {}
    void rowsCleared() override {}
    int textWidth(const std::u16string &text) override { return 6 * int(text.size()); }
};

void BM_PatternSearchOverTwoThousandPages(benchmark::State &state) {
    plat::test::TestUi ui;
    InitEngineGlobals(nullptr, nullptr);
    static const bool atExit = std::atexit([] { PDFJSEngine::ShutdownLibrary(); }) == 0;
    (void)atExit;
    if (!PDFJS_Init(plat::Utf8ToUtf16(std::string(tavro::ScriptLibraryText())))) {
        state.SkipWithError("the script engine did not start");
        return;
    }
    tavro::test::TempDir dir;
    const std::string path = dir.writeFile("pages.pdf", TextPages());
    double longest = 0, total = 0;
    int found = 0;
    for (auto _ : state) {
        auto book = std::make_unique<CPDFBook>(kEditorBookName);
        if (book->OpenFile(path) != 1) {
            state.SkipWithError("the document did not open");
            break;
        }
        QuietHost host;
        tavro::BlackmarkPaneCore core(&host);
        core.SetBook(book.get());
        core.options().patternMode = true;
        core.options().pattern = (state.range(0));
        const auto start = std::chrono::steady_clock::now();
        core.Start(u"");
        while (core.searching()) {
            const auto tick = std::chrono::steady_clock::now();
            core.OnTimer();
            longest = std::max(
                longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tick).count());
        }
        total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        found = core.resultCount();
        core.SetBook(nullptr);
    }
    state.counters["pages_per_second"] = kPages / std::max(total, 1e-9);
    state.counters["longest_tick_ms"] = longest;
    state.counters["pages_found"] = found;
    PDFJSEngine::Delete();
    ShutdownEngineGlobals();
}
// 0 e-mail addresses, 1 phone numbers.
BENCHMARK(BM_PatternSearchOverTwoThousandPages)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
