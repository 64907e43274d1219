#include "text/TextOutputDev.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "content/EngineConfig.h"
#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/GfxXObject.h"
#include "content/font/CodeToUnicodeMap.h"
#include "content/font/GfxFont.h"
#include "core/DynString.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/OptContentConfig.h"
#include "geometry/BoxBounds.h"
#include "text/GlyphNameUnicode.h"
#include "text/TextGeometry.h"

namespace {

// Image XObjects narrower or lower than this many device pixels are neither
// recorded nor drawn for text.
constexpr int kMinImageSize = 16;
// Glyph extents a font may claim above and below the baseline, in ems.
constexpr double kMaxAscent = 1.3;
constexpr double kMaxDescent = -0.2;
// The width of "m" in ems of a typical font, and that of a letter.
constexpr double kTypicalMWidth = 0.6;
constexpr double kLetterToEm = 2;
// A text matrix with a smaller determinant is taken as singular.
constexpr double kSingularDeterminant = 0.01;
constexpr uint32_t kFirstNonLatin = 0x100;
constexpr double kColorScale = 65536;
constexpr int kRenderModeMask = 3;
constexpr int kRenderStroke = 1;
constexpr int kRenderFillStroke = 2;

struct Vec {
    double x, y;
};

// The linear part of a matrix applied to a vector.
Vec Linear(const double *m, double u, double v) { return {m[0] * u + m[2] * v, m[1] * u + m[3] * v}; }
Vec Linear(const double *m, Vec p) { return Linear(m, p.x, p.y); }
Vec Point(const double *m, double u, double v) {
    Vec d = Linear(m, u, v);
    return {d.x + m[4], d.y + m[5]};
}

// The record's device geometry: origin, advance, ascent and descent vectors.
void SetGeometry(TextCharRec &r, Vec pos, Vec adv, Vec asc, Vec desc) {
    r.x = pos.x;
    r.y = pos.y;
    r.dx = adv.x;
    r.dy = adv.y;
    r.ascentX = asc.x;
    r.ascentY = asc.y;
    r.descentX = desc.x;
    r.descentY = desc.y;
}

PageFontInfo MakeFontInfo(const GfxFont *font) {
    PageFontInfo info;
    if (!font) return info;
    const ObjRef id = font->getCacheKey();
    info.objNum = id.num;
    info.objGen = id.gen;
    if (font->baseName) {
        info.name = font->baseName->toStdString();
        info.hasName = true;
    }
    info.flags = font->flags;
    if (font->IsCIDFont()) {
        const auto *cid = static_cast<const GfxCIDFont *>(font);
        info.isCID = true;
        if (const DynString *c = cid->getCollection()) info.collection = c->toStdString();
        if (CodeToUnicodeMap *map = cid->getUnicodeMap()) {
            info.unicodeMap = map->isIdentity() ? kIdentityUnicodeMap : kRealUnicodeMap;
            map->release();
        }
    }
    return info;
}

// The size factor of a Type 3 font from its glyph widths: "m", a letter, or
// any glyph with a width.
double Type3WidthFactor(const Gfx8BitFont *font) {
    int m = -1, letter = -1, any = -1;
    for (int code = 0; code < 256; ++code) {
        const char *name = font->getGlyphName(code);
        if (!name) continue;
        if (strcmp(name, "m") == 0) m = code;
        const bool isLetter =
            name[0] && !name[1] && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
        if (isLetter && letter < 0) letter = code;
        if (any < 0 && font->getWidth(code) > 0) any = code;
    }
    if (m >= 0 && font->getWidth(m) > 0) return font->getWidth(m) / kTypicalMWidth;
    if (letter >= 0 && font->getWidth(letter) > 0) return font->getWidth(letter) * kLetterToEm;
    if (any >= 0) return font->getWidth(any) * kLetterToEm;
    return 1;
}

// The glyph height the layout works with, in device units.
double DeviceFontSize(GfxDrawState *state, bool rawOrder) {
    double size = state->getTransformedFontSize();
    const double *tm = state->textMatrix;
    const double *ctm = state->getCTM();
    if (rawOrder && size > 0) {
        const Vec ux = Linear(ctm, Linear(tm, 1, 0));
        const Vec uy = Linear(ctm, Linear(tm, 0, 1));
        size = state->fontSize * DistanceToLine(0, 0, ux.x, ux.y, uy.x, uy.y);
    }
    const GfxFont *font = state->font;
    if (font && font->kind == fontType3) {
        // This engine keeps no size factor for Type 3 fonts: the widths
        // stand in for it.
        size *= Type3WidthFactor(static_cast<const Gfx8BitFont *>(font));
        const double *fm = font->fontMatrix;
        if (fm[0] != 0) size *= std::fabs(fm[3] / fm[0]);
    }
    return size;
}

}  // namespace

TextOutputDev::TextOutputDev() : layout(std::make_unique<PageTextLayout>(keepWords)), ok(1) {}

TextOutputDev::~TextOutputDev() { layout->reset(); }

std::unique_ptr<PageTextLayout> TextOutputDev::takeTextLayout() {
    std::unique_ptr<PageTextLayout> taken = std::move(layout);
    layout = std::make_unique<PageTextLayout>(keepWords);
    return taken;
}

