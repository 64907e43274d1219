#pragma once
// One glyph as the text device reports it, and the page fonts and image
// rectangles a layout records. Device space: 72 dpi, y downwards.
#include <cstdint>
#include <string>

// What the layout needs to know of a font to tell ideographic text from
// text whose words are separated by spaces.
enum PageFontUnicodeMap { kNoUnicodeMap = 0, kIdentityUnicodeMap = 1, kRealUnicodeMap = 2 };

struct PageFontInfo {
    int32_t objNum = 0;
    int32_t objGen = 0;
    std::string name;
    bool hasName = false;
    int32_t flags = 0;
    bool isCID = false;
    std::string collection;  // registry-ordering of a CID font
    PageFontUnicodeMap unicodeMap = kNoUnicodeMap;
};

struct PageImageRect {
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int32_t objNum = 0, objGen = 0;
};

struct TextCharRec {
    static constexpr int kMaxText = 8;

    int32_t vertical = 0;
    double x = 0, y = 0;
    double dx = 0, dy = 0;
    double ascentX = 0, ascentY = 0;
    double descentX = 0, descentY = 0;
    int32_t spaced = 1;
    uint32_t code = 0;
    uint32_t text[kMaxText] = {};
    int32_t textLen = 0;
    int32_t charPos = 0;
    int32_t nBytes = 0;
    double fontSize = 0;
    const PageFontInfo *fontInfo = nullptr;
    double r = 0, g = 0, b = 0;
    double wordSpace = 0;
    double charSpace = 0;
    double horizScale = 1.0;
    int32_t renderMode = 0;
    double strokeWidth = 0;
};

// The glyph seen as a glyph of vertical writing (for horizontal records).
TextCharRec VerticalView(const TextCharRec &c);

// Whether the glyph belongs to a script whose words are separated by spaces.
int IsSpacedScriptChar(const PageFontInfo *font, uint32_t u);
