#pragma once
// Flattening: annotation appearances drawn into the page content as form
// XObjects, the annotations then removed; redaction marks burnt in the
// same way in their applied face; and the redaction areas of a page with
// the annotations that lie under them.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/PDFValue.h"
#include "core/TBox.h"
#include "geometry/PlaneGeometry.h"

class EngineDocument;
class PageAnnotation;
class PageAnnotEditor;
class StrHash;

// Draws the listed annotations of page into its content (they stay in
// Annots); 1 on success or when every one was skipped. flattened, when
// given, receives the annotations actually drawn (one without an
// appearance stream is not, and stays on the page). The caller holds the
// document lock.
int FlattenAnnots(PageAnnotEditor &editor, int page, const std::vector<PageAnnotation *> &annots,
                  const char *privateName, int mode, std::vector<PageAnnotation *> *flattened = nullptr);
// The annotation at index of the selected page, flattened and removed.
int FlattenSelected(PageAnnotEditor &editor, int index, const char *privateName);
// Every page's annotations of the given kinds (all but widgets, links'
// overlays and hidden ones when subtypes is null or empty); 1 when no page
// failed. A failing page gives every page done its old content back.
int FlattenAll(PageAnnotEditor &editor, const StrHash *subtypes);
// The Redact marks of page (0 or less: all pages) drawn in their applied
// face and removed; 1 when every page succeeded.
int BurnInRedactMarks(PageAnnotEditor &editor, int page);
// Removes every annotation but Redact marks whose rectangle meets one of
// the page's redaction areas (0 or less: all pages), with its pop-ups and
// replies; 1, 0 without document or update editor.
int RemoveAnnotsUnderRedactions(PageAnnotEditor &editor, int page);
// The same for given areas of one page (a region redaction): every
// annotation but Redact marks whose rectangle meets one, links and widgets
// included, with its pop-ups and replies.
int RemoveAnnotsInAreas(PageAnnotEditor &editor, int page, const std::vector<std::unique_ptr<TQuad>> &areas);

// One quad per QuadPoints group of each Redact mark, else its rectangle.
std::vector<std::unique_ptr<TQuad>> GetRedactAreas(EngineDocument *doc, int page);
// Boxes of page space as areas.
std::vector<std::unique_ptr<TQuad>> AreasOfBoxes(const std::vector<TBox> &boxes);

// (object number, generation) of an annotation; a dictionary stored
// directly in Annots gets (-(position + 1), -page).
struct AnnotId {
    int32_t num = 0;
    int32_t gen = 0;
};
// The page's annotations that match: include "ALL" takes every kind, else
// a kind named in include, or one not named in exclude nor Popup or
// Redact (names are whole words separated by blanks or ';'). With rect or
// areas, the Rect must meet the rectangle and one area. Replies come with
// the annotations they answer. widgets, when given, counts the widgets.
std::vector<AnnotId> FindPageAnnotsInArea(int page, EngineDocument *doc, const double *rect,
                                          const std::vector<std::unique_ptr<TQuad>> *areas, const char *include,
                                          const char *exclude, int *widgets);

namespace tavro {
// The page's annotations in Annots order (those the engine could not read
// left out).
std::vector<PageAnnotation *> PageAnnotsOf(EngineDocument *doc, int page);
}  // namespace tavro

// m = n x m as cm changes the current matrix, each component clamped to
// +-1e10.
void MatrixPreConcatClamped(double *m, const double *n);
