// The rich-text writer: every cell in its own style (font, size, colour,
// scale, spacing, bold, italic, decorations, sub- and superscript, rise,
// alignment, line height, indent and paragraph margins), laid out in
// paragraphs and lines from the top-left corner of the box and written as
// content operators, with the character and line boxes of the in-place
// editor. Geometry runs in points.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "content/font/BuiltinFontTables.h"
#include "core/DynString.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"
#include "writer/fonts/FontManager.h"
#include "writer/fonts/TextScripts.h"

namespace tavro {
namespace {

constexpr int kNoClip = 0x100;
constexpr int kVCenter = 0x4;
constexpr int kBottom = 0x8;
constexpr int kBreakAnywhere = 0x2000000;
// One layout takes at most this many cells.
constexpr int kMaxCells = 1 << 20;
constexpr double kEm = 1000;
constexpr double kHundredths = 100;
// Sub- and superscripts are drawn smaller and moved off the baseline.
constexpr double kScriptScale = 0.66;
constexpr double kSubscriptRise = -0.15;
constexpr double kSuperscriptRise = 0.31;
constexpr double kItalicSkew = 0.3;
constexpr double kBoldStrokeDivisor = 24;
constexpr double kUnderlineDivisor = 30;
constexpr double kStrikeThickness = 0.05;
// A line overflows when it is wider than the box by more than this.
constexpr double kWrapTolerance = 0.1;
constexpr int kFillStrokeBits = 0x3;

enum LineFlags : int { kAfterWrap = 1, kFirstOfParagraph = 2, kLastOfParagraph = 4 };

double Round3(double v) { return std::round(v * kEm) / kEm; }

bool IsSpace(char16_t c) { return c == u' '; }

// The style's size as drawn: smaller for sub- and superscripts.
double DrawnSize(const CRichTextStyle &s) {
    return Round3(s.subscript || s.superscript ? s.fontSize * kScriptScale : s.fontSize);
}

double Rise(const CRichTextStyle &s) {
    if (s.subscript) return kSubscriptRise * s.fontSize;
    if (s.superscript) return kSuperscriptRise * s.fontSize;
    return s.verticalAlign / kHundredths;
}

double Scale(const CRichTextStyle &s) { return s.horizontalScale / kHundredths; }

// The default style of cells without one.
const CRichTextStyle &DefaultStyle() {
    static const CRichTextStyle style(nullptr, nullptr, nullptr);
    return style;
}

}  // namespace

struct FontManager::RichLine {
    int first, last;
    int flags;
    double ascent = 0, descent = 0, height = 0;
};

// What WriteRichTextLines carries from run to run and line to line.
struct FontManager::RichRunState {
    int font = -1;
    const CRichTextStyle *style = nullptr;
    std::vector<double> strokes;  // x1, y, x2, y, r, g, b, width per decoration
};

int FontManager::GetFontHeight(int index) const {
    const CEmbedFont *f = GetFont(index);
    return f ? f->GetAscent() - f->GetDescent() : 0;
}

int FontManager::WriteRichTextAppearance(PDFValue *fontsUsed, DynString *out, const RichTextCell *cells, int count,
                                         int flags, double *usedWidth, double *usedHeight, double *overhang, double x1,
                                         double y1, double x2, double y2) {
    XBuffer buffer;
    if (out) buffer.InitMemory(XBuffer::kDefaultGrowStep, XBuffer::kDefaultGrowStep);
    const int r = WriteRichTextAppearance(fontsUsed, out ? &buffer : nullptr, cells, count, flags, usedWidth,
                                          usedHeight, overhang, x1, y1, x2, y2);
    if (out && buffer.getLength() > 0) out->appendBytes(buffer.getData(), buffer.getLength());
    return r;
}

int FontManager::WriteRotatedRichTextAppearance(PDFValue *fontsUsed, DynString *out, const RichTextCell *cells,
                                                int count, int rotation, int flags, double x1, double y1, double x2,
                                                double y2) {
    XBuffer buffer;
    if (out) buffer.InitMemory(XBuffer::kDefaultGrowStep, XBuffer::kDefaultGrowStep);
    const int r = WriteRotatedRichTextAppearance(fontsUsed, out ? &buffer : nullptr, cells, count, rotation, flags, x1,
                                                 y1, x2, y2);
    if (out && buffer.getLength() > 0) out->appendBytes(buffer.getData(), buffer.getLength());
    return r;
}

int FontManager::WriteRotatedRichTextAppearance(PDFValue *fontsUsed, XBuffer *out, const RichTextCell *cells, int count,
                                                int rotation, int flags, double x1, double y1, double x2, double y2) {
    double inner[4];
    BeginRotation(out, rotation, x1, y1, x2, y2, inner);
    double width = 0, height = 0, overhang[4] = {0, 0, 0, 0};
    WriteRichTextAppearance(fontsUsed, out, cells, count, flags, &width, &height, overhang, inner[0], inner[1],
                            inner[2], inner[3]);
    if (out) {
        out->PutString("Q\n");
        if (bounds) {
            bounds->push_back({x1, y1, x2, y2});
            bounds->push_back({0, -height, (flags & TextUsedWidth) ? width : inner[2] - inner[0], 0});
        }
    }
    return 0;
}

int FontManager::WriteRichTextAppearance(PDFValue *fontsUsed, XBuffer *out, const RichTextCell *cells, int count,
                                         int flags, double *usedWidth, double *usedHeight, double *overhang, double x1,
                                         double y1, double x2, double y2) {
    AddDefaultFonts();
    const int n = cells ? std::clamp(count, 0, kMaxCells) : 0;
    auto styleOf = [&](int i) -> const CRichTextStyle & { return cells[i].style ? *cells[i].style : DefaultStyle(); };

    // 1. Characters and direction.
    std::u16string chars(size_t(n), u'\0');
    bool rtl = false;
    for (int i = 0; i < n; ++i) {
        char16_t c = cells[i].ch;
        if (c == u'\r') c = u'\n';
        if (c == 0xFFFD) c = u'?';
        chars[size_t(i)] = c;
        rtl = rtl || IsRightToLeftChar(c);
    }
    if (out && charBoxes) charBoxes->assign(size_t(n) + 1, Box{0, 0, 0, 0});

    // 2, 3. A font for every cell; whitespace keeps its style's font.
    KeepPreferredFontsOfMode();
    const int fontCount = int(fonts.size());
    std::vector<bool> isPreferred(size_t(fontCount), false);
    for (int32_t p : preferred) isPreferred[size_t(p)] = true;
    std::vector<int32_t> fontOf(size_t(n), -1);
    std::vector<int64_t> uses(size_t(fontCount), 0);
    for (int i = 0; i < n; ++i) {
        const char16_t c = chars[size_t(i)];
        const int own = styleOf(i).fontIndex;
        CEmbedFont *ownFont = GetFont(own);
        if (IsLayoutWhitespace(c)) {
            fontOf[size_t(i)] = ownFont ? own : -1;
            continue;
        }
        int chosen = ownFont && (cells[i].docCode != 0 || ownFont->HasChar(c)) ? own : -1;
        for (size_t k = 0; chosen < 0 && k < preferred.size(); ++k)
            if (fonts[size_t(preferred[k])]->HasChar(c)) chosen = preferred[k];
        for (int j = 0; chosen < 0 && j < fontCount; ++j) {
            const CEmbedFont *f = fonts[size_t(j)].get();
            if (isPreferred[size_t(j)] || !f->hasEncoding() || !PassesModeRule(f)) continue;
            if (fontMode != 0 && f->isCMapFont() && !IsCJKChar(c)) continue;
            if (f->HasChar(c)) chosen = j;
        }
        // No font has it: the style's font, else the first of the list,
        // draws it as its missing glyph.
        if (chosen < 0) chosen = ownFont ? own : fontCount > 0 ? 0 : -1;
        fontOf[size_t(i)] = chosen;
        if (chosen >= 0) ++uses[size_t(chosen)];
    }
    // Whitespace without a font of its own measures in its neighbour's.
    for (int i = 0; i < n; ++i) {
        if (fontOf[size_t(i)] >= 0) continue;
        for (int k = i - 1; k >= 0 && fontOf[size_t(i)] < 0; --k) fontOf[size_t(i)] = fontOf[size_t(k)];
        for (int k = i + 1; k < n && fontOf[size_t(i)] < 0; ++k) fontOf[size_t(i)] = fontOf[size_t(k)];
        if (fontOf[size_t(i)] < 0 && fontCount > 0) fontOf[size_t(i)] = 0;
    }

    // 4. Font resources.
    for (int j = 0; j < fontCount; ++j)
        if (uses[size_t(j)] > 0) AddFontResource(fontsUsed, fonts[size_t(j)].get());

    // 5. Glyphs and widths (1/1000 em).
    std::vector<uint16_t> glyph(size_t(n), 0);
    std::vector<int32_t> width(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        CEmbedFont *f = GetFont(fontOf[size_t(i)]);
        char16_t c = chars[size_t(i)];
        const CRichTextStyle &s = styleOf(i);
        if (c == u'\n') continue;
        if (IsSpace(c) && s.spaceWidth > 0)
            width[size_t(i)] = s.spaceWidth;
        else if (f)
            width[size_t(i)] = f->GetCharWidth(c);
        if (IsLayoutWhitespace(c) || !f) continue;
        if (rtl && (c == u'(' || c == u')')) c = c == u'(' ? u')' : u'(';
        glyph[size_t(i)] = f->MapCharToGlyph(c);
    }

    // 6. Completing fonts.
    if (fontsUsed)
        for (int j = 0; j < fontCount; ++j)
            if (uses[size_t(j)] > 0) MarkFontWritten(fonts[size_t(j)].get());

    // 7. Prologue.
    if (out) {
        if (!(flags & kNoClip)) {
            out->PutString("q\n");
            out->PutNumberOp4("", " re\n", 2, x1, y1, x2 - x1, y2 - y1);
            out->PutString("W n\n");
        }
        out->PutString("BT\n");
    }
    const double W = x2 - x1, H = y2 - y1;

    // 8. Advances, and each cell's letter and word spacing.
    std::vector<double> advance(size_t(n), 0), letter(size_t(n), 0), word(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const CRichTextStyle &s = styleOf(i);
        const double scale = Scale(s);
        double ls = s.letterSpacing / kHundredths, ws = s.wordSpacing / kHundredths;
        if (s.horizontalScale != 100) ls *= scale, ws *= scale;
        double a = width[size_t(i)] * DrawnSize(s) / kEm;
        if (s.horizontalScale != 100) a *= scale;
        if (a > 0) a += IsSpace(chars[size_t(i)]) ? ws : ls;
        advance[size_t(i)] = a;
        letter[size_t(i)] = ls;
        word[size_t(i)] = ws;
    }
    auto spacing = [&](int i) { return IsSpace(chars[size_t(i)]) ? word[size_t(i)] : letter[size_t(i)]; };
    auto indentOf = [&](int i) { return styleOf(i).textIndent / kHundredths; };

    // 9. Paragraphs (each ends with its line feed; cells after the last
    // one make a last paragraph) and their lines.
    std::vector<RichLine> lines;
    auto addLine = [&](int first, int last, int lineFlags) { lines.push_back({first, last, lineFlags}); };
    for (int p = 0; p < n;) {
        int e = p;
        while (e < n - 1 && chars[size_t(e)] != u'\n') ++e;
        const bool endsWithFeed = chars[size_t(e)] == u'\n';
        double total = indentOf(p);
        for (int i = p; i <= e; ++i)
            if (chars[size_t(i)] != u'\n') total += advance[size_t(i)];
        const int lastText = endsWithFeed ? e - 1 : e;
        if (lastText >= p) total -= spacing(lastText);
        if (total <= W) {
            addLine(p, e, kFirstOfParagraph | kLastOfParagraph);
            p = e + 1;
            continue;
        }
        int start = p;
        auto lineFlagsFor = [&](int first, int last, bool afterWrap) {
            return (first == p ? kFirstOfParagraph : 0) | (last == e ? kLastOfParagraph : 0) |
                   (afterWrap ? kAfterWrap : 0);
        };
        if (flags & kBreakAnywhere) {
            double running = indentOf(p);
            for (int i = start; i <= e; ++i) {
                running += advance[size_t(i)];
                if (running - spacing(i) <= W) continue;
                const int last = i == start ? i : i - 1;
                addLine(start, last, lineFlagsFor(start, last, false));
                start = last + 1;
                running = 0;
                i = start - 1;  // the next line is measured again
            }
        } else {
            double t = indentOf(p);
            bool skipping = false, afterWrap = false;
            for (int i = start; i <= e; ++i) {
                if (skipping) {
                    if (IsSpace(chars[size_t(i)])) continue;
                    skipping = false;
                }
                const double a = advance[size_t(i)];
                if (a <= 0) continue;
                if (t + a - spacing(i) - W <= kWrapTolerance) {
                    t += a;
                    continue;
                }
                int last;
                bool skipNext;
                if (i == start) {
                    last = i;
                    skipNext = false;
                } else {
                    last = i - 1;
                    for (int k = i - 1; k >= start + 1; --k)
                        if (IsLineBreakBetween(chars[size_t(k)], chars[size_t(k) + 1])) {
                            last = k;
                            break;
                        }
                    skipNext = true;
                }
                addLine(start, last, lineFlagsFor(start, last, afterWrap));
                start = last + 1;
                afterWrap = skipNext;
                skipping = skipNext;
                t = 0;
                i = start - 1;
            }
            if (start <= e) addLine(start, e, lineFlagsFor(start, e, afterWrap) | kLastOfParagraph);
            p = e + 1;
            continue;
        }
        if (start <= e) addLine(start, e, lineFlagsFor(start, e, false) | kLastOfParagraph);
        p = e + 1;
    }

    // 10. Line metrics, over runs of one style and font.
    double total = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        RichLine &line = lines[k];
        int last = line.last;
        if ((line.flags & kLastOfParagraph) && last > line.first && chars[size_t(last)] == u'\n') --last;
        double ascent = 0, descent = 0, height = 0;
        for (int i = line.first; i <= last;) {
            int end = i;
            while (end + 1 <= last && cells[end + 1].style == cells[i].style &&
                   fontOf[size_t(end) + 1] == fontOf[size_t(i)])
                ++end;
            const CRichTextStyle &s = styleOf(i);
            const CEmbedFont *f = GetFont(fontOf[size_t(i)]);
            const double A = f ? f->GetAscent() : 0, D = f ? f->GetDescent() : 0;
            const double z = Round3(s.fontSize), r = Round3(kScriptScale * z);
            double top = z * A / kEm, bottom = z * D / kEm;
            if (s.subscript)
                bottom = std::min(bottom, D * r / kEm + kSubscriptRise * z);
            else if (s.superscript)
                top = std::max(top, A * r / kEm + kSuperscriptRise * z);
            else if (s.verticalAlign != 0)
                top += s.verticalAlign / kHundredths, bottom += s.verticalAlign / kHundredths;
            double lh;
            if (s.lineHeight < 0)
                lh = -s.lineHeight / kHundredths;
            else if (s.lineHeight == 0)
                lh = lineSpacing * std::max(s.fontSize, top - bottom) / kHundredths;
            else
                lh = s.lineHeight / kEm * s.fontSize;
            ascent = std::max(ascent, top);
            descent = std::min(descent, bottom);
            height = std::max(height, lh);
            i = end + 1;
        }
        line.ascent = ascent;
        line.descent = descent;
        line.height = std::max(height, 0.0);
        if (line.flags & kFirstOfParagraph) total += styleOf(line.first).marginTop / kHundredths;
        total += line.height;
        if ((line.flags & kLastOfParagraph) && k + 1 < lines.size())
            total += styleOf(line.last).marginBottom / kHundredths;
    }

