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

constexpr int kNoClip = CFontManager::TextNoClip;
constexpr int kVCenter = CFontManager::TextVCenter;
constexpr int kBottom = CFontManager::TextBottom;
constexpr int kBreakAnywhere = CFontManager::TextBreakAnywhere;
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

// What the stages of one rich text layout share.
struct FontManager::RichLayout {
    XBuffer *out = nullptr;
    const RichTextCell *cells = nullptr;
    int n = 0;
    int flags = 0;
    double W = 0, H = 0;
    std::u16string chars;
    bool rtl = false;
    std::vector<int32_t> fontOf;
    std::vector<int64_t> uses;
    std::vector<uint16_t> glyph;
    std::vector<int32_t> width;  // 1/1000 em
    std::vector<double> advance, letter, word;
    std::vector<RichLine> lines;

    const CRichTextStyle &styleOf(int i) const { return cells[i].style ? *cells[i].style : DefaultStyle(); }
    double spacing(int i) const { return IsSpace(chars[size_t(i)]) ? word[size_t(i)] : letter[size_t(i)]; }
    double indentOf(int i) const { return styleOf(i).textIndent / kHundredths; }
};

int FontManager::WriteRichTextAppearance(RichTextLayoutCall &call, DynString *out) {
    XBuffer buffer;
    if (out) buffer.InitMemory(XBuffer::kDefaultGrowStep, XBuffer::kDefaultGrowStep);
    const int r = WriteRichTextAppearance(call, out ? &buffer : nullptr);
    if (out && buffer.getLength() > 0) out->appendBytes(buffer.getData(), buffer.getLength());
    return r;
}

int FontManager::WriteRotatedRichTextAppearance(RichTextLayoutCall &call, DynString *out) {
    XBuffer buffer;
    if (out) buffer.InitMemory(XBuffer::kDefaultGrowStep, XBuffer::kDefaultGrowStep);
    const int r = WriteRotatedRichTextAppearance(call, out ? &buffer : nullptr);
    if (out && buffer.getLength() > 0) out->appendBytes(buffer.getData(), buffer.getLength());
    return r;
}

int FontManager::WriteRotatedRichTextAppearance(RichTextLayoutCall &call, XBuffer *out) {
    double inner[4];
    BeginRotation(out, call.rotation, call.x1, call.y1, call.x2, call.y2, inner);
    RichTextLayoutCall turned = call;
    turned.x1 = inner[0], turned.y1 = inner[1], turned.x2 = inner[2], turned.y2 = inner[3];
    turned.usedWidth = turned.usedHeight = 0;
    for (double &o : turned.overhang) o = 0;
    WriteRichTextAppearance(turned, out);
    call.usedWidth = turned.usedWidth, call.usedHeight = turned.usedHeight;
    if (out) {
        out->PutString("Q\n");
        if (bounds) {
            bounds->push_back({call.x1, call.y1, call.x2, call.y2});
            bounds->push_back(
                {0, -turned.usedHeight, (call.flags & TextUsedWidth) ? turned.usedWidth : inner[2] - inner[0], 0});
        }
    }
    return 0;
}

int FontManager::WriteRichTextAppearance(RichTextLayoutCall &call, XBuffer *out) {
    AddDefaultFonts();
    RichLayout t;
    t.out = out;
    t.cells = call.cells;
    t.n = call.cells ? std::clamp(call.count, 0, kMaxCells) : 0;
    t.flags = call.flags;
    ReadRichCells(t);
    KeepPreferredFontsOfMode();
    ChooseRichFonts(t);
    MeasureRichGlyphs(t, call.fontsUsed);
    if (out) {
        if (!(t.flags & kNoClip)) {
            out->PutString("q\n");
            out->PutNumberOp4("", " re\n", 2, call.x1, call.y1, call.x2 - call.x1, call.y2 - call.y1);
            out->PutString("W n\n");
        }
        out->PutString("BT\n");
    }
    t.W = call.x2 - call.x1, t.H = call.y2 - call.y1;
    SpaceRichCells(t);
    BreakRichLines(t);
    const double total = MeasureRichLines(t);
    RichRunState state;
    PlaceRichLines(t, call, total, &state);
    call.usedHeight = total;
    if (out) {
        out->PutString("ET\n");
        // The decorations after the text.
        for (size_t k = 0; k + 8 <= state.strokes.size(); k += 8) {
            const double *d = state.strokes.data() + k;
            out->PutNumberOp3(" RG\n", d[4], d[5], d[6]);
            out->PutNumberOp("", " w\n", 2, d[7]);
            out->PutNumberOp2("", " m\n", 4, d[0], d[1]);
            out->PutNumberOp2("", " l\nS\n", 4, d[2], d[3]);
        }
        if (!(t.flags & kNoClip)) out->PutString("Q\n");
    }
    return 1;
}

