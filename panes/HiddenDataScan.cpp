#include "panes/HiddenDataScan.h"

#include <initializer_list>
#include <memory>
#include <mutex>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/UpdateEditingService.h"
#include "bookscripts/BookFormModel.h"
#include "bookscripts/BookPageEdits.h"
#include "core/DynString.h"
#include "core/PDFValue.h"
#include "core/StrHash.h"
#include "core/Stream.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "forms/CFormModel.h"
#include "writer/update/EditorPages.h"
#include "writer/update/EmbeddedFileTree.h"

namespace tavro {
namespace {

// Resources nest forms in forms: deeper than this is not walked (the
// visited set already ends cycles).
constexpr int kMaxResourceDepth = 64;

class SubtypeNames {
public:
    SubtypeNames(std::initializer_list<const char *> names) : set_(true, kBuckets) {
        for (const char *name : names) set_.add(DynString::fromCStr(name), reinterpret_cast<void *>(intptr_t(1)));
    }
    const StrHash *get() const { return &set_; }

private:
    static constexpr int kBuckets = 17;
    StrHash set_;
};

// An indirect value's identity: its object number, or for a new object of
// the writer its address.
bool KeyOf(const PDFValue &v, uint64_t *key) {
    if (v.isRef()) {
        *key = uint32_t(v.getRefNum());
        return true;
    }
    if (v.isXPDObj() && v.getXPDObj()) {
        const XPDObjBase *obj = v.getXPDObj();
        *key = obj->srcNum > 0 ? uint64_t(uint32_t(obj->srcNum)) : uint64_t(reinterpret_cast<uintptr_t>(obj)) << 1 | 1;
        return true;
    }
    return false;
}

const PDFDict *DictOf(const PDFValue &v) {
    if (v.isDict()) return v.getDict();
    if (v.isStream() && v.getStream()) return v.getStream()->getDict();
    return nullptr;
}

bool Present(const PDFDict *d, const char *key) {
    ScopedValue v;
    d->getRaw(key, &v);
    return !v->isNull() && !v->isNone();
}

}  // namespace

int PageFindings::count() const {
    return int(metadata) + int(thumb) + int(invisible) + int(hiddenLayers) + int(images) + int(fileAttachments) +
           int(widgets) + int(linksOrMedia) + int(markup);
}

DocumentFindings ScanDocument(CPDFBook &book) {
    DocumentFindings out;
    UpdateEditingService *editing = UpdateEditingOf(book);
    if (!book.IsOpen()) return out;
    EngineDocument *doc = book.m_renderer->m_doc.get();
    {
        std::lock_guard<std::recursive_mutex> hold(book.m_renderer->m_docLock);
        std::unique_ptr<DynString> metadata(doc->getCatalog()->readMetadata());
        out.metadata = metadata && metadata->getLength() > 0;
        ScopedValue info;
        doc->getXRef()->getTrailerDict()->dictGetResolved("Info", &info);
        out.info = info->isDict() && info->getDict()->getLength() > 0;
        if (editing && editing->writer()) {
            CEmbeddedFileTree tree;
            tree.document = doc;
            tree.editor = editing->editor();
            tree.writer = editing->writer();
            out.attachments = tree.GetCount();
        }
    }
    if (CFormModel *model = FormModelOf(book)) out.fields = model->GetFieldCount();
    return out;
}

void HiddenDataScan::Reset() {
    visited_.clear();
    resourceMetadata_.clear();
}

void HiddenDataScan::WalkResources(XRefTable *xref, const PDFValue &resources, int depth) {
    if (!resources.isDict()) return;
    ScopedValue xobjects, states, properties;
    resources.dictGetResolved("XObject", &xobjects);
    if (xobjects->isDict())
        for (int i = 0; i < xobjects->getDict()->getLength(); ++i)
            Walk(xref, xobjects->getDict()->getValueAt(i), depth);
    resources.dictGetResolved("ExtGState", &states);
    if (states->isDict())
        for (int i = 0; i < states->getDict()->getLength(); ++i) {
            ScopedValue state, mask, group;
            states->dictGetResolvedAt(i, &state);
            if (!state->isDict()) continue;
            state->dictGetResolved("SMask", &mask);
            if (!mask->isDict()) continue;
            mask->dictGetRaw("G", &group);
            Walk(xref, group.get(), depth);
        }
    resources.dictGetResolved("Properties", &properties);
    if (properties->isDict())
        for (int i = 0; i < properties->getDict()->getLength(); ++i) {
            ScopedValue entry, metadata;
            properties->dictGetResolvedAt(i, &entry);
            if (!entry->isDict()) continue;
            entry->dictGetRaw("Metadata", &metadata);
            if (uint64_t key; KeyOf(metadata.get(), &key)) resourceMetadata_.insert(key);
        }
}

void HiddenDataScan::Walk(XRefTable *xref, const PDFValue &value, int depth) {
    uint64_t key = 0;
    if (depth > kMaxResourceDepth || !KeyOf(value, &key) || visited_.count(key)) return;
    ScopedValue object;
    value.resolve(xref, &object);
    const PDFDict *dict = DictOf(object.get());
    if (!dict) return;
    visited_.insert(key);
    ScopedValue metadata, subtype;
    dict->getRaw("Metadata", &metadata);
    if (uint64_t m; KeyOf(metadata.get(), &m)) resourceMetadata_.insert(m);
    dict->getResolved("Subtype", &subtype);
    if (subtype->isName("Image")) {
        for (const char *maskKey : {"Mask", "SMask"}) {
            ScopedValue raw, mask;
            dict->getRaw(maskKey, &raw);
            raw->resolve(xref, &mask);
            if (mask->isStream()) Walk(xref, raw.get(), depth + 1);
        }
        return;
    }
    ScopedValue resources;
    dict->getResolved("Resources", &resources);
    WalkResources(xref, resources.get(), depth + 1);
}

PageFindings HiddenDataScan::ScanPage(CPDFBook &book, int page) {
    static const SubtypeNames kAttachments{"FileAttachment"}, kWidgets{"Widget"},
        kMedia{"Link", "Screen", "Movie", "Sound", "RichMedia", "3D"},
        kNotMarkup{"Widget", "Link", "Screen", "Movie", "Sound", "RichMedia", "FileAttachment", "3D"};
    PageFindings out;
    if (!book.IsOpen() || page < 1 || page > book.m_pageCount) return out;
    EngineDocument *doc = book.m_renderer->m_doc.get();
    {
        std::lock_guard<std::recursive_mutex> hold(book.m_renderer->m_docLock);
        XRefTable *xref = doc->getXRef();
        XRefLockHolder fetches(xref);
        DocCatalog *catalog = doc->getCatalog();
        DocPage *docPage = LoadedPage(doc, page);
        const ObjRef *ref = catalog->getPageRef(page);
        if (ref) {
            ScopedValue dict;
            xref->fetch(ref->num, ref->gen, &dict);
            if (dict->isDict()) {
                out.metadata = Present(dict->getDict(), "Metadata");
                out.thumb = Present(dict->getDict(), "Thumb");
            }
        }
        if (docPage) {
            // The page's own resources, inherited ones included; its own
            // Metadata is counted above.
            if (const PDFValue *resources = docPage->getResourceDict()) WalkResources(xref, *resources, 1);
            out.fileAttachments = docPage->findAnnotSubtypeIn(kAttachments.get()) != 0;
            out.widgets = docPage->findAnnotSubtypeIn(kWidgets.get()) != 0;
            out.linksOrMedia = docPage->findAnnotSubtypeIn(kMedia.get()) != 0;
            out.markup = docPage->hasAnnotNotIn(kNotMarkup.get());
        }
    }
    CPageEditSession::PageCounts counts;
    if (MeasurePageContent(book, page, &counts)) {
        out.invisible = counts.clippedObjects > 0;
        out.hiddenLayers = counts.hiddenObjects > 0;
        out.images = counts.imagesSeen > 0;
    }
    return out;
}

}  // namespace tavro
