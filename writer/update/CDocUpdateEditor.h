#pragma once
// The editing service of one open document. Everything that changes a
// document before it is saved reaches it through one editor and the
// incremental writer bound to it: temporary streams, encoder chains into
// new streams, image XObjects, a table of handles for chains that callers
// keep between calls, the AcroForm object, direct fonts made indirect,
// document metadata and the save with its update record.
//
// Operations answer 0 or null and change nothing while no writer is
// attached. Callers hold the document's lock while they edit; only the
// stream-handle operations take the editor's lock themselves, because
// recorded sound arrives on another thread.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/PDFValue.h"
#include "core/RefPtr.h"
#include "core/Stream.h"
#include "document/CFontManager.h"

class CachedBlockStream;
class CEncoder;
class CFileBlockCache;
class CFontManager;
class DocCatalog;
class DocPage;
class DynString;
class EngineDocument;
class IntHash;
class Stream;
class XBuffer;
class XPDObj;
class XPDObjPrivateUpdateInfo;
class XRefTable;
class XTavroIncrementalWriter;

// Encodings of NewImageXObject.
enum ImageXObjectEncoding : int32_t {
    imageEncodeFlate = 0,
    imageEncodeDCT = 1,  // the caller puts JPEG data
};

class CDocUpdateEditor {
public:
    // Handle numbers start here and are never reused by one editor.
    static constexpr int32_t kFirstHandle = 1000;
    // The base length an incremental writer gives when it has no file.
    static constexpr int64_t kNoBaseFile = tavro::kMaxFileOffset;  // as the incremental writer's
    // Application name of the update record in the catalog's PieceInfo.
    static constexpr const char *kUpdateRecordApp = "TavroReader_Update";

    // tempFolder: where temp files go (UTF-8), or null for the engine's.
    explicit CDocUpdateEditor(const char *tempFolder);
    ~CDocUpdateEditor();
    CDocUpdateEditor(const CDocUpdateEditor &) = delete;
    CDocUpdateEditor &operator=(const CDocUpdateEditor &) = delete;

    // cipherMode: the block-cipher mode of temp files (1 for a document
    // opened with a security handler, so decrypted content never reaches
    // them in the clear). Gives 1.
    int AttachWriter(XTavroIncrementalWriter *writer, int cipherMode);
    void DetachWriter();
    XTavroIncrementalWriter *GetWriter() const { return writer; }
    EngineDocument *GetDocument() const { return document; }
    CFontManager *GetFontManager() const { return fontManager.get(); }

    // Makes the font manager of each attached editor. The font library,
    // which builds on this one, installs its manager when it is linked into
    // a program (writer/fonts/EditorFonts.cpp); without one an editor has
    // no fonts and appearances are written without their text.
    using FontManagerMaker = std::unique_ptr<CFontManager> (*)(CDocUpdateEditor *editor);
    static void SetFontManagerMaker(FontManagerMaker maker);

    // The document lock of the renderer, set by the owner; null: none.
    void SetLock(std::recursive_mutex *lockA) { lock = lockA; }
    std::recursive_mutex *GetLock() const { return lock; }

    // The editor's folder, else the engine's, else "" (temp data then stays
    // in memory, never in the current directory).
    std::string GetTempFolder() const;
    CFileBlockCache *GetBlockCache();
    // dict (taken over) or none for a new empty one; sizeMiB sets the
    // stream's initial block count.
    std::unique_ptr<CachedBlockStream> NewTempStream(PDFValue dict, int sizeMiB);
    // Chains, already begun, into a new stream of the shared block cache.
    std::unique_ptr<CEncoder> NewStreamEncoder(PDFValue dict, bool flate);
    // The finished stream (decoding filters over it when it has a Filter),
    // or null; the chain is always deleted.
    Stream *CloseStreamEncoder(std::unique_ptr<CEncoder> chain);
    std::unique_ptr<CEncoder> NewImageXObject(int width, int height, int bits, int encoding, const uint8_t *palette,
                                              int paletteCount, int32_t softMaskNum);

