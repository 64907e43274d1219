#include "pageedit/capture/CaptureTextBlock.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <unordered_map>

#include "content/font/GfxFont.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "core/RefKeyedCache.h"
#include "core/TBox.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/RichTextStyle.h"
#include "text/PDFTextExtractor.h"
#include "text/PageTextLock.h"
#include "text/TextWordRec.h"
#include "writer/fonts/EmbedFont.h"
#include "writer/fonts/FontManager.h"
#include "writer/update/CDocUpdateEditor.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Objects numbered above this are the text device's stand-ins for direct
// font dictionaries, which no lookup by reference finds.
constexpr int32_t kLastObjectNumber = 0x7fffff;
// The dominant word's characters that choose the substitute family.
constexpr int kMaxProbeChars = 1000;
// A lean of the glyphs' up direction beyond this many degrees from the
// perpendicular reads as italic.
constexpr int kUprightLow = 265, kUprightHigh = 275;
constexpr uint16_t kLineFeed = 10, kSpace = 32;

int Round(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -2.0e9, 2.0e9);
    return v > 0 ? int(v + 0.5) : int(v - 0.5);
}

// A point between display space and the baseline frame of a run.
struct Frame {
    double cosA = 1, sinA = 0, ox = 0, oy = 0;
    int degrees = 0;

    void Init(double x0, double y0, double x1, double y1) {
        ox = x0, oy = y0;
        const double dx = x1 - x0, dy = y1 - y0;
        degrees = BaselineAngleDegrees(dx, dy);
        double a;
        if (dx == 0)
            a = dy > 0 ? kPi / 2 : dy < 0 ? -kPi / 2 : 0;
        else if (dy == 0)
            a = dx > 0 ? 0 : kPi;
        else
            a = std::atan2(dy, dx);
        while (a > kPi) a -= 2 * kPi;
        while (a <= -kPi) a += 2 * kPi;
        cosA = std::cos(a), sinA = std::sin(a);
    }
    void In(double px, double py, double *x, double *y) const {
        const double dx = px - ox, dy = py - oy;
        if (degrees == 0) {
            *x = dx, *y = dy;
            return;
        }
        *x = dx * cosA + dy * sinA;
        *y = dy * cosA - dx * sinA;
    }
    void Out(double x, double y, double *px, double *py) const {
        if (degrees == 0) {
            *px = x + ox, *py = y + oy;
            return;
        }
        *px = x * cosA - y * sinA + ox;
        *py = x * sinA + y * cosA + oy;
    }
    double X(const TextWordRec &w, int k) const {
        double x, y;
        In(w.xs[size_t(k)], w.ys[size_t(k)], &x, &y);
        return x;
    }
    double Y(const TextWordRec &w, int k) const {
        double x, y;
        In(w.xs[size_t(k)], w.ys[size_t(k)], &x, &y);
        return y;
    }
};

// One captured word: its characters from..to (exclusive) and what the
// capture works out for it.
struct Word {
    const TextWordRec *w = nullptr;
    int index = 0;
    int from = 0, to = 0;
    uint16_t flags = 0;
    int style = -1;  // working style
    int line = 0;
};

// What a font gives every style that uses it.
struct FontStyle {
    int32_t index = -1;
    int32_t state = 0;  // 1: the document's own font
    int32_t spaceWidth = 0;
    std::string name;
};

struct Line {
    int first = 0, last = 0;  // words
    double baseline = 0, above = 0, below = 0, advance = 0;
    int leftInset = 0, rightInset = 0;
    double height() const { return above - below; }
};

struct Capture {
    CScrapTextBlock *block = nullptr;
    tavro::FontManager *fonts = nullptr;
    XRefTable *xref = nullptr;
    double cropBox[4] = {0, 0, 0, 0};
    int pageRotation = 0;
    std::vector<Word> words;
    std::vector<Line> lines;
    Frame frame;
    CRichTextStyle *base = nullptr;
    std::vector<std::unique_ptr<CRichTextStyle>> working;
    std::vector<bool> workingDocFont;
    std::unordered_map<int32_t, FontStyle> fontStyles;

