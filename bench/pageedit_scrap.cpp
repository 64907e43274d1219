// A block of 500 words of page text captured for editing in place and
// written back into the page by the scrap layer in a headless view, with
// the program's font manager: the capture alone, and capture, one typed
// character and the write-back (the page's old content restored between
// repetitions, untimed).
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/load/LoadingAnnotManager.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "book/EngineStartup.h"
#include "book/UndoStack.h"
#include "book/UpdateEditingService.h"
#include "pageedit/capture/CaptureTextBlock.h"
#include "pageedit/scrap/CLayerScrap.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "text/PDFTextExtractor.h"
#include "text/PageTextLock.h"
#include "view/PageView.h"

namespace {

constexpr int kWords = 500;

// One 600 x 800 page of 50 lines of ten words.
std::string WordsDocument() {
    std::ostringstream content;
    content << "BT /F1 9 Tf 40 760 Td 12 TL\n";
    for (int line = 0; line < kWords / 10; ++line) {
        content << "(";
        for (int w = 0; w < 10; ++w) content << (w ? " " : "") << "word" << line * 10 + w;
        content << ") '\n";
    }
    content << "ET";
    const std::string c = content.str();
    tavro::test::PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 4 0 R /Resources << /Font << /F1 "
                  "5 0 R >> >> >>");
    b.addObjectAt(4, 0, "<< /Length " + std::to_string(c.size()) + " >>\nstream\n" + c + "\nendstream");
    b.addObjectAt(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

struct WordsView {
    WordsView() : window(plat::ui::Rect{0, 0, 1000, 800}) {
        InitEngineGlobals(nullptr, nullptr);
        tavro::BookServiceFactory f;
        f.editing = tavro::MakeUpdateEditingService;
        f.annotEditing = tavro::MakeAnnotEditingService;
        f.annotManager = MakeProgramAnnotManager;
        tavro::SetBookServiceFactory(f);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        if (book->OpenFile(dir.writeFile("words.pdf", WordsDocument())) != 1) {
            book.reset();
            return;
        }
        book->CreateUndoStack();
        view = std::make_unique<tavro::PageView>(host, window);
        window.view = view.get();
        window.setDocEventHandler([this](uint32_t code, intptr_t arg) { return view->OnDocEvent(code, arg); });
        tavro::PageView::SetLayerFactory(
            [](CPDFBook *b, plat::Window *w) { return tavro::WithScrapLayer(tavro::MakeProgramLayers(b, w), b, w); });
        view->OnCreate(nullptr);
        book->m_viewMode = tavro::kViewModeSinglePage;
        view->AttachBook(book.get());
        window.drain();
        layer = dynamic_cast<CLayerScrap *>(view->FindLayer(kScrapLayerName));
    }
    ~WordsView() {
        view.reset();
        book.reset();
        tavro::PageView::SetLayerFactory({});
        tavro::SetBookServiceFactory({});
        ShutdownEngineGlobals();
    }
    // Every word of the page.
    std::unique_ptr<CScrapTextBlock> Capture() {
        CPDFTextExtractor *text = book->GetTextPage();
        int last = 0, count = 0;
        {
            PageTextLock held(*text, 1, true, true);
            last = held.entry ? held.entry->WordCount() - 1 : -1;
            count = last >= 0 ? held.entry->Word(last)->count : 0;
        }
        auto block = std::make_unique<CScrapTextBlock>();
        if (last < 0 ||
            !CaptureTextBlock(block.get(), book->m_renderer->m_doc.get(), text, 1, nullptr, 0,
                              tavro::UpdateEditingOf(*book)->editor(), kCaptureEditBlock, 0, 0, last, count))
            return nullptr;
        return block;
    }

    plat::test::TestUi ui;
    tavro::test::TempDir dir;
    tavro::test::ViewTestHost host;
    tavro::test::ViewTestWindow window;
    std::unique_ptr<CPDFBook> book;
    std::unique_ptr<tavro::PageView> view;
    CLayerScrap *layer = nullptr;
};

void BM_CaptureBlock(benchmark::State &state) {
    WordsView words;
    if (!words.layer || !words.Capture()) {
        state.SkipWithError("the page did not open or capture");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(words.Capture());
}
BENCHMARK(BM_CaptureBlock)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_CaptureAndWriteBack(benchmark::State &state) {
    WordsView words;
    if (!words.layer || !words.Capture()) {
        state.SkipWithError("the page did not open or capture");
        return;
    }
    for (auto _ : state) {
        words.layer->OnDocEvent(DOC_EVENT_CROP_REGION, reinterpret_cast<intptr_t>(words.Capture().release()));
        if (!words.layer->IsEditing()) {
            state.SkipWithError("the editor did not open");
            return;
        }
        words.layer->ActiveEditor()->OnChar(u'x');
        words.layer->ApplyTextEdit();
        state.PauseTiming();
        words.book->m_undoStack->Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CaptureAndWriteBack)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace
