#pragma once
// How a document's catalog chooses the initial view (PageLayout and the
// reading direction of ViewerPreferences), and where a newly attached view
// starts.
namespace tavro {

struct InitialView {
    int viewMode = 1;
    int startAtLeft = 0;
    int rightToLeft = 0;
};

// A PageLayout name; an unknown name changes nothing.
void ApplyPageLayoutName(const char *name, InitialView *view);
// A Direction or PageDirection name: R2L is right to left, any other name
// left to right; null (no name) changes nothing.
void ApplyDirectionName(const char *name, InitialView *view);
// Modes outside 1..4 become 1; flags outside 0..1 become 0.
void ClampInitialView(InitialView *view);

// The first shown page for a start page in a view mode.
int InitialFirstShownPage(int viewMode, int startPage, int pageCount, bool startAtLeft);

}  // namespace tavro
