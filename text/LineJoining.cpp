#include "text/LineJoining.h"

#include <algorithm>
#include <cmath>

#include "text/PDFTextExtractor.h"
#include "text/PageTextSupport.h"
#include "text/TextGeometry.h"

namespace {
constexpr double kOnBaseline = 0.1;
constexpr double kSameLineGap = 1.5;
constexpr double kPitchFallback = 1.5;  // of the size, for blocks of one line
constexpr uint16_t kLineBits = TextWordRec::kLineEnd | TextWordRec::kBreaks;

bool IsTerminator(uint32_t v) {
    switch (v) {
        case 0x09:
        case 0x0A:
        case 0x0D:
        case '!':
        case ':':
        case ';':
        case '?':
        case 0x3002:
        case 0x3007:
        case 0xFF01:
        case 0xFF0E:
        case 0xFF1A:
        case 0xFF1B:
        case 0xFF1F: return true;
        default: return false;
    }
}

bool IsClosingQuote(uint32_t v) { return v == 0x22 || v == 0x27 || v == 0x201D || v == 0x300D || v == 0x300F; }
bool IsDigit(uint32_t v) { return (v >= '0' && v <= '9') || (v >= 0xFF10 && v <= 0xFF19); }

bool IsBullet(uint32_t v) {
    return v == 0x00B7 || v == 0x203B || (v >= 0x2160 && v <= 0x2182) || (v >= 0x2460 && v <= 0x24EA) ||
           (v >= 0x2580 && v <= 0x25EF) || (v >= 0x2600 && v <= 0x27BE) || (v >= 0xFF10 && v <= 0xFF19) || v == 0xFFFD;
}

bool EndsWith(const TextWordRec &w, const char *s, bool upper) {
    size_t n = std::char_traits<char>::length(s);
    if (size_t(w.count) < n) return false;
    for (size_t i = 0; i < n; ++i) {
        uint32_t v = w.text[size_t(w.count) - n + i];
        if (upper && v >= 'a' && v <= 'z') v -= 'a' - 'A';
        if (v != uint32_t(uint8_t(s[i]))) return false;
    }
    return true;
}

enum class LineEnd { kBreak, kJoin };

LineEnd JoinTest(const TextWordRec &z, const TextWordRec &f, std::vector<TextWordRec *> &pending, TextWordRec *zp) {
    for (int i = z.count - 1; i >= 0; --i) {
        uint32_t v = z.text[size_t(i)];
        if (IsTerminator(v)) return LineEnd::kBreak;
        if (IsClosingQuote(v)) {
            if (i == 0) return LineEnd::kJoin;
            continue;
        }
        if (v == '.') return EndsWithAbbreviation(z) ? LineEnd::kJoin : LineEnd::kBreak;
        if (IsDigit(v)) {
            pending.push_back(zp);
            return LineEnd::kJoin;
        }
        return f.count > 0 && IsBullet(f.text[0]) ? LineEnd::kBreak : LineEnd::kJoin;
    }
    return LineEnd::kJoin;
}

// Whether a block whose lines ended in numbers keeps their breaks: it does
// not end like a sentence.
bool MarksPending(const TextWordRec *w) {
    if (!w) return true;
    for (int i = w->count - 1; i >= 0; --i) {
        uint32_t v = w->text[size_t(i)];
        if (v == 0x22 || (IsTerminator(v) && v != '.')) return false;
        if (v == 0x201D || v == 0x300D || v == 0x300F) {
            if (i == 0) return true;
            continue;
        }
        if (v == '.') return EndsWithAbbreviation(*w);
        return true;
    }
    return true;
}

void BlockBoundaries(CTextPageCacheEntry &e) {
    const BlockList &blocks = *e.blocks;
    for (size_t i = 0; i + 1 < blocks.size(); ++i) {
        TextBlockRec &a = *blocks[i], &b = *blocks[i + 1];
        if (a.lastLine < 0 || b.firstLine < 0 || a.lastLine >= e.LineCount() || b.firstLine >= e.LineCount()) continue;
        TextWordRec *pl = e.Word(e.LineEnd(a.lastLine) - 1), *pf = e.Word(e.LineStart(a.lastLine));
        TextWordRec *f = e.Word(e.LineStart(b.firstLine)), *fl = e.Word(e.LineEnd(b.firstLine) - 1);
        if (!pl || !pf || !f || !fl) continue;
        if ((f->flags & TextWordRec::kVertical) != (pl->flags & TextWordRec::kVertical) ||
            std::abs(f->angle - pl->angle) > 1)
            continue;
        double d = DistanceToLine(StartXOf(*pl), StartYOf(*pl), EndXOf(*pl), EndYOf(*pl), StartXOf(*f), StartYOf(*f));
        double limit = b.linePitch > 0 ? b.linePitch : kPitchFallback * b.dominantSize;
        if (!(d > limit ||
              IsBeforeLine(StartXOf(*pl), StartYOf(*pl), EndXOf(*pl), EndYOf(*pl), StartXOf(*f), StartYOf(*f)))) {
            if (d < kOnBaseline * f->fontSize &&
                NearAxisLength(EndXOf(*pl), EndYOf(*pl), StartXOf(*f), StartYOf(*f)) <= kSameLineGap * pl->fontSize) {
                pl->flags &= uint16_t(~TextWordRec::kBlockBreak);
            } else if (!(std::trunc(f->fontSize - pl->fontSize + 0.05) == 0 &&
                         (f->fontInfo == pf->fontInfo || fl->fontInfo == pl->fontInfo))) {
                if (f->fontSize > pl->fontSize)
                    pl->flags |= TextWordRec::kBlockBreak;
                else
                    pl->flags &= uint16_t(~TextWordRec::kBlockBreak);
            }
        }
        if (a.orderKey == b.orderKey && a.columnNumber > 0 && b.columnNumber == a.columnNumber + 1 && SameStyle(a, b))
            pl->flags &= uint16_t(~TextWordRec::kBreaks);
    }
}

void LogicalOrder(std::vector<TextWordRec *> &words, int start, int end) {
    std::vector<TextWordRec *> seq;
    size_t at = 0;
    for (int i = end - 1; i >= start; --i) {
        TextWordRec *w = words[size_t(i)];
        if (w->flags & TextWordRec::kReversed) {
            seq.push_back(w);
            at = seq.size();
        } else {
            seq.insert(seq.begin() + long(at), w);
        }
    }
    TextWordRec *oldLast = words[size_t(end - 1)];
    uint16_t bits = oldLast->flags & kLineBits;
    std::copy(seq.begin(), seq.end(), words.begin() + start);
    TextWordRec *newLast = words[size_t(end - 1)];
    if (newLast != oldLast) oldLast->flags &= uint16_t(~kLineBits);
    newLast->flags |= bits;
}

void Lines(CTextPageCacheEntry &e, const TextBlockRec &b) {
    std::vector<TextWordRec *> &words = e.words->words;
    std::vector<TextWordRec *> pending;
    for (int k = b.firstLine; k <= b.lastLine && k < e.LineCount(); ++k) {
        int start = e.LineStart(k), end = e.LineEnd(k);
        if (end <= start) continue;
        int r = 0, l = 0;
        for (int i = start; i < end; ++i) {
            TextWordRec *w = words[size_t(i)];
            // A word that holds letters of a left-to-right script (one
            // glyph read as several characters of both scripts, too) keeps
            // its order.
            const bool leftToRight = std::any_of(w->text.begin(), w->text.begin() + w->count, IsLeftToRightLetter);
            l += leftToRight;
            if (w->count > 0 && IsRightToLeftChar(w->text[0]) && !leftToRight) {
                w->reverse();
                ++r;
            }
        }
        // A line of more right-to-left words than left-to-right ones reads
        // from the right.
        if (r > l && ((words[size_t(end - 1)]->flags & TextWordRec::kReversed) || (r > 0 && r >= (end - start) / 2)))
            LogicalOrder(words, start, end);
        if (k == b.firstLine) continue;
        TextWordRec *z = words[size_t(start - 1)], *f = words[size_t(start)];
        double d = DistanceToLine(StartXOf(*z), StartYOf(*z), EndXOf(*z), EndYOf(*z), StartXOf(*f), StartYOf(*f));
        LineEnd result = d > b.linePitch ? LineEnd::kBreak : JoinTest(*z, *f, pending, z);
        if (result == LineEnd::kBreak) {
            z->flags |= TextWordRec::kHardBreak;
            pending.clear();
            continue;
        }
        const uint16_t spaceAndBreak = TextWordRec::kSpaceAfter | TextWordRec::kHardBreak;
        uint32_t c = z->count > 0 ? z->text[size_t(z->count - 1)] : 0, fc = f->count > 0 ? f->text[0] : 0;
        // A word that is only a dash is a bullet or a dash, not the first
        // half of a hyphenated word.
        const bool hyphen = c == '-' && z->count > 1;
        if (hyphen || (!(z->flags & TextWordRec::kSpaceAfter) && !(f->flags & TextWordRec::kSpaceBefore))) {
            z->flags &= uint16_t(~spaceAndBreak);
            continue;
        }
        int lineWords = end - start, lineChars = 0;
        for (int i = start; i < end; ++i) lineChars += words[size_t(i)]->count;
        if ((z->count == 1 || f->count == 1) && IsHangulChar(c) && IsHangulChar(fc) &&
            (lineWords < 2 || 100 * lineChars / lineWords > 100)) {
            z->flags &= uint16_t(~spaceAndBreak);
        } else {
            z->flags |= TextWordRec::kSpaceAfter;
            z->flags &= uint16_t(~TextWordRec::kHardBreak);
        }
    }
    if (!pending.empty()) {
        int last = b.lastLine < e.LineCount() ? e.LineEnd(b.lastLine) - 1 : -1;
        if (MarksPending(last >= 0 ? words[size_t(last)] : nullptr))
            for (TextWordRec *w : pending) w->flags |= TextWordRec::kHardBreak;
    }
}
}  // namespace

bool EndsWithAbbreviation(const TextWordRec &w) {
    return EndsWith(w, "i.e.", false) || EndsWith(w, "Mr.", false) || EndsWith(w, "Mrs.", false) ||
           EndsWith(w, "Ms.", false) || EndsWith(w, "U.S.", false) || EndsWith(w, "INC.", true);
}

void JoinLines(CTextPageCacheEntry &entry) {
    if (!entry.blocks || !entry.lineIndex || !entry.words) return;
    BlockBoundaries(entry);
    for (const TextBlockRec *b : *entry.blocks) Lines(entry, *b);
}