    // The AcroForm writer object, with an array "Fields"; null without a
    // catalog dictionary.
    XPDObj *GetAcroFormObject();
    int MakeFormFontsIndirect();
    // visited: object numbers already walked (null: a set for this call).
    int MakeObjectFontsIndirect(IntHash *visited, const PDFValue &object);
    int MakePageFontsIndirect(IntHash *visited);

    // A pointer the caller keeps owning; TakeHandle gives it back.
    int32_t AddHandle(void *pointer);
    // The table owns the chain until TakeChainHandle (or TakeHandle) hands
    // it on; a chain nobody took is aborted when the editor goes.
    int32_t AddChainHandle(std::unique_ptr<CEncoder> chain);
    void *TakeHandle(int32_t handle);
    // The chain of a handle, owned by the caller; null for no handle.
    std::unique_ptr<CEncoder> TakeChainHandle(int32_t handle);
    int32_t NewStreamHandle();
    int WriteStreamHandle(int32_t handle, const uint8_t *bytes, int length);
    int CloseStreamHandle(int32_t handle);

    // 1 when path names the document's file: the same device and inode
    // (letter case counts; a link or "./" names the file it leads to).
    int IsSameDocumentFile(const char *path);

    // --- saving
    // Into the document's own file (path null or naming it) or a copy;
    // with recordFlag the update record is written. 1 when the update is
    // in place.
    int Save(const char *path, bool recordFlag);
    // Takes the object; null (and the object gone) when it could not be set.
    XPDObj *SetPieceInfoRecord(const char *appName, std::unique_ptr<XPDObj> object);
    XPDObjPrivateUpdateInfo *GetUpdateRecord() const { return updateRecord; }
    // While 0, no update record and no dates are written.
    int updateRecordSwitch = 1;

    // --- document data
    // value: a PDF text string (bytes).
    int SetInfoEntry(const char *key, const DynString *value);
    int UpdateXmpMetadata(const DynString *packet);
    int RemoveThumbnails();
    int RemoveMetadataStreams();
    // A copy of the setting, null when absent.
    PDFValue *GetPlayerSetting(const char *key, PDFValue *out);
    // page 0 is the catalog; name null gives "PieceInfo" itself.
    XPDObj *GetPieceInfoDict(int page, const char *name);
    int RemovePieceInfo(int page, const char *name);

    // --- copying from other documents
    // Dictionary keys left out of a copy, at any depth.
    using SkipKeys = std::unordered_set<std::string>;
    // A copy of a value of the source document: objects it reaches become
    // new objects of this document, once each (the source keeps copy
    // marks); excluded objects copy as null; streams keep their encoded
    // data.
    PDFValue *CopyObjectDeep(XRefTable *source, const PDFValue &value, PDFValue *out, const SkipKeys *skip);
    // A copy of this document's own value with its arrays and dictionaries
    // rebuilt (streams give null, references stay).
    PDFValue *CopyValue(const PDFValue &value, PDFValue *out, const SkipKeys *skip);
    // Another document opened without passwords; with cache, kept and
    // owned by the editor until it detaches, else the caller's.
    EngineDocument *OpenOtherDocument(const char *path, bool cache);

