#pragma once
// The annotation editing service: reads and changes the annotation
// dictionaries of one selected page at a time through the incremental
// writer, and records every changed page rectangle for repainting.
//
// The protocol is index based: SelectPage takes the editor's lock and makes
// the page's annotation list current, indices address that list, and
// ReleasePage leaves. A selection may be nested on the thread that holds it
// (the book's flush selects a page inside an edit): the inner release gives
// the outer page and list back. SelectPage answers 0 both when it failed
// (no lock taken) and when the page has no annotations (lock held); the
// selection guard below knows which.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "annotations/model/PageAnnotLookup.h"

class CDocUpdateEditor;
class DynString;
class StrHash;
class EngineDocument;
class PageAnnotation;
class PageAnnotationList;
class XPDObjBase;
namespace tavro {
class PendingEdits;
struct DynStringDelete {
    void operator()(DynString *s) const;
};
}  // namespace tavro

// One changed page rectangle: kinds 0 and 1 change the rendered page, kind 2
// needs only a repaint of the window.
struct AnnotChangeRecord {
    int32_t page = 0;
    double rect[4] = {0, 0, 0, 0};
    int32_t kind = 1;
};

class PageAnnotEditor {
public:
    // Annotations with any of these engine bits are never recorded.
    static constexpr uint32_t kUnrecordedMask = 0x1c000;
    static constexpr uint32_t kLayerDrawn = 0x1000;
    static constexpr uint32_t kOverlayKind = 0x2000;
    static constexpr uint32_t kPdfFlagBits = 0xfff;

    PageAnnotEditor();
    ~PageAnnotEditor();
    PageAnnotEditor(const PageAnnotEditor &) = delete;
    PageAnnotEditor &operator=(const PageAnnotEditor &) = delete;

    // editor may be null (no appearance fonts); the writer is the
    // document's own (its cross-reference table's).
    int Attach(EngineDocument *document, CDocUpdateEditor *editor);
    void Detach();

    // --- selection
    int SelectPage(int page) { return SelectPage(page, nullptr); }
    // *selected: whether the lock was taken (the page exists).
    int SelectPage(int page, bool *selected);
    // 1, or 0 when no document is bound or this thread holds no selection.
    int ReleasePage();
    // Whether this thread holds a selection.
    bool HoldsSelection() const;
    int CurrentPage() const { return m_currentPage; }

    // --- lookups (a page selected)
    int GetAnnotCount() const;
    PageAnnotation *GetAnnot(int index) const;
    const DynString *GetAnnotSubtype(int index) const;
    int GetAnnotObjNum(int index) const;
    int FindAnnotByObjNum(int objNum) const;
    // The name compares with equal length and bytes.
    int FindAnnotByName(const std::string &name, bool takeDocumentLock) const;
    int IsVisible(int index) const;
    int SetHiddenInView(int index, bool hide);
    int MarkLayerDrawn(int index);
    // 1 when the toggle-layer bit was newly set; a highlight gets its
    // appearance built again.
    int MarkToggleLayer(int index);
    int CountAllAnnots();
    // The first page from start (1 when start is below 1) with an
    // annotation whose Subtype is a key of subtypes, else 0.
    int FindPageWithSubtypes(int start, const StrHash *subtypes);
    // The writer object of page's Annots array: a direct array moves into a
    // new object, a page without one gets an empty one. The caller holds
    // the document lock.
    XPDObjBase *GetPageAnnotsArray(int page);