    bool Inferable(const TextWordRec &w) const {
        return w.fontSize > 0 && std::isfinite(w.fontSize) && w.horizScale > 0 && std::isfinite(w.horizScale);
    }
    double Scale(const TextWordRec &w) const { return Round(w.horizScale * 100); }
    // A distance along the baseline without the word's horizontal scaling.
    double Unscaled(const TextWordRec &w, double d) const {
        const double scale = Scale(w);
        return scale != 100 && scale > 0 ? d / (scale / 100) : d;
    }
    const CRichTextStyle &StyleOf(const Word &w) const { return *working[size_t(w.style)]; }
    bool DocFont(const Word &w) const { return workingDocFont[size_t(w.style)]; }
    CEmbedFont *FontOf(const CRichTextStyle &s) const { return fonts->GetFont(s.fontIndex); }
    // The advance of character k in 1/1000 em; -1 without a font.
    double Advance(const Word &w, int k) const {
        const CRichTextStyle &s = StyleOf(w);
        if (DocFont(w)) return fonts->GetEngineCodeWidth(s.fontIndex, w.w->codes[size_t(k)]);
        CEmbedFont *f = FontOf(s);
        return f ? f->GetCharWidth(w.w->text[size_t(k)]) : -1;
    }
    double SpaceAdvance(const Word &w) const {
        const CRichTextStyle &s = StyleOf(w);
        if (s.spaceWidth != 0) return s.spaceWidth;
        CEmbedFont *f = FontOf(s);
        return f ? f->GetCharWidth(kSpace) : -1;
    }
    // Gap between character k's origin and the next origin x, less k's
    // advance; unset when nothing can be inferred.
    bool Gap(const Word &w, int k, double nextX, double *gap) const {
        if (!Inferable(*w.w)) return false;
        const double d = Unscaled(*w.w, nextX - frame.X(*w.w, k));
        *gap = d - Advance(w, k) * w.w->fontSize / 1000;
        return std::isfinite(*gap);
    }
    bool FollowedBySpace(size_t i) const { return (words[i].flags & TextWordRec::kSpaceAfter) != 0; }
    bool EndsLine(size_t i) const { return (words[i].flags & TextWordRec::kLineEnd) != 0; }
    bool IsLast(size_t i) const { return i + 1 == words.size(); }
    // The word runs on into the next one without a space.
    bool JoinsNext(size_t i) const { return !FollowedBySpace(i) && !EndsLine(i) && !IsLast(i); }

    void ToUser(double u, double v, double *x, double *y) const {
        PageDisplayToUserPoint(cropBox, pageRotation, u, v, x, y);
    }

    bool Select(CPDFTextExtractor *text, CTextPageCacheEntry *entry, int firstWord, int firstChar, int lastWord,
                int endChar);
    void BuildGeometry();
    void ChooseDominantFont(EngineDocument *doc);
    const FontStyle &StyleForFont(const TextWordRec &w);
    void BuildWorkingStyles();
    void MeasureLines();
    void SplitParagraphs(std::vector<std::pair<int, int>> *paragraphs);
    void Emit(const std::vector<std::pair<int, int>> &paragraphs, const int *caretHint);
};

bool Capture::Select(CPDFTextExtractor *text, CTextPageCacheEntry *entry, int firstWord, int firstChar, int lastWord,
                     int endChar) {
    if (!entry || entry->WordCount() == 0) return false;
    const int n = entry->WordCount();
    firstWord = std::max(firstWord, 0);
    lastWord = std::min(lastWord, n - 1);
    for (int i = firstWord; i <= lastWord; ++i) {
        const TextWordRec *w = entry->Word(i);
        if (!w || w->count <= 0) continue;
        Word word;
        word.w = w;
        word.index = i;
        word.from = i == firstWord ? std::clamp(firstChar, 0, w->count) : 0;
        word.to = i == lastWord ? std::clamp(endChar, 0, w->count) : w->count;
        word.flags = w->flags;
        if (word.from < word.to) words.push_back(word);
    }
    if (words.empty()) return false;
    std::unique_ptr<CTextSelection> selection(
        text->SelectTextRangeOnEntry(entry, true, false, firstWord, firstChar, lastWord, endChar));
    if (selection) {
        block->text = selection->text;
        selection->GetBounds(block->bounds);
        for (const TOrientedBox &q : selection->quads) {
            std::array<double, 12> r;
            const double xs[4] = {q.x1, q.x1 + q.hx, q.x1 + q.hx + q.vx, q.x1 + q.vx};
            const double ys[4] = {q.y1, q.y1 + q.hy, q.y1 + q.hy + q.vy, q.y1 + q.vy};
            for (int k = 0; k < 4; ++k) r[size_t(2 * k)] = xs[k], r[size_t(2 * k + 1)] = ys[k];
            r[8] = *std::min_element(xs, xs + 4), r[9] = *std::min_element(ys, ys + 4);
            r[10] = *std::max_element(xs, xs + 4), r[11] = *std::max_element(ys, ys + 4);
            block->quads.push_back(r);
        }
    }
    for (const Word &w : words)
        for (int k = w.from; k < w.to; ++k) block->capturedChars.insert(w.w->charPos[size_t(k)]);
    // Lines end at every line-ending word and at the last.
    int start = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        words[i].line = int(lines.size());
        if (EndsLine(i) || IsLast(i)) {
            Line line;
            line.first = start, line.last = int(i);
            lines.push_back(line);
            start = int(i) + 1;
        }
    }
    if (lines.size() == 1) {
        block->multiLine = 0;
        block->lineHeightFlag = block->blockIndex >= 0 ? 1 : 0;
    }
    return true;
}

