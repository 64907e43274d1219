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
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "annotations/edit/PageAnnotLookup.h"
#include "core/DynStringPtr.h"

class CDocUpdateEditor;
class Stream;
class StrHash;
class EngineDocument;
class PageAnnotation;
class PageAnnotationList;
class PDFDict;
class PDFValue;
class XPDObjBase;
class XRefTable;
class CTextSelection;
namespace tavro {
class PendingEdits;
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
    // The editor's lock for work over several pages. Locks go in one order:
    // the editor's before the document's (as each selection takes them), so
    // a caller that needs both takes this first.
    std::unique_lock<std::recursive_mutex> HoldEditor() { return std::unique_lock<std::recursive_mutex>(m_lock); }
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
    // The object numbers RemoveAnnot (index) takes off the page with the
    // annotation: its pop-up and its replies (state replies too, group
    // members not), theirs in turn, each once, parents first; the
    // annotation itself is not among them. Takes the document lock.
    std::vector<int32_t> CollectRemovedWith(int index);
    // The count of comment replies to the annotation at index; their numbers
    // go to out while capacity lasts. Takes the document lock.
    int GetReplies(int index, int32_t *out, int capacity);
    // The page's annotations whose Subtype is (inSet) or is not a key of
    // subtypes, in list order; annotations without a Subtype in neither.
    static std::vector<PageAnnotation *> CollectAnnotsOfSubtypes(EngineDocument *doc, int page, const StrHash *subtypes,
                                                                 bool inSet = true);

    // The T of new annotations, a PDF text string (taken over; null clears).
    void SetDefaultAuthor(DynString *author);
    // The same from a name, as a text string; an empty name clears it.
    void SetDefaultAuthorName(const std::u16string &name);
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

    // --- properties (PageAnnotProperties.cpp). Setters take the document
    // lock, change the writer's copy of the dictionary (M stamped unless it
    // is a widget) and build the appearance again where the kind needs it;
    // they give 0 when out of range or when the writer has no copy. Colours
    // are R, G, B in 0..1, a negative component meaning none. Wide texts
    // are UTF-16; an empty one removes the entry.
    // The cached Rect, or with useGeometry the bounds of the points (the
    // result is then that of the geometry read: positive when it has some).
    int GetRect(int index, double *x0, double *y0, double *x1, double *y1, bool useGeometry = false);
    int SetRect(int index, bool useGeometry, double x0, double y0, double x1, double y1);
    int MoveAnnot(int index, double dx, double dy);
    int HasPointGeometry(int index);
    // Up to capacity numbers (x, y pairs) into out; gives the count there is.
    int GetPoints(int index, int capacity, double *out);
    // pointCount x, y pairs; an ink stroke replaces InkList with replace set.
    int SetPoints(int index, const double *points, int pointCount, bool replace);

    int SetAuthor(int index, const std::u16string &text);
    int SetSubject(int index, const std::u16string &text);
    int SetName(int index, const std::string &name);
    int SetContents(int index, const std::u16string &text);
    int SetOverlayText(int index, const std::u16string &text);
    // 0 without a write when Repeat already has that value.
    int SetRepeat(int index, bool repeat);
    tavro::DynStringPtr GetStringValue(int index, const char *key);
    // Removes key, then stores value unless it is null or empty.
    int SetStringValue(int index, const char *key, tavro::DynStringPtr value);
    int SetTextValue(int index, const char *key, const std::u16string &text);
    int RemoveRichContents(int index);
    tavro::DynStringPtr GetNameValue(int index, const char *key);
    // A null or empty name removes the key; a note's or attachment's icon
    // also sizes Rect to the icon.
    int SetNameValue(int index, const char *key, const char *name);
    int GetIntValue(int index, const char *key, int defaultValue);
    // 1 or 0, -1 when absent or not a boolean.
    int GetBoolValue(int index, const char *key);
    int SetBoolValue(int index, const char *key, bool value);
    int GetRefValue(int index, const char *key);

