#include "editormodule/stamps/BookStamps.h"

#include <mutex>

#include "book/BookRenderer.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UpdateEditingService.h"
#include "pageedit/rewrite/PageEditSession.h"

namespace tavro::stamps {
namespace {

CDocUpdateEditor *UsableEditor(CPDFBook &book) {
    UpdateEditingService *editing = UpdateEditingOf(book);
    return book.IsOpen() && editing && editing->writer() ? editing->editor() : nullptr;
}

enum class Refresh { kNone, kPages, kLayers };

// The frame of every operation: edit's result, with the book refreshed
// when changed(result) holds.
template <typename Edit, typename Changed>
auto OnBook(CPDFBook &book, Refresh refresh, Edit edit, Changed changed)
    -> decltype(edit(std::declval<CPageEditSession &>())) {
    CDocUpdateEditor *editor = UsableEditor(book);
    if (!editor) return 0;
    if (refresh != Refresh::kNone) book.CancelBackgroundWork();
    decltype(edit(std::declval<CPageEditSession &>())) result;
    bool done;
    {
        std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
        CPageEditSession session(editor);
        result = edit(session);
        done = refresh != Refresh::kNone && changed(result);
        if (done) book.DropContentCaches();
        if (done && refresh == Refresh::kLayers) book.UpdateLayerStateKey();
    }
    if (!done) return result;
    if (book.m_bitmaps) book.m_bitmaps->InvalidatePageArea(0, false, 0, 0, 0, 0);
    if (book.m_bookView && book.m_bookView->IsBound()) {
        if (refresh == Refresh::kLayers) book.m_bookView->PostEvent(DOC_EVENT_LAYERS_CHANGED, 0);
        book.m_bookView->Invalidate();
    }
    return result;
}

bool Positive(int64_t v) { return v > 0; }

}  // namespace

int InsertHeaderFooter(CPDFBook &book, const CHeaderFooterData &item, int firstPage, int lastPage) {
    return OnBook(
        book, Refresh::kPages, [&](CPageEditSession &s) { return InsertHeaderFooter(s, item, firstPage, lastPage); },
        Positive);
}

int RemoveHeaderFooter(CPDFBook &book, const char *tag) {
    return OnBook(
        book, Refresh::kPages, [&](CPageEditSession &s) { return RemoveHeaderFooter(s, tag); }, Positive);
}

int32_t CreateTextXObject(CPDFBook &book, const std::u16string &text, uint8_t r, uint8_t g, uint8_t b,
                          const char *psName, int align, double width, double height, double fontSize) {
    return OnBook(
        book, Refresh::kNone,
        [&](CPageEditSession &s) {
            return CreateTextXObject(s, text, r, g, b, psName, align, width, height, fontSize);
        },
        Positive);
}

int32_t InsertWatermark(CPDFBook &book, int32_t source, const WatermarkPlacement &placement) {
    return OnBook(
        book, Refresh::kLayers, [&](CPageEditSession &s) { return InsertWatermark(s, source, placement); }, Positive);
}

int RemoveWatermark(CPDFBook &book, int32_t n) {
    return OnBook(
        book, Refresh::kPages, [&](CPageEditSession &s) { return RemoveWatermark(s, n); }, Positive);
}

int ReadWatermarks(CPDFBook &book, std::map<int32_t, std::string> *table) {
    return OnBook(
        book, Refresh::kNone, [&](CPageEditSession &s) { return ReadWatermarks(s, table); }, Positive);
}

std::multimap<std::string, std::string> ReadHeaderFooterRecords(CPDFBook &book) {
    std::multimap<std::string, std::string> records;
    OnBook(
        book, Refresh::kNone,
        [&](CPageEditSession &s) {
            records = ReadHeaderFooterRecords(s);
            return 0;
        },
        Positive);
    return records;
}

}  // namespace tavro::stamps
