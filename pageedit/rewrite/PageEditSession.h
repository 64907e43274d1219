#pragma once
// The short-lived session through which every page-content edit runs. It
// is bound to the editor of the document open in the viewer, or opens a
// document of its own (a blank page, or a file) that it saves compacted.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/TBox.h"
#include "pageedit/rewrite/ScannedXObject.h"

class CDocUpdateEditor;
class DocPage;
class EngineDocument;
class TPathList;
class XRefTable;
class XTavroWriter;
class XTavroIncrementalWriter;
class XPDObj;
class PDFValue;

typedef int (*PageEditProgressFn)(int user, int step, int total);
typedef void (*PageEditStatusFn)(int user, const char *text, int value);

class CPageEditSession {
public:
    // On an editor of its own, which can open documents.
    explicit CPageEditSession(std::unique_ptr<CDocUpdateEditor> ownEditor);
    // On a borrowed editor and the document its writer has.
    explicit CPageEditSession(CDocUpdateEditor *borrowed);
    ~CPageEditSession();
    CPageEditSession(const CPageEditSession &) = delete;
    CPageEditSession &operator=(const CPageEditSession &) = delete;

    // A document of the session's own (only when it owns its editor).
    int OpenExisting(const char *path);
    int OpenBlankDocument(int incremental);
    int Close();
    // 1 on success (a handle of 1000 or more without a path), 0 on failure.
    int Save(const char *path);
    // The compacted save: the document as it stands, written whole with
    // only the objects it reaches; > 0 on success. The user's file is
    // replaced only once the new one is complete.
    int SaveAs(const char *path, int renumber, int recompress, int mergeDuplicates);

    int SetFirstPageBoxes(double x0, double y0, double x1, double y1);
    int SetFirstPageCropBox(double x0, double y0, double x1, double y1);
    int SetFirstPageRotation(int ignored, int angle);

    // Every page re-emitted through the content rewriter. areas: what to
    // keep of each page (boxes, or path lists when areasArePathLists),
    // none for the whole page. 1 when it ran to the end; 0 without editor
    // or document, when the progress callback stopped it, or when a page's
    // new content could not be written (failedPage names it).
    int RewritePageContent(const std::vector<TBox> *boxes, const std::vector<TPathList *> *pathLists, int clipTest,
                           int viewOnly, int redactImages);
    int CompactObjects(XTavroWriter *writer, int mergeDuplicates);

    // --- redaction and removal: what the page draws under the quads (page
    // space) is taken out of its content and the covered image samples are
    // overwritten; then the areas are filled (fill* 0..255, -1 for none)
    // or, with clipOut, cut out of everything the page draws. 1 when the
    // page was processed; 0 when refused, or when the page's new content
    // or a touched image could not be written (failedPage names it).
    int RedactAreas(int page, const std::vector<TQuad> &quads, int fillR, int fillG, int fillB, int clipOut,
                    int textOnly, int imageSelector);
    // count points, four per quad in QuadPoints order; clipped out.
    int RedactQuadPoints(int page, const double *points, int count, int clipOut, int textOnly);
    // The area of a simple polygon (page space) redacted: filled white, or
    // with clipOut cut out of everything the page draws. 0 for a polygon
    // that is not simple.
    int RedactPolygon(int page, const std::vector<TFPoint> &polygon, int clipOut);
    // Rectangles (normalised in place) filled with the colour.
    int RedactRegions(int page, std::vector<TBox> &rects, int fillR, int fillG, int fillB, int textOnly,
                      int imageSelector);
    // The areas of the page's Redact marks, clipped out; the marks stay.
    int RedactMarkedAreas(int page);
    // The glyphs whose indices the set names taken out of the page.
    int RemovePageContentObjects(int page, const std::unordered_set<int32_t> *removalSet);

    // --- placed objects and pen fields
    // The XObject (object number) drawn on the page as a pen field (or in
    // marked content of another tag), turned counter-clockwise by rotation
    // degrees plus the page's rotation and fitted, centred, into the
    // rectangle (at its natural size when the rectangle has no width or
    // height). 0 when it is no stream, has no size, or the page cannot take
    // it.
    int PlaceXObject(int objectNumber, int page, double x0, double y0, double x1, double y1, int rotation = 0,
                     const char *tag = nullptr);
    // The names under which the page's XObject resources hold pen fields,
    // in dictionary order; with app and marker, the XObjects whose PieceInfo
    // app entry has Private /marker or << /MC /marker >> instead.
    std::vector<std::string> ListPenFields(int page, const char *app = nullptr, const char *marker = nullptr);
    // The pen field of that name (null: every one) out of the page's
    // resources and the content that draws it; wrapFirst wraps the page's
    // content streams into one first. 0 for a name the page does not hold
    // or when the content does not change (then nothing changed). With app
    // and tag: the XObjects marked (app, tag) and drawn inside that tag.
    int RemovePenFields(int page, const char *name, int wrapFirst, const char *app = nullptr,
                        const char *tag = nullptr);
    // The image with its soft mask and stencil mask deleted; the caller has
    // removed what names it.
    int DeleteImageXObject(int objectNumber);

