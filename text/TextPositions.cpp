// Hit tests, caret steps, ranges and selections over a page's words.
#include <algorithm>
#include <cmath>
#include <limits>

#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "text/PDFTextExtractor.h"
#include "text/PageTextLock.h"
#include "text/PageTextSupport.h"
#include "text/TextGeometry.h"

namespace {
constexpr double kHitLineShare = 1.2;  // of the size, off the line's top or bottom
constexpr double kNearX = 20;          // a click this far beside a word still finds it
constexpr double kNearY = 10;
constexpr int kRightAngle = 90;
constexpr int kAngleSlack = 5;

double Sq(double x) { return x * x; }

// The nearest caret of w to p.
int NearestCaret(const TextWordRec &w, double px, double py) {
    int best = 0;
    double bestD = std::numeric_limits<double>::infinity();
    for (int j = 0; j <= w.count; ++j) {
        double d = Sq(w.xs[size_t(j)] - px) + Sq(w.ys[size_t(j)] - py);
        if (d < bestD) {
            bestD = d;
            best = j;
        }
    }
    return best;
}

bool InsideParallelogram(const TextWordRec &w, double px, double py) {
    double bx = w.descentXs[0], by = w.descentYs[0], tx = w.ascentXs[0], ty = w.ascentYs[0];
    double ax = EndXOf(w) - w.xs[0], ay = EndYOf(w) - w.ys[0];
    const TLineSeg sides[4] = {TLineSeg(bx, by, bx + ax, by + ay), TLineSeg(bx + ax, by + ay, tx + ax, ty + ay),
                               TLineSeg(tx + ax, ty + ay, tx, ty), TLineSeg(tx, ty, bx, by)};
    for (const TLineSeg &s : sides)
        if (s.ClassifyPoint(px, py) != -1) return false;
    return true;
}
}  // namespace

void UserToPageDisplayPoint(const double *c, int rotation, double x, double y, double *u, double *v) {
    switch (((rotation / kRightAngle) % 4 + 4) % 4) {
        case 1: *u = y - c[1], *v = x - c[0]; break;
        case 2: *u = c[2] - x, *v = y - c[1]; break;
        case 3: *u = c[3] - y, *v = c[2] - x; break;
        default: *u = x - c[0], *v = c[3] - y; break;
    }
}

void PageDisplayToUserPoint(const double *c, int rotation, double u, double v, double *x, double *y) {
    switch (((rotation / kRightAngle) % 4 + 4) % 4) {
        case 1: *x = c[0] + v, *y = c[1] + u; break;
        case 2: *x = c[2] - u, *y = c[1] + v; break;
        case 3: *x = c[2] - v, *y = c[3] - u; break;
        default: *x = c[0] + u, *y = c[3] - v; break;
    }
}

void PageDisplayToUserEdge(const double *c, int rotation, double *e) {
    PageDisplayToUserPoint(c, rotation, e[0], e[1], &e[0], &e[1]);
    PageDisplayToUserPoint(c, rotation, e[2], e[3], &e[2], &e[3]);
}

void PageDisplayToUserBox(const double *c, int rotation, TOrientedBox *b) {
    double p2x, p2y, p1x, p1y, ox, oy;
    PageDisplayToUserPoint(c, rotation, b->x1 + b->hx, b->y1 + b->hy, &p2x, &p2y);
    PageDisplayToUserPoint(c, rotation, b->x1 + b->vx, b->y1 + b->vy, &p1x, &p1y);
    PageDisplayToUserPoint(c, rotation, b->x1, b->y1, &ox, &oy);
    *b = {ox, oy, p1x - ox, p1y - oy, p2x - ox, p2y - oy};
}

void CaretEdgeOf(const TextWordRec &w, int caret, double *e) {
    const int n = w.count;
    if (n == 0) {
        e[0] = e[2] = w.xs[0];
        e[1] = e[3] = w.ys[0];
        return;
    }
    if (caret < n) {
        size_t i = size_t(std::max(caret, 0));
        e[0] = w.ascentXs[i], e[1] = w.ascentYs[i], e[2] = w.descentXs[i], e[3] = w.descentYs[i];
        return;
    }
    size_t l = size_t(n - 1);
    double mx = w.xs[size_t(n)] - w.xs[l], my = w.ys[size_t(n)] - w.ys[l];
    e[0] = w.ascentXs[l] + mx, e[1] = w.ascentYs[l] + my, e[2] = w.descentXs[l] + mx, e[3] = w.descentYs[l] + my;
}

