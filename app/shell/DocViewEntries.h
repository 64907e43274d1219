#pragma once
// The catalog's initial-view entries the document properties dialog shows
// and edits: the reading direction (ViewerPreferences Direction and
// PageDirection) and the page layout with its cover choice (PageLayout).
class PDFValue;
class XPDObjBase;

namespace tavro {

class PendingEdits;

// Reading directions, as the dialog's list orders them.
enum DocDirection : int { kDirectionUndefined = 0, kDirectionLeftToRight = 1, kDirectionRightToLeft = 2 };

struct DocViewEntries {
    int direction = kDirectionUndefined;
    int layout = 0;  // 0 undefined, 1 single, 2 two pages, 3 single scroll, 4 two page scroll
    int cover = 0;   // 0 shows the cover alone, 1 does not
};

// From a catalog dictionary (a non-dictionary reads as nothing set).
DocViewEntries ReadDocViewEntries(const PDFValue &catalog);

// The PageLayout name of a layout and cover index; null removes the entry.
const char *PageLayoutName(int layout, int cover);

// Writes Direction into the catalog's ViewerPreferences (made when it is
// not a dictionary) for L2R or R2L; for undefined removes Direction and
// then ViewerPreferences itself when nothing else is left. catalog is the
// writer's object of the catalog; a ViewerPreferences held in an object of
// its own is edited through the writer. False when nothing could be written.
bool WriteReadingDirection(PendingEdits *writer, XPDObjBase *catalog, int direction);
// Sets or removes the catalog's PageLayout.
bool WritePageLayout(XPDObjBase *catalog, int layout, int cover);

}  // namespace tavro