void Capture::BuildGeometry() {
    const TextWordRec &w0 = *words[0].w;
    Frame first;
    first.Init(w0.xs[0], w0.ys[0], w0.xs[size_t(w0.count)], w0.ys[size_t(w0.count)]);
    double left = 0, right = 0, top = 0, bottom = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const Word &w = words[i];
        const TextWordRec &r = *w.w;
        double bx0, by0, bx1, by1, tx, ty, dx, dy;
        first.In(r.xs[size_t(w.from)], r.ys[size_t(w.from)], &bx0, &by0);
        first.In(r.xs[size_t(w.to)], r.ys[size_t(w.to)], &bx1, &by1);
        first.In(r.ascentXs[size_t(w.from)], r.ascentYs[size_t(w.from)], &tx, &ty);
        first.In(r.descentXs[size_t(w.from)], r.descentYs[size_t(w.from)], &dx, &dy);
        if (i == 0) left = right = bx0, top = bottom = ty;
        left = std::min({left, bx0, bx1}), right = std::max({right, bx0, bx1});
        top = std::min({top, ty, dy}), bottom = std::max({bottom, ty, dy});
    }
    double *box = block->blockBox;
    box[0] = 0, box[1] = -(bottom - top), box[2] = right - left, box[3] = 0;
    const double cx[4] = {left, right, left, right}, cy[4] = {top, top, bottom, bottom};
    double dispX[4], dispY[4], ux[4], uy[4];
    for (int k = 0; k < 4; ++k) {
        first.Out(cx[k], cy[k], &dispX[k], &dispY[k]);
        ToUser(dispX[k], dispY[k], &ux[k], &uy[k]);
    }
    block->bounds[0] = *std::min_element(ux, ux + 4), block->bounds[1] = *std::min_element(uy, uy + 4);
    block->bounds[2] = *std::max_element(ux, ux + 4), block->bounds[3] = *std::max_element(uy, uy + 4);
    block->editSegment[0] = ux[0], block->editSegment[1] = uy[0];
    block->editSegment[2] = ux[1], block->editSegment[3] = uy[1];
    frame.Init(dispX[0], dispY[0], dispX[1], dispY[1]);
    // A run without width keeps the first word's direction.
    if (dispX[0] == dispX[1] && dispY[0] == dispY[1]) {
        frame = first;
        frame.ox = dispX[0], frame.oy = dispY[0];
    }
}