    bool GetColor(int index, double *r, double *g, double *b);
    int SetColor(int index, double r, double g, double b);
    bool GetFillColor(int index, double *r, double *g, double *b);
    int SetFillColor(int index, double r, double g, double b);
    bool GetTextColor(int index, double *r, double *g, double *b);
    int SetTextColor(int index, double r, double g, double b);
    bool GetInteriorColor(int index, double *r, double *g, double *b);
    int SetInteriorColor(int index, double r, double g, double b);
    double GetOpacity(int index);
    int SetOpacity(int index, double opacity);
    // The style code plus 1 (1 solid), 0 when out of range.
    int GetBorderStyle(int index) const;
    double GetBorderWidth(int index) const;
    // The dash count; up to capacity values into out when it is given.
    int GetBorderDash(int index, double *out, int capacity) const;
    // style 0..4 (solid, dashed, beveled, inset, underline), another code
    // keeps S; width written when 0 or more; dashes when dashCount > 0.
    int SetBorder(int index, int style, const double *dashes, int dashCount, double width);
    // which 0 the start, 1 the end.
    tavro::DynStringPtr GetLineEndings(int index, int which);
    int SetLineEndings(int index, const char *start, const char *end);

    tavro::DynStringPtr GetFontName(int index);
    int SetFontName(int index, const char *name);
    int IsUnderlined(int index);
    int SetUnderline(int index, bool on);
    int IsStrikeThrough(int index);
    int SetStrikeThrough(int index, bool on);
    double GetFontSize(int index);
    int SetFontSize(int index, double size);
    double GetLineHeight(int index);
    int SetLineHeight(int index, double height);
    int GetAlignment(int index);
    int SetAlignment(int index, int quadding);
    // Degrees against the page (0..359).
    int GetRotation(int index);
    int SetRotation(int index, int degrees);
    int SetIconCaptionPosition(int index);

    // --- actions (PageAnnotActions.cpp). The annotation forms expect the
    // caller to hold the document lock; the index forms take it. A null or
    // empty trigger is the main action A. action is taken over.
    int SetActionDict(PageAnnotation *annot, const char *trigger, PDFValue action);
    int BuildGoToAction(PageAnnotation *annot, int page);
    int BuildUriAction(PageAnnotation *annot, const std::u16string &uri);
    int BuildNamedAction(PageAnnotation *annot, const char *name);
    int BuildRichMediaExecuteAction(PageAnnotation *annot, const std::string &command, int32_t targetObjNum);
    int BuildHideAction(PageAnnotation *annot, bool hide, int32_t targetObjNum);
    // F always (the name's bytes in UTF-8 when it needs UTF-16), UF as
    // well for such names.
    int BuildLaunchAction(PageAnnotation *annot, const std::u16string &file);
    int BuildRenditionAction(PageAnnotation *annot, const char *trigger, int32_t renditionObjNum, int32_t screenObjNum,
                             int operation, const std::u16string &script);
    int SetGoToAction(int index, int page);
    int SetUriAction(int index, const std::u16string &uri);
    int SetNamedAction(int index, const char *name);
    int SetRichMediaExecuteAction(int index, const std::string &command, int32_t targetObjNum);
    int SetHideAction(int index, bool hide, int32_t targetObjNum);
    int SetLaunchAction(int index, const std::u16string &file);
    int SetRenditionAction(int index, const char *trigger, int32_t renditionObjNum, int32_t screenObjNum, int operation,
                           const std::u16string &script);
    int RemoveActionOf(PageAnnotation *annot, const char *trigger);
    int RemoveAction(int index, const char *trigger);
    // The engine's action dictionary for the trigger, null when none.
    const PDFValue *GetAnnotAction(int index, const char *trigger) const;

    // --- appearances (PageAnnotAppearance.cpp). The caller holds the
    // document lock unless stated. dict is the writer's copy of the
    // annotation dictionary.
    // contentFlag 1 lets the builder fit Rect to the content.
    int RefreshAppearance(PageAnnotation *annot, XPDObjBase *dict, int contentFlag);
    // The built appearance into AP N; 0 when nothing was built.
    int StoreNormalAppearance(PageAnnotation *annot, XPDObjBase *dict, bool stampModified);
    int StoreAppearanceStream(PageAnnotation *annot, XPDObjBase *dict, const char *key, bool forget,
                              bool stampModified);
    // Builds and stores appearances for the page's shown annotations that
    // have none; 1 when one lay on the page. Takes the document lock.
    int RebuildAppearancesInRect(int page);
    // image: a reference to an image or form XObject; null removes the icon.
    int SetButtonImage(PageAnnotation *annot, const PDFValue &image);
    // The object number of the icon's "IMG", 0 when none.
    int GetButtonImage(int index);

