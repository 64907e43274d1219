// The plain text writer: a font for every character, one line (optionally
// in comb cells) or wrapped lines, size fitting, alignment and the content
// operators. Geometry runs in integers of 1/100 point, metrics in 1/1000 em.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/DynString.h"
#include "core/XRefTable.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"
#include "writer/fonts/FontManager.h"
#include "writer/fonts/TextScripts.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {
namespace {

constexpr int kWhitespaceFont = -2;
constexpr int kNoFont = -1;
constexpr int kEm = 1000;
constexpr int kHundredths = 100;
// Sizes shrink in steps of 0.1 point, never below 1 point.
constexpr int kShrinkStep = 10;
constexpr int kMinimumSize = 100;
// Steps tried one by one before the rest of the way is halved: the layout
// grows with the size, so the first fitting step is found either way.
constexpr int kLinearShrinkSteps = 64;
// One text lays out at most this many UTF-16 units.
constexpr int kMaxTextUnits = 1 << 20;
// Weight of a character of the default collection's CMap font when the
// main font is chosen.
constexpr int64_t kDefaultCollectionWeight = 10;

enum : int {
    kCenter = 0x1,
    kRight = 0x2,
    kVCenter = 0x4,
    kBottom = 0x8,
    kSingleLine = 0x20,
    kNoClip = 0x100,
    kUsedWidth = 0x400,
    kBreakAnywhere = 0x2000000,
    kFitSize = 0x4000000,
    kFitWidthOnly = 0x8000000,
};

int Hundredths(double v) { return v > 0 ? int(v * kHundredths + 0.5) : int(v * kHundredths - 0.5); }

// a / b, 0 when b is 0: fonts that report no height leave the text where
// its box starts.
int Div(int64_t a, int64_t b) { return b ? int(a / b) : 0; }

struct Line {
    int first, last;
    bool continuation;
    int ascent, descent;
    int height;
};

// Paragraphs end at LF.
struct Paragraph {
    int first, last;
};

// The strict mode rule of the default collection's fonts.
bool PassesStrict(const FontManager &m, const CEmbedFont *f) {
    if (m.fontMode == 2) return f->isIdentityH() || (f->getStandardMetrics() && m.standardInMode2);
    return !f->isIdentityH();
}

}  // namespace

// What the stages of one plain text layout share.
struct FontManager::TextLayout {
    XBuffer *out = nullptr;
    std::u16string text;
    int n = 0;
    int flags = 0;
    bool rtl = false;
    // Font choice: an index into fonts per character, the uses per font.
    std::vector<bool> isPreferred;
    std::vector<int32_t> fontOf;
    std::vector<int64_t> counts;
    int cmapChars = 0;
    int mainFont = 0;
    // Metrics in 1/1000 em.
    int ascent = 0, descent = 0, fullHeight = 0;
    std::vector<uint16_t> glyph;
    std::vector<int32_t> width;
    // Geometry in 1/100 point: the box, the size and the smallest size.
    int L = 0, T = 0, W = 0, H = 0, R = 0, Rmin = 0;
    bool fixed = true;
    std::vector<int32_t> scaled;
    int cs = 0;
    std::vector<double> advance;
    int currentFont = -1;
    std::vector<Paragraph> paragraphs;
    std::vector<Line> lines;

    CEmbedFont *fontAt(const FontManager &m, int pos) const {
        return m.GetFont(fontOf[size_t(std::clamp(pos, 0, n - 1))]);
    }
    // Advances of a run from a running total in 1/100 point, so that
    // rounding does not add up along the line.
    int64_t runAdvances(int first, int last) {
        int64_t total = 0;
        for (int i = first; i <= last; ++i) {
            const int64_t before = total;
            total += scaled[size_t(i)];
            advance[size_t(i)] = double(total) / kHundredths - double(before) / kHundredths;
        }
        return total;
    }
    int64_t scaledTotal() const {
        int64_t u = 0;
        for (int32_t s : scaled) u += s;
        return u;
    }
};

int FontManager::WriteTextAppearance(TextLayoutCall &call, DynString *out) {
    XBuffer buffer;
    if (out) buffer.InitMemory(XBuffer::kDefaultGrowStep, XBuffer::kDefaultGrowStep);
    const int r = WriteTextAppearance(call, out ? &buffer : nullptr);
    if (out && buffer.getLength() > 0) out->appendBytes(buffer.getData(), buffer.getLength());
    return r;
}

