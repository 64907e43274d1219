// Pages between documents: an empty page added, ranges of pages written
// out as a new document or brought in from a file, and the areas of one
// page written out as a small cropped document of their own.
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/CachedBlockStream.h"
#include "core/XRefTable.h"
#include "document/AnnotValues.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"
#include "pageedit/PathList.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EditorPages.h"

using tavro::ScopedValue;

namespace {

// Crop boxes are rounded outwards to hundredths of a unit.
// The size hint of the temporary stream an export without a path fills.
constexpr int kExportStreamMiB = 4;
constexpr double kBoxSteps = 100;

void RoundOutwards(TBox &b) {
    b.x0 = std::floor(kBoxSteps * b.x0) / kBoxSteps;
    b.y0 = std::floor(kBoxSteps * b.y0) / kBoxSteps;
    b.x1 = std::ceil(kBoxSteps * b.x1) / kBoxSteps;
    b.y1 = std::ceil(kBoxSteps * b.y1) / kBoxSteps;
}

bool BoxesMeet(const TBox &a, const TBox &b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

// The annotations of a source page to copy (pop-ups come with their
// parents): all of them, or with bounds those whose Rect meets the bounds
// and one of the boxes. A dictionary stored in Annots itself is named
// -(position + 1). redact, when given, is set when a Redact mark is among
// them.
std::vector<ObjRef> AnnotsToCopy(EngineDocument *source, int page, const TBox *bounds, const std::vector<TBox> *boxes,
                                 bool *redact) {
    std::vector<ObjRef> list;
    const ObjRef *ref = source->getCatalog()->getPageRef(page);
    if (!ref) return list;
    XRefTable *xref = source->getXRef();
    ScopedValue dict, annots;
    xref->fetch(ref->num, ref->gen, &dict);
    if (dict->isDict()) dict->dictGetResolved("Annots", &annots);
    for (int i = 0; annots->isArray() && i < annots->arrayGetLength(); ++i) {
        ScopedValue raw, annot, subtype, rect;
        annots->arrayGetRaw(i, &raw);
        annots->arrayGetResolved(i, &annot);
        if (!annot->isDict()) continue;
        annot->dictGetResolved("Subtype", &subtype);
        if (bounds) {
            if (subtype->isName("Popup")) continue;
            annot->dictGetResolved("Rect", &rect);
            if (!rect->isArray() || rect->arrayGetLength() != 4) continue;
            double r[4];
            for (int k = 0; k < 4; ++k) {
                ScopedValue n;
                rect->arrayGetResolved(k, &n);
                r[k] = n->isNumber() ? n->getNum() : 0;
            }
            const TBox box(std::fmin(r[0], r[2]), std::fmin(r[1], r[3]), std::fmax(r[0], r[2]), std::fmax(r[1], r[3]));
            if (!BoxesMeet(box, *bounds)) continue;
            if (boxes && std::none_of(boxes->begin(), boxes->end(), [&](const TBox &b) { return BoxesMeet(box, b); }))
                continue;
        }
        if (redact && subtype->isName("Redact")) *redact = true;
        list.push_back(raw->isRef() ? raw->getRef() : ObjRef{-(i + 1), 0});
    }
    return list;
}

// Source pages onto the editor's pages first, first + 1, ... (which
// exist): every page is in place before any annotation is copied, so that
// links between them land on the copies; then the fields of copied
// widgets and a balanced page tree.
bool CopyPagesOnto(CDocUpdateEditor *editor, EngineDocument *source, const std::vector<int> &pages, int first) {
    for (size_t i = 0; i < pages.size(); ++i)
        if (!editor->ReplacePageContent(first + int(i), source, pages[i])) return false;
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::vector<ObjRef> annots = AnnotsToCopy(source, pages[i], nullptr, nullptr, nullptr);
        if (!annots.empty() && !editor->CopyPageAnnots(first + int(i), source, pages[i], &annots, false)) return false;
    }
    return editor->MergeFormFields(source) && editor->RebuildPageTree(nullptr, 0, 0);
}

// Clears the copy marks of the source's writer for one scope, at both ends.
class SourceMarks {
public:
    explicit SourceMarks(XTavroWriter *w) : writer(w) { writer->ClearWriteState(); }
    ~SourceMarks() { writer->ClearWriteState(); }
    SourceMarks(const SourceMarks &) = delete;
    SourceMarks &operator=(const SourceMarks &) = delete;

private:
    XTavroWriter *writer;
};

// Callback-mode output into a temporary stream.
int32_t WriteToStream(void *context, const uint8_t *bytes, int32_t count) {
    return static_cast<CachedBlockStream *>(context)->write(reinterpret_cast<const char *>(bytes), count);
}
void RewindStream(void *context) { static_cast<CachedBlockStream *>(context)->seekTo(0); }

}  // namespace

