#include "bookscripts/BookPageEdits.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/flatten/AnnotFlatten.h"
#include "annotations/model/AnnotMarks.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "book/UpdateEditingService.h"
#include "bookscripts/BookAnnotExchange.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {
namespace {

// Fill colour of redacted regions.
constexpr int kRedactFill = 255;

CDocUpdateEditor *UsableEditor(CPDFBook &book) {
    UpdateEditingService *editing = UpdateEditingOf(book);
    return book.IsOpen() && editing && editing->writer() ? editing->editor() : nullptr;
}

void SendBatchEdit(CPDFBook &book, int phase) {
    if (book.m_bookView && book.m_bookView->IsBound()) book.m_bookView->SendEvent(DOC_EVENT_BATCH_EDIT, phase);
}

// After the render lock is left: the changed page (0: every one) drawn
// again.
void RepaintPage(CPDFBook &book, int page) {
    if (book.m_bitmaps) book.m_bitmaps->InvalidatePageArea(page, false, 0, 0, 0, 0);
    if (book.m_bookView && book.m_bookView->IsBound()) book.m_bookView->Invalidate();
}

// The frame of a content edit: background work stopped, the session run
// under the render lock, on success the caches dropped there and the page
// repainted after it.
template <typename Edit>
int ContentEdit(CPDFBook &book, int page, Edit edit) {
    CDocUpdateEditor *editor = UsableEditor(book);
    if (!editor) return 0;
    book.CancelBackgroundWork();
    int result;
    {
        std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
        CPageEditSession session(editor);
        result = edit(session);
        if (result > 0) book.DropContentCaches();
    }
    if (result > 0) RepaintPage(book, page);
    return result;
}

// The frame of a change of the page structure: bracketed by batch edit
// (also when it fails), the document state reloaded on success.
template <typename Edit>
int StructureEdit(CPDFBook &book, Edit edit) {
    CDocUpdateEditor *editor = UsableEditor(book);
    if (!editor) return 0;
    book.CancelBackgroundWork();
    SendBatchEdit(book, 0);
    int result;
    {
        std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
        CPageEditSession session(editor);
        result = edit(session);
        if (result > 0) book.ReloadDocumentState();
    }
    SendBatchEdit(book, 1);
    if (result > 0) RepaintPage(book, 0);
    return result;
}

// Redact marks of one page applied: the content under them taken out,
// the annotations under them removed, the marks burnt in.
int ApplyMarks(CPDFBook &book, CPageEditSession &session, int page) {
    PageAnnotEditor *annots = AnnotEditorOf(book);
    if (!annots || session.RedactMarkedAreas(page) <= 0) return 0;
    RemoveAnnotsUnderRedactions(*annots, page);
    BurnInRedactMarks(*annots, page);
    return 1;
}

}  // namespace

int ExportPageRanges(CPDFBook &book, int first, int last, const std::string &path) {
    if (!UsableEditor(book) || book.m_renderer->GetSecurityHandler() || path.empty() || first <= 0 || last < first)
        return 0;
    book.CancelBackgroundWork();
    std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
    CPageEditSession session(UsableEditor(book));
    return session.ExportPageRanges({first, last}, path.c_str());
}

int ExtractPages(CPDFBook &book, const std::vector<int> &ranges, const std::string &path) {
    if (!UsableEditor(book) || book.m_renderer->GetSecurityHandler() || path.empty() || ranges.size() < 2) return 0;
    book.CancelBackgroundWork();
    std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
    CPageEditSession session(UsableEditor(book));
    return session.ExportPageRanges(ranges, path.c_str());
}

int InsertEmptyPage(CPDFBook &book, int position) {
    if (position < 0 || position > book.m_pageCount) return 0;
    return StructureEdit(book, [&](CPageEditSession &session) { return session.InsertBlankPage(position); });
}

int DeletePage(CPDFBook &book, int page) {
    if (page < 1 || page > book.m_pageCount) return 0;
    return StructureEdit(book, [&](CPageEditSession &session) { return session.DeletePage(page); });
}

