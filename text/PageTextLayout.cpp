#include "text/PageTextLayout.h"

#include <algorithm>
#include <cmath>

#include "text/TextGeometry.h"

namespace {
constexpr double kRunTolerance = 0.2;       // of the font size, off the run's line
constexpr double kDuplicateOffset = 0.2;    // of the advance, for overprinted copies
constexpr double kAlongLineEpsilon = 0.01;  // of the advance, same place along the line
constexpr double kAccentShare = 10;         // a moved accent gets a tenth of the advance
constexpr double kAccentAfter = 1.1;        // an uncombined accent sits just past its letter
constexpr uint32_t kSpace = 0x20;
// Overprinted copies and lone accents are looked for among this many of the
// latest closed runs, so a page of many short lines is not quadratic.
constexpr size_t kRunLookBack = 64;
// A glyph drawn behind the run walks back at most this far; a longer line
// drawn backwards goes on in a new run, so no line is quadratic.
constexpr size_t kMaxInsertWalk = 256;
constexpr uint32_t kReplacementChar = 0xFFFD;

bool IsDiacritic(uint32_t v) {
    return (v >= 0x02B0 && v <= 0x036F) || v == 0x5E || v == 0x60 || v == 0x7E || v == 0xA8 || v == 0xAF || v == 0xB4;
}

// Whether b starts before a's advance ends, along a's direction.
bool OverlapsAlongLine(const TextCharRec &a, const TextCharRec &b) {
    const double len2 = a.dx * a.dx + a.dy * a.dy;
    if (len2 == 0) return false;
    const double t = ((b.x - a.x) * a.dx + (b.y - a.y) * a.dy) / len2;
    return t < 1 - kAlongLineEpsilon;
}

bool OnLineOf(const TextCharRec &ref, const TextCharRec &c, double tolerance) {
    return IsOnLine(-1, 1, ref.x, ref.y, ref.dx, ref.dy, c.x, c.y, c.dx, c.dy, tolerance);
}

// An accent placed against its letter: at origin + at x the letter's
// advance, a tenth as wide, with the letter's ascent and descent.
void PlaceAccent(TextCharRec &accent, const TextCharRec &letter, double at) {
    accent.x = letter.x + at * letter.dx;
    accent.y = letter.y + at * letter.dy;
    accent.dx = letter.dx / kAccentShare;
    accent.dy = letter.dy / kAccentShare;
    accent.ascentX = letter.ascentX;
    accent.ascentY = letter.ascentY;
    accent.descentX = letter.descentX;
    accent.descentY = letter.descentY;
}

// Orders a run along its line. The tolerant comparison of neighbours is no
// strict weak order, so the run is sorted by its projection on the first
// glyph's direction, ties in content order.
void SortAlongLine(TextRun &run) {
    if (run.size() < 2) return;
    double dx = run[0].dx, dy = run[0].dy;
    double len = std::hypot(dx, dy);
    if (len == 0) {
        dx = 1;
        dy = 0;
        len = 1;
    }
    std::stable_sort(run.begin(), run.end(), [&](const TextCharRec &a, const TextCharRec &b) {
        double pa = (a.x * dx + a.y * dy) / len;
        double pb = (b.x * dx + b.y * dy) / len;
        if (pa != pb) return pa < pb;
        return a.charPos < b.charPos;
    });
}

// Base letters and their precomposed forms per accent class: grave, acute,
// circumflex, tilde, diaeresis, ring, macron, breve.
constexpr char kBases[] = "AaEeIiOoUu";
constexpr uint32_t kComposed[8][10] = {
    {0xC0, 0xE0, 0xC8, 0xE8, 0xCC, 0xEC, 0xD2, 0xF2, 0xD9, 0xF9},
    {0xC1, 0xE1, 0xC9, 0xE9, 0xCD, 0xED, 0xD3, 0xF3, 0xDA, 0xFA},
    {0xC2, 0xE2, 0xCA, 0xEA, 0xCE, 0xEE, 0xD4, 0xF4, 0xDB, 0xFB},
    {0xC3, 0xE3, 0x1EBC, 0x1EBD, 0x128, 0x129, 0xD5, 0xF5, 0x168, 0x169},
    {0xC4, 0xE4, 0xCB, 0xEB, 0xCF, 0xEF, 0xD6, 0xF6, 0xDC, 0xFC},
    {0xC5, 0xE5, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x100, 0x101, 0x112, 0x113, 0x12A, 0x12B, 0x14C, 0x14D, 0x16A, 0x16B},
    {0x102, 0x103, 0x114, 0x115, 0x12C, 0x12D, 0x14E, 0x14F, 0x16C, 0x16D},
};

int AccentClass(uint32_t accent) {
    static const uint32_t classes[8][3] = {{0x60, 0x2CB, 0x300}, {0xB4, 0x2CA, 0x301}, {0x5E, 0x2C6, 0x302},
                                           {0x7E, 0x2DC, 0x303}, {0xA8, 0x308, 0x308}, {0x2DA, 0x30A, 0x30A},
                                           {0xAF, 0x2C9, 0x304}, {0x2D8, 0x306, 0x306}};
    for (int i = 0; i < 8; ++i)
        for (uint32_t v : classes[i])
            if (v == accent) return i;
    return -1;
}
}  // namespace