    // 11. Vertical offset.
    double offsetY = 0;
    if (total < H) offsetY = (flags & kVCenter) ? (H - total) / 2 : (flags & kBottom) ? H - total : 0;

    // 12, 13. Placing the lines.
    RichRunState state;
    std::vector<double> lineAdvance(size_t(n), 0);
    double P = 0, widest = 0, leftExtent = 0;
    for (const RichLine &line : lines) {
        if (out && lineRanges) lineRanges->push_back({line.first, line.last});
        const bool firstOfParagraph = line.flags & kFirstOfParagraph;
        const bool lastOfParagraph = line.flags & kLastOfParagraph;
        if (firstOfParagraph) P += styleOf(line.first).marginTop / kHundredths;
        int start = line.first;
        if (line.flags & kAfterWrap)
            while (start <= line.last && IsSpace(chars[size_t(start)])) ++start;
        const double indent = firstOfParagraph ? indentOf(line.first) : 0;
        double v = indent;
        for (int i = start; i <= line.last; ++i)
            if (chars[size_t(i)] != u'\n') v += advance[size_t(i)];
        const int32_t align = start <= line.last ? styleOf(start).textAlign : CRichTextStyle::AlignLeft;
        const bool justify = align == CRichTextStyle::AlignJustify && !lastOfParagraph;
        int end = line.last;
        if (end >= start && chars[size_t(end)] == u'\n') --end;
        if (align == CRichTextStyle::AlignCenter || align == CRichTextStyle::AlignRight || justify) {
            while (end >= start && (IsSpace(chars[size_t(end)]) || chars[size_t(end)] == u'\n'))
                v -= advance[size_t(end--)];
            if (end >= start) v -= letter[size_t(end)];
        }
        double offsetX = 0;
        if (align == CRichTextStyle::AlignCenter) offsetX = (W - v) / 2;
        if (align == CRichTextStyle::AlignRight) offsetX = W - v;
        // This line's advances, widened spaces of a justified line included.
        std::copy(advance.begin() + start, advance.begin() + std::max(start, end + 1), lineAdvance.begin() + start);
        if (justify && v < W) {
            int spaces = 0;
            for (int i = start; i <= end; ++i) spaces += IsSpace(chars[size_t(i)]);
            const double gap = spaces > 0 ? (W - v) / spaces : 0;
            if (spaces > 0 && gap < line.height) {
                for (int i = start; i <= end; ++i)
                    if (IsSpace(chars[size_t(i)])) lineAdvance[size_t(i)] += gap;
                v = W;
            }
        }
        const double x = x1 + offsetX + indent;
        const double y = y2 - offsetY - P - line.ascent;
        widest = std::max(widest, v);

        if (overhang && start <= end) {
            const CRichTextStyle &s = styleOf(start);
            CEmbedFont *f = GetFont(fontOf[size_t(start)]);
            const bool italicFont = f && f->IsItalic();
            const double size = DrawnSize(s);
            if (s.textIndent < 1 && (s.italic || italicFont)) {
                double left = italicFont ? -FontBoxEdge(f, false) * size / kEm
                                         : (f ? f->GetDescent() : 0) * (-kItalicSkew * size) / kEm;
                if (s.horizontalScale != 100) left *= Scale(s);
                if (align == CRichTextStyle::AlignLeft || align == CRichTextStyle::AlignJustify || W <= left + v)
                    overhang[0] = std::max(overhang[0], left);
            }
            int lastWritten = end;
            while (lastWritten >= start && IsSpace(chars[size_t(lastWritten)])) --lastWritten;
            if (lastWritten >= start) {
                const CRichTextStyle &ls = styleOf(lastWritten);
                CEmbedFont *lf = GetFont(fontOf[size_t(lastWritten)]);
                const bool lastItalicFont = lf && lf->IsItalic();
                if (ls.italic || lastItalicFont) {
                    const double lsize = DrawnSize(ls);
                    double right = lastItalicFont ? (FontBoxEdge(lf, true) - width[size_t(lastWritten)]) * lsize / kEm
                                                  : (lf ? lf->GetAscent() : 0) * kItalicSkew * lsize / kEm;
                    if (s.horizontalScale != 100) right *= Scale(s);
                    const double extent = right + v;
                    if (align == CRichTextStyle::AlignLeft) leftExtent = std::max(leftExtent, extent);
                    if (align == CRichTextStyle::AlignRight || align == CRichTextStyle::AlignJustify || W <= extent)
                        overhang[2] = std::max(overhang[2], extent - W);
                }
            }
        }

        if (out) {
            if (end >= start)
                WriteRichTextLines(out, cells, chars.data(), glyph.data(), lineAdvance.data(), fontOf.data(), &state,
                                   start, end, rtl, x, y);
            const double bottom = line.descent - (line.height - (line.ascent - line.descent));
            if (charBoxes) {
                for (int i = line.first; i < start; ++i) (*charBoxes)[size_t(i)] = {x, y + bottom, x, y + line.ascent};
                for (int i = start; i <= end; ++i)
                    (*charBoxes)[size_t(i)].bottom = y + bottom, (*charBoxes)[size_t(i)].top = y + line.ascent;
                for (int i = std::max(start, end + 1); i <= line.last + (line.last + 1 == n ? 1 : 0); ++i)
                    (*charBoxes)[size_t(i)] = {x + v - indent, y + bottom, x + v - indent, y + line.ascent};
            }
            if (lineBoxes) lineBoxes->push_back({x, y, bottom, line.ascent});
        }
        P += line.height;
        if (lastOfParagraph) P += styleOf(line.last).marginBottom / kHundredths;
    }
    if (overhang && overhang[2] <= 0 && leftExtent > widest) overhang[2] = leftExtent - widest;

