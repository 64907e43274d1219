#include "panes/ThumbnailGrid.h"

#include <algorithm>

namespace tavro {

int ClampThumbnailSize(int size) { return std::clamp(size, kThumbnailMinSize, kThumbnailMaxSize); }

void ThumbnailGrid::SetMetrics(int size, int dpi, int labelHeight) {
    size_ = ClampThumbnailSize(size);
    if (dpi <= 0) dpi = 96;
    margin_ = 5 * dpi / 96;
    labelHeight_ = std::max(0, labelHeight);
    cellWidth_ = size_ * dpi / 96 + 2 * margin_;
    cellHeight_ = cellWidth_ + labelHeight_;
}

void ThumbnailGrid::Layout(int clientWidth, int pageCount, bool rightToLeft) {
    pageCount_ = std::max(0, pageCount);
    rightToLeft_ = rightToLeft;
    if (pageCount_ == 0 || cellWidth_ <= 0) {
        columns_ = rows_ = 0;
        return;
    }
    columns_ = std::max(1, clientWidth / cellWidth_);
    rows_ = (pageCount_ + columns_ - 1) / columns_;
}

plat::ui::Rect ThumbnailGrid::CellRect(int page) const {
    if (columns_ <= 0 || page < 1) return {};
    const int row = (page - 1) / columns_;
    int column = (page - 1) % columns_;
    if (rightToLeft_) column = columns_ - 1 - column;
    return {column * cellWidth_, row * cellHeight_, (column + 1) * cellWidth_, (row + 1) * cellHeight_};
}

plat::ui::Rect ThumbnailGrid::ImageBox(int page) const {
    const plat::ui::Rect c = CellRect(page);
    return {c.left + margin_, c.top + margin_, c.right - margin_, c.bottom - margin_ - labelHeight_};
}

plat::ui::Rect ThumbnailGrid::LabelStrip(int page) const {
    const plat::ui::Rect box = ImageBox(page);
    return {box.left, box.bottom, box.right, box.bottom + labelHeight_};
}

plat::ui::Rect ThumbnailGrid::FrameOfImage(const plat::ui::Rect &image) {
    if (image.width() > image.height()) return {image.left - 2, image.top - 5, image.right + 2, image.bottom + 2};
    return {image.left - 5, image.top - 4, image.right + 7, image.bottom + 5};
}

int ThumbnailGrid::PageOfCell(int column, int row) const {
    if (columns_ <= 0) return 0;
    column = std::clamp(column, 0, columns_ - 1);
    row = std::clamp(row, 0, std::max(0, rows_ - 1));
    if (rightToLeft_) column = columns_ - 1 - column;
    return columns_ * row + column + 1;
}

int ThumbnailGrid::ColumnOf(int x) const { return x < 0 ? -1 : x / cellWidth_; }

int ThumbnailGrid::PageAt(plat::ui::Point p, bool exact, const std::function<plat::ui::Rect(int page)> &frameOf) const {
    if (columns_ <= 0) return 0;
    if (exact) {
        if (p.x < 0 || p.y < 0) return 0;
        const int row = p.y / cellHeight_;
        int column = ColumnOf(p.x);
        if (row >= rows_ || column >= columns_) return 0;
        if (rightToLeft_) column = columns_ - 1 - column;
        const int page = row * columns_ + column + 1;
        if (page > pageCount_ || !frameOf || !frameOf(page).contains(p)) return 0;
        return page;
    }
    int column = std::clamp(ColumnOf(p.x), 0, columns_ - 1);
    const int row = std::max(0, p.y / cellHeight_);
    if (rightToLeft_) column = columns_ - 1 - column;
    return std::clamp(row * columns_ + column + 1, 1, pageCount_);
}

std::vector<int> ThumbnailGrid::PagesInBand(const plat::ui::Rect &given,
                                            const std::function<plat::ui::Rect(int page)> &frameOf, int *last) const {
    std::vector<int> pages;
    *last = 0;
    if (columns_ <= 0 || rows_ <= 0) return pages;
    const plat::ui::Rect band = given.normalized();
    const int firstColumn = std::clamp(band.left / cellWidth_, 0, columns_ - 1);
    const int lastColumn = std::clamp((band.right - 1) / cellWidth_, 0, columns_ - 1);
    const int firstRow = std::clamp(band.top / cellHeight_, 0, rows_ - 1);
    const int lastRow = std::clamp((band.bottom - 1) / cellHeight_, 0, rows_ - 1);
    for (int column = firstColumn; column <= lastColumn; ++column)
        for (int row = firstRow; row <= lastRow; ++row) {
            const int page = PageOfCell(column, row);
            if (page <= pageCount_ && frameOf && frameOf(page).intersects(band)) pages.push_back(page);
        }
    *last = std::min(PageOfCell(lastColumn, lastRow), pageCount_);
    return pages;
}

void ThumbnailGrid::VisibleRange(const plat::ui::Rect &visible, int *first, int *last) const {
    *first = 1;
    *last = 0;
    if (columns_ <= 0 || visible.isEmpty()) return;
    const int top = visible.top / cellHeight_, bottom = (visible.bottom - 1) / cellHeight_;
    const int left = visible.left / cellWidth_, right = (visible.right - 1) / cellWidth_;
    // Right to left, page order runs from the right edge.
    *first = std::max(1, PageOfCell(rightToLeft_ ? right : left, top));
    *last = std::min(pageCount_, PageOfCell(rightToLeft_ ? left : right, bottom));
}

int ThumbnailGrid::CacheCapacity(int clientHeight) const {
    const int visibleRows = cellHeight_ > 0 ? clientHeight / cellHeight_ : 0;
    return std::max(kThumbnailMinCache, columns_ * visibleRows * 3 / 2);
}

int ThumbnailGrid::ScrollTargetY(const plat::ui::Rect &v, int page) const {
    const plat::ui::Rect c = CellRect(page);
    if (c.isEmpty()) return -1;
    if (cellHeight_ < v.height()) {
        if (c.top < v.top) return c.top;
        // The cell ends in the last whole row.
        if (c.bottom > v.bottom) return c.bottom - (v.height() / cellHeight_) * cellHeight_;
        return -1;
    }
    return c.top <= v.top && c.bottom >= v.bottom ? -1 : c.top;
}

std::vector<std::pair<int, int>> PrintRuns(std::vector<int> pages) {
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    std::vector<std::pair<int, int>> runs;
    for (int page : pages) {
        if (!runs.empty() && runs.back().second + 1 == page)
            runs.back().second = page;
        else
            runs.emplace_back(page, page);
    }
    return runs;
}

bool ThumbnailSelection::Contains(int page) const {
    return std::find(pages_.begin(), pages_.end(), page) != pages_.end();
}

void ThumbnailSelection::Add(int page) {
    if (page > 0 && !Contains(page)) pages_.push_back(page);
}

void ThumbnailSelection::Toggle(int page) {
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it != pages_.end())
        pages_.erase(it);
    else
        Add(page);
}

