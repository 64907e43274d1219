#include "raster/FontSelection.h"

#include <cstring>
#include <mutex>

#include "content/font/GfxFont.h"
#include "raster/SharedFontEngine.h"

FontSelection::~FontSelection() { clear(); }

namespace {
// Object number, generation and serial name the font program as the font
// engine's file cache names it.
bool SameFont(int objectNumber, int generation, int serial, const GfxFont *font) {
    return objectNumber == font->objectId.num && generation == font->objectId.gen && serial == font->serial;
}
}  // namespace

RasterFont *FontSelection::find(const GfxFont *font, const double *t, const double *c) const {
    for (int n = 0; n < kEntries; ++n) {
        const int i = (lastFound + n) % kEntries;
        const Entry &e = entries[size_t(i)];
        if (!e.font || !SameFont(e.objectNumber, e.generation, e.serial, font)) continue;
        if (memcmp(e.t, t, sizeof e.t) != 0 || memcmp(e.c, c, sizeof e.c) != 0) continue;
        lastFound = i;
        return e.font;
    }
    return nullptr;
}

void FontSelection::keep(const GfxFont *font, const double *t, const double *c, RasterFont *made) {
    Entry &e = entries[size_t(oldest)];
    if (e.font) {
        std::lock_guard<std::recursive_mutex> hold(engine->getLock());
        engine->releaseFont(e.font);
    }
    e.objectNumber = font->objectId.num;
    e.generation = font->objectId.gen;
    e.serial = font->serial;
    memcpy(e.t, t, sizeof e.t);
    memcpy(e.c, c, sizeof e.c);
    e.font = made;
    lastFound = oldest;
    oldest = (oldest + 1) % kEntries;
}

void FontSelection::clear() {
    bool any = false;
    for (const Entry &e : entries) any = any || e.font;
    if (!any) return;
    std::lock_guard<std::recursive_mutex> hold(engine->getLock());
    for (Entry &e : entries) {
        if (e.font) engine->releaseFont(e.font);
        e.font = nullptr;
    }
    oldest = lastFound = 0;
}