void Capture::ChooseDominantFont(EngineDocument *doc) {
    std::map<std::pair<int32_t, int32_t>, int> counts;
    std::pair<int32_t, int32_t> best{0, 0};
    int bestCount = 0;
    for (const Word &w : words) {
        const PageFontInfo *f = w.w->fontInfo;
        const std::pair<int32_t, int32_t> key = f ? std::make_pair(f->objNum, f->objGen) : std::make_pair(0, 0);
        const int total = counts[key] += w.to - w.from;
        if (total > bestCount) bestCount = total, best = key;
    }
    const Word *dominant = nullptr;
    for (const Word &w : words) {
        const PageFontInfo *f = w.w->fontInfo;
        const std::pair<int32_t, int32_t> key = f ? std::make_pair(f->objNum, f->objGen) : std::make_pair(0, 0);
        if (key == best && (!dominant || w.w->count > dominant->w->count)) dominant = &w;
    }
    const TextWordRec &d = *dominant->w;
    std::u16string probe;
    for (int k = 0; k < d.count && k < kMaxProbeChars; ++k) probe += char16_t(d.text[size_t(k)] & 0xFFFF);
    block->red = int(d.r * 255), block->green = int(d.g * 255), block->blue = int(d.b * 255);
    if (d.fontInfo && d.fontInfo->objNum > 0 && d.fontInfo->objNum <= kLastObjectNumber)
        block->font = LookupDocumentFont(ObjRef{d.fontInfo->objNum, d.fontInfo->objGen}, doc->getXRef());
    block->fontName = d.fontInfo && !d.fontInfo->name.empty() ? d.fontInfo->name : "Gulim";
    block->fontSize = std::isfinite(d.fontSize) ? Round(d.fontSize * 100) / 100.0 : 0;
    block->rotation = d.angle;

    fonts->SelectFontForEngineFont(nullptr);
    block->richText = std::make_unique<CRichTextDoc>();
    bool exact = false;
    std::string family =
        block->font ? fonts->MapToSubstituteFont(block->font, probe.c_str(), int(probe.size()), &exact) : std::string();
    if (family.empty()) family = "Helvetica";
    RichTextStyle properties(nullptr, nullptr, false);
    properties.setProperty("font-family", DynString::fromCStr(family.c_str()));
    properties.setFontSize(block->fontSize);
    properties.setColor(d.r, d.g, d.b);
    base = block->richText->InternStyle(std::make_unique<CRichTextStyle>(nullptr, &properties, fonts));
}

const FontStyle &Capture::StyleForFont(const TextWordRec &w) {
    const int32_t num = w.fontInfo ? w.fontInfo->objNum : 0;
    auto found = fontStyles.find(num);
    if (found != fontStyles.end()) return found->second;
    FontStyle s;
    s.index = base->fontIndex;
    s.name = base->fontName ? base->fontName->toStdString() : "";
    GfxFont *font =
        num > 0 && num <= kLastObjectNumber ? LookupDocumentFont(ObjRef{num, w.fontInfo->objGen}, xref) : nullptr;
    const int index = font ? fonts->SelectFontForEngineFont(font) : -1;
    if (CEmbedFont *embed = fonts->GetFont(index)) {
        s.index = index;
        if (embed->isDocumentFont()) {
            const DynString *name = font->embeddedName ? font->embeddedName.get() : font->baseName.get();
            s.name = name ? StripSubsetTag(name->toStdString())
                          : "emb_" + std::to_string(num) + "_" + std::to_string(w.fontInfo->objGen);
            s.state = 1;
        } else {
            s.name = embed->baseName();
        }
    }
    if (font) font->Release();
    CEmbedFont *own = fonts->GetFont(s.index);
    if (!own || !own->HasChar(kSpace)) {
        CEmbedFont *baseFont = fonts->GetFont(base->fontIndex);
        s.spaceWidth = baseFont ? baseFont->GetCharWidth(kSpace) : -1;
    }
    return fontStyles.emplace(num, s).first->second;
}

void Capture::BuildWorkingStyles() {
    for (Word &w : words) {
        const TextWordRec &r = *w.w;
        const FontStyle &fs = StyleForFont(r);
        auto style = std::make_unique<CRichTextStyle>(base, nullptr, nullptr);
        style->fontIndex = fs.index;
        style->fontState = fs.state;
        style->spaceWidth = fs.spaceWidth;
        style->fontName = tavro::MakeDynString(fs.name.c_str());
        if (fs.state == 1) {
            style->bold = r.renderMode == 2 ? 1 : 0;
            const int k = r.count >= 2 ? 1 : r.count;
            const int baseAngle = BaselineAngleDegrees(r.xs[size_t(k)] - r.xs[0], r.ys[size_t(k)] - r.ys[0]);
            const int up = BaselineAngleDegrees(r.ascentXs[0] - r.xs[0], r.ascentYs[0] - r.ys[0]);
            const int lean = (up - baseAngle + 360) % 360;
            style->italic = lean < kUprightLow || lean > kUprightHigh ? 1 : 0;
        } else {
            RichTextStyle parsed(nullptr, nullptr, false);
            parsed.parseFontFamily(fs.name.c_str());
            const std::string *italic = parsed.getProperty("font-style");
            const std::string *bold = parsed.getProperty("font-weight");
            style->italic = italic && *italic == "italic" ? 1 : 0;
            style->bold = bold && *bold == "bold" ? 1 : 0;
        }
        style->fontSize = std::isfinite(r.fontSize) ? r.fontSize : 0;
        style->horizontalScale = std::isfinite(r.horizScale) ? Round(r.horizScale * 100) : 100;
        const size_t before = working.size();
        w.style = InternTextStyle(&working, std::move(style));
        if (working.size() > before) workingDocFont.push_back(fs.state == 1);
    }
    // Each working style's letter spacing: the mean gap inside its words.
    std::vector<double> sum(working.size(), 0);
    std::vector<int> count(working.size(), 0);
    for (const Word &w : words)
        for (int k = 0; k + 1 < w.w->count; ++k) {
            double gap;
            if (Gap(w, k, frame.X(*w.w, k + 1), &gap)) sum[size_t(w.style)] += gap, ++count[size_t(w.style)];
        }
    for (size_t i = 0; i < working.size(); ++i)
        if (count[i] > 0) working[i]->letterSpacing = Round(sum[i] / count[i] * 100);
}

