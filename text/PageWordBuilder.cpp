// Cutting the runs of a page into words.
#include <cmath>

#include "text/PageTextLayout.h"
#include "text/PageTextSupport.h"
#include "text/TextGeometry.h"

namespace {
constexpr double kLineTolerance = 0.1;  // of the size, off the word's baseline
constexpr double kSpacedGap = 0.101;    // of the size, between letters of spaced scripts
constexpr double kIdeographGap = 1.5;   // of the size, between ideographs
constexpr double kSameWidth = 0.101;    // of the size, column glyphs of one width
constexpr int kBehindAngle = 100;       // degrees: the glyph ends behind the word
constexpr int kAscentAngleSlack = 10;   // degrees, raw order
constexpr double kColumnMaxAngle = 10;

bool IsSeparator(uint32_t v) { return v == 0x20 || v < 0x20 || (v >= 0x2000 && v <= 0x200F); }

// A space set between the letters a ligature glyph would have joined.
bool EndsInLigaturePair(const TextWordRec &w) {
    if (w.count < 2) return false;
    uint32_t a = w.text[static_cast<size_t>(w.count - 2)];
    uint32_t b = w.text[static_cast<size_t>(w.count - 1)];
    return (a == 'f' && (b == 'f' || b == 'i' || b == 'l' || b == 't')) || (a == 'I' && b == 'J') ||
           (a == 'i' && b == 'j');
}

bool SameSize(double s, double wordSize) { return std::trunc(s - wordSize + 0.05) == 0; }

int AscentAngle(double ax, double ay, double dx, double dy) {
    return (DirectionAngle(ax, ay) - DirectionAngle(dx, dy) + 360) % 360;
}

// Gap from the word's end to p along the word, measured from its start.
double GapAfterWord(const TextWordRec &w, const TextCharRec &p) {
    size_t n = static_cast<size_t>(w.count);
    return NearAxisLength(w.xs[0], w.ys[0], p.x, p.y) - NearAxisLength(w.xs[0], w.ys[0], w.xs[n], w.ys[n]);
}
}  // namespace

const char *LigatureLetters(uint32_t v) {
    switch (v) {
        case 0xFB00: return "ff";
        case 0xFB01: return "fi";
        case 0xFB02: return "fl";
        case 0xFB03: return "ffi";
        case 0xFB04: return "ffl";
        case 0xFB05: return "\x01t";  // long s, t
        case 0xFB06: return "st";
        case 0x0132: return "IJ";
        case 0x0133: return "ij";
        default: return nullptr;
    }
}

void PageTextLayout::addToWord(const TextCharRec &c, const TextCharRec &p) {
    if (!currentWord) currentWord = std::make_unique<TextWordRec>(p);
    TextWordRec &w = *currentWord;
    int u = c.textLen;
    auto addPart = [&](uint32_t v, int i, int k) {
        TextCharRec part = p;
        part.dx = p.dx / k;
        part.dy = p.dy / k;
        part.x = p.x + p.dx * i / k;
        part.y = p.y + p.dy * i / k;
        w.addChar(part, v);
    };
    if (rawOrder) {
        w.addChar(p, c.text[0]);
        if (c.text[0] == 0xFFFD) w.text.back() = 0xFFFD;
    } else if (const char *letters = u == 1 ? LigatureLetters(c.text[0]) : nullptr) {
        int k = static_cast<int>(std::char_traits<char>::length(letters));
        for (int i = 0; i < k; ++i) addPart(letters[i] == '\x01' ? 0x017F : static_cast<uint32_t>(letters[i]), i, k);
    } else if (u == 1) {
        w.addChar(p, c.text[0]);
    } else {
        for (int i = 0; i < u; ++i) addPart(c.text[i], i, u);
    }
    lastWordChar = &c;
}