int DuplicatePage(CPDFBook &book, int page, int position) {
    return StructureEdit(book, [&](CPageEditSession &session) { return session.DuplicatePage(page, position); });
}

int ImportPages(CPDFBook &book, int position, const std::string &path) {
    if (position < 0 || position > book.m_pageCount) return 0;
    return InsertPagesFromFile(book, position, path);
}

int InsertPagesFromFile(CPDFBook &book, int position, const std::string &path, int from, int to) {
    return StructureEdit(book, [&](CPageEditSession &session) {
        const std::vector<int> ranges = {from, to};
        return session.InsertPagesFromFile(position, path.c_str(), from > 0 ? &ranges : nullptr);
    });
}

int RedactMarkedAreas(CPDFBook &book, int page) {
    if (!AnnotEditorOf(book)) return 0;
    const int result =
        ContentEdit(book, page, [&](CPageEditSession &session) { return ApplyMarks(book, session, page); });
    if (result > 0) {
        book.m_compactNextSave = true;
        // The marks are burnt in and what lay under them is gone.
        AnnotationsImported(book);
    }
    return result;
}

int ApplyRedactions(CPDFBook &book, int first, int last) {
    if (!AnnotEditorOf(book)) return 0;
    const int result = StructureEdit(book, [&](CPageEditSession &session) {
        const int pages = book.m_pageCount;
        const int from = first > 0 ? first : 1, to = last > 0 && last < pages ? last : pages;
        int applied = 0;
        for (int page = from; page <= to; ++page) {
            if (ApplyMarks(book, session, page) > 0)
                ++applied;
            else if (session.getFailedPage() == page)
                return 0;  // its content could not be written
        }
        return applied > 0 ? 1 : 0;
    });
    if (result > 0) book.m_compactNextSave = true;
    return result;
}

int ApplyRedactionsOfPages(CPDFBook &book, const std::vector<int> &pages, std::vector<int> *applied,
                           std::vector<int> *failed) {
    if (!AnnotEditorOf(book) || pages.empty()) return 0;
    const int result = StructureEdit(book, [&](CPageEditSession &session) {
        for (int page : pages) {
            if (page < 1 || page > book.m_pageCount) continue;
            (ApplyMarks(book, session, page) > 0 ? applied : failed)->push_back(page);
        }
        return applied->empty() ? 0 : 1;
    });
    if (result > 0) book.m_compactNextSave = true;
    return result;
}

int RewriteHiddenContent(CPDFBook &book, bool invisible, bool hiddenLayers, int *failedPage) {
    if (failedPage) *failedPage = 0;
    if (!invisible && !hiddenLayers) return 0;
    const int result = StructureEdit(book, [&](CPageEditSession &session) {
        const int done = session.RewritePageContent(nullptr, nullptr, invisible ? 1 : 0, hiddenLayers ? 1 : 0, 0);
        if (failedPage) *failedPage = session.getFailedPage();
        return done;
    });
    // What was taken out stays in no earlier revision of the file.
    if (result > 0) book.m_compactNextSave = true;
    return result;
}

bool MeasurePageContent(CPDFBook &book, int page, CPageEditSession::PageCounts *counts) {
    CDocUpdateEditor *editor = UsableEditor(book);
    if (!editor) return false;
    std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
    CPageEditSession session(editor);
    return session.MeasurePage(page, counts);
}

int RemovePageContent(CPDFBook &book, int page, const std::unordered_set<int32_t> &objects) {
    return ContentEdit(book, page,
                       [&](CPageEditSession &session) { return session.RemovePageContentObjects(page, &objects); });
}

int RedactRegions(CPDFBook &book, int page, std::vector<TBox> regions) {
    const int result = ContentEdit(book, page, [&](CPageEditSession &session) {
        if (session.RedactRegions(page, regions, kRedactFill, kRedactFill, kRedactFill, 0, 0) <= 0) return 0;
        // As under a mark: the annotations meeting the regions go too.
        if (PageAnnotEditor *annots = AnnotEditorOf(book)) RemoveAnnotsInAreas(*annots, page, AreasOfBoxes(regions));
        return 1;
    });
    if (result > 0) book.m_compactNextSave = true;
    return result;
}

