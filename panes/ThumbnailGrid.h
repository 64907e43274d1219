#pragma once
// The page pane's thumbnail grid: rows of equal cells, a cell's image box,
// thumbnail frame and label strip, the page under a point or in a cell, the
// pages a rubber band covers, the visible page range, the scroll that brings
// a page into view and the thumbnail cache's size; and the print runs of a
// selection. Coordinates are the grid's (document) pixels.
#include <functional>
#include <utility>
#include <vector>

#include "ui/core/Geometry.h"

namespace tavro {

constexpr int kThumbnailMinSize = 40;
constexpr int kThumbnailMaxSize = 240;
constexpr int kThumbnailDefaultSize = 80;
constexpr int kThumbnailSizeStep = 20;
// At least this many thumbnails stay cached.
constexpr int kThumbnailMinCache = 40;

int ClampThumbnailSize(int size);

class ThumbnailGrid {
public:
    // size at 96 dpi; the margin is 5 pixels at 96 dpi.
    void SetMetrics(int size, int dpi, int labelHeight);
    // The grid for a client width; no cells without pages.
    void Layout(int clientWidth, int pageCount, bool rightToLeft);

    int size() const { return size_; }
    int margin() const { return margin_; }
    int labelHeight() const { return labelHeight_; }
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int pageCount() const { return pageCount_; }
    bool rightToLeft() const { return rightToLeft_; }
    // The width the thumbnails are rendered for.
    int thumbnailWidth() const { return cellWidth_ - 2 * margin_; }

    plat::ui::Rect CellRect(int page) const;
    plat::ui::Rect ImageBox(int page) const;
    plat::ui::Rect LabelStrip(int page) const;
    // The frame around a fitted image: wider than high grows less at the sides.
    static plat::ui::Rect FrameOfImage(const plat::ui::Rect &image);

    // The page of a cell, both clamped into the grid.
    int PageOfCell(int column, int row) const;
    // Exact: the page whose thumbnail frame holds the point, else 0.
    // Nearest: the page of the cell nearest to the point.
    int PageAt(plat::ui::Point p, bool exact, const std::function<plat::ui::Rect(int page)> &frameOf) const;
    // The pages whose frames meet the band, column by column from the band's
    // first column, each from top to bottom; *last the page of the band's
    // bottom-right cell.
    std::vector<int> PagesInBand(const plat::ui::Rect &band, const std::function<plat::ui::Rect(int page)> &frameOf,
                                 int *last) const;
    // The first and last page a visible rectangle shows (first > last: none).
    void VisibleRange(const plat::ui::Rect &visible, int *first, int *last) const;
    // One and a half screens of thumbnails, at least kThumbnailMinCache.
    int CacheCapacity(int clientHeight) const;
    // The scroll position that brings the page's cell into view, or -1
    // when it stays.
    int ScrollTargetY(const plat::ui::Rect &visible, int page) const;

private:
    int ColumnOf(int x) const;
    int size_ = kThumbnailDefaultSize;
    int margin_ = 5;
    int labelHeight_ = 20;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    int pageCount_ = 0;
    bool rightToLeft_ = false;
};

// Consecutive runs (first, last) of the pages, sorted, duplicates dropped.
std::vector<std::pair<int, int>> PrintRuns(std::vector<int> pages);

// The thumbnail list's multiple selection and its marked page, and what
// clicks and rubber bands do to them. Each returns the page to make current
// (0: none).
class ThumbnailSelection {
public:
    const std::vector<int> &pages() const { return pages_; }
    int marked() const { return marked_; }
    void SetMarked(int page) { marked_ = page; }
    bool Contains(int page) const;
    void Clear() { pages_.clear(); }
    void SelectOnly(int page);
    // The selection drawn: the marked page when nothing is selected.
    std::vector<int> Shown() const;

    int Click(int page, bool shift, bool ctrl);
    // hits: the band's pages (PagesInBand); none selects the marked page.
    int Band(const std::vector<int> &hits, int lastCell, bool shift, bool ctrl);

private:
    void Toggle(int page);
    void Add(int page);
    std::vector<int> pages_;
    int marked_ = 0;
};

}  // namespace tavro
