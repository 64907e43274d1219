// Form fields in a headless view with the program's form model and font
// manager: one keystroke in a single-line field and in a multiline field of
// 50 lines (the character inserted, the widget's appearance built again and
// the editor drawn into the view's pixels), and Tab through 200 fields on
// 10 pages, and a combo of 1,000 and 100,000 options opened with its
// drop-down (median of the repetitions).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/fieldedit/CAnnotTextCombo.h"
#include "annotations/fieldedit/CAnnotTextEdit.h"
#include "annotations/load/LoadingAnnotManager.h"
#include "book/BookLayout.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/UpdateEditingService.h"
#include "bookscripts/BookFormModel.h"
#include "content/EngineConfig.h"
#include "forms/CFormModel.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/forms/FormFixtures.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "view/PageView.h"
#include "view/widget/CLayerWidget.h"

namespace {

constexpr int kWidth = 1000, kHeight = 1200;

// pages pages of 600 x 800, each with perPage text fields; the first
// field of page 1 holds lines lines of text (multiline when above 1).
std::string FieldDocument(int pages, int perPage, int lines) {
    tavro::test::PdfBuilder b;
    const int fields = pages * perPage, firstField = 3 + pages;
    std::string kids, all;
    for (int p = 0; p < pages; ++p) kids += std::to_string(3 + p) + " 0 R ";
    for (int f = 0; f < fields; ++f) all += std::to_string(firstField + f) + " 0 R ";
    b.addObjectAt(1, 0,
                  "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + all +
                      "] /DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >> >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int p = 0; p < pages; ++p) {
        std::string annots;
        for (int k = 0; k < perPage; ++k) annots += std::to_string(firstField + p * perPage + k) + " 0 R ";
        b.addObjectAt(3 + p, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [" + annots + "] >>");
    }
    std::string value;
    for (int i = 0; i < lines; ++i) value += (i ? "\\n" : "") + std::string("line of text ") + std::to_string(i);
    for (int f = 0; f < fields; ++f) {
        const int page = f / perPage, k = f % perPage;
        const bool big = f == 0 && lines > 1;
        const std::string rect =
            big ? "20 50 580 780" : "20 " + std::to_string(760 - k * 36) + " 300 " + std::to_string(780 - k * 36);
        b.addObjectAt(firstField + f, 0,
                      "<< /T (f" + std::to_string(f) + ") /FT /Tx " + (big ? "/Ff 4096 " : "") + "/V (" +
                          (f == 0 ? value : std::string()) + ") /DA (/Helv 10 Tf 0 g) /Type /Annot /Subtype /Widget " +
                          "/P " + std::to_string(3 + page) + " 0 R /Rect [" + rect + "] >>");
    }
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

struct FormView {
    FormView(int pages, int perPage, int lines) : FormView(FieldDocument(pages, perPage, lines)) {}
    explicit FormView(const std::string &pdf) : window(plat::ui::Rect{0, 0, kWidth, kHeight}) {
        InitEngineGlobals(nullptr, nullptr);
        tavro::GetEngineConfig()->addSystemFontDirs(nullptr);
        tavro::BookServiceFactory f;
        f.editing = tavro::MakeUpdateEditingService;
        f.annotEditing = tavro::MakeAnnotEditingService;
        f.annotManager = MakeLoadingAnnotManager;
        f.formModel = tavro::MakeBookFormModel;
        tavro::SetBookServiceFactory(f);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        if (book->OpenFile(dir.writeFile("form.pdf", pdf)) != 1) {
            book.reset();
            return;
        }
        book->CreateUndoStack();
        view = std::make_unique<tavro::PageView>(host, window);
        window.view = view.get();
        window.setDocEventHandler([this](uint32_t code, intptr_t arg) { return view->OnDocEvent(code, arg); });
        tavro::PageView::SetLayerFactory([](CPDFBook *b, plat::Window *w) {
            tavro::PageView::LayerList layers = tavro::PageView::DefaultLayers(b, w);
            tavro::InstallWidgetLayer(&layers, b, w);
            return layers;
        });
        view->OnCreate(nullptr);
        book->m_viewMode = tavro::kViewModeOneColumn;
        view->AttachBook(book.get());
        window.drain();
        layer = dynamic_cast<CLayerWidget *>(view->FindLayer(kWidgetLayerName));
        pixels.assign(size_t(kWidth) * kHeight, 0xFFFFFFFF);
    }
    ~FormView() {
        view.reset();
        book.reset();
        tavro::PageView::SetLayerFactory({});
        tavro::SetBookServiceFactory({});
        ShutdownEngineGlobals();
    }
    int FirstWidget() {
        CFormModel *form = book ? tavro::FormModelOf(*book) : nullptr;
        return form ? form->GetWidgetObjNum(0, 0) : 0;
    }

    plat::test::TestUi ui;
    tavro::test::TempDir dir;
    tavro::test::ViewTestHost host;
    tavro::test::ViewTestWindow window;
    std::unique_ptr<CPDFBook> book;
    std::unique_ptr<tavro::PageView> view;
    CLayerWidget *layer = nullptr;
    std::vector<uint32_t> pixels;
};

// Args: the lines of the edited field (1: a single-line field).
void BM_Keystroke(benchmark::State &state) {
    FormView form(1, 1, int(state.range(0)));
    if (!form.layer || !form.FirstWidget()) {
        state.SkipWithError("the form did not open");
        return;
    }
    form.layer->SetFieldFocus(form.FirstWidget());
    CAnnotTextEdit *editor = form.layer->GetTextEditor();
    if (!editor || !editor->IsLoaded()) {
        state.SkipWithError("the editor did not open");
        return;
    }
    editor->OnKeyDown(tavro::VK_END, tavro::kModCtrl);
    tavro::ViewDC dc{nullptr,
                     {reinterpret_cast<uint8_t *>(form.pixels.data()), kWidth, kHeight, kWidth * 4},
                     {0, 0, kWidth, kHeight}};
    for (auto _ : state) {
        editor->OnChar(u'x');
        editor->Paint(&dc);
        state.PauseTiming();
        // The text keeps its length.
        editor->OnKeyDown(tavro::VK_BACK, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Keystroke)
    ->ArgName("lines")
    ->Arg(1)
    ->Arg(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Tab 200 times through 200 fields on 10 pages (each Tab commits the
// field it leaves and opens the next one's editor).
void BM_TabThroughFields(benchmark::State &state) {
    FormView form(10, 20, 0);
    if (!form.layer) {
        state.SkipWithError("the form did not open");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < 200; ++i)
            form.view->PreTranslateMessage(tavro::ViewMessage(tavro::WM_KEYDOWN, tavro::VK_TAB, 0));
}
BENCHMARK(BM_TabThroughFields)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// A combo of n options focused (its options read, its editor loaded) and
// its drop-down opened (a list appearance built, fitted and laid out).
void BM_OpenCombo(benchmark::State &state) {
    FormView form(tavro::test::MakeLargeComboFixture(int(state.range(0))));
    if (!form.layer || !form.FirstWidget()) {
        state.SkipWithError("the form did not open");
        return;
    }
    for (auto _ : state) {
        form.layer->SetFieldFocus(form.FirstWidget());
        CAnnotTextCombo *combo = form.layer->GetComboEditor();
        if (!combo || !combo->IsLoaded()) {
            state.SkipWithError("the combo did not open");
            return;
        }
        combo->OpenDropDown();
        state.PauseTiming();
        form.layer->EndEdit(true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenCombo)
    ->ArgName("options")
    ->Arg(1000)
    ->Arg(100000)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