std::vector<int> PagesOfRanges(const std::vector<int> &ranges, int n) {
    std::vector<int> pages;
    for (size_t k = 0; k + 1 < ranges.size(); k += 2) {
        const int last = ranges[k + 1] >= 1 && ranges[k + 1] <= n ? ranges[k + 1] : n;
        const int first = std::min(n, std::max(1, ranges[k]));
        for (int p = first; p <= last; ++p) pages.push_back(p);
    }
    return pages;
}

std::unique_ptr<CPageEditSession> CPageEditSession::privateSession() const {
    return std::make_unique<CPageEditSession>(std::make_unique<CDocUpdateEditor>(tempFolder().c_str()));
}

int CPageEditSession::InsertBlankPage(int position) {
    if (!document || !document->isOk() || !writer || !editor || document->getPageCount() < 1) return 0;
    std::lock_guard<EngineDocument> hold(*document);
    const int pos = std::min(document->getPageCount(), std::max(0, position));
    DocPage *model = tavro::LoadedPage(document, pos == 0 ? 1 : pos);
    if (!model) return 0;
    XRefTable *xref = document->getXRef();
    PDFValue dict, resources, procSet;
    dict.initDict(xref);
    dict.getDict()->set("Type", tavro::NameValue("Page"));
    dict.getDict()->set("MediaBox", tavro::MakeRealArray(xref, model->getMediaBox(), 4));
    dict.getDict()->set("CropBox", tavro::MakeRealArray(xref, model->getCropBox(), 4));
    dict.getDict()->set("Rotate", tavro::IntValue(model->getRotate()));
    resources.initDict(xref);
    procSet.initArray(xref);
    procSet.arrayAppend(tavro::NameValue("PDF"));
    resources.getDict()->set("ProcSet", procSet);
    dict.getDict()->set("Resources", resources);
    XPDObj *page = writer->NewObject();
    page->SetValue(dict);
    const int r = editor->InsertPageAt(pos, page->srcNum, page->srcGen);
    if (!r) writer->DeleteObjectByNumber(page->srcNum, page->srcGen);
    return r;
}

int CPageEditSession::ExportPageRanges(const std::vector<int> &ranges, const char *path) {
    if (!document || !document->isOk() || !editor || !writer || ranges.size() < 2) return 0;
    const std::vector<int> pages = PagesOfRanges(ranges, document->getPageCount());
    if (pages.empty()) return 0;
    std::unique_ptr<CPageEditSession> out = privateSession();
    if (!out->OpenBlankDocument(0)) return 0;
    for (size_t i = 1; i < pages.size(); ++i)
        if (!out->InsertBlankPage(int(i))) return 0;
    bool ok;
    {
        std::lock_guard<EngineDocument> hold(*document);
        SourceMarks marks(writer);
        ok = CopyPagesOnto(out->editor, document, pages, 1);
    }
    if (!ok) return 0;
    if (path) return out->Save(path);
    // Without a path, into a temporary stream that this session's editor
    // hands out as a handle (1000 or more).
    std::unique_ptr<CachedBlockStream> stream = editor->NewTempStream(PDFValue(), kExportStreamMiB);
    if (!stream) return 0;
    auto buffer = std::make_unique<XBuffer>();
    buffer->InitCallback(XBufferSink{WriteToStream, RewindStream, stream.get()});
    out->writer->SetOutput(std::move(buffer));
    const int written = out->writer->Write();
    out->writer->SetOutput(nullptr);
    if (written != xwOk) return 0;
    stream->seekTo(0);
    // The taker of the handle owns the stream.
    return editor->AddHandle(stream.release());
}

int CPageEditSession::InsertPagesFromFile(int position, const char *path, const std::vector<int> *ranges) {
    if (!document || !document->isOk() || !editor || !writer || !path || document->getPageCount() < 1) return 0;
    std::unique_ptr<EngineDocument> source(editor->OpenOtherDocument(path, false));
    if (!source || !source->isOk() || source->getPageCount() < 1) return 0;
    std::vector<int> pages;
    if (ranges && ranges->size() >= 2) {
        pages = PagesOfRanges(*ranges, source->getPageCount());
    } else {
        for (int p = 1; p <= source->getPageCount(); ++p) pages.push_back(p);
    }
    if (pages.empty()) return 0;
    const int pos = std::min(document->getPageCount(), std::max(0, position));
    for (size_t i = 0; i < pages.size(); ++i)
        if (!InsertBlankPage(pos + int(i))) return 0;
    // The caller holds the document's lock for the whole command.
    return CopyPagesOnto(editor, source.get(), pages, pos + 1) ? 1 : 0;
}

