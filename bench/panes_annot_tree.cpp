// The annotation list pane's tree over 10,000 annotations (100 pages of
// 100 notes of four authors, made with the tests' PDF builder), headless:
// building the tree in each grouping mode, handling the notice of one
// added annotation (and of its removal), a click's selection sent to the
// view, and the memory the built tree takes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>

#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/load/LoadingAnnotManager.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/EngineStartup.h"
#include "book/UpdateEditingService.h"
#include "panes/AnnotPaneCore.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/ui/TestUi.h"
#include "support/ui/TestWindow.h"
#include "view/ViewConstants.h"

namespace {

constexpr int kPages = 100;
constexpr int kPerPage = 100;
constexpr int kModels = kPages * kPerPage;

std::string ManyNotes() {
    tavro::test::PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int p = 0; p < kPages; ++p) kids += std::to_string(3 + p) + " 0 R ";
    b.addObject("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
    int next = 3 + kPages;
    for (int p = 0; p < kPages; ++p) {
        std::string refs;
        for (int i = 0; i < kPerPage; ++i) refs += std::to_string(next++) + " 0 R ";
        b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [" + refs + "] >>");
    }
    const char *const authors[] = {"amy", "bob", "kim", "lee"};
    for (int p = 0; p < kPages; ++p)
        for (int i = 0; i < kPerPage; ++i) {
            const int x = 20 + (i % 10) * 50, y = 100 + (i / 10) * 60;
            b.addObject("<< /Type /Annot /Subtype /Text /Rect [" + std::to_string(x) + " " + std::to_string(y) + " " +
                        std::to_string(x + 20) + " " + std::to_string(y + 20) + "] /T (" + authors[i % 4] + ") /NM (n" +
                        std::to_string(p) + "-" + std::to_string(i) + ") /Contents (note " + std::to_string(i) +
                        " of page " + std::to_string(p + 1) + ") /CreationDate (D:2026" + (i % 2 ? "0105" : "0212") +
                        "1200" + std::to_string(10 + i % 50) + ") >>");
        }
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// The pane without its window: the selected item as a click leaves it.
class Host : public tavro::AnnotPaneHost {
public:
    tavro::AnnotTreeItem *selectedItem() const override { return selected; }
    void selectItem(tavro::AnnotTreeItem *item) override { selected = item; }
    void expandItem(tavro::AnnotTreeItem *) override {}
    void postSelf(uint32_t, intptr_t) override {}
    void postCommand(int) override {}
    void focusView() override {}
    bool paneVisible() const override { return true; }
    void closeReplyEditor() override {}
    void repaint() override {}
    void waitCursor(bool) override {}
    tavro::AnnotTreeItem *selected = nullptr;
};

struct ManyNotesBook {
    ManyNotesBook() {
        InitEngineGlobals(nullptr, nullptr);
        tavro::BookServiceFactory f;
        f.editing = tavro::MakeUpdateEditingService;
        f.annotEditing = tavro::MakeAnnotEditingService;
        f.annotManager = MakeLoadingAnnotManager;
        f.talk = MakeBookTalkService;
        tavro::SetBookServiceFactory(f);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        if (book->OpenFile(dir.writeFile("notes.pdf", ManyNotes())) != 1) {
            book.reset();
            return;
        }
        book->CreateUndoStack();
        book->m_bookView->Attach(&window);
        manager = dynamic_cast<CTavroAnnotManager *>(book->m_annotManager.get());
    }
    ~ManyNotesBook() {
        if (book && book->m_bookView) book->m_bookView->Attach(nullptr);
        book.reset();
        tavro::SetBookServiceFactory({});
        ShutdownEngineGlobals();
    }
    bool ready() const { return manager && manager->GetCount() == kModels; }

    plat::test::TestUi ui;
    tavro::test::TempDir dir;
    plat::test::TestWindow window;
    std::unique_ptr<CPDFBook> book;
    CTavroAnnotManager *manager = nullptr;
};

// Args: the grouping mode, 1 page to 4 type.
void BM_BuildTree(benchmark::State &state) {
    ManyNotesBook notes;
    if (!notes.ready()) {
        state.SkipWithError("the notes did not load");
        return;
    }
    Host host;
    tavro::AnnotPaneCore core(host);
    core.SetMode(int(state.range(0)));
    for (auto _ : state) core.SetBook(notes.book.get());
    state.counters["items"] = double(core.tree().ModelCount());
    // The heap the built tree holds, against the pane without a book.
    core.SetBook(nullptr);
    const size_t before = mallinfo2().uordblks;
    core.SetBook(notes.book.get());
    state.counters["tree_bytes"] = double(mallinfo2().uordblks - before);
    core.SetBook(nullptr);
}
BENCHMARK(BM_BuildTree)->ArgName("mode")->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// One annotation added in the middle of the document, then removed again
// (the removal's notice untimed).
void BM_AddedAnnotationNotice(benchmark::State &state) {
    ManyNotesBook notes;
    if (!notes.ready()) {
        state.SkipWithError("the notes did not load");
        return;
    }
    Host host;
    tavro::AnnotPaneCore core(host);
    core.SetMode(int(state.range(0)));
    core.SetBook(notes.book.get());
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CTavroAnnotation> model = notes.manager->CreateModel(kAnnotStickyNote);
        model->page = kPages / 2;
        model->author = u"new";
        model->contents = u"added";
        const int index = notes.manager->AddAnnotation(std::move(model));
        state.ResumeTiming();
        core.OnDocEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsAdded, index));
        state.PauseTiming();
        core.OnDocEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsRemoved, index));
        notes.manager->RemoveAnnotation(index, 0);
        notes.window.takePosts();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddedAnnotationNotice)->ArgName("mode")->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// A click on an item: its annotation found and sent to the view.
void BM_ClickSelect(benchmark::State &state) {
    ManyNotesBook notes;
    if (!notes.ready()) {
        state.SkipWithError("the notes did not load");
        return;
    }
    Host host;
    tavro::AnnotPaneCore core(host);
    core.SetBook(notes.book.get());
    int i = 0;
    for (auto _ : state) {
        host.selected = core.tree().ItemOfModel(notes.manager->GetAnnotation((i * 7919) % kModels));
        core.SyncSelectionToView();
        ++i;
        if (i % 1024 == 0) notes.window.takePosts();
    }
}
BENCHMARK(BM_ClickSelect)->Unit(benchmark::kMicrosecond);

}  // namespace