void PageTextLayout::addCharToWord(const TextCharRec &cIn) {
    TextCharRec c = cIn;
    int u = c.textLen;
    double s = c.fontSize;
    const TextCharRec *q = lastWordChar;
    TextCharRec view = (!rawOrder && !c.vertical) ? VerticalView(c) : c;
    TextWordRec *w = currentWord.get();

    if (u <= 0 || (u == 1 && IsSeparator(c.text[0]))) {
        if (u == 1 && c.text[0] == 0x20 && w && EndsInLigaturePair(*w)) return;
        if (w) {
            w->flags |= TextWordRec::kSpaceAfter | TextWordRec::kSpaceGlyph;
            endWord();
        }
        return;
    }
    if (!w || w->count == 0) {
        addToWord(cIn, c);
        return;
    }
    bool wordVertical = w->flags & TextWordRec::kVertical;
    const TextCharRec *p = wordVertical ? &view : &c;
    size_t n = static_cast<size_t>(w->count);
    bool continues = false;
    bool linePassed = false;
    double factor = ((q && q->spaced) || c.spaced) ? kSpacedGap : kIdeographGap;
    if (rawOrder && wordVertical != (c.vertical != 0)) {
        continues = false;
    } else {
        int aw = DirectionAngle(w->xs[n] - w->xs[n - 1], w->ys[n] - w->ys[n - 1]);
        int ac = DirectionAngle(p->dx, p->dy);
        linePassed = ac - aw >= -1 && ac - aw <= 1 &&
                     DistanceToLine(w->xs[n - 1], w->ys[n - 1], w->xs[n], w->ys[n], p->x, p->y) < kLineTolerance * s;
        if (linePassed && wordVertical) {
            double extent = NearAxisLength(view.x + view.ascentX, view.y + view.ascentY, view.x + view.descentX,
                                           view.y + view.descentY);
            double first = NearAxisLength(w->ascentXs[0], w->ascentYs[0], w->descentXs[0], w->descentYs[0]);
            if (std::fabs(extent - first) >= kSameWidth * s) linePassed = false;
        }
        if (linePassed) {
            int g = DirectionAngle(p->x + p->dx - w->xs[n], p->y + p->dy - w->ys[n]);
            int delta = (g + 360 - aw) % 360;
            if (delta > 180) delta = 360 - delta;
            continues = delta < kBehindAngle && GapAfterWord(*w, *p) <= w->fontSize * factor;
        } else if (!rawOrder && !wordVertical && n == 1) {
            // A lone glyph with the next one below it starts a column.
            double ax = w->ascentXs[0], ay = w->ascentYs[0];
            double colDx = w->descentXs[0] - ax, colDy = w->descentYs[0] - ay;
            double charLen = NearAxisLength(w->xs[0], w->ys[0], w->xs[1], w->ys[1]);
            double columnLen = NearAxisLength(ax, ay, w->descentXs[0], w->descentYs[0]);
            double gap = NearAxisLength(ax, ay, view.x, view.y) - columnLen;
            if (IsOnLine(-1, kColumnMaxAngle, ax, ay, colDx, colDy, view.x, view.y, view.dx, view.dy,
                         kLineTolerance * s) &&
                std::fabs(charLen - NearAxisLength(0, 0, c.dx, c.dy)) < kSameWidth * s && gap <= w->fontSize * factor) {
                double adx = w->xs[1] - w->xs[0], ady = w->ys[1] - w->ys[0];
                w->xs[0] = ax;
                w->ys[0] = ay;
                w->xs[1] = w->descentXs[0];
                w->ys[1] = w->descentYs[0];
                w->ascentXs[0] = ax + adx;
                w->ascentYs[0] = ay + ady;
                w->descentXs[0] = ax;
                w->descentYs[0] = ay;
                w->angle = DirectionAngle(w->xs[1] - w->xs[0], w->ys[1] - w->ys[0]);
                w->flags |= TextWordRec::kVertical;
                p = &view;
                continues = true;
            }
        }
    }
    if (continues) {
        bool same = SameSize(s, w->fontSize) && c.fontInfo == w->fontInfo;
        if (same && rawOrder) {
            int prevAngle = AscentAngle(w->ascentXs[n - 1] - w->xs[n - 1], w->ascentYs[n - 1] - w->ys[n - 1],
                                        w->xs[n] - w->xs[n - 1], w->ys[n] - w->ys[n - 1]);
            same = c.r == w->r && c.g == w->g && c.b == w->b && c.horizScale == w->horizScale &&
                   c.renderMode == w->renderMode &&
                   std::abs(AscentAngle(c.ascentX, c.ascentY, c.dx, c.dy) - prevAngle) < kAscentAngleSlack;
        }
        if (same && IsRightToLeftChar(w->text[n - 1]) == IsRightToLeftChar(c.text[0])) {
            addToWord(cIn, *p);
            return;
        }
        w->flags &= static_cast<uint16_t>(~TextWordRec::kSpaceAfter);
        if (same) c.spaced = 0;  // a change of writing direction inside a word
    }
    // Small capitals: a smaller lower-case letter right after a capital.
    if (!wordVertical && (w->flags & TextWordRec::kSpaceAfter) && !SameSize(s, w->fontSize) && s < w->fontSize &&
        ((q && q->spaced) || c.spaced) && q && q->textLen == 1 && q->text[0] >= 'A' && q->text[0] <= 'Z' &&
        c.text[0] >= 'a' && c.text[0] <= 'z') {
        bool onBase = linePassed || IsOnLine(-1, kColumnMaxAngle, w->xs[0], w->ys[0], w->xs[n] - w->xs[0],
                                             w->ys[n] - w->ys[0], c.x, c.y, c.dx, c.dy, kLineTolerance * s);
        if (onBase && GapAfterWord(*w, c) <= w->fontSize * kSpacedGap)
            w->flags &= static_cast<uint16_t>(~TextWordRec::kSpaceAfter);
    }
    // The new word's first character keeps a possibly cleared spaced flag.
    TextCharRec first = cIn;
    first.spaced = c.spaced;
    endWord();
    addToWord(first, first);
    lastWordChar = &cIn;
}