int CompareAlongLine(const TextCharRec &a, const TextCharRec &b) {
    double t = 0;
    if (std::fabs(a.dx) <= std::fabs(a.dy)) {
        if (a.dy != 0) t = (a.y - b.y) / a.dy;
    } else {
        t = (a.x - b.x) / a.dx;
    }
    if (t > kAlongLineEpsilon) return 1;
    if (t < -kAlongLineEpsilon) return -1;
    if (a.charPos != b.charPos) return a.charPos > b.charPos ? 1 : -1;
    return 0;
}

bool IsDuplicateChar(const TextCharRec &a, const TextCharRec &b, int axis) {
    if (a.textLen != b.textLen) return false;
    for (int i = 0; i < a.textLen; ++i)
        if (a.text[i] != b.text[i]) return false;
    // Leftward and upward text have negative advances: the offset is measured
    // against the advance's length.
    bool nearX = std::fabs(a.x - b.x) <= kDuplicateOffset * std::fabs(a.dx);
    bool nearY = std::fabs(a.y - b.y) <= kDuplicateOffset * std::fabs(a.dy);
    if (axis == kTextAxisHorizontal) return nearX;
    if (axis == kTextAxisVertical) return nearY;
    return nearX && std::fabs(a.y - b.y) < kDuplicateOffset * std::fabs(a.dy);
}

bool DiacriticOverlaps(const TextCharRec &a, const TextCharRec &b) {
    if (!IsOnLine(-1, 1, a.x, a.y, a.dx, a.dy, b.x, b.y, b.dx, b.dy, NearAxisLength(0, 0, b.ascentX, b.ascentY)))
        return false;
    return IsOnLine(-1, 1, a.x + a.dx / 2, a.y + a.dy / 2, a.ascentX, a.ascentY, b.x + b.dx / 2, b.y + b.dy / 2,
                    b.ascentX, b.ascentY, NearAxisLength(0, 0, b.dx, b.dy) / 2);
}

uint32_t ComposeDiacritic(uint32_t base, uint32_t accent) {
    int cls = AccentClass(accent);
    if (cls < 0 || base > 0x7F) return 0;
    for (int i = 0; i < 10; ++i)
        if (static_cast<uint32_t>(kBases[i]) == base) return kComposed[cls][i];
    return 0;
}

PageTextLayout::PageTextLayout(int keep) : keepWords(keep) {}

PageTextLayout::~PageTextLayout() = default;

void PageTextLayout::reset() {
    runs.clear();
    currentRun.clear();
    haveRun = false;
    lastWordChar = nullptr;
    imageRects.clear();
    pageWidth = pageHeight = 0;
    currentWord.reset();
    charPos = 0;
    currentFont = nullptr;
    fontSize = 0;
    replacement.clear();
    replacementPending = false;
    replacementUsed = replacementStart = 0;
    words.clear();
    firstWord = lastWord = nullptr;
    fonts.clear();
}

void PageTextLayout::beginPage(double width, double height) {
    reset();
    pageWidth = width;
    pageHeight = height;
}