int FontManager::WriteRotatedTextAppearance(TextLayoutCall &call, DynString *out) {
    XBuffer buffer;
    if (out) buffer.InitMemory(XBuffer::kDefaultGrowStep, XBuffer::kDefaultGrowStep);
    const int r = WriteRotatedTextAppearance(call, out ? &buffer : nullptr);
    if (out && buffer.getLength() > 0) out->appendBytes(buffer.getData(), buffer.getLength());
    return r;
}

int FontManager::WriteRotatedTextAppearance(TextLayoutCall &call, XBuffer *out) {
    const double w = call.x2 - call.x1;
    double inner[4];
    BeginRotation(out, call.rotation, call.x1, call.y1, call.x2, call.y2, inner);
    TextLayoutCall turned = call;
    turned.x1 = inner[0], turned.y1 = inner[1], turned.x2 = inner[2], turned.y2 = inner[3];
    turned.usedWidth = turned.usedHeight = 0;
    WriteTextAppearance(turned, out);
    call.usedWidth = turned.usedWidth, call.usedHeight = turned.usedHeight, call.sizeUsed = turned.sizeUsed;
    if (out) {
        out->PutString("Q\n");
        if (bounds) {
            bounds->push_back({call.x1, call.y1, call.x2, call.y2});
            bounds->push_back({0, -turned.usedHeight, (call.flags & kUsedWidth) ? turned.usedWidth : w, 0});
        }
    }
    return 0;
}

void FontManager::BeginRotation(XBuffer *out, int rotation, double x1, double y1, double x2, double y2,
                                double inner[4]) {
    const double w = x2 - x1, h = y2 - y1;
    inner[0] = 0, inner[1] = -h, inner[2] = w, inner[3] = 0;
    if (out) {
        switch (rotation) {
            case 90: out->PutNumberOp2("q\n0 1 -1 0 ", " cm\n", 4, x1, y1); break;
            case 180: out->PutNumberOp2("q\n-1 0 0 -1 ", " cm\n", 4, x2, y1); break;
            case 270: out->PutNumberOp2("q\n0 -1 1 0 ", " cm\n", 4, x2, y2); break;
            default: out->PutNumberOp2("q\n1 0 0 1 ", " cm\n", 4, x1, y2); break;
        }
    }
    if (rotation == 90 || rotation == 270) inner[1] = -w, inner[2] = h;
}

void FontManager::KeepPreferredFontsOfMode() {
    std::vector<int32_t> kept;
    for (int32_t p : preferred) {
        const CEmbedFont *f = GetFont(p);
        if (!f) continue;
        if (f->hasEncoding() && !PassesModeRule(f)) continue;
        kept.push_back(p);
    }
    preferred = kept;
}

void FontManager::AddFontResource(PDFValue *fontsUsed, CEmbedFont *f) {
    if (!fontsUsed || !fontsUsed->isDict()) return;
    if (const PDFValue *object = f->GetFontObject(editor, nullptr)) {
        PDFValue ref;
        object->copyTo(&ref);
        fontsUsed->getDict()->set(f->resourceName().c_str(), ref);
    }
}

void FontManager::MarkFontWritten(CEmbedFont *f) {
    if (!f->isComposite()) return;
    if (deferFinishing)
        f->modified = true;
    else
        CompleteFont(f);
}

int FontManager::WriteTextAppearance(TextLayoutCall &call, XBuffer *out) {
    AddDefaultFonts();
    TextLayout t;
    t.out = out;
    if (!ReadLayoutText(t, call)) return 0;
    KeepPreferredFontsOfMode();
    ChooseCharFonts(t);
    ChooseMainFont(t);
    FillMissingFonts(t);
    MeasureGlyphs(t, call.fontsUsed);
    WriteTextPrologue(t, call);
    if (call.flags & kSingleLine) return WriteSingleLine(t, call);
    return WriteLines(t, call, FitLines(t));
}