int WritePenFields(CPDFBook &book, int number) {
    const bool recording = book.m_undoStack && book.m_undoStack->GetState() == CUndoStack::kRecording;
    return ContentEdit(book, 0, [&](CPageEditSession &session) {
        CDocUpdateEditor *editor = session.getEditor();
        const std::string wanted = number > 0 ? "Fm" + std::to_string(number) : "";
        std::vector<int32_t> fields;
        int removed = 0;
        for (int page = 1; page <= book.m_pageCount; ++page) {
            const std::vector<std::string> names = session.ListPenFields(page);
            if (number > 0) {
                if (std::find(names.begin(), names.end(), wanted) != names.end() &&
                    editor->GetPageXObject(page, wanted.c_str()) > 0)
                    removed += session.RemovePenFields(page, wanted.c_str(), 0) > 0;
                continue;
            }
            for (const std::string &name : names) {
                const int32_t field = editor->GetPageXObject(page, name.c_str());
                if (field > 0 && std::find(fields.begin(), fields.end(), field) == fields.end())
                    fields.push_back(field);
            }
            if (!names.empty()) removed += session.RemovePenFields(page, nullptr, 0) > 0;
        }
        if (!recording)
            for (int32_t field : fields) session.DeleteImageXObject(field);
        return removed > 0 ? 1 : 0;
    });
}

int RedactPolygon(CPDFBook &book, int page, const std::vector<TFPoint> &polygon, int clipOut) {
    const int result = ContentEdit(
        book, page, [&](CPageEditSession &session) { return session.RedactPolygon(page, polygon, clipOut); });
    if (result > 0) book.m_compactNextSave = true;
    return result;
}

int SaveRedactedCopy(CPDFBook &book, int page, std::vector<TBox> regions, const std::string &path) {
    CDocUpdateEditor *editor = UsableEditor(book);
    if (!editor || path.empty() || regions.empty()) return 0;
    book.CancelBackgroundWork();
    std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
    // The document as it stands, into a private file the copy is made from.
    tavro::DynStringPtr tempPath;
    FILE *f = CreateTempFileExclusive(editor->GetTempFolder().c_str(), "_redacted_", &tempPath);
    if (!f) return 0;
    fclose(f);
    const std::string temp = tempPath->getCString();
    int result = 0;
    {
        CPageEditSession current(editor);
        if (current.SaveAs(temp.c_str(), 0, 0, 0) > 0) {
            CPageEditSession copy(std::make_unique<CDocUpdateEditor>(editor->GetTempFolder().c_str()));
            if (copy.OpenExisting(temp.c_str()) &&
                copy.RedactRegions(page, regions, kRedactFill, kRedactFill, kRedactFill, 0, 0) > 0)
                result = copy.SaveAs(path.c_str(), 1, 0, 0);
        }
    }
    unlink(temp.c_str());
    return result > 0 ? 1 : 0;
}

int32_t PlaceImageStamp(CPDFBook &book, int32_t image, int page, double x0, double y0, double x1, double y1) {
    int32_t form = 0;
    ContentEdit(book, 0, [&](CPageEditSession &session) {
        form = session.getEditor()->NewPenFieldForm(image, 1.0);
        if (form > 0 && session.PlaceXObject(form, page, x0, y0, x1, y1) > 0) return 1;
        form = 0;
        return 0;
    });
    return form;
}

std::unique_ptr<CTavroRedactAnnot> CreateRedactAnnot(float x0, float y0, float x1, float y1) {
    return std::make_unique<CTavroRedactAnnot>(x0, y0, x1, y1);
}

int SaveCompactedDocument(CPDFBook &book, const std::string &path) {
    CDocUpdateEditor *editor = UsableEditor(book);
    if (!editor || path.empty()) return 0;
    std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
    CPageEditSession session(editor);
    return session.SaveAs(path.c_str(), 1, 0, 0);
}

}  // namespace tavro