int CPageEditSession::ExportPageAreas(int page, const std::vector<TBox> *boxes,
                                      const std::vector<TPathList *> *pathLists, const char *path, double margin) {
    if (!document || !document->isOk() || !writer || !path) return 0;
    if (page < 1 || page > document->getPageCount()) return 0;
    const bool lists = pathLists != nullptr;
    if (lists ? pathLists->empty() : !boxes || boxes->empty()) return 0;
    std::vector<TBox> areaBoxes;
    if (lists) {
        for (TPathList *l : *pathLists)
            if (l) areaBoxes.push_back(l->GetBounds());
    } else {
        areaBoxes = *boxes;
    }
    if (areaBoxes.empty()) return 0;
    TBox bounds = BoundsOfRects(areaBoxes);
    RoundOutwards(bounds);

    std::unique_ptr<CPageEditSession> out = privateSession();
    if (!out->OpenBlankDocument(1)) return 0;
    bool ok;
    {
        std::lock_guard<EngineDocument> hold(*document);
        SourceMarks marks(writer);
        bool redact = false;
        const std::vector<ObjRef> annots = AnnotsToCopy(document, page, &bounds, &areaBoxes, &redact);
        // A mark not yet applied still shows what it is to hide: its area
        // is not written out.
        if (redact) return 0;
        XRefTable *src = document->getXRef();
        OptContentConfig *oc = document->getOptContentConfig();
        if (oc && oc->getGroupCount() > 0) {
            // The layers come along.
            PDFValue copy;
            XPDObj *root =
                out->writer->EditObject(out->document->getXRef()->getRootNum(), out->document->getXRef()->getRootGen());
            if (root && root->value.isDict() &&
                out->editor->CopyObjectDeep(src, *document->getCatalog()->getOCProperties(), &copy, nullptr)) {
                // The new document's own configuration stays without
                // groups while it is rewritten: every layer counts as shown.
                root->value.getDict()->set("OCProperties", copy);
            } else {
                copy.clear();
            }
        }
        ok = out->editor->ReplacePageContent(1, document, page) != 0;
        if (ok && !annots.empty()) ok = out->editor->CopyPageAnnots(1, document, page, &annots, false) != 0;
    }
    if (ok)
        ok = lists ? out->CropFirstPageToPathLists(*pathLists, margin) : out->CropFirstPageToRects(areaBoxes, margin);
    if (ok) ok = out->RewritePageContent(lists ? nullptr : &areaBoxes, pathLists, 1, 0, 1) != 0;
    if (ok) ok = out->SaveAs(path, 1, 1, 1) > 0;
    return ok ? 1 : 0;
}

int CPageEditSession::cropFirstPage(const TBox &bounds, const TPathList &area, double margin) {
    std::lock_guard<EngineDocument> hold(*document);
    tavro::XRefLockHolder fetchLock(document->getXRef());
    DocPage *page = tavro::LoadedPage(document, 1);
    const ObjRef *ref = document->getCatalog()->getPageRef(1);
    XPDObj *obj = page && ref ? writer->EditObject(ref->num, ref->gen) : nullptr;
    if (!obj || !obj->value.isDict()) return 0;
    TBox box = bounds;
    RoundOutwards(box);
    box = TBox(box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin);
    // Within the page's crop box; every box of the page becomes this one,
    // and the bleed, trim and art boxes default to it.
    PageProperties *props = page->getProperties();
    const double *crop = props->cropBox;
    const double b[4] = {std::max(box.x0, crop[0]), std::max(box.y0, crop[1]), std::min(box.x1, crop[2]),
                         std::min(box.y1, crop[3])};
    for (double *target : {props->cropBox, props->mediaBox, props->bleedBox, props->trimBox, props->artBox})
        std::copy(b, b + 4, target);
    props->haveCropBox = 1;
    PDFDict *dict = obj->value.getDict();
    XRefTable *xref = document->getXRef();
    dict->set("CropBox", tavro::MakeRealArray(xref, b, 4));
    dict->set("MediaBox", tavro::MakeRealArray(xref, b, 4));
    for (const char *key : {"BleedBox", "TrimBox", "ArtBox"}) dict->remove(key);
    std::string clip = "q\n";
    WritePathListOperators(clip, area, 0);
    clip += "W n\n";
    const bool before = editor->PrependPageContent(1, dict, clip, nullptr) != nullptr;
    const bool after = editor->AppendPageContent(1, dict, "Q\n", nullptr, false) != nullptr;
    return before && after ? 1 : 0;
}

int CPageEditSession::CropFirstPageToRects(std::vector<TBox> &rects, double margin) {
    if (!document || !document->isOk() || !writer || !editor || rects.empty() || document->getPageCount() < 1) return 0;
    const TBox bounds = BoundsOfRects(rects);
    // One outline per rectangle, all the same way round: under the
    // non-zero rule overlapping ones clip to their union.
    std::unique_ptr<TPathList> area = PathListFromRects(rects);
    return cropFirstPage(bounds, *area, margin);
}

int CPageEditSession::CropFirstPageToPathLists(const std::vector<TPathList *> &lists, double margin) {
    if (!document || !document->isOk() || !writer || !editor || lists.empty() || document->getPageCount() < 1) return 0;
    std::vector<TBox> boxes;
    for (TPathList *l : lists)
        if (l) boxes.push_back(l->GetBounds());
    std::unique_ptr<TPathList> area = UnionOfPathLists(lists);
    if (boxes.empty() || !area) return 0;
    return cropFirstPage(BoundsOfRects(boxes), *area, margin);
}