    // --- pages
    // Page n of source as a new Form XObject; its object number (the same
    // one when imported before), 0 on failure. rect: the crop box; rotate:
    // the page's rotation.
    int32_t ImportPageAsForm(EngineDocument *source, int page, double *rect, int *rotate);
    int32_t ImportPageAsFormFromFile(const char *path, int page, double *rect, int *rotate);
    // Resources, contents, boxes and rotation of source page s onto page d.
    int ReplacePageContent(int destPage, EngineDocument *source, int sourcePage);
    // The listed annotations of source page s onto page d (a negative
    // number -n-1 names the n-th direct entry of Annots); with fixLinks,
    // link destinations are moved to the matching destination pages.
    int CopyPageAnnots(int destPage, EngineDocument *source, int sourcePage, const std::vector<ObjRef> *list,
                       bool fixLinks);
    // The fields above copied widgets, into this document's AcroForm.
    int MergeFormFields(EngineDocument *source);
    int MergeDictEntries(XRefTable *source, PDFDict *from, PDFDict *to, const SkipKeys *skip);
    int MergeFieldArray(XRefTable *source, PDFArray *from, PDFArray *to, XPDObj *parent, const SkipKeys *skip);
    // The new page (num, gen) after page position (0: first).
    int InsertPageAt(int position, int32_t num, int32_t gen);
    // A balanced tree for the whole document (node null, first and last 0).
    int RebuildPageTree(XPDObj *node, int first, int last);
    // Page n out of its parent's Kids, the Count of every ancestor lowered
    // and the page table closed up; the page object stays. 0 outside
    // 1..page count or when the parent does not list the page.
    int RemovePageAt(int page);

    // --- duplicating a page of this document (PageDuplicate.cpp)
    // The new page object takes copies of the source page's content
    // streams: how many were copied, 1 for a page without content, 0 for
    // an array without streams or a copy that fell short.
    int CopyPageContents(const PDFValue &sourcePage, XPDObj *newPage);
    // A stream with its dictionary and still-encoded bytes as a new object;
    // null when the copy fell short.
    XPDObj *CopyContentStream(const PDFValue &stream);
    // When the copy will hang under another Pages node than its source (the
    // node of the page neighbour), its MediaBox, CropBox and Rotate are set
    // where that node's chain would give others, and the resources it
    // inherits from the source's nodes become its own.
    void FixInheritedPageAttributes(DocPage *source, XPDObj *copy, const ObjRef &neighbour);
    // The source page's annotations copied onto the new page object, with
    // the links between them kept among the copies; widgets stay with their
    // fields. 1 (also for a page without annotations), 0 without a writer.
    int CopyOwnPageAnnots(const PDFValue &sourcePage, XPDObj *newPage);

    // --- page content: drawing added to an existing page
    // The page's own content is kept once between these two lines, so
    // that it leaks no graphics state into what is added after it; stored
    // files carry them, so they stay byte for byte.
    static constexpr const char *kSaveStateMarker = "q %%TAVRO_SAVE_STATE\n";
    static constexpr const char *kRestoreStateMarker = "Q %%TAVRO_RESTORE_STATE\n";
    // The marked-content tag of pen fields drawn into page content.
    static constexpr const char *kPenFieldTag = "TAVRO_PENFIELD";
    // Each takes page n (from 1) and its dictionary as edited (a writer
    // object's value), or null for the page object itself, opened for
    // editing. With a tag the new content goes into "/tag BMC" ... "EMC".
    // The page's recorded drawing is dropped, so the next display shows
    // the change (RemovePenFieldContent leaves that to its caller).
    //
    // All content streams merged into one new stream, with content (or
    // null) before them or, with after, behind them: the new object.
    XPDObj *WrapPageContents(int page, PDFDict *pageDict, const std::string *content, const char *tag, bool after);
    // Content after the page's own (merge: everything in one stream): the
    // object of the stream now holding it, or null.
    XPDObj *AppendPageContent(int page, PDFDict *pageDict, const std::string &content, const char *tag, bool merge);
    // Content in front of the page's own, in force for all of it: the
    // object of the restore stream or of the rewritten last one, or null.
    XPDObj *PrependPageContent(int page, PDFDict *pageDict, const std::string &content, const char *tag);
    // Takes the pen-field sections (or those of another tag) out of the
    // last content stream (at most kMaxPenFieldSections a call): all of
    // them, or with name only those drawing that XObject. The rewritten
    // stream's object, or null when nothing was removed.
    XPDObj *RemovePenFieldContent(int page, PDFDict *pageDict, const char *name, bool merge,
                                  const char *tag = kPenFieldTag);
    static constexpr int kMaxPenFieldSections = 1000;
    // The page object takes the dictionary's raw Contents (null: the
    // page's own), so that the next display shows them.
    void RefreshPageContents(int page, PDFDict *pageDict);
    // Sets (or with a value of none removes) the entries of entries (a
    // dictionary, taken over) in the page's resource category ("Font",
    // "XObject"): the page gets its own resources, inherited ones copied.
    // 1 when the page took them.
    int SetPageResources(int page, const char *category, PDFValue entries);
    // --- pen fields: pictures placed on a page as forms (PenFields.cpp)
    // The pen-field form of an image or form XObject (object number): it
    // draws it through a Multiply graphics state of the opacity. Its
    // object number, 0 on failure.
    int32_t NewPenFieldForm(int32_t num, double opacity);
    // Width and height of an image (pixels) or form (its box through its
    // matrix): 1 when the object is one, else 0 with the outputs untouched.
    int GetXObjectSize(int32_t num, double *width, double *height);
    // The object number of the page's XObject resource of that name, or 0.
    int32_t GetPageXObject(int page, const char *name);
    static constexpr const char *kPenFieldApp = "TavroReader_PenField";