bool FontManager::ReadLayoutText(TextLayout &t, const TextLayoutCall &call) {
    const char16_t *textIn = call.text;
    if (!textIn) return false;
    int length = call.length;
    if (length <= 0) {
        length = 0;
        while (length < kMaxTextUnits && textIn[length]) ++length;
    }
    length = std::min(length, kMaxTextUnits);
    if (length == 0 || fonts.empty()) return false;
    const int n = length;
    t.n = n;
    t.text.assign(textIn, size_t(n));
    std::u16string &text = t.text;
    // Line ends: a lone CR becomes LF, LF CR becomes CR LF, TAB a space.
    for (int i = 0; i < n; ++i) {
        if (text[size_t(i)] == u'\t') text[size_t(i)] = u' ';
        if (text[size_t(i)] != u'\r' || (i + 1 < n && text[size_t(i) + 1] == u'\n')) continue;
        if (i > 0 && text[size_t(i) - 1] == u'\n') {
            text[size_t(i) - 1] = u'\r';
            text[size_t(i)] = u'\n';
        } else {
            text[size_t(i)] = u'\n';
        }
    }
    if (t.out && charBoxes) charBoxes->assign(size_t(n) + 1, Box{0, 0, 0, 0});
    for (char16_t c : text) t.rtl = t.rtl || IsRightToLeftChar(c);
    t.flags = t.rtl ? (call.flags & ~kCenter) | kRight : call.flags;
    return true;
}

void FontManager::ChooseCharFonts(TextLayout &t) {
    const int n = t.n;
    int fontCount = int(fonts.size());
    t.isPreferred.assign(size_t(fontCount), false);
    for (int32_t p : preferred) t.isPreferred[size_t(p)] = true;
    t.fontOf.assign(size_t(n), kNoFont);
    t.counts.assign(size_t(fontCount), 0);
    for (int i = 0; i < n; ++i) {
        const char16_t c = t.text[size_t(i)];
        if (IsLayoutWhitespace(c)) {
            t.fontOf[size_t(i)] = kWhitespaceFont;
            continue;
        }
        int chosen = kNoFont;
        for (int32_t p : preferred)
            if (fonts[size_t(p)]->HasChar(c)) {
                chosen = p;
                break;
            }
        for (int j = 0; chosen < 0 && j < fontCount; ++j) {
            const CEmbedFont *f = fonts[size_t(j)].get();
            if (t.isPreferred[size_t(j)] || !f->hasEncoding() || !PassesModeRule(f)) continue;
            if (fontMode != 0 && f->isCMapFont() && !IsCJKChar(c)) continue;
            if (!f->HasChar(c)) continue;
            chosen = j;
            if (defaultCollection.empty() || !f->isComposite() || f->collectionName() == defaultCollection) break;
            // A font of the default collection after it is better.
            for (int k = j + 1; k < fontCount; ++k) {
                const CEmbedFont *g = fonts[size_t(k)].get();
                if (t.isPreferred[size_t(k)] || !g->hasEncoding() || !g->isComposite()) continue;
                if (g->collectionName() != defaultCollection || !PassesStrict(*this, g) || !g->HasChar(c)) continue;
                chosen = k;
                break;
            }
        }
        if (chosen < 0 && (chosen = AddFallbackFontFor(c)) >= fontCount) {
            fontCount = int(fonts.size());
            t.isPreferred.resize(size_t(fontCount), false);
            t.counts.resize(size_t(fontCount), 0);
        }
        t.fontOf[size_t(i)] = chosen;
        if (chosen >= 0) {
            ++t.counts[size_t(chosen)];
            if (fonts[size_t(chosen)]->isCMapFont()) ++t.cmapChars;
        }
    }
}