void Capture::MeasureLines() {
    for (Line &line : lines) {
        double tallest = -1;
        for (int i = line.first; i <= line.last; ++i) {
            const Word &w = words[size_t(i)];
            CEmbedFont *f = FontOf(StyleOf(w));
            const double h = f ? (f->GetAscent() - f->GetDescent()) * w.w->fontSize / 1000 : 0;
            if (h > tallest) tallest = h, line.baseline = frame.Y(*w.w, w.from);
        }
        line.above = line.below = 0;
        for (int i = line.first; i <= line.last; ++i) {
            const Word &w = words[size_t(i)];
            CEmbedFont *f = FontOf(StyleOf(w));
            const double shift = line.baseline - frame.Y(*w.w, w.from);
            const double size = std::isfinite(w.w->fontSize) ? w.w->fontSize : 0;
            line.above = std::max(line.above, shift + (f ? f->GetAscent() : 0) * size / 1000);
            line.below = std::min(line.below, shift + (f ? f->GetDescent() : 0) * size / 1000);
        }
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        Line &l = lines[k];
        if (k + 1 < lines.size())
            l.advance = (lines[k + 1].baseline - lines[k + 1].above) - (l.baseline - l.above);
        else
            l.advance = l.height();
        if (block->multiLine) {
            const Word &first = words[size_t(l.first)], &last = words[size_t(l.last)];
            l.leftInset = Round(frame.X(*first.w, first.from) * 100);
            l.rightInset = Round((block->blockBox[2] - frame.X(*last.w, last.to)) * 100);
        }
    }
}

void Capture::SplitParagraphs(std::vector<std::pair<int, int>> *paragraphs) {
    if (lines.size() == 1) {
        paragraphs->push_back({0, 0});
        return;
    }
    double mean = 0;
    for (const Line &l : lines) mean += l.advance;
    mean /= double(lines.size());
    int start = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        const Line &l = lines[k];
        Word &w = words[size_t(l.last)];
        const bool lastLine = k + 1 == lines.size();
        const int t = Round(l.height() / 50 * 100);
        bool marked = (w.flags & TextWordRec::kHardBreak) != 0;
        if ((w.flags & TextWordRec::kLineEnd) && !marked)
            marked = l.rightInset > t || (!lastLine && lines[k + 1].leftInset > t);
        if (!marked) continue;
        bool ends = (w.flags & TextWordRec::kBlockBreak) || lastLine || l.leftInset > t || l.rightInset > t;
        if (!ends) ends = int(k) == start ? l.advance > mean : l.advance > lines[k - 1].advance;
        if (ends) {
            w.flags |= TextWordRec::kHardBreak;
            paragraphs->push_back({start, int(k)});
            start = int(k) + 1;
        } else {
            w.flags &= uint16_t(~TextWordRec::kHardBreak);
        }
    }
    if (start < int(lines.size())) paragraphs->push_back({start, int(lines.size()) - 1});
}

struct Paragraph {
    double extraLeading = 0, spaceAfter = 0;
    int32_t align = CRichTextStyle::AlignLeft;
    int indent = 0;
};