void PageTextLayout::updateFont(const PageFontInfo &font, double deviceFontSize) {
    currentFont = nullptr;
    for (const auto &f : fonts)
        if (f->objNum == font.objNum && f->objGen == font.objGen) currentFont = f.get();
    if (!currentFont) {
        fonts.push_back(std::make_unique<PageFontInfo>(font));
        currentFont = fonts.back().get();
    }
    fontSize = deviceFontSize;
}

void PageTextLayout::addImageRect(const PageImageRect &rect) {
    imageRects.push_back(std::make_unique<PageImageRect>(rect));
}

void PageTextLayout::beginReplacementText(const uint32_t *unicode, int count) {
    replacement.assign(unicode, unicode + std::max(count, 0));
    replacementPending = true;
    replacementUsed = 0;
    replacementStart = haveRun ? static_cast<int32_t>(currentRun.size()) : 0;
}

void PageTextLayout::endReplacementText() {
    if (replacementPending && haveRun) {
        int32_t added = static_cast<int32_t>(currentRun.size()) - replacementStart;
        int32_t left = static_cast<int32_t>(replacement.size()) - replacementUsed;
        if (added > 0 && added == left) {
            for (int32_t i = 0; i < added; ++i) {
                TextCharRec &c = currentRun[static_cast<size_t>(replacementStart + i)];
                c.text[0] = replacement[static_cast<size_t>(replacementUsed + i)];
                c.textLen = 1;
            }
        }
    }
    replacement.clear();
    replacementPending = false;
    replacementUsed = replacementStart = 0;
}

// A replacement that spans a run change: the closing run's glyphs take the
// next values, and the rest waits for the following runs.
void PageTextLayout::applyReplacementAtRunChange() {
    if (!replacementPending || !haveRun) return;
    int32_t k = static_cast<int32_t>(currentRun.size()) - replacementStart;
    int32_t left = static_cast<int32_t>(replacement.size()) - replacementUsed;
    if (k > 0 && k <= left) {
        for (int32_t i = 0; i < k; ++i) {
            TextCharRec &c = currentRun[static_cast<size_t>(replacementStart + i)];
            c.text[0] = replacement[static_cast<size_t>(replacementUsed + i)];
            c.textLen = 1;
        }
        replacementUsed += k;
    } else if (k > left) {
        // More glyphs than replacement values: the glyphs keep their text.
        replacementPending = false;
    }
    replacementStart = 0;
}

void PageTextLayout::removeDuplicates(TextRun &run) {
    if (run.size() < 2) return;
    int axis = AxisClass(run[0].dx, run[0].dy);
    TextRun kept;
    kept.reserve(run.size());
    kept.push_back(run[0]);
    for (size_t i = 1; i < run.size(); ++i)
        if (!IsDuplicateChar(run[i - 1], run[i], axis)) kept.push_back(run[i]);
    run.swap(kept);
}

void PageTextLayout::removeDuplicatesAcrossRuns(TextRun &run) {
    if (run.empty()) return;
    const TextCharRec &first = run.front();
    int axis = AxisClass(first.dx, first.dy);
    size_t from = runs.size() > kRunLookBack ? runs.size() - kRunLookBack : 0;
    for (size_t ri = from; ri < runs.size(); ++ri) {
        const TextRun &closed = runs[ri];
        if (run.empty()) return;
        const TextCharRec &r0 = closed.front();
        if (!IsOnLine(axis, 1, run.front().x, run.front().y, run.front().dx, run.front().dy, r0.x, r0.y, r0.dx, r0.dy,
                      kRunTolerance * run.front().fontSize))
            continue;
        if (CompareAlongLine(run.front(), closed.back()) > 0 || CompareAlongLine(run.back(), closed.front()) < 0)
            continue;
        TextRun kept;
        kept.reserve(run.size());
        for (const TextCharRec &c : run) {
            bool dup = false;
            for (const TextCharRec &d : closed) {
                if (IsDuplicateChar(d, c, axis)) {
                    dup = true;
                    break;
                }
            }
            if (!dup) kept.push_back(c);
        }
        run.swap(kept);
    }
}