void FontManager::ChooseMainFont(TextLayout &t) {
    const int n = t.n, fontCount = int(fonts.size());
    std::vector<int64_t> &counts = t.counts;
    int mainFont = 0;
    if (!preferred.empty()) {
        int64_t best = 0;
        for (int32_t p : preferred)
            if (counts[size_t(p)] > best) best = counts[size_t(p)], mainFont = p;
    }
    t.mainFont = mainFont;
    if (t.cmapChars < 1) return;
    if (!(t.isPreferred[size_t(mainFont)] && fonts[size_t(mainFont)]->isCMapFont())) {
        for (int i = 0; i < n; ++i) {
            const int f = t.fontOf[size_t(i)];
            const char16_t c = t.text[size_t(i)];
            if (f == kWhitespaceFont) continue;
            if (f >= 0 && fonts[size_t(f)]->isCMapFont()) {
                if (fonts[size_t(f)]->collectionName() == defaultCollection) {
                    counts[size_t(f)] += kDefaultCollectionWeight * n;
                } else {
                    for (int j = 0; j < fontCount; ++j) {
                        const CEmbedFont *g = fonts[size_t(j)].get();
                        if (j == f || !g->hasEncoding() || !PassesStrict(*this, g)) continue;
                        if (g->GetCIDForChar(c) != 0 && g->HasChar(c)) ++counts[size_t(j)];
                    }
                }
            } else if (f == kNoFont) {
                for (int j = 0; j < fontCount; ++j)
                    if (fonts[size_t(j)]->GetCIDForChar(c) != 0) ++counts[size_t(j)];
            }
        }
        int64_t best = 0;
        for (int j = 0; j < fontCount; ++j)
            if (fonts[size_t(j)]->isCMapFont() && counts[size_t(j)] > best) best = counts[size_t(j)], mainFont = j;
    }
    t.mainFont = mainFont;
    std::fill(counts.begin(), counts.end(), 0);
    CEmbedFont *main = fonts[size_t(mainFont)].get();
    for (int i = 0; i < n; ++i) {
        int &f = t.fontOf[size_t(i)];
        const char16_t c = t.text[size_t(i)];
        if (f >= 0 && f != mainFont && fonts[size_t(f)]->isCMapFont()) {
            if (main->HasChar(c)) f = mainFont;
        } else if (f == kNoFont) {
            if (main->GetCIDForChar(c) != 0) {
                f = mainFont;
            } else {
                f = mainFont;
                for (int j = 0; j < fontCount; ++j)
                    if (fonts[size_t(j)]->GetCIDForChar(c) != 0) {
                        f = j;
                        break;
                    }
            }
        }
        if (f >= 0) ++counts[size_t(f)];
    }
}

void FontManager::FillMissingFonts(TextLayout &t) {
    // Characters still without a font take their neighbour's.
    const int n = t.n;
    for (int i = 0; i < n; ++i) {
        int &f = t.fontOf[size_t(i)];
        if (f >= 0) continue;
        if (i > 0) {
            f = t.fontOf[size_t(i) - 1];
        } else {
            f = t.mainFont;
            for (int k = 1; k < n; ++k)
                if (t.fontOf[size_t(k)] >= 0) {
                    f = t.fontOf[size_t(k)];
                    break;
                }
        }
        ++t.counts[size_t(f)];
    }
}

void FontManager::MeasureGlyphs(TextLayout &t, PDFValue *fontsUsed) {
    const int n = t.n, fontCount = int(fonts.size());
    for (int j = 0; j < fontCount; ++j) {
        if (t.counts[size_t(j)] <= 0) continue;
        CEmbedFont *f = fonts[size_t(j)].get();
        AddFontResource(fontsUsed, f);
        t.ascent = std::max(t.ascent, f->GetAscent());
        t.descent = std::min(t.descent, f->GetDescent());
    }
    t.fullHeight = t.ascent - t.descent;

    t.glyph.assign(size_t(n), 0);
    t.width.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        CEmbedFont *f = fonts[size_t(t.fontOf[size_t(i)])].get();
        char16_t c = t.text[size_t(i)];
        t.width[size_t(i)] = f->GetCharWidth(c);
        if (IsLayoutWhitespace(c)) continue;
        if (t.rtl && (c == u'(' || c == u')')) c = c == u'(' ? u')' : u'(';
        t.glyph[size_t(i)] = f->MapCharToGlyph(c);
    }
    if (fontsUsed) {
        for (int j = 0; j < fontCount; ++j) {
            CEmbedFont *f = fonts[size_t(j)].get();
            if (t.counts[size_t(j)] > 0) MarkFontWritten(f);
        }
    }
    const int h = horizontalScale;
    if (h != 100)
        for (auto &w : t.width) w = int32_t(int64_t(h) * w / 100);
}