void NormalizeRange(const PageWordArray &words, TextPosition *s, TextPosition *e) {
    const int n = words.getLength();
    if (n == 0) return;
    for (TextPosition *p : {s, e}) {
        p->word = std::clamp(p->word, 0, n - 1);
        p->caret = std::clamp(p->caret, 0, words.getWord(p->word)->count);
    }
    if (s->word > e->word || (s->word == e->word && s->caret > e->caret)) std::swap(*s, *e);
}

bool CPDFTextExtractor::PageBox(int page, double *crop, int *rotation) const {
    DocCatalog *catalog = document ? document->getCatalog() : nullptr;
    const double *box = catalog ? catalog->getPageCropBox(page) : nullptr;
    if (!box) return false;
    std::copy(box, box + 4, crop);
    *rotation = catalog->getPageRotate(page);
    return true;
}

void CPDFTextExtractor::EdgeToUser(int page, const TextWordRec &w, int caret, double *edge) const {
    CaretEdgeOf(w, caret, edge);
    double crop[4];
    int rotation = 0;
    if (PageBox(page, crop, &rotation)) PageDisplayToUserEdge(crop, rotation, edge);
}

bool CPDFTextExtractor::HitTestChar(int page, TextPosition *pos, double *edge, double x, double y) {
    PageTextLock held(*this, page, true, true);
    CTextPageCacheEntry *entry = held.entry;
    double crop[4];
    int rotation = 0;
    if (!entry || entry->WordCount() == 0 || entry->LineCount() == 0 || !PageBox(page, crop, &rotation)) return false;
    double px, py;
    UserToPageDisplayPoint(crop, rotation, x, y, &px, &py);
    int hit = -1, near = -1, nearestLine = -1;
    double nearD = std::numeric_limits<double>::infinity(), bestLineD = nearD;
    auto scanLine = [&](int k) {
        for (int i = entry->LineStart(k); i < entry->LineEnd(k); ++i) {
            const TextWordRec &w = *entry->Word(i);
            bool inBox = px >= w.xMin && px <= w.xMax && py >= w.yMin && py <= w.yMax;
            if ((inBox && w.angle % kRightAngle == 0) || InsideParallelogram(w, px, py)) {
                hit = i;
                return true;
            }
            if (px >= w.xMin - kNearX && px <= w.xMax + kNearX && py >= w.yMin - kNearY && py <= w.yMax + kNearY) {
                double d = std::min({Sq(px - w.xMin) + Sq(py - w.yMin), Sq(px - w.xMax) + Sq(py - w.yMin),
                                     Sq(px - w.xMin) + Sq(py - w.yMax), Sq(px - w.xMax) + Sq(py - w.yMax)});
                if (d < nearD) {
                    nearD = d;
                    near = i;
                }
            }
        }
        return false;
    };
    for (int k = 0; k < entry->LineCount() && hit < 0; ++k) {
        const TextWordRec &w = *entry->Word(entry->LineStart(k));
        const TextWordRec &last = *entry->Word(entry->LineEnd(k) - 1);
        double s = w.fontSize;
        double d = DistanceToLine(w.xs[0], w.ys[0], EndXOf(w), EndYOf(w), px, py);
        if (d > s) continue;
        if (d < bestLineD) {
            bestLineD = d;
            nearestLine = k;
        }
        double lb[4], lt[4];
        CaretEdgeOf(last, last.count, lb);
        CaretEdgeOf(w, 0, lt);
        if (DistanceToLine(lt[2], lt[3], lb[2], lb[3], px, py) > kHitLineShare * s ||
            DistanceToLine(lt[0], lt[1], lb[0], lb[1], px, py) > kHitLineShare * s)
            continue;
        scanLine(k);
    }
    if (hit < 0 && near < 0 && nearestLine >= 0) scanLine(nearestLine);
    if (hit < 0) hit = near;
    if (hit < 0) return false;
    const TextWordRec &w = *entry->Word(hit);
    *pos = {hit, NearestCaret(w, px, py)};
    if (edge) EdgeToUser(page, w, pos->caret, edge);
    return true;
}

