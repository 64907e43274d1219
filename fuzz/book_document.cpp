// Arbitrary bytes opened in a book as the viewer opens a file: the initial
// view, page labels, the document's scripts from its name trees, the
// information script, layer states, private player settings and the
// private form data, then the layout of every view mode and the page
// points that the transforms map back and forth; then the book closes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QuietEngine.h"
#include "ScratchFolder.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "core/PDFValue.h"

namespace {

constexpr int kMostPagesLaidOut = 200;

const std::string &ScratchFile() {
    static const std::string path = [] {
        InitEngineGlobals(nullptr, nullptr);
        // The script engine must end before static destructors run.
        std::atexit([] { ShutdownEngineGlobals(); });
        const std::string folder = tavro::fuzz::MakeScratchFolder("fuzz-book");
        return folder.empty() ? std::string() : folder + "/doc.pdf";
    }();
    return path;
}

void Exercise(CPDFBook &book) {
    book.BuildDocumentInfoScript();
    book.UpdateLayerStateKey();
    book.SetLayerState(0, false);
    book.ResetLayerStates();
    for (const char *key : {"SubtitleHighlightAlpha", "QACheckOnClick", "Unknown"}) {
        tavro::ScopedValue value;
        book.GetPlayerSetting(key, &value);
    }
    int colours[4] = {};
    book.GetSubtitleHighlightColor(colours);
    book.GetSubtitleHighlightAlpha();
    book.LoadPrivateFormData();
    book.BuildPageLabelMap();
    char16_t label[64];
    const int pages = book.m_pageCount < kMostPagesLaidOut ? book.m_pageCount : kMostPagesLaidOut;
    for (int page = 1; page <= pages; ++page) book.GetPageLabel(page, label, 64);
    for (int mode = 1; mode <= 4; ++mode) {
        book.SetViewMode(mode);
        book.LayoutPages(nullptr);
        for (int page = 1; page <= pages; page += 7) {
            double box[4] = {};
            book.GetPageCropBox(page, box);
            const tavro::BookPoint d = book.PagePointToDeviceD(page, box[0], box[1]);
            PagePoint back;
            book.DevicePointToPage(d.x, d.y, &back);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    const std::string &path = ScratchFile();
    if (path.empty()) return 0;
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    const bool written = fwrite(data, 1, size, f) == size;
    fclose(f);
    if (!written) return 0;
    {
        CPDFBook book(kEditorBookName);
        if (book.OpenFile(path) == 1) Exercise(book);
    }
    unlink(path.c_str());
    return 0;
}