    XRefTable *xref() const;

    // A page-tree node of another document, read once while that document
    // is a copy source: its resolved Resources and raw Parent (null when
    // it is no Pages dictionary). Copying every page of a flat tree would
    // otherwise parse the node, with all its kids, once per page.
    struct SourceNode {
        SourceNode() {
            resources.initNull();
            parent.initNull();
        }
        ~SourceNode() {
            resources.clear();
            parent.clear();
        }
        SourceNode(const SourceNode &) = delete;
        SourceNode &operator=(const SourceNode &) = delete;
        PDFValue resources;
        PDFValue parent;
    };
    const SourceNode *SourcePageNode(XRefTable *source, const PDFValue &ref);

private:
    friend class CAddDataStore;
    // The document when it opened correctly and a writer is attached.
    EngineDocument *usableDocument() const;
    // A new empty dictionary of the document's table, or null.
    PDFValue NewDict() const;
    // The catalog's value (a copy; the caller clears it).
    PDFValue FetchCatalog() const;
    // The Info writer object, made when missing; null when it is not a
    // dictionary.
    XPDObj *InfoObject();
    // The document file's identity now.
    bool StatDocumentFile(struct stat *st) const;
    void RememberFileIdentity();
    int PlaceUpdate(const char *path, CachedBlockStream *update);

    // The dictionary page content operations edit, or null.
    PDFDict *EditablePageDict(int page, PDFDict *given);

    int RebuildNode(XPDObj *node, int first, int last);
    // Excludes the source's pages (and annotations) from copies, once per
    // source: each exclusion walks every page, and page operations run
    // once per page.
    void ExcludeSource(XRefTable *source, DocCatalog *catalog, bool annots);
    struct SourceExclusion {
        int pages = 0;
        bool annots = false;
    };
    std::unordered_map<const XRefTable *, SourceExclusion> excludedSources;
    std::unordered_map<const XRefTable *, std::unordered_map<int32_t, std::unique_ptr<SourceNode>>> sourceNodes;
    // The writer object a copy mark names, or null.
    XPDObj *MarkedCopy(int32_t mark) const;
    // Sets the "A" or "AA" actions' GoTo targets of a copied link.
    void FixLinkTargets(PDFDict *copy, const PDFValue &sourceAnnot, EngineDocument *source, int destPage,
                        int sourcePage);