void Capture::Emit(const std::vector<std::pair<int, int>> &paragraphs, const int *caretHint) {
    // Paragraph metrics.
    std::vector<Paragraph> paras(paragraphs.size());
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        const auto [s, e] = paragraphs[p];
        Paragraph &para = paras[p];
        if (e > s) {
            for (int k = s; k < e; ++k) para.extraLeading += lines[size_t(k)].advance - lines[size_t(k)].height();
            para.extraLeading /= double(e - s);
        }
        if (p + 1 < paragraphs.size())
            para.spaceAfter = (lines[size_t(e)].advance - lines[size_t(e)].height()) - para.extraLeading;
        else
            para.spaceAfter = p > 0 ? paras[p - 1].spaceAfter : 0;
        if (block->multiLine) {
            bool decided = false;
            for (int k = e; k >= s && !decided; --k) {
                const int L = lines[size_t(k)].leftInset, R = lines[size_t(k)].rightInset;
                if (L <= 100 && R > 100) {
                    para.align = CRichTextStyle::AlignLeft, decided = true;
                } else if (k != s && L > 100 && R <= 100) {
                    para.align = CRichTextStyle::AlignRight, decided = true;
                } else if (L > 100 && R > 100) {
                    if (L - R < -1000)
                        para.align = CRichTextStyle::AlignLeft;
                    else if (L - R > 1000 && k != s)
                        para.align = CRichTextStyle::AlignRight;
                    else
                        para.align = CRichTextStyle::AlignCenter;
                    decided = true;
                }
            }
            if (para.align == CRichTextStyle::AlignLeft && e - s + 1 >= 3) {
                bool flush = true;
                for (int k = s; k < e; ++k) flush = flush && lines[size_t(k)].rightInset <= 10;
                if (flush) para.align = CRichTextStyle::AlignJustify;
            }
            const Line &first = lines[size_t(s)];
            if (para.align == CRichTextStyle::AlignCenter)
                para.indent = std::max(first.leftInset - first.rightInset, 0);
            else if (para.align != CRichTextStyle::AlignRight)
                para.indent = first.leftInset;
        }
    }

    CRichTextDoc &doc = *block->richText;
    std::vector<RichTextCell> cells;
    double overshoot = 0;
    auto intern = [&](std::unique_ptr<CRichTextStyle> s) { return doc.InternStyle(std::move(s)); };
    // The next origin after character k of word i: the next character's,
    // or the next word's first when the word runs on into it.
    auto nextOrigin = [&](size_t i, int k, double *x) {
        const Word &w = words[i];
        if (k + 1 < w.w->count) {
            *x = frame.X(*w.w, k + 1);
            return true;
        }
        if (!JoinsNext(i)) return false;
        const Word &n = words[i + 1];
        *x = frame.X(*n.w, n.from);
        return true;
    };
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        const auto [s, e] = paragraphs[p];
        const Paragraph &para = paras[p];
        for (int k = s; k <= e; ++k) {
            const Line &line = lines[size_t(k)];
            // The line's letter and word spacing.
            double letterSum = 0, wordSum = 0;
            int letterCount = 0, wordCount = 0;
            for (int i = line.first; i <= line.last; ++i) {
                const Word &w = words[size_t(i)];
                const bool single =
                    w.w->count == 1 && (FollowedBySpace(size_t(i)) || EndsLine(size_t(i)) || IsLast(size_t(i)));
                if (single && w.w->charSpace != 0 && std::isfinite(w.w->charSpace)) {
                    letterSum += w.w->charSpace, ++letterCount;
                    continue;
                }
                for (int c = 0; c < w.w->count; ++c) {
                    double x, gap;
                    if (nextOrigin(size_t(i), c, &x) && Gap(w, c, x, &gap)) letterSum += gap, ++letterCount;
                }
            }
            const double lineLetter = letterCount ? letterSum / letterCount : 0;
            for (int i = line.first; i < line.last; ++i) {
                const Word &w = words[size_t(i)];
                if (!FollowedBySpace(size_t(i)) || EndsLine(size_t(i)) || !Inferable(*w.w)) continue;
                const Word &n = words[size_t(i) + 1];
                const double gap = Unscaled(*w.w, frame.X(*n.w, n.from) - frame.X(*w.w, w.w->count));
                const double letter = w.w->charSpace != 0 ? w.w->charSpace : lineLetter;
                const double v = gap - SpaceAdvance(w) * w.w->fontSize / 1000 - letter;
                if (std::isfinite(v)) wordSum += v, ++wordCount;
            }
            const int lineLetterSpacing = Round(lineLetter * 100);
            const int lineWordSpacing = wordCount ? Round(wordSum / wordCount * 100) : 0;
            double advance = line.advance;
            if (k == e)
                advance = p + 1 < paragraphs.size() || paragraphs.size() == 1 ? advance - para.spaceAfter
                                                                              : advance + para.extraLeading;

            for (int i = line.first; i <= line.last; ++i) {
                const Word &w = words[size_t(i)];
                const TextWordRec &r = *w.w;
                auto ws = std::make_unique<CRichTextStyle>(&StyleOf(w), nullptr, nullptr);
                ws->r = r.r, ws->g = r.g, ws->b = r.b;
                ws->lineHeight =
                    block->lineHeightFlag && r.fontSize > 0 ? std::max(Round(advance * 1000 / r.fontSize), 0) : 0;
                ws->marginBottom = Round(para.spaceAfter * 100);
                ws->textIndent = para.indent;
                ws->textAlign = para.align;
                ws->wordSpacing = lineWordSpacing;
                ws->verticalAlign = Round((line.baseline - frame.Y(r, w.from)) * 100);
                const bool single =
                    r.count == 1 && (FollowedBySpace(size_t(i)) || EndsLine(size_t(i)) || IsLast(size_t(i)));
                if (single) {
                    ws->letterSpacing = r.charSpace != 0 ? Round(r.charSpace * 100) : lineLetterSpacing;
                } else {
                    double sum = 0;
                    int n = 0;
                    for (int c = 0; c + 1 < r.count; ++c) {
                        double gap;
                        if (Gap(w, c, frame.X(r, c + 1), &gap)) sum += gap, ++n;
                    }
                    ws->letterSpacing = n ? Round(sum / n * 100) : lineLetterSpacing;
                }
                CRichTextStyle *wordStyle = intern(std::move(ws));
                for (int c = w.from; c < w.to; ++c) {
                    auto cs = std::make_unique<CRichTextStyle>(wordStyle, nullptr, nullptr);
                    double x, gap;
                    if (nextOrigin(size_t(i), c, &x) && Gap(w, c, x, &gap)) cs->letterSpacing = Round(gap * 100);
                    CRichTextStyle *style = intern(std::move(cs));
                    if (caretHint && caretHint[0] == w.index && caretHint[1] == c) block->caret = int(cells.size());
                    cells.push_back({style, uint16_t(r.text[size_t(c)] & 0xFFFF),
                                     style->fontState == 1 ? int32_t(r.codes[size_t(c)]) : 0});
                    if (block->multiLine && c == r.count - 1 && EndsLine(size_t(i)) && style->fontState != 1 &&
                        r.fontSize > 0) {
                        CEmbedFont *f = FontOf(*style);
                        const double reach =
                            frame.X(r, c) + (f ? f->GetCharWidth(r.text[size_t(c)]) : 0) * r.fontSize / 1000;
                        const double over = (reach - block->blockBox[2]) * 100 - line.rightInset;
                        if (std::isfinite(over)) overshoot = std::max(overshoot, over);
                    }
                }
                // The separator after the word.
                if (IsLast(size_t(i))) continue;
                if (w.flags & TextWordRec::kBreaks) {
                    cells.push_back({wordStyle, kLineFeed, 0});
                } else if (FollowedBySpace(size_t(i))) {
                    auto ss = std::make_unique<CRichTextStyle>(wordStyle, nullptr, nullptr);
                    if (!EndsLine(size_t(i)) && Inferable(r)) {
                        const Word &n = words[size_t(i) + 1];
                        double from = frame.X(r, r.count);
                        if (wordStyle->fontState != 1) {
                            CEmbedFont *f = FontOf(*cells.back().style);
                            from = frame.X(r, r.count - 1) +
                                   (f ? f->GetCharWidth(r.text[size_t(r.count - 1)]) : 0) * r.fontSize / 1000;
                        }
                        const double gap = Unscaled(r, frame.X(*n.w, n.from) - from);
                        const double v = (gap - SpaceAdvance(w) * r.fontSize / 1000) * 100;
                        ss->wordSpacing = Round(v) - cells.back().style->letterSpacing;
                    }
                    cells.push_back({intern(std::move(ss)), kSpace, 0});
                }
            }
        }
    }
    if (block->caret < 0) block->caret = int(cells.size());
    cells.push_back({cells.empty() ? base : cells.back().style, kLineFeed, 0});
    doc.SetCells(cells.data(), int(cells.size()));

    if (block->multiLine && overshoot > 10) {
        const double widen = overshoot / 100;
        const double *seg = block->editSegment;
        double *b = block->bounds;
        const double dx = seg[2] - seg[0], dy = seg[3] - seg[1];
        if (std::abs(dx) > std::abs(dy)) {
            if (dx > 0)
                b[2] += widen;
            else
                b[0] -= widen;
        } else {
            if (dy > 0)
                b[3] += widen;
            else
                b[1] -= widen;
        }
        block->blockBox[2] += widen;
    }
    // The editor puts its first line's baseline on the segment's start and
    // its box's left edge there: the segment runs along the first line's
    // baseline from the box's left edge (not from the first line's
    // indented start, not along the upper edge) over the box's width.
    const double b = lines[0].baseline;
    double u0, v0, u1, v1;
    frame.Out(0, b, &u0, &v0);
    frame.Out(block->blockBox[2], b, &u1, &v1);
    ToUser(u0, v0, &block->editSegment[0], &block->editSegment[1]);
    ToUser(u1, v1, &block->editSegment[2], &block->editSegment[3]);
}

}  // namespace

