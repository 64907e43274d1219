#pragma once
// The ribbon's own gallery content, without widgets:
// the theme colour grid and the standard colours, the font-face items and
// the font list with its recently used faces, and the undo caption.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tavro {

struct ColorItem {
    uint8_t r = 0, g = 0, b = 0;
    std::string caption;  // the tooltip
    bool topEdge = true, bottomEdge = true;
};

// The 60 theme colours, row by row (six rows of ten columns).
std::vector<ColorItem> ThemeColorItems();
// The ten standard colours, both edges each.
std::vector<ColorItem> StandardColorItems();
// "Black, Text 1, Lighter 50%"; no tint part for 0.
std::string MakeThemeColorTooltip(const std::string &colorName, const std::string &slotName, int tint);
// The cell height at 96 dpi: 17, 2 less without a top and 2 less without a
// bottom edge.
int ColorItemHeight(bool topEdge, bool bottomEdge);

// A font-face item: "Arial-bold" is previewed as bold Arial with the
// caption "Arial-Bold"; a name without a known style is kept whole.
struct FontFace {
    std::string caption;
    std::string faceName;
    bool bold = false, italic = false;
};
FontFace FontFaceOf(const std::string &name);

// The caption of the undo gallery's label: "Cancel" without a selection,
// else "Undo N Actions" with N = index + 1.
std::string UndoCaption(int selectedIndex);

// A face as the font-list worker hands it to the user-interface thread.
struct FontListEntry {
    std::string name;         // "Helvetica-Bold", "DejaVu Sans-Italic"
    std::string displayFace;  // the face shown for it, "Arial" for Helvetica
};

// The twelve standard fonts with their display faces, then the system's
// names from the engine's font table (kinds 2 and 3, "-Bold", "-Italic",
// "-BoldItalic" appended). Safe on a worker thread: touches no widget.
std::vector<FontListEntry> CollectFontList(bool scanSystem);

// The font-face gallery: "Recently Used Fonts" with at most ten faces, the
// newest first, above "All Fonts". Entries are headings or faces.
class FontGalleryList {
public:
    struct Entry {
        bool heading = false;
        std::string text;  // the heading's text or the face's name
        FontListEntry face;
    };
    // "All Fonts" and the faces, each name once.
    void build(const std::vector<FontListEntry> &faces, const std::string &allFontsHeading);
    // The face chosen; index is the chosen gallery entry or -1.
    void addRecentFont(const std::string &name, int index, const std::string &recentHeading);
    const std::vector<Entry> &entries() const { return entries_; }
    size_t recentCount() const { return recent_.size(); }
    bool hasFont(const std::string &name) const { return all_.count(name) != 0; }

private:
    std::vector<Entry> entries_;
    std::map<std::string, bool> all_;
    std::map<std::string, bool> recent_;
};

}  // namespace tavro
