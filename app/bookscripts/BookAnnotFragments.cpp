#include "bookscripts/BookAnnotFragments.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/book/EditorAnnotService.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/UpdateEditingService.h"
#include "bookscripts/BookAnnotExchange.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {
namespace {

// A pasted document holds at most this many annotations (a page's worth);
// the rest of a hostile one is left out.
constexpr int kMaxPastedAnnots = 10000;
// Kinds that only work in the document they were made in.
const char *const kNotPasted[] = {"Link", "Screen", "RichMedia"};

// How far quadrilaterals may stand out of their Rect before it counts as
// wrong: rounding of the writers.
constexpr double kRectSlack = 1.0;

struct Bounds {
    double box[4] = {0, 0, 0, 0};
    bool any = false;
    void add(EngineDocument *doc, const PageAnnotation *a) {
        double r[4];
        if (!AnnotCoveredBox(doc, *a, r)) return;
        for (int i = 0; i < 4; ++i) box[i] = !any ? r[i] : i < 2 ? std::min(box[i], r[i]) : std::max(box[i], r[i]);
        any = true;
    }
};

// Clears the writer's copy marks for as long as it lives and afterwards.
class WriteStateCleared {
public:
    explicit WriteStateCleared(XTavroWriter *w) : writer(w) { writer->ClearWriteState(); }
    ~WriteStateCleared() { writer->ClearWriteState(); }
    WriteStateCleared(const WriteStateCleared &) = delete;
    WriteStateCleared &operator=(const WriteStateCleared &) = delete;

private:
    XTavroWriter *writer;
};

}  // namespace

bool AnnotCoveredBox(EngineDocument *doc, const PageAnnotation &a, double *box) {
    const double *q = a.rect;
    const double r[4] = {std::min(q[0], q[2]), std::min(q[1], q[3]), std::max(q[0], q[2]), std::max(q[1], q[3])};
    const bool rectFinite = std::all_of(r, r + 4, [](double v) { return std::isfinite(v); });
    // The quadrilaterals' bounds, when the annotation has any.
    double quads[4] = {0, 0, 0, 0};
    int points = 0;
    ScopedValue dict, list;
    // An object of this session has no generation yet.
    if (doc && a.ref.num > 0) {
        doc->getXRef()->fetch(a.ref.num, std::max(0, a.ref.gen), &dict);
        if (!dict->isDict()) {
            dict->clear();
            doc->getXRef()->fetch(a.ref.num, a.ref.gen, &dict);
        }
    }
    if (dict->isDict()) dict->dictGetResolved("QuadPoints", &list);
    // Bounded by the array the file gives, pairs only.
    for (int i = 0; list->isArray() && i + 1 < list->arrayGetLength(); i += 2) {
        ScopedValue x, y;
        list->arrayGetResolved(i, &x);
        list->arrayGetResolved(i + 1, &y);
        if (!x->isNumber() || !y->isNumber() || !std::isfinite(x->getNum()) || !std::isfinite(y->getNum())) continue;
        const double px = x->getNum(), py = y->getNum();
        quads[0] = points ? std::min(quads[0], px) : px;
        quads[1] = points ? std::min(quads[1], py) : py;
        quads[2] = points ? std::max(quads[2], px) : px;
        quads[3] = points ? std::max(quads[3], py) : py;
        ++points;
    }
    const bool rectHolds =
        rectFinite && (points == 0 || (quads[0] >= r[0] - kRectSlack && quads[1] >= r[1] - kRectSlack &&
                                       quads[2] <= r[2] + kRectSlack && quads[3] <= r[3] + kRectSlack));
    if (!rectHolds && points == 0) return false;
    std::copy(rectHolds ? r : quads, (rectHolds ? r : quads) + 4, box);
    return true;
}

