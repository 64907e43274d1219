#include "text/TextSelection.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/TBox.h"

namespace {

constexpr double kOneDegree = 0.017453292519943295;
// A box continues the last one when the gap from the last one's end is
// below this many times the new box's height.
constexpr double kJoinGap = 1.5;
constexpr int32_t kTextStep = 4096;
constexpr int32_t kMaxTextCapacity = INT32_MAX - kTextStep;

// The fields of a run's axis: where a box starts along and across it, its
// length along it, its height across it, and the lean of its height along it.
struct RunAxis {
    double TOrientedBox::*along, TOrientedBox::*across, TOrientedBox::*length, TOrientedBox::*height,
        TOrientedBox::*lean;
};
constexpr RunAxis kAlongX{&TOrientedBox::x1, &TOrientedBox::y1, &TOrientedBox::hx, &TOrientedBox::vy,
                          &TOrientedBox::vx};
constexpr RunAxis kAlongY{&TOrientedBox::y1, &TOrientedBox::x1, &TOrientedBox::hy, &TOrientedBox::vx,
                          &TOrientedBox::vy};

// Merges n into l along the axis (for x: h horizontal, y and vy the bottom
// and height); false when they do not belong to one run.
bool MergeAlong(const RunAxis &a, TOrientedBox &l, const TOrientedBox &n) {
    const double lAcross = l.*a.across, nAcross = n.*a.across, lHeight = l.*a.height, nHeight = n.*a.height;
    if (!(std::fabs(nHeight - lHeight) < std::min(lHeight, nHeight))) return false;
    const double lMid = lAcross + lHeight / 2, nMid = nAcross + nHeight / 2;
    if (!(nAcross <= lMid && lMid <= nAcross + nHeight && lAcross <= nMid && nMid <= lAcross + lHeight)) return false;
    const double gap = std::hypot(n.x1 - (l.x1 + l.hx), n.y1 - (l.y1 + l.hy));
    if (!(gap < kJoinGap * std::hypot(n.vx, n.vy))) return false;
    l.*a.length = n.*a.along + n.*a.length - l.*a.along;
    const double low = std::min(lAcross, nAcross), high = std::max(lAcross + lHeight, nAcross + nHeight);
    l.*a.across = low;
    l.*a.height = high - low;
    if (l.*a.lean != n.*a.lean) {
        // Slanted glyph boxes: the run takes the last one's lean as length.
        l.*a.length += n.*a.lean;
        l.*a.lean = 0;
    }
    return true;
}

// The box turned by angle about (ox, oy): origin and both vectors.
TOrientedBox Turned(const TOrientedBox &b, double angle, double ox, double oy) {
    const double c = std::cos(angle), s = std::sin(angle);
    const auto turn = [c, s](double x, double y, double &tx, double &ty) {
        tx = c * x - s * y;
        ty = s * x + c * y;
    };
    TOrientedBox t;
    turn(b.x1 - ox, b.y1 - oy, t.x1, t.y1);
    t.x1 += ox;
    t.y1 += oy;
    turn(b.vx, b.vy, t.vx, t.vy);
    turn(b.hx, b.hy, t.hx, t.hy);
    return t;
}

// A run at any angle: both turned so that l's base is horizontal, merged
// there and turned back.
bool MergeTurned(TOrientedBox &l, const TOrientedBox &n, bool sameRotation) {
    const double a = TAngle::FromVector(l.hx, l.hy).radians;
    if (!sameRotation) {
        const double b = TAngle::FromVector(n.hx, n.hy).radians;
        if (!(std::fabs(AngleDelta(a, b)) <= kOneDegree)) return false;
    }
    TOrientedBox tl = Turned(l, -a, l.x1, l.y1);
    const TOrientedBox tn = Turned(n, -a, l.x1, l.y1);
    if (!MergeAlong(kAlongX, tl, tn)) return false;
    l = Turned(tl, a, l.x1, l.y1);
    return true;
}

}  // namespace

bool BoxesOverlap(const double *a, const double *b) {
    return !(b[0] > a[2] || a[0] > b[2] || b[1] > a[3] || a[1] > b[3]);
}

CTextSelection *NewTextSelection(int page) { return new (std::nothrow) CTextSelection(page); }

CTextSelection::CTextSelection(int pageA) : page(pageA) {}