void FontManager::ReadRichCells(RichLayout &t) {
    // Characters and direction.
    t.chars.assign(size_t(t.n), u'\0');
    for (int i = 0; i < t.n; ++i) {
        char16_t c = t.cells[i].ch;
        if (c == u'\r') c = u'\n';
        if (c == 0xFFFD) c = u'?';
        t.chars[size_t(i)] = c;
        t.rtl = t.rtl || IsRightToLeftChar(c);
    }
    if (t.out && charBoxes) charBoxes->assign(size_t(t.n) + 1, Box{0, 0, 0, 0});
}

void FontManager::ChooseRichFonts(RichLayout &t) {
    // A font for every cell; whitespace keeps its style's font.
    const int n = t.n, fontCount = int(fonts.size());
    std::vector<bool> isPreferred(size_t(fontCount), false);
    for (int32_t p : preferred) isPreferred[size_t(p)] = true;
    t.fontOf.assign(size_t(n), -1);
    t.uses.assign(size_t(fontCount), 0);
    for (int i = 0; i < n; ++i) {
        const char16_t c = t.chars[size_t(i)];
        const int own = t.styleOf(i).fontIndex;
        CEmbedFont *ownFont = GetFont(own);
        if (IsLayoutWhitespace(c)) {
            t.fontOf[size_t(i)] = ownFont ? own : -1;
            continue;
        }
        int chosen = ownFont && (t.cells[i].docCode != 0 || ownFont->HasChar(c)) ? own : -1;
        for (size_t k = 0; chosen < 0 && k < preferred.size(); ++k)
            if (fonts[size_t(preferred[k])]->HasChar(c)) chosen = preferred[k];
        for (int j = 0; chosen < 0 && j < fontCount; ++j) {
            const CEmbedFont *f = fonts[size_t(j)].get();
            if (isPreferred[size_t(j)] || !f->hasEncoding() || !PassesModeRule(f)) continue;
            if (fontMode != 0 && f->isCMapFont() && !IsCJKChar(c)) continue;
            if (f->HasChar(c)) chosen = j;
        }
        if (chosen < 0 && (chosen = AddFallbackFontFor(c)) >= int(t.uses.size())) {
            isPreferred.resize(fonts.size(), false);
            t.uses.resize(fonts.size(), 0);
        }
        // No font has it: the style's font, else the first of the list,
        // draws it as its missing glyph.
        if (chosen < 0) chosen = ownFont ? own : fontCount > 0 ? 0 : -1;
        t.fontOf[size_t(i)] = chosen;
        if (chosen >= 0) ++t.uses[size_t(chosen)];
    }
    // Whitespace without a font of its own measures in the font before it,
    // or after it at the start (one pass each way).
    for (int i = 1; i < n; ++i)
        if (t.fontOf[size_t(i)] < 0) t.fontOf[size_t(i)] = t.fontOf[size_t(i) - 1];
    for (int i = n - 2; i >= 0; --i)
        if (t.fontOf[size_t(i)] < 0) t.fontOf[size_t(i)] = t.fontOf[size_t(i) + 1];
    for (int32_t &f : t.fontOf)
        if (f < 0 && fontCount > 0) f = 0;
}