void FontManager::WriteTextPrologue(TextLayout &t, const TextLayoutCall &call) {
    t.L = Hundredths(call.x1), t.T = Hundredths(call.y2);
    t.W = Hundredths(call.x2) - t.L, t.H = std::abs(Hundredths(call.y1) - t.T);
    t.R = Hundredths(fontSize);
    t.Rmin = std::min(t.R, kMinimumSize);
    t.fixed = !(t.flags & kFitSize);
    t.scaled.assign(size_t(t.n), 0);
    t.advance.assign(size_t(t.n), 0);
    XBuffer *out = t.out;
    if (!out) return;
    out->PutString("q\n");
    if (!(t.flags & kNoClip)) {
        out->PutNumberOp4("", " re\n", 2, call.x1, call.y1, call.x2 - call.x1, call.y2 - call.y1);
        out->PutString("W n\n");
    }
    out->PutNumberOp3(" rg\n", color[0], color[1], color[2]);
    if (renderMode & 0x3) {
        out->PutNumberOp3(" RG\n", color[0], color[1], color[2]);
        out->PutNumberOp("", " w\n", 2, strokeWidth);
    }
    out->Printf("%d Tr\nBT\n%d Tz\n", int(renderMode), int(horizontalScale));
    if (charSpacing == 0) out->PutString("0 Tc\n");
}

void FontManager::SpaceText(TextLayout &t, int size) {
    const int h = horizontalScale;
    t.cs = charSpacing ? Hundredths(h * (size / 100.0 * charSpacing / 100.0) / 100.0) : 0;
    const int ws = wordSpacing ? Hundredths(h * (size / 100.0 * wordSpacing / 100.0) / 100.0) : 0;
    for (int i = 0; i < t.n; ++i) {
        int32_t s = int32_t(int64_t(t.width[size_t(i)]) * size / kEm);
        if (s > 0) s += t.text[size_t(i)] == u' ' ? ws : t.cs;
        t.scaled[size_t(i)] = s;
    }
}

void FontManager::WriteCharSpacing(TextLayout &t, int size) {
    if (t.out && t.cs != 0) t.out->PutNumberOp("", " Tc\n", 2, size / 100.0 * charSpacing / 100.0);
}

void FontManager::FitSingleLine(TextLayout &t) {
    const int S = int(int64_t(t.R) * t.fullHeight / kEm);
    const int64_t U = t.scaledTotal();
    int Z = t.R;
    // A text or line of no size keeps its size.
    if (U > 0 && S > 0) {
        const double wu = double(t.W) / double(U);
        if (t.flags & kFitWidthOnly) {
            if (U > t.W) Z = int(wu * t.R);
        } else if (U > t.W) {
            const double hs = double(t.H) / S;
            Z = hs > wu ? int(wu * t.R) : int(hs * t.R);
        } else if (S > t.H) {
            Z = int(int64_t(t.R) * t.H / S);
        }
    }
    t.fixed = true;
    if (Z != t.R) {
        t.R = Z;
        SpaceText(t, t.R);
    }
}

int FontManager::WriteSingleLine(TextLayout &t, TextLayoutCall &call) {
    XBuffer *out = t.out;
    const int n = t.n, flags = t.flags;
    SpaceText(t, t.R);
    if (!t.fixed) FitSingleLine(t);
    const int S = int(int64_t(t.R) * t.fullHeight / kEm);
    const int64_t U = t.scaledTotal();
    int base;
    if (flags & kBottom)
        base = t.H - Div(int64_t(S) * std::abs(t.descent), t.fullHeight);
    else if (flags & kVCenter)
        base = Div(int64_t(S) * t.ascent, t.fullHeight) + (t.H - S) / 2;
    else
        base = Div(int64_t(S) * t.ascent, t.fullHeight);
    const double y = (t.T - base) / 100.0;
    const double boxBottom = y + Div(int64_t(S) * t.descent, t.fullHeight) / 100.0;
    const double boxTop = y + Div(int64_t(S) * t.ascent, t.fullHeight) / 100.0;
    if (call.comb < 1) {
        t.runAdvances(0, n - 1);
        int offset = 0;
        if (flags & kRight)
            offset = int(t.W - U);
        else if (flags & kCenter)
            offset = int((t.W - U) / 2);
        WriteCharSpacing(t, t.R);
        const double x = (t.L + offset) / 100.0;
        WriteSpan(out, t.text.data(), t.glyph.data(), t.advance.data(), t.fontOf.data(), &t.currentFont, 0, n - 1,
                  t.rtl, x, y, t.R / 100.0);
        if (out && charBoxes) {
            for (int i = 0; i < n; ++i)
                (*charBoxes)[size_t(i)].bottom = boxBottom, (*charBoxes)[size_t(i)].top = boxTop;
            const double caret = (t.L + offset + U) / 100.0;
            (*charBoxes)[size_t(n)] = {caret, boxBottom, caret, boxTop};
        }
        if (out && lineBoxes) lineBoxes->push_back({x, y, boxBottom - y, boxTop - y});
    } else {
        WriteCombCells(t, call, y);
    }
    call.usedWidth = double(U) / 100.0;
    call.usedHeight = S / 100.0;
    call.sizeUsed = t.R / 100.0;
    if (out) {
        if (lineRanges) lineRanges->push_back({0, n});
        out->PutString("ET\nQ\n");
    }
    return 1;
}

