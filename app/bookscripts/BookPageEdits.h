#pragma once
// Page content changed through a page-edit session over the book's update
// editor, in one frame: background work stopped, the render lock held while
// the session works, then the stale caches dropped (content edits) or the
// whole document state reloaded (inserted pages, applied redactions, which
// the view hears of between DOC_EVENT_BATCH_EDIT 0 and 1, also when they
// fail). After a redaction the next save writes the document whole and
// compacted, so the removed content is gone from the file. Each operation
// answers 0 without an open document or the editing services it needs.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "geometry/PlaneGeometry.h"
#include "pageedit/rewrite/PageEditSession.h"

#include "core/TBox.h"

class CPDFBook;
class CTavroRedactAnnot;

namespace tavro {

// Pages first..last as a new document at path; refused for encrypted
// documents.
int ExportPageRanges(CPDFBook &book, int first, int last, const std::string &path);
// The pages of (first, last) pairs, in the order given, as a new document
// at path with their annotations; the open document does not change.
// Refused without ranges or path and for encrypted documents.
int ExtractPages(CPDFBook &book, const std::vector<int> &ranges, const std::string &path);
// The page operations of the page change commands, each a change of the
// page structure: an empty page after page position (0..count: 0 before
// the first) with its neighbour's boxes and rotation; page page (1..count)
// taken out unless it is the only one; a copy of page page, content and
// annotations its own, after page position; the pages of a file after page
// position. Pages outside the document are refused.
int InsertEmptyPage(CPDFBook &book, int position);
int DeletePage(CPDFBook &book, int page);
int DuplicatePage(CPDFBook &book, int page, int position);
int ImportPages(CPDFBook &book, int position, const std::string &path);
// The pages of the file (all, or from..to when from > 0) after page
// position (0: before the first).
int InsertPagesFromFile(CPDFBook &book, int position, const std::string &path, int from = 0, int to = 0);
// What the page's Redact marks cover taken out of its content, the
// annotations under them removed and the marks burnt in.
int RedactMarkedAreas(CPDFBook &book, int page);
// RedactMarkedAreas for the pages first..last (0: every page), then the
// document state reloaded; 0 when no page had marks to apply or a page
// could not be written.
int ApplyRedactions(CPDFBook &book, int first, int last);
// Every page's content written again without what lies outside the visible
// page (invisible) and without what hidden layers hold (hiddenLayers), then
// the document state reloaded; 0 when neither is asked or a page could not
// be written (failedPage names it).
int RewriteHiddenContent(CPDFBook &book, bool invisible, bool hiddenLayers, int *failedPage = nullptr);
// What the content rewrite would find on the page: objects outside the
// visible page, in hidden layers, and images; false without the page.
bool MeasurePageContent(CPDFBook &book, int page, CPageEditSession::PageCounts *counts);
// RedactMarkedAreas for each of the pages in one batch edit, the document
// state reloaded once: the pages applied go to *applied, those whose new
// content could not be written to *failed. 0 when none was applied.
int ApplyRedactionsOfPages(CPDFBook &book, const std::vector<int> &pages, std::vector<int> *applied,
                           std::vector<int> *failed);
// A copy of the document as it stands (pending edits included) at path,
// its page redacted over the rectangles and written compacted; the open
// document is unchanged.
int SaveRedactedCopy(CPDFBook &book, int page, std::vector<TBox> regions, const std::string &path);
// The glyphs of the page whose indices the set names.
int RemovePageContent(CPDFBook &book, int page, const std::unordered_set<int32_t> &objects);
// What the rectangles (page space) cover taken out and filled white.
int RedactRegions(CPDFBook &book, int page, std::vector<TBox> regions);
// The pen field "Fm<number>" taken off the page that draws it, or with a
// number of 0 or less every pen field of every page; outside an undo group
// (when the undo stack does not record) the fields' XObjects are deleted
// with their masks too, inside one they stay for the undo to draw them
// again. 1 when a field was taken off.
int WritePenFields(CPDFBook &book, int number);
// What a simple polygon (page space) covers taken out and filled white, or
// with clipOut cut out of the page; 0 for a polygon that crosses itself.
int RedactPolygon(CPDFBook &book, int page, const std::vector<TFPoint> &polygon, int clipOut);
// The image or form XObject (object number) drawn on the page, fitted into
// the placement: the placed pen-field form's number, or 0.
int32_t PlaceImageStamp(CPDFBook &book, int32_t image, int page, double x0, double y0, double x1, double y1);

// A new redaction mark over the rectangle for the marking tool.
std::unique_ptr<CTavroRedactAnnot> CreateRedactAnnot(float x0, float y0, float x1, float y1);

// BookServiceFactory::saveCompacted: the document as it stands, written
// whole with only the objects it reaches.
int SaveCompactedDocument(CPDFBook &book, const std::string &path);

}  // namespace tavro