void FontManager::MeasureRichGlyphs(RichLayout &t, PDFValue *fontsUsed) {
    const int n = t.n, fontCount = int(fonts.size());
    for (int j = 0; j < fontCount; ++j)
        if (t.uses[size_t(j)] > 0) AddFontResource(fontsUsed, fonts[size_t(j)].get());
    // Glyphs and widths (1/1000 em).
    t.glyph.assign(size_t(n), 0);
    t.width.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        CEmbedFont *f = GetFont(t.fontOf[size_t(i)]);
        char16_t c = t.chars[size_t(i)];
        const CRichTextStyle &s = t.styleOf(i);
        if (c == u'\n') continue;
        if (IsSpace(c) && s.spaceWidth > 0)
            t.width[size_t(i)] = s.spaceWidth;
        else if (f)
            t.width[size_t(i)] = f->GetCharWidth(c);
        if (IsLayoutWhitespace(c) || !f) continue;
        if (t.rtl && (c == u'(' || c == u')')) c = c == u'(' ? u')' : u'(';
        t.glyph[size_t(i)] = f->MapCharToGlyph(c);
    }
    if (fontsUsed)
        for (int j = 0; j < fontCount; ++j)
            if (t.uses[size_t(j)] > 0) MarkFontWritten(fonts[size_t(j)].get());
}

void FontManager::SpaceRichCells(RichLayout &t) {
    // Advances, and each cell's letter and word spacing.
    t.advance.assign(size_t(t.n), 0);
    t.letter.assign(size_t(t.n), 0);
    t.word.assign(size_t(t.n), 0);
    for (int i = 0; i < t.n; ++i) {
        const CRichTextStyle &s = t.styleOf(i);
        const double scale = Scale(s);
        double ls = s.letterSpacing / kHundredths, ws = s.wordSpacing / kHundredths;
        if (s.horizontalScale != 100) ls *= scale, ws *= scale;
        double a = t.width[size_t(i)] * DrawnSize(s) / kEm;
        if (s.horizontalScale != 100) a *= scale;
        if (a > 0) a += IsSpace(t.chars[size_t(i)]) ? ws : ls;
        t.advance[size_t(i)] = a;
        t.letter[size_t(i)] = ls;
        t.word[size_t(i)] = ws;
    }
}