void TextOutputDev::beginPage(int, GfxDrawState *state) {
    toUnicodeFonts.clear();
    if (state)
        layout->beginPage(state->pageWidth, state->pageHeight);
    else
        layout->beginPage(0, 0);
}

void TextOutputDev::finishPage() { layout->finishPage(); }

void TextOutputDev::popState(GfxDrawState *state) { updateFont(state); }

void TextOutputDev::fontChanged(GfxDrawState *state) { updateFont(state); }

void TextOutputDev::updateFont(GfxDrawState *state) {
    layout->updateFont(MakeFontInfo(state->font), DeviceFontSize(state, layout->rawOrder != 0));
}

namespace {
constexpr uint32_t kReplacement = 0xFFFD;

uint32_t LookupGlyphName(const char *name) {
    EngineConfig *config = tavro::GetEngineConfig();
    return config ? config->mapNameToUnicode(name) : 0;
}

}  // namespace

bool TextOutputDev::fontHasToUnicode(const GfxFont *font) {
    const ObjRef id = font->getCacheKey();
    if (!xref || id.num < 0) return true;
    const int64_t key = (int64_t(id.num) << 32) | uint32_t(id.gen);
    auto it = toUnicodeFonts.find(key);
    if (it != toUnicodeFonts.end()) return it->second;
    tavro::ScopedValue dict, map;
    xref->fetch(id.num, id.gen, &dict);
    bool has = true;
    if (dict->isDict()) {
        dict->dictGetRaw("ToUnicode", &map);
        has = !map->isNull() && !map->isNone();
    }
    toUnicodeFonts[key] = has;
    return has;
}

const char *TextOutputDev::unknownGlyphName(const GfxFont *font, uint32_t code, const uint32_t *unicode, int count) {
    const auto *simple = dynamic_cast<const Gfx8BitFont *>(font);
    const char *name = simple ? simple->getGlyphName(int(code)) : nullptr;
    if (!name || std::strcmp(name, ".notdef") == 0 || LookupGlyphName(name)) return nullptr;
    if (count > 1 || (count == 1 && (unicode[0] != code || fontHasToUnicode(font)))) return nullptr;
    return name;
}

void TextOutputDev::showGlyph(GfxDrawState *state, double x, double y, double dx, double dy, double originX,
                              double originY, uint32_t code, int codeBytes, const uint32_t *unicode, int unicodeCount) {
    const GfxFont *font = state->font;
    const double *t = state->textMatrix;
    const double *m = state->getCTM();
    const double fs = state->fontSize;
    const double th = state->horizScaling;
    const double tc0 = state->charSpace;
    const double x1 = x - originX, y1 = y - originY;
    TextCharRec r;

    if (font && font->GetWritingMode() != 0) {
        r.vertical = 1;
        const Vec s = tc0 != 0 ? Linear(t, 0, tc0 * th) : Vec{0, 0};
        const Vec adv = Linear(m, dx - s.x, dy - s.y);
        const Vec asc = Linear(m, Linear(t, fs * th, 0));
        const Vec shift = Linear(t, -0.5 * fs * th, 0);
        SetGeometry(r, Point(m, x + shift.x, y + shift.y), adv, asc, Vec{0, 0});
    } else {
        const Vec s = tc0 != 0 ? Linear(t, tc0 * th, 0) : Vec{0, 0};
        const Vec adv = Linear(m, dx - s.x, dy - s.y);
        double ascent = font ? font->ascent : 0, descent = font ? font->descent : 0, scale = fs;
        if (font) {
            const double fm3 = font->fontMatrix[3];
            if (font->kind != fontType3) {
                const double top = font->fontBBox[3] * fm3, bottom = font->fontBBox[1] * fm3;
                if (ascent == 0 && descent == 0) {
                    ascent = top;
                    descent = bottom;
                }
                ascent = std::max(ascent, std::min(top, kMaxAscent));
                descent = std::min(descent, std::max(bottom, kMaxDescent));
            } else {
                // A Type 3 glyph space larger than the text space takes the
                // font's size factor, which this engine leaves at 0.
                const double extent = (font->fontBBox[3] - font->fontBBox[1]) * fm3;
                if (std::fabs(extent) > 1) scale = 0;
            }
        }
        const Vec asc = Linear(m, Linear(t, 0, ascent * scale));
        const Vec desc = Linear(m, Linear(t, 0, descent * scale));
        SetGeometry(r, Point(m, x1 - originX, y1 - originY), adv, asc, desc);
    }

    const int mode = state->renderMode & kRenderModeMask;
    RGBValue rgb = {};
    if (mode == kRenderStroke)
        state->getStrokeColorSpace()->toRGB(&state->strokeColor, &rgb);
    else
        state->getFillColorSpace()->toRGB(&state->fillColor, &rgb);
    r.r = rgb.r / kColorScale;
    r.g = rgb.g / kColorScale;
    r.b = rgb.b / kColorScale;
    r.wordSpace = state->wordSpace;
    r.charSpace = tc0;
    r.renderMode = state->renderMode;
    const Vec ux = Linear(m, Linear(t, 1, 0));
    const Vec uy = Linear(m, Linear(t, 0, 1));
    const double l1 = std::hypot(ux.x, ux.y);
    const double l2 = DistanceToLine(0, 0, ux.x, ux.y, uy.x, uy.y);
    r.horizScale = l2 > 0 ? th * l1 / l2 : th;
    if (mode == kRenderStroke || mode == kRenderFillStroke)
        r.strokeWidth =
            state->lineWidth * std::sqrt(((m[3] + m[1]) * (m[3] + m[1]) + (m[2] + m[0]) * (m[2] + m[0])) * 0.5);

    // A Latin letter of a vertical font set upright in the line is laid out
    // as horizontal text.
    const double det = t[0] * t[3] - t[1] * t[2];
    if (r.vertical && unicodeCount > 0 && unicode[0] < kFirstNonLatin && std::fabs(det) > kSingularDeterminant) {
        const double ox = (t[3] * originX - t[2] * originY) / det;
        if (ox / fs / th < 1.0) {
            const Vec adv = Linear(m, Linear(t, 2 * ox, 0));
            const Vec asc = Linear(m, Linear(t, 0, font->ascent * fs));
            const Vec desc = Linear(m, Linear(t, 0, font->descent * fs));
            SetGeometry(r, Point(m, x1 - originX, y1 - originY), adv, asc, desc);
            r.vertical = 0;
        }
    }
    // A glyph name the font code does not know comes out as the bare code:
    // the standard name rules give its letters, or U+FFFD when nothing
    // does, never a letter the code happens to match.
    uint32_t named[TextCharRec::kMaxText];
    if (const char *name = unknownGlyphName(font, code, unicode, unicodeCount)) {
        int n = UnicodeFromGlyphName(name, LookupGlyphName, named, TextCharRec::kMaxText);
        if (n == 0) named[n++] = kReplacement;
        unicode = named;
        unicodeCount = n;
    }
    layout->addChar(r, code, codeBytes, unicode, unicodeCount);
}