void FontManager::WriteCombCells(TextLayout &t, const TextLayoutCall &call, double y) {
    XBuffer *out = t.out;
    const int n = t.n, comb = call.comb;
    const double x1 = call.x1, y1 = call.y1, y2 = call.y2;
    const double d = (call.x2 - x1) / comb;
    int pad = 0;
    if (n < comb) pad = (t.flags & kRight) ? comb - n : (t.flags & kCenter) ? (comb - n) / 2 : 0;
    for (int i = 0; i < n; ++i) {
        const double a = t.scaled[size_t(i)] / 100.0;
        const double x = (pad + i) * d + x1 + (d - a) / 2;
        const int f = t.fontOf[size_t(i)];
        CEmbedFont *font = fonts[size_t(f)].get();
        if (f != t.currentFont) {
            t.currentFont = f;
            if (out) {
                WriteName(out, font->resourceName().c_str());
                out->PutNumberOp(" ", " Tf\n", 3, t.R / 100.0);
            }
        }
        WriteGlyphRun(font, out, &t.glyph[size_t(i)], 1, &a, x, y);
        if (out && charBoxes) (*charBoxes)[size_t(i)] = {(pad + i) * d + x1, y1, (pad + i + 1) * d + x1, y2};
    }
    if (out && charBoxes) (*charBoxes)[size_t(n)] = {(pad + n) * d + x1, y1, (pad + n + 1) * d + x1, y2};
    if (out && lineBoxes) lineBoxes->push_back({x1, y, y1 - y, y2 - y});
}

int64_t FontManager::BreakLines(TextLayout &t, int size) {
    const std::u16string &text = t.text;
    const int n = t.n, W = t.W;
    const bool anywhere = t.flags & kBreakAnywhere;
    std::vector<Line> &lines = t.lines;
    SpaceText(t, size);
    lines.clear();
    for (const Paragraph &p : t.paragraphs) {
        int64_t sum = 0;
        for (int i = p.first; i <= p.last; ++i)
            if (text[size_t(i)] != u'\r') sum += t.scaled[size_t(i)];
        if (W >= sum) {
            lines.push_back({p.first, p.last, false, 0, 0, 0});
            continue;
        }
        int v = p.first;
        sum = 0;
        bool leading = false;
        for (int i = v; i <= p.last;) {
            if (leading && text[size_t(i)] == u' ') {
                ++i;
                continue;
            }
            leading = false;
            sum += t.scaled[size_t(i)];
            if (sum <= W) {
                ++i;
                continue;
            }
            int end;
            if (anywhere) {
                end = i == v ? i : i - 1;
                lines.push_back({v, end, false, 0, 0, 0});
            } else if (i == v) {
                end = i;
                lines.push_back({v, v, false, 0, 0, 0});
            } else {
                end = i - 1;
                for (int k = i - 1; k >= v + 1; --k)
                    if (IsLineBreakBetween(text[size_t(k)], text[size_t(k) + 1])) {
                        end = k;
                        break;
                    }
                lines.push_back({v, end, v != p.first, 0, 0, 0});
            }
            v = end + 1;
            i = v;
            sum = 0;
            leading = !anywhere;
        }
        if (v <= p.last) lines.push_back({v, p.last, !anywhere && v != p.first, 0, 0, 0});
    }
    auto fontMetrics = [&](int pos, int *a, int *d) {
        CEmbedFont *f = t.fontAt(*this, pos);
        *a = std::max(*a, f->GetAscent());
        *d = std::min(*d, f->GetDescent());
    };
    int64_t total = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        Line &line = lines[k];
        int a = 0, d = 0;
        if (line.last < line.first) fontMetrics(line.first < n ? line.first : line.first - 1, &a, &d);
        for (int i = line.first; i <= line.last; ++i) fontMetrics(i, &a, &d);
        line.ascent = a;
        line.descent = d;
        const int g = a - d;
        const int lineSize = g <= kEm ? size : int(int64_t(size) * g / kEm);
        line.height = k + 1 < lines.size() ? int(int64_t(lineSize) * lineSpacing / 100) : lineSize;
        total += line.height;
    }
    return total;
}