bool CPDFTextExtractor::NearestCharOnEntry(CTextPageCacheEntry *entry, int line, TextPosition *pos, double *edge) {
    if (!entry || line < 0 || line >= entry->LineCount() || entry->LineEnd(line) <= entry->LineStart(line))
        return false;
    double crop[4];
    int rotation = 0;
    if (!PageBox(entry->page, crop, &rotation)) return false;
    double rx, ry;
    UserToPageDisplayPoint(crop, rotation, (edge[0] + edge[2]) / 2, (edge[1] + edge[3]) / 2, &rx, &ry);
    int bestWord = entry->LineStart(line);
    const TextWordRec &f = *entry->Word(bestWord);
    double best = std::min(NearAxisLength(rx, ry, f.xs[0], f.ys[0]), NearAxisLength(rx, ry, EndXOf(f), EndYOf(f)));
    for (int i = bestWord + 1; i < entry->LineEnd(line); ++i) {
        const TextWordRec &w = *entry->Word(i);
        double ds = NearAxisLength(rx, ry, w.xs[0], w.ys[0]);
        double de = NearAxisLength(rx, ry, EndXOf(w), EndYOf(w));
        if (ds < best) {
            best = ds;
            bestWord = i;
        } else if (de < best) {
            best = de;
            bestWord = i;
        }
    }
    const TextWordRec &w = *entry->Word(bestWord);
    *pos = {bestWord, NearestCaret(w, rx, ry)};
    EdgeToUser(entry->page, w, pos->caret, edge);
    return true;
}

bool CPDFTextExtractor::NearestCharOnLine(int page, int line, TextPosition *pos, double *edge) {
    if (page < 1 || page > pageCount || !cache) return false;
    return NearestCharOnEntry(cache->Lookup(page), line, pos, edge);
}

int CPDFTextExtractor::GetCharPositionRect(int page, TextPosition *pos, double *edge, int dx, int dy) {
    PageTextLock held(*this, page, true, true);
    CTextPageCacheEntry *entry = held.entry;
    if (page < 1 || page > pageCount) return 0;
    const int n = entry ? entry->WordCount() : 0;
    if (n == 0) {
        if (dx < 0 || dy < 0) {
            *pos = {kBeforeFirstWord, kAfterLastWord};
            return -1;
        }
        *pos = {kAfterLastWord, 0};
        return kAfterLastWord;
    }
    if (pos->word < 0)
        *pos = {0, 0};
    else if (pos->word >= n)
        *pos = {n - 1, kAfterLastWord};
    int a = entry->Word(pos->word)->angle;
    if (a >= 0 && (a % kRightAngle < kAngleSlack || a % kRightAngle > kRightAngle - kAngleSlack)) {
        switch ((a + kAngleSlack) / kRightAngle) {
            case 1: std::tie(dx, dy) = std::make_pair(dy, -dx); break;
            case 2: dx = -dx; break;
            case 3: std::tie(dx, dy) = std::make_pair(-dy, dx); break;
            default: break;
        }
    }
    if (dy != 0 && dx == 0) {
        int m = entry->LineCount() - 1;
        for (int k = 0; k < entry->LineCount(); ++k) {
            if (entry->LineStart(k) <= pos->word && pos->word < entry->LineEnd(k)) {
                m = k;
                break;
            }
        }
        int target = m + dy;
        if (target < 0) {
            *pos = {kBeforeFirstWord, kAfterLastWord};
            return -1;
        }
        if (target >= entry->LineCount())
            pos->word = kAfterLastWord;
        else
            NearestCharOnEntry(entry, target, pos, edge);
    } else if (dx == 1 || dx == -1) {
        const TextWordRec *w = entry->Word(pos->word);
        int caret = std::min(pos->caret, w->count) + dx;
        const uint16_t joint = TextWordRec::kSpaceAfter | TextWordRec::kLineEnd;
        if (caret < 0) {
            if (pos->word == 0) {
                *pos = {kBeforeFirstWord, kAfterLastWord};
                return -1;
            }
            const TextWordRec *p = entry->Word(pos->word - 1);
            *pos = {pos->word - 1, (p->flags & joint) ? p->count : p->count - 1};
        } else if (caret > w->count) {
            *pos = {pos->word + 1, (w->flags & joint) ? 0 : 1};
        } else {
            pos->caret = caret;
        }
    } else if (dx == 2 || dx == -2) {
        pos->word += dx / 2;
        if (pos->word < 0) {
            *pos = {kBeforeFirstWord, kAfterLastWord};
            return -1;
        }
        if (pos->word < n) pos->caret = dx < 0 ? entry->Word(pos->word)->count : 0;
    }
    if (pos->word >= n) {
        *pos = {kAfterLastWord, 0};
        return kAfterLastWord;
    }
    if (pos->word < 0) return 0;
    const TextWordRec &w = *entry->Word(pos->word);
    pos->caret = std::clamp(pos->caret, 0, w.count);
    EdgeToUser(page, w, pos->caret, edge);
    return 1;
}

