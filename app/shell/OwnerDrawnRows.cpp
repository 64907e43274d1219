#include "shell/OwnerDrawnRows.h"

#include <algorithm>
#include <cstdio>

namespace tavro {

ItemLook LookOfItem(bool selected, bool focused) {
    if (!selected) return ItemLook::Normal;
    return focused ? ItemLook::Selected : ItemLook::SelectedWithoutFocus;
}

plat::ui::Rect RowFocusRect(plat::ui::Rect row) {
    const int h = row.height();
    return {row.left - h, row.top + 1, row.right - 1, row.bottom - 1};
}

BookmarkRowParts BookmarkRowLayout(plat::ui::Rect row, int scrollX, int column0Width, int column1Width) {
    const int h = row.height();
    const int x0 = -scrollX, x1 = x0 + column0Width;
    BookmarkRowParts p;
    const int boxTop = row.top + (h - h / 2 - 4) / 2 + 2;
    p.colorBox = {x0 + 1, boxTop, x0 + h - 1, boxTop + h / 2};
    p.title = {x0 + h + 1, row.top + 2, x1 - 1, row.bottom - 1};
    p.page = {x1 + 1, row.top + 2, x1 + column1Width - 1, row.bottom - 1};
    return p;
}

std::string BookmarkPageText(int page) {
    char text[32];
    std::snprintf(text, sizeof text, " %4d ", page);
    return text;
}

MatchParts SplitMatch(const std::u16string &text, uint32_t span) {
    const size_t before = std::min<size_t>(span & 0xFFFF, text.size());
    const size_t length = std::min<size_t>(span >> 16, text.size() - before);
    return {text.substr(0, before), text.substr(before, length), text.substr(before + length)};
}

uint32_t RowValue(const std::vector<uint32_t> &values, int row) {
    return row >= 0 && size_t(row) < values.size() ? values[size_t(row)] : 0;
}

std::vector<std::u16string> TreeLabelLines(const std::u16string &text) {
    std::vector<std::u16string> lines;
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find(u"\r\n", from);
        if (end == std::u16string::npos) end = text.size();
        std::u16string line = text.substr(from, end - from);
        const size_t first = line.find_first_not_of(u' ');
        if (first != std::u16string::npos) lines.push_back(line.substr(first, line.find_last_not_of(u' ') - first + 1));
        from = end + 2;
    }
    return lines;
}

std::vector<plat::ui::Rect> TreeLineBands(plat::ui::Rect label, int lines) {
    std::vector<plat::ui::Rect> bands;
    if (lines <= 0) return bands;
    const int band = label.height() / lines;
    for (int i = 0; i < lines; ++i)
        bands.push_back({label.left, label.top + i * band, label.right, label.top + (i + 1) * band});
    return bands;
}

}  // namespace tavro
