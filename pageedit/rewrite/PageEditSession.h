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
#include "pageedit/rewrite/RedactQuad.h"
#include "pageedit/rewrite/ScannedXObject.h"

class CDocUpdateEditor;
class EngineDocument;
class TPathList;
class XRefTable;
class XTavroWriter;
class XTavroIncrementalWriter;
class PDFValue;

typedef int (*PageEditProgressFn)(int user, int step, int total);
typedef void (*PageEditStatusFn)(int user, const char *text, int value);

class CPageEditSession {
public:
    CPageEditSession(CDocUpdateEditor *editor, int ownsEditor);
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
    int RedactAreas(int page, const std::vector<RedactQuad> &quads, int fillR, int fillG, int fillB, int clipOut,
                    int textOnly, int imageSelector);
    // count points, four per quad in QuadPoints order; clipped out.
    int RedactQuadPoints(int page, const double *points, int count, int clipOut, int textOnly);
    // Rectangles (normalised in place) filled with the colour.
    int RedactRegions(int page, std::vector<TBox> &rects, int fillR, int fillG, int fillB, int textOnly,
                      int imageSelector);
    // The areas of the page's Redact marks, clipped out; the marks stay.
    int RedactMarkedAreas(int page);
    // The glyphs whose indices the set names taken out of the page.
    int RemovePageContentObjects(int page, const std::unordered_set<int32_t> *removalSet);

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
    int attachOwnDocument(EngineDocument *doc, XTavroIncrementalWriter *ownWriter);
    // The device run shared by redaction and removal.
    int rewritePage(int page, const std::vector<RedactQuad> *quads, const std::unordered_set<int32_t> *removalSet,
                    int fillR, int fillG, int fillB, int clipOut, int textOnly, int imageSelector);

    EngineDocument *document = nullptr;
    XTavroWriter *writer = nullptr;
    CDocUpdateEditor *editor = nullptr;
    int isOpen = 0;
    int ownsEditor = 0;
    int incrementalSave = 1;
    std::string tempFile;
    int failedPage = 0;
};

// --- shared area functions
std::unique_ptr<TPathList> UnionOfQuads(const std::vector<RedactQuad> &quads);
std::unique_ptr<TPathList> PathListFromRects(std::vector<TBox> &rects);
std::unique_ptr<TPathList> UnionOfPathLists(const std::vector<TPathList *> &lists);
void WritePathListOperators(std::string &out, const TPathList &list, int reversed);
TBox BoundsOfRects(std::vector<TBox> &rects);
std::vector<TBox> CopyRects(std::vector<TBox> &rects);
std::vector<RedactQuad> QuadsFromRects(std::vector<TBox> &rects);
std::vector<RedactQuad> QuadsFromPoints(const double *points, int count);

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