int ExportAnnotsToPdf(CPDFBook &book, int page, const std::vector<int> &indices, const std::string &path,
                      double margin) {
    UpdateEditingService *editing = UpdateEditingOf(book);
    PageAnnotEditor *annots = AnnotEditorOf(book);
    if (!book.IsOpen() || !book.CanCopy() || !editing || !editing->writer() || !editing->editor() || !annots ||
        path.empty() || indices.empty() || !std::isfinite(margin))
        return 0;
    EngineDocument *source = book.m_renderer->m_doc.get();
    std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
    CPageEditSession session(std::make_unique<CDocUpdateEditor>(editing->editor()->GetTempFolder().c_str()));
    if (!session.OpenBlankDocument(1)) return 0;
    std::vector<ObjRef> refs;
    Bounds bounds;
    int widgets = 0, rotation = 0;
    {
        AnnotPageSelection selected(*annots, page);
        if (!selected.locked()) return 0;
        std::lock_guard<std::recursive_mutex> doc(book.m_renderer->m_docLock);
        DocumentLock lock(*source);
        for (int index : indices) {
            const PageAnnotation *a = annots->GetAnnot(index);
            if (!a || a->ref.num <= 0) continue;
            refs.push_back(a->ref);
            bounds.add(source, a);
            widgets += a->isSubtype("Widget");
        }
        if (DocPage *p = source->getCatalog()->getPage(page)) rotation = p->getRotate();
    }
    if (refs.empty() || !bounds.any) return 0;
    const double *b = bounds.box;
    if (!session.SetFirstPageBoxes(b[0] - margin, b[1] - margin, b[2] + margin, b[3] + margin) ||
        !session.SetFirstPageCropBox(b[0] - margin, b[1] - margin, b[2] + margin, b[3] + margin))
        return 0;
    if (rotation && !session.SetFirstPageRotation(0, rotation)) return 0;
    int copied;
    {
        std::lock_guard<std::recursive_mutex> doc(book.m_renderer->m_docLock);
        DocumentLock lock(*source);
        WriteStateCleared marks(editing->writer());
        copied = session.getEditor()->CopyPageAnnots(1, source, page, &refs, false);
        if (copied > 0 && widgets > 0) session.getEditor()->MergeFormFields(source);
    }
    return copied > 0 ? session.SaveAs(path.c_str(), 1, 0, 0) : 0;
}

int PasteAnnotations(CPDFBook &book, int page, const std::string &path, double x, double y, bool withWidgets) {
    UpdateEditingService *editing = UpdateEditingOf(book);
    PageAnnotEditor *annots = AnnotEditorOf(book);
    if (!book.IsOpen() || !book.CanEditAnnots() || !book.CanModify() || book.m_locked || !editing ||
        !editing->writer() || !editing->editor() || !annots || page < 1 || page > book.m_pageCount ||
        !std::isfinite(x) || !std::isfinite(y))
        return 0;
    CDocUpdateEditor *editor = editing->editor();
    int result = 0;
    {
        std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
        // Read as any outside document is: the engine's own checks only.
        std::unique_ptr<EngineDocument> source(editor->OpenOtherDocument(path.c_str(), false));
        if (!source || !source->isOk() || source->getPageCount() < 1) return 0;
        std::vector<ObjRef> refs;
        Bounds bounds;
        int widgets = 0;
        {
            DocumentLock lock(*source);
            DocPage *p = source->getCatalog()->getPage(1);
            PageAnnotationList *list = p ? p->getAnnotList(true) : nullptr;
            const int count = list ? std::min(list->getCount(), kMaxPastedAnnots) : 0;
            for (int i = 0; i < count; ++i) {
                const PageAnnotation *a = list->getAnnot(i);
                const char *kind = a ? a->getSubtypeName() : nullptr;
                if (!kind || a->ref.num <= 0 || (!withWidgets && a->isSubtype("Widget")) ||
                    std::any_of(std::begin(kNotPasted), std::end(kNotPasted),
                                [&](const char *k) { return !strcmp(k, kind); }))
                    continue;
                refs.push_back(a->ref);
                bounds.add(source.get(), a);
                widgets += a->isSubtype("Widget");
            }
        }
        if (refs.empty()) return 0;
        int copied;
        {
            std::lock_guard<std::recursive_mutex> doc(book.m_renderer->m_docLock);
            DocumentLock lock(*source);
            copied = editor->CopyPageAnnots(page, source.get(), 1, &refs, false);
            if (copied > 0 && widgets > 0 && editor->MergeFormFields(source.get()) > 0) result = kPastedWithFields;
        }
        if (copied <= 0) return 0;
        result += copied;
        // The copies are the last entries of the page: moved into place.
        AnnotPageSelection selected(*annots, page);
        const double dx = bounds.any ? x - bounds.box[0] : 0, dy = bounds.any ? y - bounds.box[1] : 0;
        for (int i = std::max(0, selected.count() - copied); i < selected.count(); ++i) {
            if (dx != 0 || dy != 0) annots->MoveAnnot(i, dx, dy);
            double r[4];
            if (annots->GetRect(i, &r[0], &r[1], &r[2], &r[3])) annots->AddChange(page, 1, r[0], r[1], r[2], r[3]);
        }
    }
    if (result > kPastedWithFields && book.m_formModel) {
        std::lock_guard<std::recursive_mutex> doc(book.m_renderer->m_docLock);
        book.m_formModel->Clear();
        book.m_formModel->Attach(book.m_renderer->m_doc.get());
    }
    AnnotationsImported(book);
    return result;
}

}  // namespace tavro