CScrapTextBlock::~CScrapTextBlock() {
    if (font) font->Release();
}

void CScrapTextBlock::GetBounds(double *out) const { std::copy(bounds, bounds + 4, out); }

void CScrapTextBlock::GetEditRect(double *out) const { std::copy(editSegment, editSegment + 4, out); }

int BaselineAngleDegrees(double dx, double dy) {
    const double ax = std::abs(dx), ay = std::abs(dy);
    if (ay == 0 || (ay < ax && ay < 0.001 && ax / ay > 10)) return dx < 0 ? 180 : 0;
    if (dx == 0 || (ay > ax && ax < 0.001 && ay / ax > 10)) return dy < 0 ? 270 : 90;
    const double a = TAngle::FromVector(dx, dy).radians;
    return (360 + int(std::trunc(a * 180 / kPi))) % 360;
}

GfxFont *LookupDocumentFont(ObjRef ref, XRefTable *xref) {
    RefKeyedCache<GfxFont> *cache = xref ? GfxFont::cacheOf(xref) : nullptr;
    if (!cache) return nullptr;
    if (GfxFont *hit = cache->find(ref)) return hit;
    tavro::ScopedValue dict;
    xref->fetch(ref.num, ref.gen, &dict);
    if (!dict->isDict()) return nullptr;
    tavro::DynStringPtr tag = tavro::FormatDynString("emb_{0:d}_{1:d}", ref.num, ref.gen);
    GfxFont *font = GfxFont::Create(xref, tag->getCString(), ref.num, ref.gen, dict->getDict());
    if (!font) return nullptr;
    if (!font->isValid) {
        font->Release();
        return nullptr;
    }
    cache->insert(font);
    return font;
}