    // --- creation (PageAnnotCreate.cpp). Creators work on the selected
    // page, take the document lock and give the new object number, 0 on
    // failure. Creator colours are 0..255, -1 for none.
    // Fills dict (a new empty dictionary) with the defaults of the kind.
    PDFValue *NewAnnotDict(PDFValue *dict, XRefTable *xref, const char *subtype, uint32_t flags,
                           const std::u16string &contents, const std::u16string &subject, const DynString *author,
                           double x0, double y0, double x1, double y1, double r, double g, double b, double opacity);
    // position -1 appends, 0 puts it first, a positive object number right
    // after that entry (at the end when none). The caller holds the lock.
    PageAnnotation *AddAnnotToPage(XPDObjBase *obj, int page, int position);
    // dict taken over.
    XPDObjBase *CreateAnnotOnPage(PDFValue dict, int page, int position);
    int CreateTextMarkupAnnot(const char *kind, std::unique_ptr<CTextSelection> selection, int r, int g, int b,
                              const std::u16string &contents, const std::u16string &subject, double opacity);
    int CreateNoteAnnot(int r, int g, int b, const std::u16string &contents, const std::u16string &subject, double x,
                        double y, double opacity);
    int CreateBoxAnnot(const char *subtype, int r, int g, int b, const std::u16string &contents,
                       const std::u16string &subject, double x0, double y0, double x1, double y1, double opacity);
    // handle: an image stream registered with the update editor.
    int CreateImageStamp(int32_t handle, const std::u16string &contents, const std::u16string &subject, double x0,
                         double y0, double x1, double y1, double opacity);
    int CreateFormStamp(int32_t formObjNum, const std::u16string &contents, const std::u16string &subject, double x0,
                        double y0, double x1, double y1, double opacity);
    int IsFormStamp(int index);
    int CreateFileAttachmentAnnot(int32_t handle, const std::u16string &fileName, const std::u16string &description,
                                  int r, int g, int b, const std::u16string &contents, const std::u16string &subject,
                                  double x, double y, double opacity);
    int CreateSoundAnnot(int32_t handle, int rate, int channels, int bits, int r, int g, int b,
                         const std::u16string &contents, const std::u16string &subject, double x, double y,
                         double opacity);
    int CreatePopup(int index, bool open, double x0, double y0, double x1, double y1);
    int CreateReply(int index, int r, int g, int b, const std::u16string &contents, const std::u16string &subject,
                    double opacity);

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
    using DictEdit = std::function<int(PageAnnotation *, PDFDict *)>;
    using DictRead = std::function<int(PageAnnotation *, PDFDict *)>;
    // The common frame of a setter: the document lock, the writer's copy
    // (M stamped), the change, then a rebuilt appearance with that content
    // flag when refresh is 0 or more and the change succeeded.
    int EditAnnot(int index, int refresh, const DictEdit &change, bool stampModified = true);
    // The dictionary as the document reads it now, under the document lock;
    // 0 when out of range.
    int ReadAnnot(int index, const DictRead &read) const;
    int StyleRefresh(int index);
    // call on the annotation at index under the document lock; 0 when out
    // of range.
    int LockedOn(int index, const std::function<int(PageAnnotation *)> &call);
    // The annotation and its editable dictionary under the document lock
    // the caller holds; null when either is missing.
    XPDObjBase *EditableAt(int index, PageAnnotation **annot, bool stampModified = true);
    // The AcroForm dictionary of the catalog, or null.
    const PDFDict *AcroFormDict() const;
    const PDFValue *AcroFormValue() const;
    // The writer object of an appearance entry to build into, null when it
    // is not an object or another annotation of the page names it too.
    XPDObjBase *OwnAppearanceObject(PageAnnotation *annot, const PDFValue &raw);
    int PageRotation(int page) const;
    // The rest of SetRect once the lock is held.
    int SetRectLocked(PageAnnotation *annot, XPDObjBase *obj, bool useGeometry, const double *box);
    int SetTextDecorationPart(int index, bool underline, bool on);
    // A button icon's form stream with dict (taken over): through the
    // update editor's encoder, else in memory.
    Stream *WriteIconStream(PDFValue dict, const std::string &content);
    // dict added on the selected page; its object number, 0 on failure.
    int FinishCreation(PDFValue dict, int position);
    // A note-like dictionary sized to the icon, its upper-left corner at x, y.
    int CreateIconAnnot(const char *subtype, const char *icon, int r, int g, int b, const std::u16string &contents,
                        const std::u16string &subject, double x, double y, double opacity, PDFValue *dictOut);
    // A document open, a page selected, and every number finite.
    bool CanCreate(std::initializer_list<double> numbers) const;

    EngineDocument *m_document = nullptr;
    CDocUpdateEditor *m_updateEditor = nullptr;
    tavro::PendingEdits *m_writer = nullptr;
    tavro::DynStringPtr m_defaultAuthor;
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
