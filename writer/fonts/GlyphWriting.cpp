// Writing one laid-out line: right-to-left display order, font switches,
// zero-width marks over the character before them, glyph runs with the
// simulated styles, and where lines may break.
#include <cmath>
#include <vector>

#include "writer/XBuffer.h"
#include "writer/XPDObj.h"
#include "writer/fonts/FontManager.h"
#include "writer/fonts/TextScripts.h"

namespace tavro {
namespace {

constexpr double kItalicSkew = 0.3;
// Simulated bold strokes the outline with a twenty-fourth of the size.
constexpr double kBoldStrokeDivisor = 24;
constexpr int kFillStrokeBits = 0x3;

enum Direction { kNeutral = 0, kLeftToRight = 1, kRightToLeft = 2 };

int DirectionClass(char16_t c) {
    if (IsRightToLeftChar(c) || (c >= 0x2013 && c <= 0x2015) || c == 0xF7) return kRightToLeft;
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xFF) ||
        c > 0xFF)
        return kLeftToRight;
    return kNeutral;
}

bool IsSeparator(char16_t c) {
    switch (c) {
        case '!':
        case '(':
        case ')':
        case '+':
        case ',':
        case '-':
        case '.':
        case ':':
        case ';':
        case '?': return true;
        default: return false;
    }
}

bool IsCurrency(char16_t c) { return c == '$' || (c >= 0xA2 && c <= 0xA5) || (c >= 0x20A0 && c <= 0x20AC); }

}  // namespace

std::vector<int> DisplayOrder(const char16_t *text, int first, int last) {
    const int n = last - first + 1;
    std::vector<int> cls(static_cast<size_t>(n), 0);
    bool anyRtl = false;
    for (int i = 0; i < n; ++i) {
        cls[size_t(i)] = DirectionClass(text[first + i]);
        anyRtl = anyRtl || cls[size_t(i)] == kRightToLeft;
    }
    if (anyRtl) {
        for (int i = 0; i < n; ++i) {
            const char16_t c = text[first + i];
            if (cls[size_t(i)] != kNeutral) continue;
            if (IsSeparator(c)) {
                const bool both = i > 0 && i + 1 < n && cls[size_t(i - 1)] == kLeftToRight &&
                                  DirectionClass(text[first + i + 1]) == kLeftToRight;
                cls[size_t(i)] = both ? kLeftToRight : kRightToLeft;
            } else if (IsCurrency(c)) {
                const char16_t before = i > 0 ? text[first + i - 1] : 0;
                cls[size_t(i)] =
                    i > 0 && ((before >= '0' && before <= '9') || IsCurrency(before)) ? kLeftToRight : kRightToLeft;
            }
        }
        // Each pass turns at least one neutral or ends: at most n passes.
        for (bool changed = true; changed;) {
            changed = false;
            for (int i = 0; i < n; ++i) {
                if (cls[size_t(i)] != kNeutral) continue;
                if ((i > 0 && cls[size_t(i - 1)] == kRightToLeft) ||
                    (i + 1 < n && cls[size_t(i + 1)] == kRightToLeft)) {
                    cls[size_t(i)] = kRightToLeft;
                    changed = true;
                }
            }
        }
        for (int i = n - 1; i >= 0 && cls[size_t(i)] == kNeutral; --i) cls[size_t(i)] = kRightToLeft;
    }
    // Runs from the end of the line: right-to-left runs reversed.
    std::vector<int> order;
    order.reserve(size_t(n));
    for (int end = n - 1; end >= 0;) {
        const bool rtl = cls[size_t(end)] == kRightToLeft;
        int start = end;
        while (start > 0 && (cls[size_t(start - 1)] == kRightToLeft) == rtl) --start;
        if (rtl)
            for (int i = end; i >= start; --i) order.push_back((first + i) | kRtlMark);
        else
            for (int i = start; i <= end; ++i) order.push_back(first + i);
        end = start - 1;
    }
    return order;
}

void PutGlyphCode(XBuffer *out, uint16_t g, bool composite) {
    char hex[8];
    snprintf(hex, sizeof hex, composite ? "%04X" : "%02X", composite ? unsigned(g) : unsigned(g & 0xFF));
    out->PutString(hex);
}

