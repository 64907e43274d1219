#include "text/TextCharRec.h"

TextCharRec VerticalView(const TextCharRec &c) {
    TextCharRec v = c;
    v.vertical = 1;
    v.x = c.x + c.ascentX;
    v.y = c.y + c.ascentY;
    v.dx = c.descentX - c.ascentX;
    v.dy = c.descentY - c.ascentY;
    v.ascentX = c.dx;
    v.ascentY = c.dy;
    v.descentX = 0;
    v.descentY = 0;
    return v;
}

namespace {
bool IsHangul(uint32_t u) {
    return (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0x1100 && u <= 0x11FF) || (u >= 0x3130 && u <= 0x318F);
}
}  // namespace

int IsSpacedScriptChar(const PageFontInfo *font, uint32_t u) {
    if (!font || !font->isCID) return 1;
    bool lowByteOnly = (u & 0xFF00) == 0;
    const std::string &coll = font->collection;
    if (coll.find("Japan1") != std::string::npos || coll.find("GB1") != std::string::npos ||
        coll.find("CNS1") != std::string::npos)
        return lowByteOnly ? 1 : 0;
    if (lowByteOnly || IsHangul(u)) return 1;
    return font->unicodeMap == kIdentityUnicodeMap ? 0 : 1;
}