void TextOutputDev::beginReplacementText(GfxDrawState *, const uint32_t *text, int count) {
    layout->beginReplacementText(text, count);
}

void TextOutputDev::endReplacementText(GfxDrawState *) { layout->endReplacementText(); }

void TextOutputDev::countHiddenChars(int byteCount) { layout->countHiddenChars(byteCount); }

void TextOutputDev::paintImageXObject(GfxDrawState *state, GfxXObject *image) {
    // An image of a hidden layer is no area of the page.
    if (image->getKind() == xobjImage) {
        const OptContentMembership *membership = static_cast<GfxImageXObject *>(image)->getMembership();
        if (membership && !membership->isVisible()) return;
    }
    double box[4];
    const double unit[4] = {0, 0, 1, 1};
    tavro::MapBoxCorners(state->getCTM(), unit, box);
    // Bounds are truncated after clipping; a box of absurd size saturates.
    auto clamp = [](double v) { return static_cast<int32_t>(std::clamp(v, -2.0e9, 2.0e9)); };
    PageImageRect rect;
    rect.xMin = clamp(std::max(box[0], state->clipXMin));
    rect.yMin = clamp(std::max(box[1], state->clipYMin));
    rect.xMax = clamp(std::min(box[2], state->clipXMax));
    rect.yMax = clamp(std::min(box[3], state->clipYMax));
    if (int64_t(rect.xMax) - rect.xMin < kMinImageSize || int64_t(rect.yMax) - rect.yMin < kMinImageSize) return;
    const PDFValue *value = image->getValue();
    const ObjRef ref = value->isRef() ? value->getRef() : image->getCacheKey();
    rect.objNum = ref.num;
    rect.objGen = ref.gen;
    layout->addImageRect(rect);
}

bool TextOutputDev::isObjectVisible(double x0, double y0, double x1, double y1, int kind, const double *matrix,
                                    GfxDrawState *state, const ObjRef *) {
    const double *ctm = state->getCTM();
    double m[6];
    if (matrix) {
        // matrix x CTM, as cm would make it.
        m[0] = matrix[0] * ctm[0] + matrix[1] * ctm[2];
        m[1] = matrix[0] * ctm[1] + matrix[1] * ctm[3];
        m[2] = matrix[2] * ctm[0] + matrix[3] * ctm[2];
        m[3] = matrix[2] * ctm[1] + matrix[3] * ctm[3];
        m[4] = matrix[4] * ctm[0] + matrix[5] * ctm[2] + ctm[4];
        m[5] = matrix[4] * ctm[1] + matrix[5] * ctm[3] + ctm[5];
    } else {
        std::copy(ctm, ctm + 6, m);
    }
    double box[4];
    const double user[4] = {x0, y0, x1, y1};
    tavro::MapBoxCorners(m, user, box);
    if (kind == visibleImage && (box[2] - box[0] < kMinImageSize || box[3] - box[1] < kMinImageSize)) return false;
    return !(box[0] > state->clipXMax || box[2] < state->clipXMin || box[1] > state->clipYMax ||
             box[3] < state->clipYMin);
}
