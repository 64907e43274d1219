#pragma once
// The geometry and texts of the owner-drawn lists and tree of the side
// panes: the coloured bookmark rows, the search result rows with their
// match, and the tree labels of several lines.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/core/Geometry.h"

namespace tavro {

// How an item is coloured.
enum class ItemLook { Normal, Selected, SelectedWithoutFocus };
ItemLook LookOfItem(bool selected, bool focused);

// The focus rectangle of a row: one pixel in at the right, top and
// bottom, and one row height left of the row.
plat::ui::Rect RowFocusRect(plat::ui::Rect row);

// A bookmark row: column 0 from -scrollX over column0Width, column 1 beside it.
struct BookmarkRowParts {
    plat::ui::Rect colorBox;
    plat::ui::Rect title;
    plat::ui::Rect page;
};
BookmarkRowParts BookmarkRowLayout(plat::ui::Rect row, int scrollX, int column0Width, int column1Width);
// The page column's text, " %4d ".
std::string BookmarkPageText(int page);

// A result row's match: low 16 bits the characters before it, high 16 its length.
inline uint32_t MatchSpan(int before, int length) { return uint32_t(before & 0xFFFF) | uint32_t(length) << 16; }
// A row whose span or widths value is 0 is a heading.
inline bool IsHeadingRow(uint32_t span, uint32_t widths) { return span == 0 || widths == 0; }
struct MatchParts {
    std::u16string before, match, after;
};
MatchParts SplitMatch(const std::u16string &text, uint32_t span);
// The value of a row's array entry; 0 beyond its end.
uint32_t RowValue(const std::vector<uint32_t> &values, int row);

// A tree label's lines: split at CR LF, trimmed of blanks, empty ones dropped.
std::vector<std::u16string> TreeLabelLines(const std::u16string &text);
// The band of each of n lines: the label's height divided evenly from the top.
std::vector<plat::ui::Rect> TreeLineBands(plat::ui::Rect label, int lines);

}  // namespace tavro
