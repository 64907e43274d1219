#pragma once
// Where the pages of a book lie for a view mode: the layout size, the page
// rectangles in layout space, the page under a point and the page that a
// visible area makes current. Pure geometry over the page sizes in pixels,
// so that the book and its tests share one implementation.
#include <functional>
#include <vector>

#include "book/BookGeometry.h"

namespace tavro {

constexpr int kViewModeNone = 0;
constexpr int kViewModeSinglePage = 1;
constexpr int kViewModeTwoPages = 2;
constexpr int kViewModeOneColumn = 3;
constexpr int kViewModeTwoColumns = 4;

// Modes 0 to 2 show the first shown page (and its partner); 3 and 4 scroll
// through every page.
inline bool IsPageMode(int mode) { return mode < kViewModeOneColumn; }
inline bool IsContinuousMode(int mode) { return mode >= kViewModeOneColumn; }

// Spread arrangements (DefaultPageTurnDir).
constexpr int kArrangeAuto = 0;
constexpr int kArrangeSideBySide = 1;
constexpr int kArrangeStacked = 2;
constexpr int kArrangeAutoInverted = 3;

struct LayoutInput {
    int viewMode = kViewModeNone;
    int pageCount = 0;
    int firstShownPage = 0;
    int margin = 4;
    int arrangement = kArrangeAuto;
    bool startAtLeft = false;
    bool rightToLeft = false;
    BookSize client;
    // Size in pixels of a page at the layout resolution, with its rotation;
    // called only for pages 1..pageCount.
    std::function<BookSize(int page)> pageSize;

    // (0, 0) for a page that does not exist (0 stands for the empty half of
    // a first spread).
    BookSize sizeOf(int page) const {
        if (page < 1 || page > pageCount || !pageSize) return {};
        return pageSize(page);
    }
};

struct LayoutOutput {
    plat::ui::Rect layoutRect;
    int width = 1;
    int height = 1;
    // Page modes: two slots (first shown page, its partner); continuous
    // modes: one rectangle per page, index page - 1.
    std::vector<plat::ui::Rect> pageRects;
    bool stacked = false;
};

// The first page of the spread holding page (0 = the empty left half).
int SpreadStart(int page, bool startAtLeft);

// Width and height of the laid-out pages without margins around a page;
// in page modes *stacked receives the spread's stacking.
BookSize ComputeLayoutSize(const LayoutInput &in, int page, bool *stacked);

LayoutOutput ComputeLayout(const LayoutInput &in);

// The page under a layout point, clamped to 1..pageCount; page >= 0 (page
// modes) or > 0 (continuous modes) picks that page's slot instead.
int PageFromLayoutPoint(const LayoutInput &in, const LayoutOutput &out, int currentPage, int page, int x, int y);

struct CurrentPagePick {
    int page = 1;
    bool byPoint = false;
};

// The page that should be current for a visible rectangle in layout space.
CurrentPagePick PickCurrentPage(const LayoutInput &in, const LayoutOutput &out, int currentPage, bool byPoint,
                                plat::ui::Rect visible);

}  // namespace tavro