void PageTextLayout::closeRun(TextRun &run) {
    if (!rawOrder) {
        removeDuplicates(run);
        if (mergeRuns && !runs.empty()) removeDuplicatesAcrossRuns(run);
    }
    if (!run.empty()) runs.push_back(std::move(run));
    run.clear();
}

void PageTextLayout::moveAccentsOnto(const TextCharRec &c) {
    size_t moved = 0;
    for (size_t i = currentRun.size(); i > 0; --i) {
        TextCharRec &a = currentRun[i - 1];
        // Accents drawn before their letter stand together at the run's end.
        if (a.textLen != 1 || !IsDiacritic(a.text[0]) || !DiacriticOverlaps(a, c)) break;
        PlaceAccent(a, c, -1 / kAccentShare);
        ++moved;
    }
    if (moved == 0) return;
    double tolerance = kRunTolerance * fontSize;
    if (moved == currentRun.size()) {
        size_t stop = runs.size() > kRunLookBack ? runs.size() - kRunLookBack : 0;
        for (size_t i = runs.size(); i > stop; --i) {
            if (!OnLineOf(runs[i - 1].front(), c, tolerance)) continue;
            TextRun merged = std::move(runs[i - 1]);
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i - 1));
            merged.insert(merged.end(), currentRun.begin(), currentRun.end());
            currentRun.swap(merged);
            return;
        }
        return;
    }
    size_t unmoved = currentRun.size() - moved;
    if (OnLineOf(currentRun[unmoved - 1], c, tolerance)) return;
    TextRun head(currentRun.begin(), currentRun.begin() + static_cast<std::ptrdiff_t>(unmoved));
    currentRun.erase(currentRun.begin(), currentRun.begin() + static_cast<std::ptrdiff_t>(unmoved));
    SortAlongLine(head);
    closeRun(head);
}

void PageTextLayout::combineAccents(TextCharRec &c, bool &dropped) {
    if (!haveRun || currentRun.empty()) return;
    TextCharRec &last = currentRun.back();
    if (last.textLen != 1 || c.textLen != 1 || last.vertical || c.vertical) return;
    if (IsDiacritic(last.text[0]) && DiacriticOverlaps(last, c)) {
        if (uint32_t composed = ComposeDiacritic(c.text[0], last.text[0])) {
            c.text[0] = composed;
            currentRun.pop_back();
            if (currentRun.empty() && !runs.empty()) {
                currentRun = std::move(runs.back());
                runs.pop_back();
            }
        }
        moveAccentsOnto(c);
    } else if (IsDiacritic(c.text[0]) && DiacriticOverlaps(c, last)) {
        if (uint32_t composed = ComposeDiacritic(last.text[0], c.text[0])) {
            last.text[0] = composed;
            dropped = true;
            return;
        }
        PlaceAccent(c, last, kAccentAfter);
    }
}

void PageTextLayout::countHiddenChars(int byteCount) {
    if (byteCount > 0) charPos += byteCount;
}

