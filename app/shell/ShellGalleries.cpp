#include "shell/ShellGalleries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <strings.h>

#include "content/EngineConfig.h"
#include "content/font/SystemFontTable.h"

namespace tavro {

namespace {

struct ThemeColumn {
    uint8_t r, g, b;
    const char *name;
    const char *slot;
};

const ThemeColumn kThemeColumns[10] = {
    {255, 255, 255, "White", "Background 1"},  {0, 0, 0, "Black", "Text 1"},
    {238, 236, 225, "Tan", "Background 2"},    {31, 73, 125, "Dark Blue", "Text 2"},
    {79, 129, 189, "Blue", "Accent 1"},        {192, 80, 77, "Red", "Accent 2"},
    {155, 187, 89, "Olive Green", "Accent 3"}, {128, 100, 162, "Purple", "Accent 4"},
    {75, 172, 198, "Aqua", "Accent 5"},        {247, 150, 70, "Orange", "Accent 6"},
};

// Percentages by row for columns 0, 1, 2 and 3..9.
const int kTints[6][4] = {
    {0, 0, 0, 0}, {-5, 50, -10, 80}, {-15, 35, -25, 60}, {-25, 25, -50, 40}, {-35, 15, -75, -25}, {-50, 5, -90, -50},
};

double HueToChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// The colour with its lightness moved by tint percent (standard HSL).
void Tint(uint8_t &r8, uint8_t &g8, uint8_t &b8, int tint) {
    if (tint == 0) return;
    const double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double h = 0, s = 0, l = (mx + mn) / 2;
    if (mx != mn) {
        const double d = mx - mn;
        s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
    }
    l = tint > 0 ? (1 - l) * tint / 100.0 + l : (tint / 100.0 + 1) * l;
    double nr = l, ng = l, nb = l;
    if (s != 0) {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        nr = HueToChannel(p, q, h + 1.0 / 3);
        ng = HueToChannel(p, q, h);
        nb = HueToChannel(p, q, h - 1.0 / 3);
    }
    // Truncated, not rounded: the grid's colours depend on it.
    r8 = uint8_t(std::min(255.0, 255 * nr));
    g8 = uint8_t(std::min(255.0, 255 * ng));
    b8 = uint8_t(std::min(255.0, 255 * nb));
}

}  // namespace

std::string MakeThemeColorTooltip(const std::string &colorName, const std::string &slotName, int tint) {
    std::string text = colorName + ", " + slotName;
    if (tint != 0) {
        char part[48];
        std::snprintf(part, sizeof part, ", %s %i%%", tint < 0 ? "Darker" : "Lighter", std::abs(tint));
        text += part;
    }
    return text;
}

std::vector<ColorItem> ThemeColorItems() {
    std::vector<ColorItem> items;
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 10; ++col) {
            const ThemeColumn &c = kThemeColumns[col];
            const int tint = kTints[row][std::min(col, 3)];
            ColorItem item;
            item.r = c.r, item.g = c.g, item.b = c.b;
            Tint(item.r, item.g, item.b, tint);
            item.caption = MakeThemeColorTooltip(c.name, c.slot, tint);
            item.topEdge = row <= 1;
            item.bottomEdge = row == 0 || row == 5;
            items.push_back(item);
        }
    return items;
}

std::vector<ColorItem> StandardColorItems() {
    return {
        {192, 0, 0, "Dark Red", true, true},       {255, 0, 0, "Red", true, true},
        {255, 192, 0, "Orange", true, true},       {255, 255, 0, "Yellow", true, true},
        {146, 208, 80, "Light Green", true, true}, {0, 176, 80, "Green", true, true},
        {0, 176, 240, "Light Blue", true, true},   {0, 112, 192, "Blue", true, true},
        {0, 32, 96, "Dark Blue", true, true},      {112, 48, 160, "Purple", true, true},
    };
}

int ColorItemHeight(bool topEdge, bool bottomEdge) { return 17 - (topEdge ? 0 : 2) - (bottomEdge ? 0 : 2); }