    // --- pages between documents. Ranges are (first, last) pairs of
    // 1-based page numbers, clamped to the source's pages.
    // A page without content after page position (0 or less: first),
    // with the boxes and rotation of its neighbour.
    int InsertBlankPage(int position);
    // Page page out of the document, its object deleted; 0 for a page
    // outside 1..count or when it is the only one (a document keeps one).
    int DeletePage(int page);
    // A copy of the page (1..count) after page position (0..count), with
    // content streams and annotations of its own and its inherited
    // attributes kept; 0 when refused or when a step failed.
    int DuplicatePage(int page, int position);
    // The pages of the ranges, in order, as a new document at path; without
    // a path into a temporary stream (a CachedBlockStream) that the
    // editor's TakeHandle gives for the result, a handle of 1000 or more.
    int ExportPageRanges(const std::vector<int> &ranges, const char *path);
    // The pages of the file (all, or those of the ranges) after page
    // position.
    int InsertPagesFromFile(int position, const char *path, const std::vector<int> *ranges);
    // What lies in the areas (boxes, or path lists when pathLists is
    // given) of one page, as a one-page document cropped to their bounds
    // plus margin and saved compacted. 0, writing nothing, when the areas
    // hold a Redact mark not yet applied.
    int ExportPageAreas(int page, const std::vector<TBox> *boxes, const std::vector<TPathList *> *pathLists,
                        const char *path, double margin);
    // Page 1 cropped to the areas' bounds plus margin and its content
    // clipped to the areas.
    int CropFirstPageToRects(std::vector<TBox> &rects, double margin);
    int CropFirstPageToPathLists(const std::vector<TPathList *> &lists, double margin);

    // The seven counters of one page, without changing anything.
    struct PageCounts {
        int clippedObjects = 0, clippedText = 0, clippedImages = 0;
        int hiddenObjects = 0, hiddenText = 0, hiddenImages = 0;
        int imagesSeen = 0;
    };
    bool MeasurePage(int page, PageCounts *counts);

    EngineDocument *getDocument() const { return document; }
    XTavroWriter *getWriter() const { return writer; }
    CDocUpdateEditor *getEditor() const { return editor; }
    int getFailedPage() const { return failedPage; }

    // Rewrites every page even when nothing on it must change (checks of
    // the rewriter on whole documents).
    int forceRewrite = 0;
    PageEditProgressFn onProgress = nullptr;
    PageEditStatusFn onStatus = nullptr;
    int progressUser = 0;
    int statusUser = 0;

private:
    bool progress(int step, int total) const { return !onProgress || onProgress(progressUser, step, total) != 0; }
    // The editor's folder, or this process's private one.
    std::string tempFolder() const;
    int attachOwnDocument(std::unique_ptr<EngineDocument> doc, std::unique_ptr<XTavroIncrementalWriter> ownWriter);
    // A session of its own on a new editor in this session's folder.
    std::unique_ptr<CPageEditSession> privateSession() const;
    int cropFirstPage(const TBox &bounds, const TPathList &area, double margin);
    // Page 1 and the writer's editable copy of its dictionary; null when
    // either is missing. The caller holds the document lock.
    XPDObj *editFirstPage(DocPage **page);
    // The device run shared by redaction and removal.
    int rewritePage(int page, const std::vector<TQuad> *quads, const std::unordered_set<int32_t> *removalSet, int fillR,
                    int fillG, int fillB, int clipOut, int textOnly, int imageSelector);

    EngineDocument *document = nullptr;
    XTavroWriter *writer = nullptr;
    CDocUpdateEditor *editor = nullptr;
    std::unique_ptr<CDocUpdateEditor> ownedEditor;
    // The writer of a document the session opened.
    std::unique_ptr<XTavroIncrementalWriter> ownedWriter;
    int isOpen = 0;
    int ownsEditor = 0;
    int incrementalSave = 1;
    std::string tempFile;
    int failedPage = 0;
};

// The placement matrix (a b c d e f) of an XObject of natural size w0 by
// h0 (an image's unit square stretched to it, or a form's box) turned by
// the page's rotation (degrees) and fitted into rect; false without a
// size.
bool FitXObject(double w0, double h0, bool image, int rotation, const TBox &rect, double *m);
// The pages (first, last) pairs name in order, clamped to 1..n.
std::vector<int> PagesOfRanges(const std::vector<int> &ranges, int n);

// --- shared area functions
std::unique_ptr<TPathList> UnionOfQuads(const std::vector<TQuad> &quads);
std::unique_ptr<TPathList> PathListFromRects(std::vector<TBox> &rects);
std::unique_ptr<TPathList> UnionOfPathLists(const std::vector<TPathList *> &lists);
void WritePathListOperators(std::string &out, const TPathList &list, int reversed);
TBox BoundsOfRects(std::vector<TBox> &rects);
std::vector<TBox> CopyRects(std::vector<TBox> &rects);
std::vector<TQuad> QuadsFromRects(std::vector<TBox> &rects);
std::vector<TQuad> QuadsFromPoints(const double *points, int count);
// A simple polygon (corners in either order, closed or not) as triangles,
// each a quad with a repeated corner; false for fewer than three corners,
// no area, a crossing outline or more than kMaxPolygonCorners corners.
bool QuadsFromPolygon(const std::vector<TFPoint> &polygon, std::vector<TQuad> *out);

// Registers the fonts and XObjects that a page's or form's resources name,
// inherited resources and patterns' resources included.
void CollectPageResources(XRefTable *xref, ScannedXObjectTable &xobjects, ScannedXObjectTable &fonts,
                          const PDFValue &value);
namespace tavro {
// Every object number the trailer reaches now, edits included (what a
// compacted save keeps); skipNum's object is not walked through.
std::unordered_set<int32_t> ReachableObjects(XRefTable *xref, int32_t skipNum = 0);
}  // namespace tavro

// Counts the uses an annotation appearance stream makes.
void MarkAppearanceResourcesUsed(XRefTable *xref, ScannedXObjectTable &xobjects, ScannedXObjectTable &fonts,
                                 const PDFValue &stream, const PDFValue &reference);
