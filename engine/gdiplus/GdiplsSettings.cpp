#include "gdiplus/GdiplsSettings.h"

#include <cstring>
#include <mutex>

#include "content/EngineConfig.h"

namespace tavro {

namespace {

GdiplsSettings current;
std::mutex settingsLock;

void ResetBoldGlyphs(GdiplsSettings &s) {
    memset(s.boldGlyph, 0, sizeof s.boldGlyph);
    s.boldGlyphRead = true;
}

}  // namespace

GdiplsSettings ReadGdiplsSettings() {
    std::lock_guard<std::mutex> hold(settingsLock);
    if (!current.boldGlyphRead) ResetBoldGlyphs(current);
    return current;
}

void WriteGdiplsSettings(const GdiplsSettings &s) {
    std::lock_guard<std::mutex> hold(settingsLock);
    current = s;
}

void ResetBoldGlyphTable() {
    std::lock_guard<std::mutex> hold(settingsLock);
    ResetBoldGlyphs(current);
}

bool AntialiasConfigured() {
    EngineConfig *config = GetEngineConfig();
    return !config || config->getAntialias();
}

}  // namespace tavro