int FontManager::WriteSpan(XBuffer *out, const char16_t *text, const uint16_t *glyphs, const double *advances,
                           const int32_t *fontIndices, int *currentFont, int first, int last, bool rightToLeft,
                           double x, double y, double size) {
    if (last < first) return last - first;
    std::vector<int> order;
    if (rightToLeft) {
        order = DisplayOrder(text, first, last);
    } else {
        order.reserve(size_t(last - first + 1));
        for (int i = first; i <= last; ++i) order.push_back(i);
    }
    // Glyphs in display order; in a right-to-left run, parentheses mirror
    // once more (the layout has mirrored them for the whole text).
    std::vector<uint16_t> g(order.size());
    std::vector<double> a(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const bool rtlRun = order[k] & kRtlMark;
        const int p = order[k] &= ~kRtlMark;
        g[k] = glyphs[p];
        a[k] = advances[p];
        if (rtlRun && (text[p] == '(' || text[p] == ')'))
            if (CEmbedFont *f = GetFont(fontIndices[p])) g[k] = f->MapCharToGlyph(text[p] == '(' ? ')' : '(');
    }
    size_t k = 0;
    while (k < order.size()) {
        const int fontIndex = fontIndices[order[k]];
        size_t end = k;
        while (end < order.size() && fontIndices[order[end]] == fontIndex) ++end;
        CEmbedFont *font = GetFont(fontIndex);
        if (fontIndex != *currentFont) {
            *currentFont = fontIndex;
            if (out && font) {
                WriteName(out, font->resourceName().c_str());
                out->PutNumberOp(" ", " Tf\n", 3, size);
            }
        }
        double runX = x;
        if (a[k] == 0) {
            for (size_t b = k; b-- > 0;)
                if (a[b] != 0) {
                    runX -= a[b];
                    break;
                }
        }
        const double next = x + [&] {
            double s = 0;
            for (size_t i = k; i < end; ++i) s += a[i];
            return s;
        }();
        if (font) WriteGlyphRun(font, out, g.data() + k, int(end - k), a.data() + k, runX, y);
        if (out && charBoxes) {
            double cx = runX;
            for (size_t i = k; i < end; ++i) {
                const size_t slot = size_t(first) + i;
                if (slot < charBoxes->size()) {
                    (*charBoxes)[slot].left = cx;
                    (*charBoxes)[slot].right = cx + a[i];
                }
                cx += a[i];
            }
        }
        x = next;
        k = end;
    }
    return last - first;
}

int FontManager::WriteGlyphRun(CEmbedFont *font, XBuffer *out, const uint16_t *glyphs, int count,
                               const double *advances, double x, double y) {
    if (!out || count < 1 || !font) return count;
    const bool composite = font->isComposite();
    if (simulatedItalic && !font->IsItalic()) {
        out->PutString("1 0 ");
        out->PutNumberOp4("", " Tm\n", 4, kItalicSkew, 1, x, y);
    } else {
        out->PutNumberOp2("1 0 0 1 ", " Tm\n", 4, x, y);
    }
    const bool bold = simulatedBold && !(renderMode & kFillStrokeBits) && !font->IsBold();
    if (bold) {
        out->PutNumberOp("", " w\n", 2, fontSize / kBoldStrokeDivisor);
        out->PutString("2 Tr\n");
    }
    bool single = false;
    for (int i = 0; i < count; ++i) single = single || advances[i] == 0;
    double pen = x, written = x;
    bool firstWritten = true;
    for (int i = 0; i < count;) {
        if (glyphs[i] == 0) {
            pen += advances[i++];
            continue;
        }
        if (!firstWritten || pen != x) {
            out->PutNumberOp("", " 0 Td ", 2, pen - written);
        }
        firstWritten = false;
        written = pen;
        out->PutString("<");
        int end = i + 1;
        if (!single)
            while (end < count && glyphs[end] != 0) ++end;
        for (int k = i; k < end; ++k) {
            PutGlyphCode(out, glyphs[k], composite);
            pen += advances[k];
        }
        out->PutString(">Tj\n");
        i = end;
    }
    if (bold) out->Printf("%d Tr\n", int(renderMode));
    return count;
}

}  // namespace tavro

bool IsLineBreakBetween(uint32_t a, uint32_t b) {
    auto isSpace = [](uint32_t c) { return c == ' ' || c == 0x3000; };
    if (a == '-' || isSpace(a)) return true;
    if (isSpace(b)) return true;
    switch (b) {
        case '"':
        case '\'':
        case ')':
        case ',':
        case '.':
        case ':':
        case ';':
        case '>':
        case ']':
        case '}': return false;
        case '(':
        case '<':
        case '[':
        case '{': return true;
        default: break;
    }
    switch (a) {
        case '"':
        case '\'':
        case '(':
        case ')':
        case '<':
        case '>':
        case '[':
        case ']':
        case '{':
        case '}': return false;
        default: break;
    }
    const bool ra = tavro::IsRightToLeftChar(a), rb = tavro::IsRightToLeftChar(b);
    if (ra && rb) return false;
    if (ra != rb) return true;
    return !(a < 0x100 && b < 0x100);
}