void ThumbnailSelection::SelectOnly(int page) {
    pages_.clear();
    Add(page);
}

std::vector<int> ThumbnailSelection::Shown() const {
    if (!pages_.empty() || marked_ < 1) return pages_;
    return {marked_};
}

int ThumbnailSelection::Click(int page, bool shift, bool ctrl) {
    if (shift && !ctrl) {
        if (marked_ < 1) return 0;
        const int anchor = pages_.empty() ? marked_ : pages_.front();
        pages_.clear();
        const int step = page >= anchor ? 1 : -1;
        for (int p = anchor;; p += step) {
            Add(p);
            if (p == page) break;
        }
        return std::max(anchor, page);
    }
    if (!ctrl) {
        if (!Contains(page)) pages_.clear();
        Add(page);
        return page != marked_ ? page : 0;
    }
    // The only selected page, when current, stays selected.
    if (pages_.size() == 1 && pages_.front() == page && page == marked_) return 0;
    Toggle(page);
    return pages_.empty() ? 0 : pages_.back();
}

int ThumbnailSelection::Band(const std::vector<int> &hits, int lastCell, bool shift, bool ctrl) {
    if (hits.empty()) {
        SelectOnly(marked_);
        return marked_;
    }
    if (!ctrl && !shift) pages_.clear();
    for (int page : hits) ctrl ? Toggle(page) : Add(page);
    return lastCell;
}

}  // namespace tavro
