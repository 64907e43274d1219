// One keystroke in the in-place rich-text editor of a free text of 20 and
// of 2,000 characters in a headless view with the program's font manager:
// the character inserted, the text laid out by the appearance build, and
// the editor drawn into the view's pixels (median of the repetitions).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/load/LoadingAnnotManager.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/UpdateEditingService.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "view/PageView.h"

namespace {

constexpr int kWidth = 1000, kHeight = 800;

// One 600 x 800 page with a free text of n characters in words.
std::string NoteDocument(int n) {
    std::string text;
    while (int(text.size()) < n) text += "word ";
    text.resize(size_t(n));
    tavro::test::PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [4 0 R] >>");
    b.addObject("<< /Type /Annot /Subtype /FreeText /Rect [50 100 550 750] /DA (0 g /Helv 10 Tf) /Contents (" + text +
                ") >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

struct NoteView {
    explicit NoteView(int n) : window(plat::ui::Rect{0, 0, kWidth, kHeight}) {
        InitEngineGlobals(nullptr, nullptr);
        tavro::BookServiceFactory f;
        f.editing = tavro::MakeUpdateEditingService;
        f.annotEditing = tavro::MakeAnnotEditingService;
        f.annotManager = MakeProgramAnnotManager;
        f.talk = MakeBookTalkService;
        tavro::SetBookServiceFactory(f);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        if (book->OpenFile(dir.writeFile("note.pdf", NoteDocument(n))) != 1) {
            book.reset();
            return;
        }
        book->CreateUndoStack();
        view = std::make_unique<tavro::PageView>(host, window);
        window.view = view.get();
        window.setDocEventHandler([this](uint32_t code, intptr_t arg) { return view->OnDocEvent(code, arg); });
        tavro::PageView::SetLayerFactory(tavro::MakeProgramLayers);
        view->OnCreate(nullptr);
        book->m_viewMode = tavro::kViewModeSinglePage;
        view->AttachBook(book.get());
        window.drain();
        layer = dynamic_cast<CLayerAnnotation *>(view->FindLayer(kAnnotationLayerName));
        auto *manager = dynamic_cast<CTavroAnnotManager *>(book->m_annotManager.get());
        if (layer && manager && manager->GetCount() == 1 && layer->OpenRichTextEditor(manager->GetAnnotation(0)))
            editor = layer->GetRichTextEditor();
        pixels.assign(size_t(kWidth) * kHeight, 0xFFFFFFFF);
    }
    ~NoteView() {
        view.reset();
        book.reset();
        tavro::PageView::SetLayerFactory({});
        tavro::SetBookServiceFactory({});
        ShutdownEngineGlobals();
    }

    plat::test::TestUi ui;
    tavro::test::TempDir dir;
    tavro::test::ViewTestHost host;
    tavro::test::ViewTestWindow window;
    std::unique_ptr<CPDFBook> book;
    std::unique_ptr<tavro::PageView> view;
    CLayerAnnotation *layer = nullptr;
    CAnnotRichTextEdit *editor = nullptr;
    std::vector<uint32_t> pixels;
};

// Args: the characters of the free text.
void BM_Keystroke(benchmark::State &state) {
    NoteView note(int(state.range(0)));
    if (!note.editor) {
        state.SkipWithError("the editor did not open");
        return;
    }
    note.editor->OnKeyDown(tavro::VK_END, tavro::kModCtrl);
    tavro::ViewDC dc{nullptr,
                     {reinterpret_cast<uint8_t *>(note.pixels.data()), kWidth, kHeight, kWidth * 4},
                     {0, 0, kWidth, kHeight}};
    for (auto _ : state) {
        note.editor->OnChar(u'x');
        note.editor->Paint(&dc);
        state.PauseTiming();
        // The text keeps its length.
        note.editor->OnKeyDown(tavro::VK_BACK, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Keystroke)
    ->ArgName("chars")
    ->Arg(20)
    ->Arg(2000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