    // --- removal (the caller holds the document lock unless stated).
    // Removal unlinks only, and keeps the objects for ReinsertAnnot, when
    // the engine configuration's host flag is on (the book's undo stack).
    // Takes the document lock; 0 when out of range.
    int RemoveAnnot(int index);
    // The annotation with its pop-up and its replies (group members stay);
    // the number of entries removed and objects deleted.
    int DeleteAnnotObject(PageAnnotation *annot);
    int UnlinkAnnotTree(PageAnnotationList *list, XPDObjBase *annots, int32_t num, int32_t gen);
    // All of them with what belongs to them in one pass; no change records.
    int RemoveAnnots(int page, const std::vector<PageAnnotation *> &annots);
    // Puts the object back on the selected page at position (clamped);
    // takes the document lock; the object number, 0 on failure.
    int ReinsertAnnot(int position, int32_t objNum);
    // The count of comment replies to the annotation at index; their numbers
    // go to out while capacity lasts. Takes the document lock.
    int GetReplies(int index, int32_t *out, int capacity);
    // The page's annotations whose Subtype is (inSet) or is not a key of
    // subtypes, in list order; annotations without a Subtype in neither.
    static std::vector<PageAnnotation *> CollectAnnotsOfSubtypes(EngineDocument *doc, int page, const StrHash *subtypes,
                                                                 bool inSet = true);

    // The T of new annotations, a PDF text string (taken over; null clears).
    void SetDefaultAuthor(DynString *author);
    const DynString *DefaultAuthor() const { return m_defaultAuthor.get(); }

    // --- edits
    // F, the low bits of the engine's flag word; 0 when out of range.
    uint32_t GetFlags(int index) const;
    // Replaces F and writes it; 0 when unchanged. Takes the document lock.
    int SetFlags(int index, uint32_t flags);
    // The annotation's writer object, M stamped unless it is a widget.
    XPDObjBase *GetEditableDict(PageAnnotation *annot, bool stampModified);
    int RecordAnnotChange(PageAnnotation *annot, bool forceChanged);
    int AddChange(int page, int kind, double x0, double y0, double x1, double y1);
    void ResetChanges();
    std::vector<AnnotChangeRecord> Changes() const;

    EngineDocument *document() const { return m_document; }
    CDocUpdateEditor *updateEditor() const { return m_updateEditor; }
    tavro::PendingEdits *writer() const { return m_writer; }

private:
    struct Selection {
        PageAnnotationList *list = nullptr;
        int page = 0;
    };
    static int KindOf(uint32_t flags, bool forced);
    void RecordUnlessUnrecorded(const PageAnnotation *annot);
    // A page whose Annots is now empty loses the entry and the array object.
    void RemoveEmptyAnnots(int page, XPDObjBase *annots);

    EngineDocument *m_document = nullptr;
    CDocUpdateEditor *m_updateEditor = nullptr;
    tavro::PendingEdits *m_writer = nullptr;
    std::unique_ptr<DynString, tavro::DynStringDelete> m_defaultAuthor;
    PageAnnotationList *m_currentList = nullptr;
    int m_currentPage = 0;
    // The outer selections of this thread, innermost last.
    std::vector<Selection> m_outer;
    std::recursive_mutex m_lock;
    // Read by other threads to learn that they hold no selection.
    std::atomic<std::thread::id> m_owner{};
    std::atomic<int> m_depth{0};
    mutable std::mutex m_changeLock;
    std::vector<AnnotChangeRecord> m_changes;
};

namespace tavro {

// A page selected for as long as the guard lives; released only when the
// selection took the lock.
class AnnotPageSelection {
public:
    AnnotPageSelection(PageAnnotEditor &editor, int page);
    ~AnnotPageSelection();
    AnnotPageSelection(const AnnotPageSelection &) = delete;
    AnnotPageSelection &operator=(const AnnotPageSelection &) = delete;
    bool locked() const { return m_locked; }
    int count() const { return m_count; }

private:
    PageAnnotEditor &m_editor;
    bool m_locked = false;
    int m_count = 0;
};

// The manager's page lookups over the editing service.
class EditorPageLookup : public PageAnnotLookup {
public:
    explicit EditorPageLookup(PageAnnotEditor &editor) : m_editor(editor) {}
    int SelectPage(int page) override;
    void ReleasePage() override { m_editor.ReleasePage(); }
    int FindAnnotByObjNum(int objNum) override { return m_editor.FindAnnotByObjNum(objNum); }
    int SetHiddenInView(int index, bool hidden) override { return m_editor.SetHiddenInView(index, hidden); }

private:
    PageAnnotEditor &m_editor;
};

}  // namespace tavro