bool CPDFTextExtractor::GetCharRect(int page, TextPosition *pos, double *edge) {
    PageTextLock held(*this, page, true, true);
    CTextPageCacheEntry *entry = held.entry;
    if (!entry || entry->WordCount() == 0) return false;
    pos->word = std::clamp(pos->word, 0, entry->WordCount() - 1);
    const TextWordRec &w = *entry->Word(pos->word);
    pos->caret = std::clamp(pos->caret, 0, w.count);
    EdgeToUser(page, w, pos->caret, edge);
    return true;
}

int CPDFTextExtractor::AddWordRunToSelection(CTextSelection *sel, const double *crop, int rotation,
                                             const TextWordRec *w, int from, int to, bool newLine) {
    const bool vertical = w->flags & TextWordRec::kVertical;
    int result = sel->AddBox(nullptr, nullptr, newLine, vertical, true, w);
    auto quad = [&](int a, int b, bool level, bool nl, bool same) {
        double ea[4], eb[4];
        CaretEdgeOf(*w, a, ea);
        CaretEdgeOf(*w, b, eb);
        TextBaseline base = {w->xs[size_t(a)], w->ys[size_t(a)], w->xs[size_t(b)], w->ys[size_t(b)]};
        PageDisplayToUserEdge(crop, rotation, base.data());
        TOrientedBox box{ea[2], ea[3], ea[0] - ea[2], ea[1] - ea[3], eb[2] - ea[2], eb[3] - ea[3]};
        if (level) {
            double oy = std::max(ea[3], eb[3]), ty = std::min(ea[1], eb[1]);
            box = {ea[2], oy, ea[0] - ea[2], ty - oy, eb[2] - ea[2], 0};
        }
        PageDisplayToUserBox(crop, rotation, &box);
        return sel->AddBox(&box, &base, nl, vertical, same, nullptr);
    };
    if (w->angle >= 0) return quad(from, to, w->angle == 0, newLine, true);
    if (w->angle == -1)
        for (int i = from; i < to; ++i) result = quad(i, i + 1, false, i == from || newLine, false);
    return result;
}

std::u16string WordPortionText(const TextWordRec &w, int from, int to, const TextWordRec *next) {
    std::u16string out;
    int end = to;
    if (end == w.count && end > 0) {
        uint32_t last = w.text[size_t(end - 1)];
        if (last == kSoftHyphenChar) {
            --end;
        } else if (last == '-' && w.count >= 2 && IsJoinLetter(w.text[size_t(w.count - 2)]) &&
                   (w.flags & TextWordRec::kLineEnd) && !(w.flags & TextWordRec::kSpaceAfter) && next &&
                   next->count > 0 && IsJoinLetter(next->text[0])) {
            --end;
        }
    }
    for (int i = from; i < end; ++i) AppendUtf16(out, w.text[size_t(i)]);
    return out;
}

int CPDFTextExtractor::AddRangeToSelection(int page, const PageWordArray &words, CTextSelection *sel, bool collectText,
                                           bool newLineAtStart, bool breakOnHardBreak, bool stopAtLineBreak,
                                           TextPosition start, TextPosition end) {
    if (page < 1 || page > pageCount || start == end || words.getLength() == 0) return 0;
    NormalizeRange(words, &start, &end);
    double crop[4] = {0, 0, 0, 0};
    int rotation = 0;
    PageBox(page, crop, &rotation);
    const TextWordRec *prev = nullptr;
    int added = 0;
    for (int i = start.word; i <= end.word; ++i) {
        const TextWordRec *w = words.getWord(i);
        int from = 0, to = w->count;
        if (i == start.word) {
            from = start.caret;
            if (from == w->count && end.word > i) continue;
        }
        if (i == end.word) {
            if (end.caret == 0) continue;
            if (end.caret > 0) to = end.caret;
        }
        bool newLine = prev ? (prev->flags & TextWordRec::kLineEnd) != 0 : newLineAtStart;
        if (stopAtLineBreak && newLine) continue;
        AddWordRunToSelection(sel, crop, rotation, w, from, to, newLine);
        if (collectText) {
            // Collected text breaks where each line ends, as the page shows
            // it, so a hyphen at a line's end stays with its word.
            std::u16string piece = WordPortionText(*w, from, to, nullptr);
            bool lineBreak = prev && (prev->flags & TextWordRec::kLineEnd) != 0;
            bool space = prev && (prev->flags & TextWordRec::kSpaceAfter);
            sel->AppendText(piece.data(), int(piece.size()), lineBreak, space);
        }
        ++added;
        prev = w;
    }
    return added;
}

