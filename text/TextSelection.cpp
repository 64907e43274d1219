#include "text/TextSelection.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kSameDirectionDegrees = 1;
// A box continues the last quad when it starts within this share of the
// quad's height from the quad's end.
constexpr double kJoinShare = 0.5;
constexpr size_t kTextStep = 4096;

double Length(double x, double y) { return std::hypot(x, y); }

bool SameDirection(const TOrientedBox &a, const TOrientedBox &b) {
    if (Length(a.hx, a.hy) == 0 || Length(b.hx, b.hy) == 0) return true;
    double d = std::atan2(a.hy, a.hx) - std::atan2(b.hy, b.hx);
    while (d > kPi) d -= 2 * kPi;
    while (d <= -kPi) d += 2 * kPi;
    return std::fabs(d) * 180 / kPi <= kSameDirectionDegrees;
}

bool Joins(const TOrientedBox &last, const TOrientedBox &box) {
    double ex = last.x1 + last.hx, ey = last.y1 + last.hy;
    double h = std::max(Length(last.vx, last.vy), Length(box.vx, box.vy));
    return Length(box.x1 - ex, box.y1 - ey) <= kJoinShare * h + 1e-9;
}
}  // namespace

bool BoxesOverlap(const double *a, const double *b) {
    return !(b[0] > a[2] || a[0] > b[2] || b[1] > a[3] || a[1] > b[3]);
}

CTextSelection::CTextSelection(int page) : page(page) {}

CTextSelection::CTextSelection(int page, int startWord, int startCaret, int endWord, int endCaret)
    : page(page), mainRange{startWord, startCaret, endWord, endCaret} {
    ranges.push_back(mainRange);
}

CTextSelection::~CTextSelection() = default;

int CTextSelection::AddBox(const TOrientedBox *box, const TextBaseline *baseline, bool newLine, bool vertical,
                           bool sameDirection, const TextWordRec *word) {
    if (!box) {
        if (word) words.push_back(word);
        return int(quads.size());
    }
    if (!newLine && !quads.empty() && quadVertical.back() == uint8_t(vertical) &&
        (sameDirection || SameDirection(quads.back(), *box)) && Joins(quads.back(), *box)) {
        TOrientedBox &last = quads.back();
        last.hx = box->x1 + box->hx - last.x1;
        last.hy = box->y1 + box->hy - last.y1;
        if (baseline) {
            baselines.back()[2] = (*baseline)[2];
            baselines.back()[3] = (*baseline)[3];
        }
        return int(quads.size());
    }
    quads.push_back(*box);
    baselines.push_back(baseline ? *baseline : TextBaseline{box->x1, box->y1, box->x1 + box->hx, box->y1 + box->hy});
    quadVertical.push_back(uint8_t(vertical));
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
    ReserveText(count + 2);
    if (lineBreak)
        text += u"\r\n";
    else if (space)
        text += u' ';
    if (count > 0) text.append(chars, size_t(count));
    return int(text.size());
}

void CTextSelection::ReserveText(int n) {
    if (n <= 0) return;
    size_t want = text.size() + size_t(n) + 1;
    size_t cap = text.capacity();
    while (cap < want) cap += kTextStep;
    text.reserve(cap);
}
