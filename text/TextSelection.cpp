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
    if (Length(a.v2x, a.v2y) == 0 || Length(b.v2x, b.v2y) == 0) return true;
    double d = std::atan2(a.v2y, a.v2x) - std::atan2(b.v2y, b.v2x);
    while (d > kPi) d -= 2 * kPi;
    while (d <= -kPi) d += 2 * kPi;
    return std::fabs(d) * 180 / kPi <= kSameDirectionDegrees;
}

bool Joins(const TOrientedBox &last, const TOrientedBox &box) {
    double ex = last.x + last.v2x, ey = last.y + last.v2y;
    double h = std::max(Length(last.v1x, last.v1y), Length(box.v1x, box.v1y));
    return Length(box.x - ex, box.y - ey) <= kJoinShare * h + 1e-9;
}
}  // namespace

int TLineSeg::ClassifyPoint(double px, double py) const {
    double dx = x1 - x0, dy = y1 - y0;
    double len2 = dx * dx + dy * dy;
    if (len2 == 0) return -1;
    double t = ((px - x0) * dx + (py - y0) * dy) / len2;
    if (t < 0 || t > 1) return -1;
    double cross = dx * (py - y0) - dy * (px - x0);
    if (cross > 0) return 1;
    if (cross < 0) return -1;
    return 0;
}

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
        last.v2x = box->x + box->v2x - last.x;
        last.v2y = box->y + box->v2y - last.y;
        if (baseline) {
            baselines.back()[2] = (*baseline)[2];
            baselines.back()[3] = (*baseline)[3];
        }
        return int(quads.size());
    }
    quads.push_back(*box);
    baselines.push_back(baseline ? *baseline : TextBaseline{box->x, box->y, box->x + box->v2x, box->y + box->v2y});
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
