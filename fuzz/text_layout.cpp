// Glyph records from bytes: positions, advances, Unicode values and
// replacement spans, laid out as a page and cut into words.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/PageTextLayout.h"
#include "text/PageWordArray.h"

namespace {
// Eight bytes per glyph: x, y, dx, dy as small signed steps, a value, flags.
constexpr size_t kGlyphBytes = 8;

double Coord(uint8_t b, double scale) { return (static_cast<int>(b) - 128) * scale; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    PageTextLayout layout(1);
    layout.beginPage(612, 792);
    PageFontInfo font;
    layout.updateFont(font, 10);
    if (size > 0) layout.rawOrder = data[0] & 1;
    for (size_t i = 1; i + kGlyphBytes <= size; i += kGlyphBytes) {
        const uint8_t *g = data + i;
        TextCharRec c;
        c.x = 300 + Coord(g[0], 2.5);
        c.y = 400 + Coord(g[1], 3);
        c.dx = Coord(g[2], 0.1);
        c.dy = Coord(g[3], 0.1);
        c.ascentX = -c.dy * 0.8;
        c.ascentY = -8 * ((g[7] & 4) ? -1 : 1);
        c.descentY = 2;
        c.vertical = g[7] & 1;
        uint32_t text[4] = {static_cast<uint32_t>(g[4]) | (static_cast<uint32_t>(g[5]) << 8), 0x301, 'a', 0xFB01};
        int count = (g[7] >> 4) & 3;
        if (g[7] & 2) {
            if (g[6] & 1)
                layout.beginReplacementText(text, 1 + (g[6] >> 6));
            else
                layout.endReplacementText();
        }
        layout.addChar(c, g[6], 1 + (g[7] >> 6), text, count);
    }
    layout.finishPage();
    PageWordArray words(layout);
    uint16_t query[2] = {'A', '-'};
    for (int i = 0; i < words.getLength(); ++i) {
        TextWordRec *w = words.getWord(i);
        w->match(query, 1, false, true, 0, 0);
        w->matchJoined(query, 2, false, true, 1, words.getWord(i + 1), 0);
        if (i % 2) w->reverse();
    }
    return 0;
}