CTextSelection::CTextSelection(int pageA, int startWord, int startCaret, int endWord, int endCaret)
    : page(pageA), mainRange{startWord, startCaret, endWord, endCaret} {
    ranges.push_back(mainRange);
}

CTextSelection::~CTextSelection() = default;

int CTextSelection::AddBox(const TOrientedBox *box, const TextBaseline *baseline, bool newRun, bool vertical,
                           bool sameRotation, const TextWordRec *word) {
    if (box) {
        const uint8_t code = vertical ? 1 : 0;
        bool merged = false;
        if (!newRun && !quads.empty() && quadVertical.back() == code) {
            TOrientedBox &last = quads.back();
            // The upright runs go along an axis as they stand; others, those
            // turned half round among them, are turned upright first.
            if (code == 0 && last.hy == 0 && box->hy == 0 && last.hx > 0 && box->hx > 0 && last.vy > 0 && box->vy > 0)
                merged = MergeAlong(kAlongX, last, *box);
            else if (code == 1 && last.hx == 0 && box->hx == 0 && last.hy > 0 && box->hy > 0 && last.vx > 0 &&
                     box->vx > 0)
                merged = MergeAlong(kAlongY, last, *box);
            else
                merged = MergeTurned(last, *box, sameRotation);
        }
        if (merged) {
            if (baseline && baselines.back()) {
                (*baselines.back())[2] = (*baseline)[2];
                (*baselines.back())[3] = (*baseline)[3];
            }
        } else {
            quads.push_back(*box);
            baselines.push_back(baseline ? std::optional<TextBaseline>(*baseline) : std::nullopt);
            quadVertical.push_back(code);
        }
    }
    if (word) words.push_back(word);
    return int(quads.size());
}

int CTextSelection::AddRange(int startWord, int startCaret, int endWord, int endCaret) {
    ranges.push_back({startWord, startCaret, endWord, endCaret});
    return int(ranges.size());
}

const TextRange *CTextSelection::GetRange(int index) const {
    if (index < 0 || index >= GetRangeCount()) return nullptr;
    return &ranges[size_t(index)];
}

int CTextSelection::AppendText(const char16_t *chars, int count, bool lineBreak, bool space) {
    const int64_t want = int64_t(std::max(count, 0)) + (lineBreak ? 2 : 0) + (space ? 2 : 1);
    ReserveText(int(std::min<int64_t>(want, kMaxTextCapacity)));
    int32_t length = int32_t(text.size());
    if (lineBreak) {
        if (length + 2 < textCapacity) text += u"\r\n";
    } else if (space) {
        if (length + 1 < textCapacity) text += u' ';
    }
    length = int32_t(text.size());
    // One character stays for the terminating NUL.
    count = std::min(count, textCapacity - length - 1);
    if (count < 1 || !chars) return length;
    text.append(chars, size_t(count));
    return int(text.size());
}

void CTextSelection::ReserveText(int n) {
    if (n <= 0) return;
    const int64_t want = int64_t(text.size()) + n;
    if (textCapacity >= want) return;
    int64_t capacity = textCapacity;
    while (capacity < want) capacity += kTextStep;
    if (capacity > kMaxTextCapacity) return;
    try {
        text.reserve(size_t(capacity));
    } catch (const std::bad_alloc &) {
        return;  // the text stays as it was
    }
    textCapacity = int32_t(capacity);
}

int CTextSelection::GetBounds(double *out) const {
    out[0] = out[1] = out[2] = out[3] = 0;
    bool first = true;
    for (const TOrientedBox &q : quads) {
        const double xs[4] = {q.x1, q.x1 + q.hx, q.x1 + q.hx + q.vx, q.x1 + q.vx};
        const double ys[4] = {q.y1, q.y1 + q.hy, q.y1 + q.hy + q.vy, q.y1 + q.vy};
        for (int i = 0; i < 4; ++i) {
            if (first) {
                out[0] = out[2] = xs[i];
                out[1] = out[3] = ys[i];
                first = false;
                continue;
            }
            out[0] = std::min(out[0], xs[i]), out[1] = std::min(out[1], ys[i]);
            out[2] = std::max(out[2], xs[i]), out[3] = std::max(out[3], ys[i]);
        }
    }
    return 1;
}