void PageTextLayout::addChar(const TextCharRec &record, uint32_t code, int nBytes, const uint32_t *unicode,
                             int unicodeCount) {
    int32_t pos = charPos;
    charPos += nBytes;
    // Geometry from a degenerate matrix places nothing.
    const double geometry[] = {record.x,       record.y,       record.dx,       record.dy,
                               record.ascentX, record.ascentY, record.descentX, record.descentY};
    for (double v : geometry)
        if (!std::isfinite(v)) return;
    if (!rawOrder && (record.x + record.dx < 0 || record.x > pageWidth || record.y + record.dy < 0 ||
                      record.y > pageHeight || record.dx > pageWidth || record.dy > pageHeight))
        return;
    TextCharRec c = record;
    c.code = code;
    c.charPos = pos;
    c.nBytes = nBytes;
    c.fontSize = fontSize;
    c.fontInfo = currentFont;
    // A mapping longer than the record holds keeps its first values.
    c.textLen = std::clamp(unicodeCount, 0, TextCharRec::kMaxText);
    for (int i = 0; i < c.textLen; ++i) c.text[i] = unicode[i];
    bool firstZero = c.textLen > 0 && c.text[0] == 0;
    if (!rawOrder && (firstZero || (c.textLen < 1 && code == 0))) return;
    if (rawOrder && firstZero && code == 0) return;
    if (code != 0 && (firstZero || c.textLen < 1)) {
        c.text[0] = kReplacementChar;
        c.textLen = 1;
    }
    if (rawOrder && c.textLen < 1) return;
    c.spaced = IsSpacedScriptChar(currentFont, c.text[0]);

    if (!rawOrder) {
        bool dropped = false;
        combineAccents(c, dropped);
        if (dropped) return;
    }

    bool continues = false;
    if (haveRun && !currentRun.empty()) {
        const TextCharRec &f = currentRun.front();
        TextCharRec p = f.vertical ? VerticalView(c) : c;
        if (c.vertical) p = c;
        if (IsOnLine(-1, 1, f.x, f.y, f.dx, f.dy, p.x, p.y, p.dx, p.dy, kRunTolerance * fontSize)) {
            continues = true;
            c = p;
        }
    }
    if (!continues) {
        if (!rawOrder) applyReplacementAtRunChange();
        if (haveRun) closeRun(currentRun);
        haveRun = true;
        if (c.textLen == 1 && c.text[0] == kSpace) return;
        currentRun.push_back(c);
        return;
    }
    const TextCharRec &last = currentRun.back();
    bool moving = (c.dx != 0 || c.dy != 0) && (last.dx != 0 || last.dy != 0);
    if (!moving || CompareAlongLine(c, last) >= 0) {
        currentRun.push_back(c);
        return;
    }
    // A glyph that overlaps the space glyph drawn just before it, but not
    // the glyph before that, stays after the space: the space still parts
    // the two words ("This" and "agreement" set with a tight space).
    if (last.textLen == 1 && last.text[0] == kSpace && currentRun.size() >= 2 &&
        CompareAlongLine(c, currentRun[currentRun.size() - 2]) >= 0) {
        currentRun.push_back(c);
        return;
    }
    // Drawn against the line's direction: walk back to its place.
    size_t at = currentRun.size() - 1;
    while (at > 0) {
        const TextCharRec &prev = currentRun[at - 1];
        if ((prev.dx == 0 && prev.dy == 0) || CompareAlongLine(c, prev) >= 0) break;
        if (currentRun.size() - at >= kMaxInsertWalk) {
            if (!rawOrder) applyReplacementAtRunChange();
            closeRun(currentRun);
            currentRun.push_back(c);
            return;
        }
        --at;
    }
    // A space drawn afterwards over glyphs already on the line ("851.5" with
    // a space set later across the "5") parts nothing: the gaps alone tell.
    if (!rawOrder && c.textLen == 1 && c.text[0] == kSpace &&
        (OverlapsAlongLine(c, currentRun[at]) || (at > 0 && OverlapsAlongLine(currentRun[at - 1], c))))
        return;
    currentRun.insert(currentRun.begin() + static_cast<std::ptrdiff_t>(at), c);
}

void PageTextLayout::finishPage() {
    if (haveRun && !currentRun.empty()) closeRun(currentRun);
    currentRun.clear();
    haveRun = false;
    for (TextRun &run : runs) {
        lastWordChar = nullptr;
        for (const TextCharRec &c : run) addCharToWord(c);
        lastWordChar = nullptr;
        TextRun().swap(run);  // the characters are done with
    }
    runs.clear();
    endWord();
}

void PageTextLayout::appendWord(std::unique_ptr<TextWordRec> word) {
    if (!word || word->count == 0 || !keepWords) return;
    TextWordRec *w = word.get();
    words.push_back(std::move(word));
    if (lastWord)
        lastWord->next = w;
    else
        firstWord = w;
    lastWord = w;
}

void PageTextLayout::endWord() {
    if (currentWord && currentWord->angle == -1) {
        int n = currentWord->count;
        currentWord->angle = DirectionAngle(currentWord->xs[static_cast<size_t>(n)] - currentWord->xs[0],
                                            currentWord->ys[static_cast<size_t>(n)] - currentWord->ys[0]);
    }
    appendWord(std::move(currentWord));
    currentWord.reset();
    lastWordChar = nullptr;
}