int InternTextStyle(std::vector<std::unique_ptr<CRichTextStyle>> *list, std::unique_ptr<CRichTextStyle> style) {
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i]->Equals(*style)) return int(i);
    list->push_back(std::move(style));
    return int(list->size()) - 1;
}

CScrapTextBlock *CaptureTextBlock(CScrapTextBlock *block, EngineDocument *doc, CPDFTextExtractor *text, int page,
                                  const int *caretHint, int blockIndex, CDocUpdateEditor *editor, int mode,
                                  int firstWord, int firstChar, int lastWord, int endChar) {
    auto *fonts = editor ? dynamic_cast<tavro::FontManager *>(editor->GetFontManager()) : nullptr;
    DocCatalog *catalog = doc ? doc->getCatalog() : nullptr;
    DocPage *docPage = catalog && page >= 1 && page <= catalog->getPageCount() ? catalog->getPage(page) : nullptr;
    if (!block || !text || !fonts || !docPage) return nullptr;
    Capture c;
    c.block = block, c.fonts = fonts, c.xref = doc->getXRef();
    std::copy(docPage->getCropBox(), docPage->getCropBox() + 4, c.cropBox);
    c.pageRotation = docPage->getRotate();
    block->mode = mode;
    block->blockIndex = blockIndex;
    block->page = page;
    // The page's words stay put while the capture holds the text lock.
    PageTextLock held(*text, page, true, true);
    if (!c.Select(text, held.entry, firstWord, firstChar, lastWord, endChar)) return nullptr;
    c.BuildGeometry();
    c.ChooseDominantFont(doc);
    c.BuildWorkingStyles();
    c.MeasureLines();
    std::vector<std::pair<int, int>> paragraphs;
    c.SplitParagraphs(&paragraphs);
    c.Emit(paragraphs, caretHint);
    return block;
}