FontFace FontFaceOf(const std::string &name) {
    FontFace face{name, name, false, false};
    const size_t dash = name.rfind('-');
    if (dash == std::string::npos || dash == 0) return face;
    const std::string family = name.substr(0, dash), style = name.substr(dash + 1);
    struct Style {
        const char *name;
        bool bold, italic;
    } styles[] = {
        {"Bold", true, false},      {"Italic", false, true},     {"Oblique", false, true},
        {"BoldItalic", true, true}, {"BoldOblique", true, true},
    };
    for (const Style &s : styles)
        if (strcasecmp(style.c_str(), s.name) == 0) {
            face.faceName = family;
            face.caption = family + "-" + s.name;
            face.bold = s.bold;
            face.italic = s.italic;
            return face;
        }
    return face;
}

std::string UndoCaption(int selectedIndex) {
    if (selectedIndex < 0) return "Cancel";
    return "Undo " + std::to_string(selectedIndex + 1) + " Actions";
}

namespace {

bool CollectFace(int kind, const char *name, int, const char *, bool bold, bool italic, void *userData) {
    if ((kind != 2 && kind != 3) || !name || !*name) return true;
    std::string face = name;
    if (bold && italic)
        face += "-BoldItalic";
    else if (bold)
        face += "-Bold";
    else if (italic)
        face += "-Italic";
    static_cast<std::vector<FontListEntry> *>(userData)->push_back({face, name});
    return true;
}

}  // namespace

std::vector<FontListEntry> CollectFontList(bool scanSystem) {
    std::vector<FontListEntry> faces;
    const char *standard[] = {"Courier",    "Courier-Bold",     "Courier-BoldOblique",   "Courier-Oblique",
                              "Helvetica",  "Helvetica-Bold",   "Helvetica-BoldOblique", "Helvetica-Oblique",
                              "Times-Bold", "Times-BoldItalic", "Times-Italic",          "Times-Roman"};
    for (const char *name : standard) {
        const std::string n = name;
        const char *display = n.rfind("Courier", 0) == 0     ? "Courier New"
                              : n.rfind("Helvetica", 0) == 0 ? "Arial"
                                                             : "Times New Roman";
        faces.push_back({n, display});
    }
    EngineConfig *config = scanSystem ? GetEngineConfig() : nullptr;
    if (config) {
        std::lock_guard<std::recursive_mutex> lock(config->configLock);
        config->scanSystemFonts();
        if (config->systemFonts) config->systemFonts->forEachFont(CollectFace, &faces);
    }
    return faces;
}

void FontGalleryList::build(const std::vector<FontListEntry> &faces, const std::string &allFontsHeading) {
    entries_.clear();
    all_.clear();
    recent_.clear();
    entries_.push_back({true, allFontsHeading, {}});
    for (const FontListEntry &f : faces) {
        if (all_.count(f.name)) continue;
        all_[f.name] = true;
        entries_.push_back({false, f.name, f});
    }
}

void FontGalleryList::addRecentFont(const std::string &name, int index, const std::string &recentHeading) {
    if (recent_.count(name)) {
        // Where the recent face stands now.
        size_t at = 1;
        while (at < entries_.size() && (entries_[at].heading || entries_[at].text != name)) ++at;
        if (at <= 1 || at >= entries_.size()) return;
        Entry moved = entries_[at];
        entries_.erase(entries_.begin() + long(at));
        entries_.insert(entries_.begin() + 1, moved);
        return;
    }
    Entry entry{false, name, {name, name}};
    if (index >= 0 && size_t(index) < entries_.size() && !entries_[size_t(index)].heading)
        entry.face = entries_[size_t(index)].face;
    if (recent_.empty()) entries_.insert(entries_.begin(), Entry{true, recentHeading, {}});
    if (recent_.size() >= 10 && entries_.size() > 10) {
        recent_.erase(entries_[10].text);
        entries_.erase(entries_.begin() + 10);
    }
    entries_.insert(entries_.begin() + 1, entry);
    recent_[name] = true;
}

}  // namespace tavro