    XPDObjPrivateUpdateInfo *updateRecord = nullptr;
    std::unordered_map<std::string, std::unique_ptr<EngineDocument>> openedDocuments;
    EngineDocument *document = nullptr;
    int32_t cacheSizeMiB = 1;
    int32_t tempCipherMode = 0;
    tavro::RefPtr<CFileBlockCache> blockCache;
    int32_t tempStreamCounter = 0;
    struct Handle {
        void *pointer;
        // Deletes what nobody took (null: the caller's).
        void (*abandon)(void *);
    };
    std::unordered_map<int32_t, Handle> handles;
    int32_t nextHandle = kFirstHandle;
    std::string tempFolder;
    bool haveTempFolder = false;
    XTavroIncrementalWriter *writer = nullptr;
    // The fonts of written text, made by the installed maker when a writer
    // is attached.
    std::unique_ptr<CFontManager> fontManager;
    std::recursive_mutex *lock = nullptr;
    // The document file as opened or last saved in place: another program
    // that wrote to it since makes an in-place save refuse.
    bool haveIdentity = false;
    dev_t fileDevice = 0;
    ino_t fileInode = 0;
    off_t fileSize = 0;
};

// A new Form XObject of the box, resources (taken over) and content, or
// null.
XPDObj *NewFormXObject(CDocUpdateEditor *editor, const double box[4], PDFValue resources, const std::string &content);

// Deletes the metadata streams below an object's resources (forms, images
// and their masks, soft-mask groups, marked-content properties), each
// metadata object once (deleted set); visited: objects already walked.
// keepOwnMetadata leaves the object's own Metadata.
void RemoveResourceMetadata(XTavroIncrementalWriter *writer, XRefTable *xref, IntHash *visited, IntHash *deleted,
                            const PDFValue &object, bool keepOwnMetadata);

// Copy marks kept in a source document (the output-number words of its
// table entries and writer objects): 0 not copied, kExcludedMark excluded,
// else the number of the copy.
constexpr int32_t kExcludedMark = INT32_MAX;
// A field above a copied widget: copied as null like an excluded object,
// and by form-field merging. Kept apart from kExcludedMark, which every
// annotation of the source carries, so that fields whose widgets were not
// copied stay behind.
constexpr int32_t kFieldMergeMark = INT32_MAX - 1;
// The number of a copy made in the destination.
constexpr bool IsCopyMark(int32_t mark) { return mark > 0 && mark != kExcludedMark && mark != kFieldMergeMark; }
void SetXRefEntryTarget(XRefTable *source, int32_t num, int32_t gen, int32_t targetNum, int32_t targetGen, bool force);
void ExcludeFromCopy(XRefTable *source, const PDFValue &ref);
void MarkFieldForMerge(XRefTable *source, const PDFValue &ref);
void ExcludePagesFromCopy(XRefTable *source, DocCatalog *catalog);
void ExcludeAnnotsFromCopy(XRefTable *source, DocCatalog *catalog);
// The value of key in the nearest Pages node from node upwards (a copy),
// or null.
PDFValue *GetInheritedPageValue(XRefTable *xref, const PDFValue &node, const char *key, PDFValue *out);
// Whether the array holds exactly four numbers equal to rect's.
bool RectEqualsArray(XRefTable *xref, const PDFValue &array, const double *rect);
// A page-tree node needs rebuilding: more than 20 kids, pages beside nodes,
// or leaves whose depths differ by more than 2.
int PageTreeNeedsRebuild(XRefTable *xref, const PDFValue &node, int depth, int *smallest, int *largest);
// Adds to target the resources the source page inherits from its page-tree
// nodes, as copies; 1 when anything was added.
int MergeInheritedResources(CDocUpdateEditor *editor, XRefTable *source, const PDFValue &page, XRefTable *dest,
                            PDFDict *target);
// Top-level fields of a source AcroForm that were copied as widgets or lie
// above copied widgets.
int CountInvolvedFields(XRefTable *source, const PDFValue &form);
// Resets the copy marks of a source's fields and of their kids, down the
// field trees, so that a source that stays open copies them again; always
// 0.
int ClearFieldCopyMarks(XRefTable *source, DocCatalog *catalog);
int ClearKidsCopyMarks(XRefTable *source, const PDFValue &field);
// 1 unless an involved source field has the name of a destination field.
int FieldNamesDisjoint(XRefTable *source, const PDFValue &sourceForm, const PDFValue &destForm, XRefTable *dest);