    // 15. Epilogue: the decorations after the text.
    if (usedWidth) *usedWidth = widest;
    if (usedHeight) *usedHeight = total;
    if (out) {
        out->PutString("ET\n");
        for (size_t k = 0; k + 8 <= state.strokes.size(); k += 8) {
            const double *d = state.strokes.data() + k;
            out->PutNumberOp3(" RG\n", d[4], d[5], d[6]);
            out->PutNumberOp("", " w\n", 2, d[7]);
            out->PutNumberOp2("", " m\n", 4, d[0], d[1]);
            out->PutNumberOp2("", " l\nS\n", 4, d[2], d[3]);
        }
        if (!(flags & kNoClip)) out->PutString("Q\n");
    }
    return 1;
}

double FontManager::FontBoxEdge(CEmbedFont *font, bool right) {
    if (FT_Face face = font->getFace(); face && face->units_per_EM > 0)
        return double(right ? face->bbox.xMax : face->bbox.xMin) * kEm / face->units_per_EM;
    if (const StandardFontMetrics *m = font->getStandardMetrics()) return right ? m->bbox[2] : m->bbox[0];
    return 0;
}

int FontManager::WriteRichTextLines(XBuffer *out, const RichTextCell *cells, const char16_t *chars,
                                    const uint16_t *glyphs, const double *advances, const int32_t *fontIndices,
                                    RichRunState *state, int first, int last, bool rightToLeft, double x, double y) {
    if (last < first) return last - first;
    std::vector<int> order;
    if (rightToLeft) {
        order = DisplayOrder(chars, first, last);
    } else {
        for (int i = first; i <= last; ++i) order.push_back(i);
    }
    std::vector<uint16_t> g(order.size());
    std::vector<double> a(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const bool rtlRun = order[k] & kRtlMark;
        const int p = order[k] &= ~kRtlMark;
        g[k] = glyphs[p];
        a[k] = advances[p];
        if (rtlRun && g[k] && (chars[p] == u'(' || chars[p] == u')'))
            if (CEmbedFont *f = GetFont(fontIndices[p])) g[k] = f->MapCharToGlyph(chars[p] == u'(' ? u')' : u'(');
    }
    auto styleAt = [&](size_t k) -> const CRichTextStyle & {
        const CRichTextStyle *s = cells[order[k]].style;
        return s ? *s : DefaultStyle();
    };
    auto sameRun = [&](size_t a1, size_t b1) {
        return cells[order[a1]].style == cells[order[b1]].style && fontIndices[order[a1]] == fontIndices[order[b1]];
    };

    // Decorations, by runs of one font and style.
    for (size_t k = 0, end; k < order.size(); k = end) {
        double width = 0;
        for (end = k; end < order.size() && sameRun(k, end); ++end) width += a[end];
        const CRichTextStyle &s = styleAt(k);
        CEmbedFont *f = GetFont(fontIndices[order[k]]);
        double runX = x;
        for (size_t i = 0; i < k; ++i) runX += a[i];
        const double size = s.fontSize;
        FT_Face face = f ? f->getFace() : nullptr;
        const double upem = face && face->units_per_EM > 0 ? face->units_per_EM : 0;
        auto stroke = [&](double at, double thickness) {
            state->strokes.insert(state->strokes.end(), {runX, at, runX + width, at, s.r, s.g, s.b, thickness});
        };
        if (s.underline)
            stroke(y, upem > 0 && face->underline_thickness > 0 ? size * face->underline_thickness / upem
                                                                : size / kUnderlineDivisor);
        if (s.lineThrough) {
            double position = f ? (f->GetAscent() + f->GetDescent()) / (2 * kEm) : 0, thickness = kStrikeThickness;
            if (const auto *os2 =
                    upem > 0 ? static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)) : nullptr;
                os2 && os2->version != 0xFFFF) {
                position = os2->yStrikeoutPosition / upem;
                thickness = os2->yStrikeoutSize / upem;
            }
            stroke(y + size * position, size * thickness);
        }
    }

    // Glyphs, by runs: glyph 0 only advances and never ends a run.
    double pen = x, lineX = 0, lineY = 0;
    bool haveMatrix = false, slanted = false;
    for (size_t k = 0; k < order.size();) {
        size_t end = k + 1;
        while (end < order.size() && (g[end] == 0 || sameRun(k, end))) ++end;
        const CRichTextStyle &s = styleAt(k);
        const int fontIndex = fontIndices[order[k]];
        CEmbedFont *font = GetFont(fontIndex);
        bool anyGlyph = false;
        for (size_t i = k; i < end; ++i) anyGlyph = anyGlyph || g[i] != 0;
        if (!anyGlyph || !font) {
            for (size_t i = k; i < end; ++i) {
                if (charBoxes && size_t(order[i]) < charBoxes->size())
                    (*charBoxes)[size_t(order[i])].left = pen, (*charBoxes)[size_t(order[i])].right = pen + a[i];
                pen += a[i];
            }
            k = end;
            continue;
        }
        const CRichTextStyle *current = state->style;
        if (fontIndex != state->font || !current || current->fontSize != s.fontSize ||
            current->subscript != s.subscript || current->superscript != s.superscript) {
            WriteName(out, font->resourceName().c_str());
            out->PutNumberOp(" ", " Tf\n", 3, DrawnSize(s));
        }
        if (!current || current->r != s.r || current->g != s.g || current->b != s.b)
            out->PutNumberOp3(" rg\n", s.r, s.g, s.b);
        if ((current ? current->horizontalScale : 100) != s.horizontalScale)
            out->Printf("%d Tz\n", int(s.horizontalScale));
        if ((current ? current->letterSpacing : 0) != s.letterSpacing) {
            if (s.letterSpacing == 0)
                out->PutString("0 Tc\n");
            else
                out->PutNumberOp("", " Tc\n", 2, s.letterSpacing / kHundredths);
        }
        state->font = fontIndex;
        state->style = &s;
        const double runY = y + Rise(s);
        const bool slant = s.italic && !font->IsItalic();
        if (!haveMatrix || slant != slanted) {
            if (slant) {
                out->PutString("1 0 ");
                out->PutNumberOp4("", " Tm\n", 4, kItalicSkew, 1, pen, y);
            } else {
                out->PutNumberOp2("1 0 0 1 ", " Tm\n", 4, pen, y);
            }
            haveMatrix = true;
            slanted = slant;
            lineX = pen;
            lineY = y;
        }
        const bool bold = s.bold && !font->IsBold() && !(renderMode & kFillStrokeBits);
        if (bold) {
            out->PutNumberOp3(" RG\n", s.r, s.g, s.b);
            out->PutNumberOp("", " w\n", 2, s.fontSize / kBoldStrokeDivisor);
            out->PutString("2 Tr\n");
        }
        bool single = false;
        for (size_t i = k; i < end; ++i) single = single || (g[i] != 0 && a[i] == 0);
        const bool composite = font->isComposite();
        for (size_t i = k; i < end;) {
            if (g[i] == 0) {
                if (charBoxes && size_t(order[i]) < charBoxes->size())
                    (*charBoxes)[size_t(order[i])].left = pen, (*charBoxes)[size_t(order[i])].right = pen + a[i];
                pen += a[i++];
                continue;
            }
            // Moves as written (two decimals), so that they do not drift.
            const double dx = std::round((pen - lineX) * kHundredths) / kHundredths;
            const double dy = std::round((runY - lineY) * kHundredths) / kHundredths;
            if (dx != 0 || dy != 0) {
                if (dy == 0)
                    out->PutNumberOp("", " 0 Td ", 2, dx);
                else
                    out->PutNumberOp2("", " Td ", 2, dx, dy);
                lineX += dx;
                lineY += dy;
            }
            size_t groupEnd = i + 1;
            if (!single)
                while (groupEnd < end && g[groupEnd] != 0) ++groupEnd;
            out->PutString("<");
            for (size_t j = i; j < groupEnd; ++j) {
                PutGlyphCode(out, g[j], composite);
                if (charBoxes && size_t(order[j]) < charBoxes->size())
                    (*charBoxes)[size_t(order[j])].left = pen, (*charBoxes)[size_t(order[j])].right = pen + a[j];
                pen += a[j];
            }
            out->PutString(">Tj\n");
            i = groupEnd;
        }
        if (bold) out->Printf("%d Tr\n", int(renderMode));
        k = end;
    }
    return last - first;
}

}  // namespace tavro