void FontManager::BreakRichLines(RichLayout &t) {
    // Paragraphs (each ends with its line feed; cells after the last one
    // make a last paragraph) and their lines.
    const int n = t.n;
    const double W = t.W;
    const std::u16string &chars = t.chars;
    auto addLine = [&](int first, int last, int lineFlags) { t.lines.push_back({first, last, lineFlags}); };
    for (int p = 0; p < n;) {
        int e = p;
        while (e < n - 1 && chars[size_t(e)] != u'\n') ++e;
        const bool endsWithFeed = chars[size_t(e)] == u'\n';
        double total = t.indentOf(p);
        for (int i = p; i <= e; ++i)
            if (chars[size_t(i)] != u'\n') total += t.advance[size_t(i)];
        const int lastText = endsWithFeed ? e - 1 : e;
        if (lastText >= p) total -= t.spacing(lastText);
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
        if (t.flags & kBreakAnywhere) {
            double running = t.indentOf(p);
            for (int i = start; i <= e; ++i) {
                running += t.advance[size_t(i)];
                if (running - t.spacing(i) <= W) continue;
                const int last = i == start ? i : i - 1;
                addLine(start, last, lineFlagsFor(start, last, false));
                start = last + 1;
                running = 0;
                i = start - 1;  // the next line is measured again
            }
            if (start <= e) addLine(start, e, lineFlagsFor(start, e, false) | kLastOfParagraph);
            p = e + 1;
            continue;
        }
        double w = t.indentOf(p);
        bool skipping = false, afterWrap = false;
        for (int i = start; i <= e; ++i) {
            if (skipping) {
                if (IsSpace(chars[size_t(i)])) continue;
                skipping = false;
            }
            const double a = t.advance[size_t(i)];
            if (a <= 0) continue;
            if (w + a - t.spacing(i) - W <= kWrapTolerance) {
                w += a;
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
            w = 0;
            i = start - 1;
        }
        if (start <= e) addLine(start, e, lineFlagsFor(start, e, afterWrap) | kLastOfParagraph);
        p = e + 1;
    }
}

double FontManager::MeasureRichLines(RichLayout &t) {
    // Line metrics, over runs of one style and font.
    double total = 0;
    for (size_t k = 0; k < t.lines.size(); ++k) {
        RichLine &line = t.lines[k];
        int last = line.last;
        if ((line.flags & kLastOfParagraph) && last > line.first && t.chars[size_t(last)] == u'\n') --last;
        double ascent = 0, descent = 0, height = 0;
        for (int i = line.first; i <= last;) {
            int end = i;
            while (end + 1 <= last && t.cells[end + 1].style == t.cells[i].style &&
                   t.fontOf[size_t(end) + 1] == t.fontOf[size_t(i)])
                ++end;
            const CRichTextStyle &s = t.styleOf(i);
            const CEmbedFont *f = GetFont(t.fontOf[size_t(i)]);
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
        if (line.flags & kFirstOfParagraph) total += t.styleOf(line.first).marginTop / kHundredths;
        total += line.height;
        if ((line.flags & kLastOfParagraph) && k + 1 < t.lines.size())
            total += t.styleOf(line.last).marginBottom / kHundredths;
    }
    return total;
}

void FontManager::MeasureRichOverhang(const RichLayout &t, int start, int end, int32_t align, double v,
                                      double overhang[4], double *leftExtent) {
    const double W = t.W;
    const CRichTextStyle &s = t.styleOf(start);
    CEmbedFont *f = GetFont(t.fontOf[size_t(start)]);
    const bool italicFont = f && f->IsItalic();
    const double size = DrawnSize(s);
    if (s.textIndent < 1 && (s.italic || italicFont)) {
        double left =
            italicFont ? -FontBoxEdge(f, false) * size / kEm : (f ? f->GetDescent() : 0) * (-kItalicSkew * size) / kEm;
        if (s.horizontalScale != 100) left *= Scale(s);
        if (align == CRichTextStyle::AlignLeft || align == CRichTextStyle::AlignJustify || W <= left + v)
            overhang[0] = std::max(overhang[0], left);
    }
    int lastWritten = end;
    while (lastWritten >= start && IsSpace(t.chars[size_t(lastWritten)])) --lastWritten;
    if (lastWritten < start) return;
    const CRichTextStyle &ls = t.styleOf(lastWritten);
    CEmbedFont *lf = GetFont(t.fontOf[size_t(lastWritten)]);
    const bool lastItalicFont = lf && lf->IsItalic();
    if (!ls.italic && !lastItalicFont) return;
    const double lsize = DrawnSize(ls);
    double right = lastItalicFont ? (FontBoxEdge(lf, true) - t.width[size_t(lastWritten)]) * lsize / kEm
                                  : (lf ? lf->GetAscent() : 0) * kItalicSkew * lsize / kEm;
    if (s.horizontalScale != 100) right *= Scale(s);
    const double extent = right + v;
    if (align == CRichTextStyle::AlignLeft) *leftExtent = std::max(*leftExtent, extent);
    if (align == CRichTextStyle::AlignRight || align == CRichTextStyle::AlignJustify || W <= extent)
        overhang[2] = std::max(overhang[2], extent - W);
}

void FontManager::PlaceRichLines(RichLayout &t, RichTextLayoutCall &call, double total, RichRunState *state) {
    XBuffer *out = t.out;
    const std::u16string &chars = t.chars;
    const double W = t.W, H = t.H;
    double offsetY = 0;
    if (total < H) offsetY = (t.flags & kVCenter) ? (H - total) / 2 : (t.flags & kBottom) ? H - total : 0;
    std::vector<double> lineAdvance(size_t(t.n), 0);
    double P = 0, widest = 0, leftExtent = 0;
    for (const RichLine &line : t.lines) {
        if (out && lineRanges) lineRanges->push_back({line.first, line.last});
        const bool firstOfParagraph = line.flags & kFirstOfParagraph;
        const bool lastOfParagraph = line.flags & kLastOfParagraph;
        if (firstOfParagraph) P += t.styleOf(line.first).marginTop / kHundredths;
        int start = line.first;
        if (line.flags & kAfterWrap)
            while (start <= line.last && IsSpace(chars[size_t(start)])) ++start;
        const double indent = firstOfParagraph ? t.indentOf(line.first) : 0;
        double v = indent;
        for (int i = start; i <= line.last; ++i)
            if (chars[size_t(i)] != u'\n') v += t.advance[size_t(i)];
        const int32_t align = start <= line.last ? t.styleOf(start).textAlign : CRichTextStyle::AlignLeft;
        const bool justify = align == CRichTextStyle::AlignJustify && !lastOfParagraph;
        int end = line.last;
        if (end >= start && chars[size_t(end)] == u'\n') --end;
        if (align == CRichTextStyle::AlignCenter || align == CRichTextStyle::AlignRight || justify) {
            while (end >= start && (IsSpace(chars[size_t(end)]) || chars[size_t(end)] == u'\n'))
                v -= t.advance[size_t(end--)];
            if (end >= start) v -= t.letter[size_t(end)];
        }
        double offsetX = 0;
        if (align == CRichTextStyle::AlignCenter) offsetX = (W - v) / 2;
        if (align == CRichTextStyle::AlignRight) offsetX = W - v;
        // This line's advances, widened spaces of a justified line included.
        std::copy(t.advance.begin() + start, t.advance.begin() + std::max(start, end + 1), lineAdvance.begin() + start);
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
        const double x = call.x1 + offsetX + indent;
        const double y = call.y2 - offsetY - P - line.ascent;
        widest = std::max(widest, v);
        if (start <= end) MeasureRichOverhang(t, start, end, align, v, call.overhang, &leftExtent);
        if (out) {
            if (end >= start)
                WriteRichTextLines(out, t.cells, chars.data(), t.glyph.data(), lineAdvance.data(), t.fontOf.data(),
                                   state, start, end, t.rtl, x, y);
            const double bottom = line.descent - (line.height - (line.ascent - line.descent));
            if (charBoxes) {
                for (int i = line.first; i < start; ++i) (*charBoxes)[size_t(i)] = {x, y + bottom, x, y + line.ascent};
                for (int i = start; i <= end; ++i)
                    (*charBoxes)[size_t(i)].bottom = y + bottom, (*charBoxes)[size_t(i)].top = y + line.ascent;
                for (int i = std::max(start, end + 1); i <= line.last + (line.last + 1 == t.n ? 1 : 0); ++i)
                    (*charBoxes)[size_t(i)] = {x + v - indent, y + bottom, x + v - indent, y + line.ascent};
            }
            if (lineBoxes) lineBoxes->push_back({x, y, bottom, line.ascent});
        }
        P += line.height;
        if (lastOfParagraph) P += t.styleOf(line.last).marginBottom / kHundredths;
    }
    if (call.overhang[2] <= 0 && leftExtent > widest) call.overhang[2] = leftExtent - widest;
    call.usedWidth = widest;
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
    std::vector<uint16_t> g;
    std::vector<double> a;
    DisplayGlyphs(chars, glyphs, advances, fontIndices, first, last, rightToLeft, &order, &g, &a);
    auto styleAt = [&](size_t k) -> const CRichTextStyle & {
        const CRichTextStyle *s = cells[order[k]].style;
        return s ? *s : DefaultStyle();
    };
    auto sameRun = [&](size_t a1, size_t b1) {
        return cells[order[a1]].style == cells[order[b1]].style && fontIndices[order[a1]] == fontIndices[order[b1]];
    };

    // Decorations, by runs of one font and style.
    double runX = x;
    for (size_t k = 0, end; k < order.size(); k = end) {
        double width = 0;
        for (end = k; end < order.size() && sameRun(k, end); ++end) width += a[end];
        const CRichTextStyle &s = styleAt(k);
        CEmbedFont *f = GetFont(fontIndices[order[k]]);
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
        runX += width;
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
