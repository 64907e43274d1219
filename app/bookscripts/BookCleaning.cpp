#include "bookscripts/BookCleaning.h"

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/book/EditorAnnotService.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/UpdateEditingService.h"
#include "bookscripts/BookFormModel.h"
#include "core/DynString.h"
#include "core/PDFValue.h"
#include "core/StrHash.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "forms/CFormModel.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EmbeddedFileTree.h"

namespace tavro {
namespace {

// What every cleaning needs: the open document, its writer and editor.
struct Cleaning {
    explicit Cleaning(CPDFBook &b) : book(b) {
        UpdateEditingService *editing = UpdateEditingOf(book);
        if (!book.IsOpen() || !editing || !editing->writer() || !editing->editor()) return;
        document = book.m_renderer->m_doc.get();
        writer = editing->writer();
        editor = editing->editor();
        book.CancelBackgroundWork();
    }
    bool usable() const { return document != nullptr; }
    XRefTable *xref() const { return document->getXRef(); }

    CPDFBook &book;
    EngineDocument *document = nullptr;
    XTavroIncrementalWriter *writer = nullptr;
    CDocUpdateEditor *editor = nullptr;
};

bool IsObject(const PDFValue &v) { return v.isRef() || v.isXPDObj(); }

// Whether the document still reaches the object a removed entry named: a
// damaged file may name its page tree as Info, which must then stay.
bool StillReached(XRefTable *xref, const PDFValue &raw) {
    return raw.isRef() && ReachableObjects(xref).count(raw.getRefNum()) > 0;
}

// The pages and what is drawn from them again, after something went.
void Cleaned(CPDFBook &book, bool annotations) {
    book.DropContentCaches();
    if (annotations && book.m_annotManager) {
        book.m_annotManager->Reset();
        book.m_annotManager->LoadPageAnnots(book.IsPlayerBook());
    }
    book.FlushAnnotChanges();
}

int RemoveFieldsOf(CFormModel *model) {
    int removed = 0;
    for (int n = model->GetFieldCount() - 1; n >= 0; --n)
        for (int m = model->GetWidgetCount(n) - 1; m >= 0; --m)
            removed += model->RemoveFieldOfWidget(model->GetWidgetObjNum(n, m)) > 0;
    return removed;
}

// Subtype names as a set for the annotation editor's collection.
class SubtypeSet {
public:
    SubtypeSet(std::initializer_list<const char *> names) : set(true, kBuckets) {
        void *const member = reinterpret_cast<void *>(intptr_t(1));
        for (const char *name : names) set.add(DynString::fromCStr(name), member);
    }
    const StrHash *get() const { return &set; }

private:
    static constexpr int kBuckets = 17;
    StrHash set;
};

}  // namespace

bool RemoveMetadata(CPDFBook &book) {
    Cleaning c(book);
    if (!c.usable()) return false;
    std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
    std::lock_guard<std::recursive_mutex> doc(book.m_renderer->m_docLock);
    const ObjRef root = c.xref()->getRoot();
    XPDObj *catalog = c.writer->EditObject(root.num, root.gen);
    if (!catalog || !catalog->value.isDict()) return false;
    ScopedValue raw;
    catalog->value.dictGetRaw("Metadata", &raw);
    const bool had = IsObject(raw.get());
    catalog->value.getDict()->remove("Metadata");
    if (had && !StillReached(c.xref(), raw.get())) c.writer->DeleteObject(raw.get());
    c.document->getCatalog()->reloadMetadata();
    if (had) book.m_modified = 1;
    return had;
}

bool RemoveDocInfo(CPDFBook &book) {
    Cleaning c(book);
    if (!c.usable()) return false;
    std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
    std::lock_guard<std::recursive_mutex> doc(book.m_renderer->m_docLock);
    PDFValue *trailer = c.xref()->getTrailerDict();
    if (!trailer->isDict()) return false;
    ScopedValue raw;
    trailer->dictGetRaw("Info", &raw);
    if (!IsObject(raw.get())) return false;
    trailer->getDict()->remove("Info");
    book.m_modified = 1;
    if (StillReached(c.xref(), raw.get())) return true;
    // The writer's Info stays as an emptied, deleted object in its trailer
    // entries, so that a save stamping its date finds no dictionary to make
    // again. The writer may hold the source's Info untouched: its live copy
    // is the one to delete.
    XPDObj *info = c.writer->GetInfoDict();
    if (info && info->state == xpdUntouched && info->document == c.document && info->srcGen >= 0)
        info = c.writer->EditObject(info->srcNum, info->srcGen);
    if (!info && raw->isRef()) info = c.writer->EditObject(raw->getRefNum(), raw->getRefGen());
    if (info) {
        info->value.clear();
        info->value.initNull();
        c.writer->MarkDeleted(info);
        PDFValue ref;
        c.writer->SetTrailerEntry("Info", *ref.initXPDObj(info));
    } else {
        c.writer->DeleteObject(raw.get());
    }
    // The writer counts no deletion as a pending edit: the catalog goes
    // into the update with it, so that the update is written.
    const ObjRef root = c.xref()->getRoot();
    c.writer->EditObject(root.num, root.gen);
    return true;
}

int RemoveFormFields(CPDFBook &book) {
    Cleaning c(book);
    CFormModel *model = FormModelOf(book);
    if (!c.usable() || !model) return 0;
    int removed;
    {
        std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
        removed = RemoveFieldsOf(model);
    }
    if (removed > 0) {
        Cleaned(book, true);
        FlushFormChanges(book);
    }
    return removed;
}

int RemoveAttachments(CPDFBook &book) {
    Cleaning c(book);
    if (!c.usable()) return 0;
    CEmbeddedFileTree tree;
    tree.document = c.document;
    tree.editor = c.editor;
    tree.writer = c.writer;
    int count;
    {
        std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
        std::lock_guard<std::recursive_mutex> doc(book.m_renderer->m_docLock);
        count = tree.GetCount();
        for (int i = count - 1; i >= 0; --i) tree.Remove(i);
    }
    if (count > 0) {
        book.m_modified = 1;
        if (book.m_embeddedFiles) book.LoadEmbeddedFiles(c.document);
    }
    return count;
}

int RemoveThumbsAndMetadata(CPDFBook &book, bool thumbnails, bool pageMetadata) {
    Cleaning c(book);
    if (!c.usable()) return 0;
    int removed = 0;
    {
        std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
        std::lock_guard<std::recursive_mutex> doc(book.m_renderer->m_docLock);
        if (thumbnails) removed += c.editor->RemoveThumbnails();
        if (pageMetadata) removed += c.editor->RemoveMetadataStreams();
    }
    if (removed > 0) book.m_modified = 1;
    return removed;
}

int RemoveAnnotsOfKinds(CPDFBook &book, int groups) {
    Cleaning c(book);
    PageAnnotEditor *editor = AnnotEditorOf(book);
    if (!c.usable() || !editor || !editor->document() || groups == 0) return 0;
    static const std::initializer_list<const char *> kLinksAndMedia = {"Link",  "Screen",    "Movie",
                                                                       "Sound", "RichMedia", "3D"};
    const SubtypeSet widgets{"Widget"}, attachments{"FileAttachment"}, media(kLinksAndMedia);
    const SubtypeSet notComments{"Widget",    "Link",           "Screen", "Movie", "Sound",
                                 "RichMedia", "FileAttachment", "3D",     "Redact"};
    struct Group {
        int flag;
        const SubtypeSet *subtypes;
        bool inSet;
    };
    const Group order[] = {{kAnnotGroupFields, &widgets, true},
                           {kAnnotGroupAttachments, &attachments, true},
                           {kAnnotGroupLinksAndMedia, &media, true},
                           {kAnnotGroupComments, &notComments, false}};
    int removed = 0;
    {
        std::lock_guard<std::recursive_mutex> render(book.m_renderLock);
        // Fields leave the form with their widgets, so that no field names
        // a widget that is gone.
        if ((groups & kAnnotGroupFields) && FormModelOf(book)) removed += RemoveFieldsOf(FormModelOf(book));
        const int pages = book.m_pageCount;
        for (int page = 1; page <= pages; ++page) {
            AnnotPageSelection selected(*editor, page);
            if (!selected.locked()) continue;
            DocumentLock lock(*c.document);
            for (const Group &g : order) {
                if (!(groups & g.flag)) continue;
                const std::vector<PageAnnotation *> found =
                    PageAnnotEditor::CollectAnnotsOfSubtypes(c.document, page, g.subtypes->get(), g.inSet);
                if (!found.empty()) removed += editor->RemoveAnnots(page, found);
            }
        }
    }
    if (removed > 0) {
        Cleaned(book, true);
        if ((groups & kAnnotGroupFields) && book.m_formModel) {
            book.m_formModel->Clear();
            book.m_formModel->Attach(c.document);
        }
    }
    return removed;
}

}  // namespace tavro
