// The annotation layer over a page of 2,000 annotations (a grid of filled
// squares) in a headless view: the hit test under the mouse as it moves
// over the page, and the selection's XOR redraw (drawn and erased again)
// with one model and with every one of them selected.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/load/LoadingAnnotManager.h"
#include "annotations/model/CTavroAnnotManager.h"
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
constexpr int kColumns = 50, kRows = 40;  // 2,000 squares
constexpr double kCell = 11, kSide = 8;

// One 600 x 800 page with the grid of squares.
std::string GridDocument() {
    tavro::test::PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    std::string refs;
    for (int i = 0; i < kColumns * kRows; ++i) refs += std::to_string(4 + i) + " 0 R ";
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [" + refs + "] >>");
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const double x = 20 + column * kCell, y = 300 + row * kCell;
            b.addObject("<< /Type /Annot /Subtype /Square /C [1 0 0] /IC [0 0 1] /Rect [" + std::to_string(x) + " " +
                        std::to_string(y) + " " + std::to_string(x + kSide) + " " + std::to_string(y + kSide) + "] >>");
        }
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// The grid shown in a view with the program's layers.
struct GridView {
    GridView() : window(plat::ui::Rect{0, 0, kWidth, kHeight}) {
        InitEngineGlobals(nullptr, nullptr);
        tavro::BookServiceFactory f;
        f.editing = tavro::MakeUpdateEditingService;
        f.annotEditing = tavro::MakeAnnotEditingService;
        f.annotManager = MakeProgramAnnotManager;
        f.talk = MakeBookTalkService;
        tavro::SetBookServiceFactory(f);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        if (book->OpenFile(dir.writeFile("grid.pdf", GridDocument())) != 1) {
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
        manager = dynamic_cast<CTavroAnnotManager *>(book->m_annotManager.get());
        pixels.assign(size_t(kWidth) * kHeight, 0xFFFFFFFF);
    }
    ~GridView() {
        view.reset();
        book.reset();
        tavro::PageView::SetLayerFactory({});
        tavro::SetBookServiceFactory({});
        ShutdownEngineGlobals();
    }
    bool ready() const { return layer && manager && manager->GetCount() == kColumns * kRows; }
    tavro::ViewDC dc() {
        return {nullptr,
                {reinterpret_cast<uint8_t *>(pixels.data()), kWidth, kHeight, kWidth * 4},
                {0, 0, kWidth, kHeight}};
    }

    plat::test::TestUi ui;
    tavro::test::TempDir dir;
    tavro::test::ViewTestHost host;
    tavro::test::ViewTestWindow window;
    std::unique_ptr<CPDFBook> book;
    std::unique_ptr<tavro::PageView> view;
    CLayerAnnotation *layer = nullptr;
    CTavroAnnotManager *manager = nullptr;
    std::vector<uint32_t> pixels;
};

// The mouse moves over the whole grid, one point a step.
void BM_HitTestUnderTheMouse(benchmark::State &state) {
    GridView grid;
    if (!grid.ready()) {
        state.SkipWithError("the grid did not load");
        return;
    }
    const plat::ui::Rect page = grid.book->PageRectToDevice(1, std::vector<double>{0, 0, 600, 800}.data());
    const plat::ui::Rect r = page.normalized();
    int i = 0;
    for (auto _ : state) {
        const int x = r.left + (i * 7) % std::max(1, r.width()), y = r.top + (i * 13) % std::max(1, r.height());
        benchmark::DoNotOptimize(grid.layer->OnMouseMove(0, {x, y}));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HitTestUnderTheMouse)->Unit(benchmark::kMicrosecond);

// Args: how many models are selected (1 or all).
void BM_SelectionRedraw(benchmark::State &state) {
    GridView grid;
    if (!grid.ready()) {
        state.SkipWithError("the grid did not load");
        return;
    }
    for (int i = 0; i < int(state.range(0)); ++i) grid.layer->SelectModel(grid.manager->GetAnnotation(i), true);
    tavro::ViewDC dc = grid.dc();
    for (auto _ : state) {
        grid.layer->DrawSelectionXor(&dc, 0, 0, nullptr);
        grid.layer->DrawSelectionXor(&dc, 0, 0, nullptr);
    }
}
BENCHMARK(BM_SelectionRedraw)->ArgName("selected")->Arg(1)->Arg(kColumns *kRows)->Unit(benchmark::kMillisecond);

}  // namespace