CTextSelection *CPDFTextExtractor::SelectTextRangeOnEntry(CTextPageCacheEntry *entry, bool collectText,
                                                          bool firstLineOnly, int sw, int sc, int ew, int ec) {
    TextPosition s{sw, sc}, e{ew, ec};
    if (!entry || s == e || entry->WordCount() == 0) return nullptr;
    NormalizeRange(*entry->words, &s, &e);
    auto sel = std::make_unique<CTextSelection>(entry->page, s.word, s.caret, e.word, e.caret);
    if (!AddRangeToSelection(entry->page, *entry->words, sel.get(), collectText, false, entry->Analysed(),
                             firstLineOnly, s, e))
        return nullptr;
    return sel.release();
}

CTextSelection *CPDFTextExtractor::SelectTextRange(int page, bool collectText, bool firstLineOnly, int sw, int sc,
                                                   int ew, int ec) {
    if (sw == ew && sc == ec) return nullptr;
    PageTextLock held(*this, page, true, true);
    return SelectTextRangeOnEntry(held.entry, collectText, firstLineOnly, sw, sc, ew, ec);
}

CTextSelection *CPDFTextExtractor::BuildSelectionQuadsOnEntry(CTextPageCacheEntry *entry,
                                                              const CTextSelection *selection) {
    if (!selection || selection->GetRangeCount() == 0 || selection->page < 1 || selection->page > pageCount || !entry ||
        entry->WordCount() == 0)
        return nullptr;
    auto out = std::make_unique<CTextSelection>(selection->page);
    for (int r = 0; r < selection->GetRangeCount(); ++r) {
        const TextRange &range = *selection->GetRange(r);
        TextPosition s{range[0], range[1]}, e{range[2], range[3]};
        NormalizeRange(*entry->words, &s, &e);
        if (!AddRangeToSelection(selection->page, *entry->words, out.get(), false, true, entry->Analysed(), false, s,
                                 e))
            return nullptr;
    }
    return out.release();
}

CTextSelection *CPDFTextExtractor::BuildSelectionQuads(const CTextSelection *selection) {
    if (!selection) return nullptr;
    PageTextLock held(*this, selection->page, true, true);
    return BuildSelectionQuadsOnEntry(held.entry, selection);
}

CTextSelection *CPDFTextExtractor::SelectCharOffsets(CTextPageCacheEntry *entry, const int32_t *pairs, int count) {
    if (!pairs || count <= 0 || !entry || entry->WordCount() == 0) return nullptr;
    const int n = entry->WordCount();
    const bool analysed = entry->Analysed();
    std::vector<int32_t> starts(static_cast<size_t>(n)), ends(static_cast<size_t>(n));
    int32_t offset = 0;
    for (int i = 0; i < n; ++i) {
        const TextWordRec &w = *entry->Word(i);
        if (i > 0) {
            const TextWordRec &p = *entry->Word(i - 1);
            bool lineEnd = analysed ? (p.flags & TextWordRec::kBreaks) : (p.flags & TextWordRec::kLineEnd);
            offset += lineEnd ? 2 : (p.flags & TextWordRec::kSpaceAfter) ? 1 : 0;
        }
        starts[size_t(i)] = offset;
        offset += int32_t(WordPortionText(w, 0, w.count, entry->Word(i + 1)).size());
        ends[size_t(i)] = offset;
    }
    std::unique_ptr<CTextSelection> sel;
    for (int k = 0; k < count; ++k) {
        int32_t a = pairs[2 * k], b = pairs[2 * k + 1];
        int sw = -1;
        for (int i = 0; i < n && sw < 0; ++i)
            if (ends[size_t(i)] > a) sw = i;
        if (sw < 0) continue;
        TextPosition s{sw, std::max(a - starts[size_t(sw)], 0)}, e;
        if (ends[size_t(sw)] >= b) {
            e = {sw, b - starts[size_t(sw)]};
        } else {
            int ew = sw;
            for (int i = sw; i < n; ++i)
                if (starts[size_t(i)] < b) ew = i;
            const TextWordRec &w = *entry->Word(ew);
            e = {ew, ends[size_t(ew)] < b ? w.count : b - starts[size_t(ew)]};
        }
        NormalizeRange(*entry->words, &s, &e);
        if (!sel) sel = std::make_unique<CTextSelection>(entry->page);
        sel->AddRange(s.word, s.caret, e.word, e.caret);
        if (!AddRangeToSelection(entry->page, *entry->words, sel.get(), false, true, analysed, false, s, e))
            return nullptr;
    }
    return sel.release();
}

