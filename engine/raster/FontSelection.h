#pragma once
// The fonts a raster device selected lately, each under the font program's
// key and the two matrices it was made for: text that comes back to a font
// (after every restored state, on every page) finds it without the font
// engine's lock, which all render threads of a document share.
#include <array>

class GfxFont;
class RasterFont;
class SharedFontEngine;

class FontSelection {
public:
    FontSelection() = default;
    ~FontSelection();
    FontSelection(const FontSelection &) = delete;
    FontSelection &operator=(const FontSelection &) = delete;

    // The font kept for font at text matrix t under transformation c, or
    // null; it stays the selection's (valid until the next keep or clear).
    RasterFont *find(const GfxFont *font, const double *t, const double *c) const;
    // Keeps made, with the one reference the caller had, under font, t and
    // c, in place of the oldest entry.
    void keep(const GfxFont *font, const double *t, const double *c, RasterFont *made);
    // Gives every font back to engine, which made them.
    void clear();

    // Entries: more than the fonts and sizes of an ordinary page.
    static constexpr int kEntries = 16;
    // The engine the fonts are given back to; set before the first keep.
    SharedFontEngine *engine = nullptr;

private:
    struct Entry {
        int objectNumber = 0, generation = 0, serial = 0;
        double t[4] = {}, c[4] = {};
        RasterFont *font = nullptr;
    };
    std::array<Entry, kEntries> entries;
    int oldest = 0;
    mutable int lastFound = 0;
};