int64_t FontManager::FitLines(TextLayout &t) {
    for (int s = 0, i = 0; i <= t.n; ++i)
        if (i == t.n || t.text[size_t(i)] == u'\n') {
            t.paragraphs.push_back({s, i - 1});
            s = i + 1;
        }
    const int R = t.R, Rmin = t.Rmin;
    int64_t total = BreakLines(t, R);
    if (t.fixed || t.H >= total) return total;
    // The sizes tried are R - 10, R - 20, ... down to Rmin.
    const int steps = (R - Rmin + kShrinkStep - 1) / kShrinkStep;
    auto sizeAt = [&](int step) { return std::max(R - step * kShrinkStep, Rmin); };
    int found = -1;
    for (int s = 1; s <= std::min(steps, kLinearShrinkSteps); ++s)
        if (BreakLines(t, sizeAt(s)) <= t.H) {
            found = s;
            break;
        }
    if (found < 0 && steps > kLinearShrinkSteps) {
        int lo = kLinearShrinkSteps + 1, hi = steps;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (BreakLines(t, sizeAt(mid)) <= t.H)
                hi = mid;
            else
                lo = mid + 1;
        }
        found = lo;
    }
    t.R = found < 0 ? Rmin : sizeAt(found);
    return BreakLines(t, t.R);
}

int FontManager::WriteLines(TextLayout &t, TextLayoutCall &call, int64_t total) {
    XBuffer *out = t.out;
    const std::u16string &text = t.text;
    const int n = t.n, flags = t.flags, R = t.R;
    WriteCharSpacing(t, R);
    int64_t voff = 0;
    if (total < t.H) voff = (flags & kVCenter) ? (t.H - total) / 2 : (flags & kBottom) ? t.H - total : 0;
    int64_t above = 0, textWidth = 0;
    for (size_t k = 0; k < t.lines.size(); ++k) {
        const Line &line = t.lines[k];
        if (out && lineRanges) {
            int last = std::max(line.last, line.first);
            if (last + 1 < n && text[size_t(last) + 1] == u'\n') ++last;
            if (k + 1 == t.lines.size()) last = n;
            lineRanges->push_back({line.first, last});
        }
        int start = line.first;
        if (line.continuation)
            while (start <= line.last && text[size_t(start)] == u' ') ++start;
        const int64_t V = start <= line.last ? t.runAdvances(start, line.last) : 0;
        textWidth = std::max(textWidth, V);
        int64_t offset = 0;
        if (flags & kRight)
            offset = t.W - V;
        else if (flags & kCenter)
            offset = (t.W - V) / 2;
        const double x = double(t.L + offset) / 100.0;
        const double y = double(t.T - int64_t(R) * line.ascent / kEm - above - voff) / 100.0;
        if (start <= line.last)
            WriteSpan(out, text.data(), t.glyph.data(), t.advance.data(), t.fontOf.data(), &t.currentFont, start,
                      line.last, t.rtl, x, y, R / 100.0);
        const double bottom = y + double(int64_t(R) * line.descent / kEm) / 100.0;
        const double top = y + double(int64_t(R) * line.ascent / kEm) / 100.0;
        if (out && charBoxes) {
            for (int i = line.first; i < start; ++i) (*charBoxes)[size_t(i)] = {x, bottom, x, top};
            for (int i = start; i <= line.last; ++i)
                (*charBoxes)[size_t(i)].bottom = bottom, (*charBoxes)[size_t(i)].top = top;
            const int after = line.last + 1;
            if (after >= n || text[size_t(after)] == u'\n') {
                const double caret = x + V / 100.0;
                (*charBoxes)[size_t(std::min(after, n))] = {caret, bottom, caret, top};
            }
        }
        if (out && lineBoxes) lineBoxes->push_back({x, y, bottom - y, top - y});
        above += line.height;
    }
    call.usedWidth = double(textWidth) / 100.0;
    call.usedHeight = double(total) / 100.0;
    call.sizeUsed = R / 100.0;
    if (out) out->PutString("ET\nQ\n");
    return 1;
}

}  // namespace tavro