int CPDFTextExtractor::GetLineCount(int page) {
    PageTextLock held(*this, page, true, true);
    return held.entry && held.entry->WordCount() ? held.entry->LineCount() : 0;
}

bool CPDFTextExtractor::GetLineRange(int page, int line, TextPosition *start, TextPosition *end) {
    PageTextLock held(*this, page, true, true);
    CTextPageCacheEntry *e = held.entry;
    if (!e || line < 1 || line > e->LineCount() || e->LineEnd(line - 1) <= e->LineStart(line - 1)) return false;
    int last = e->LineEnd(line - 1) - 1;
    *start = {e->LineStart(line - 1), 0};
    *end = {last, e->Word(last)->count};
    return true;
}

std::unique_ptr<CTextSelection> CPDFTextExtractor::SelectAllText(int page) {
    PageTextLock held(*this, page, true, true);
    return held.entry ? held.entry->SelectAll() : nullptr;
}

int CPDFTextExtractor::GetTextBlockCount(int page) {
    PageTextLock held(*this, page, true, true);
    CTextPageCacheEntry *e = held.entry;
    return e && e->topBlocks && !e->topBlocks->empty() && e->blocks ? int(e->blocks->size()) : 0;
}

bool CPDFTextExtractor::GetTextBlockRect(int page, int index, double *x0, double *y0, double *x1, double *y1) {
    PageTextLock held(*this, page, true, true);
    const TextBlockRec *b = held.entry ? held.entry->GetBlock(index) : nullptr;
    double crop[4];
    int rotation = 0;
    if (!b || !PageBox(page, crop, &rotation)) return false;
    double ya, yb;
    PageDisplayToUserPoint(crop, rotation, b->xMin, b->yMin, x0, &ya);
    PageDisplayToUserPoint(crop, rotation, b->xMax, b->yMax, x1, &yb);
    *y0 = std::min(ya, yb);
    *y1 = std::max(ya, yb);
    return true;
}

bool CPDFTextExtractor::GetTextBlockRange(int page, int index, TextPosition *start, TextPosition *end) {
    PageTextLock held(*this, page, true, true);
    CTextPageCacheEntry *e = held.entry;
    const TextBlockRec *b = e ? e->GetBlock(index) : nullptr;
    if (!b || b->firstLine < 0 || b->lastLine >= e->LineCount()) return false;
    int last = e->LineEnd(b->lastLine) - 1;
    if (last < 0) return false;
    *start = {e->LineStart(b->firstLine), 0};
    *end = {last, e->Word(last)->count};
    return true;
}

int CPDFTextExtractor::GetTextBlockAttribute(int page, int index) {
    PageTextLock held(*this, page, true, true);
    const TextBlockRec *b = held.entry ? held.entry->GetBlock(index) : nullptr;
    return b ? b->angle : 0;
}

std::u16string CPDFTextExtractor::PageText(const CTextPageCacheEntry &entry, TextPosition start,
                                           TextPosition end) const {
    std::u16string out;
    if (entry.WordCount() == 0) return out;
    NormalizeRange(*entry.words, &start, &end);
    const bool analysed = entry.Analysed();
    const TextWordRec *prev = nullptr;
    for (int i = start.word; i <= end.word; ++i) {
        const TextWordRec &w = *entry.Word(i);
        int from = i == start.word ? start.caret : 0;
        int to = i == end.word ? end.caret : w.count;
        if (prev) {
            bool lineEnd = analysed ? (prev->flags & TextWordRec::kBreaks) : (prev->flags & TextWordRec::kLineEnd);
            if (lineEnd)
                out += u"\r\n";
            else if (prev->flags & TextWordRec::kSpaceAfter)
                out += u' ';
        }
        out += WordPortionText(w, from, to, entry.Word(i + 1));
        prev = &w;
    }
    return out;
}
