#pragma once
// The GDI+ device's process-wide drawing settings. Apart from the canvas so
// that the viewer settings can read and write them without linking the
// device (and its drawing libraries) into every program.
#include "gdiplus/GpTypes.h"

namespace tavro {

// Process-wide drawing settings read by every canvas.
constexpr int kBoldGlyphPairs = 10;
struct GdiplsSettings {
    int interpolationMode = plat::InterpolationModeHighQualityBicubic;
    // (glyph height limit, gain in percent) pairs; read tells whether the
    // viewer settings filled them.
    int boldGlyph[kBoldGlyphPairs][2] = {};
    bool boldGlyphRead = false;
};
// A copy of the settings; a bold-glyph table never read becomes ten empty
// pairs, marked read, first. Canvases on render threads read them while the
// viewer settings may write them, so both go through a lock.
GdiplsSettings ReadGdiplsSettings();
void WriteGdiplsSettings(const GdiplsSettings &settings);
// Ten empty pairs, marked read.
void ResetBoldGlyphTable();
// Whether the engine configuration (or its absence) asks for anti-aliasing.
bool AntialiasConfigured();

}  // namespace tavro
