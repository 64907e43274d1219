#include "text/TextWordRec.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "text/TextGeometry.h"

namespace {
constexpr uint32_t kReplacementChar = 0xFFFD;
constexpr uint32_t kSoftHyphen = 0x00AD;

void GrowBox(TextWordRec &w, const TextCharRec &c) {
    double px[4] = {c.x + c.ascentX, c.x + c.descentX, c.x + c.ascentX + c.dx, c.x + c.descentX + c.dx};
    double py[4] = {c.y + c.ascentY, c.y + c.descentY, c.y + c.ascentY + c.dy, c.y + c.descentY + c.dy};
    for (int i = 0; i < 4; ++i) {
        w.xMin = std::min(w.xMin, px[i]);
        w.xMax = std::max(w.xMax, px[i]);
        w.yMin = std::min(w.yMin, py[i]);
        w.yMax = std::max(w.yMax, py[i]);
    }
}

// Thai presentation forms of the private use area, from U+F700.
constexpr uint32_t kThaiForms[] = {0xF700, 0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C,
                                   0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C, 0xF70F, 0x0E31, 0x0E4D, 0x0E47, 0x0E48,
                                   0x0E49, 0x0E4A, 0x0E4B, 0x0E4C, 0x0E38, 0x0E39, 0x0E3A, 0x0E33, 0xF71C, 0xF71D};

}  // namespace

bool IsJoinLetter(uint32_t v) {
    static const uint32_t ranges[][2] = {{'a', 'z'},       {'A', 'Z'},       {0x00C0, 0x024F}, {0x0370, 0x03FF},
                                         {0x0400, 0x052F}, {0x0530, 0x058F}, {0x10A0, 0x10FF}, {0x1E00, 0x1EFF},
                                         {0x1F00, 0x1FFF}, {0x2C60, 0x2C7F}, {0x2C80, 0x2CFF}, {0x2D00, 0x2D2F},
                                         {0x2DE0, 0x2DFF}, {0xA640, 0xA69F}, {0xA720, 0xA7FF}, {0xFB00, 0xFB4F}};
    for (const auto &r : ranges)
        if (v >= r[0] && v <= r[1]) return true;
    return false;
}

namespace {
// Where the query lies in text of length n at the chosen place, or -1.
template <typename Equal>
int MatchAt(int n, int m, bool wholeWord, int where, int start, Equal equalAt) {
    if (wholeWord && n != m) return -1;
    if (n < m) return -1;
    auto matchesAt = [&](int p) {
        for (int i = 0; i < m; ++i)
            if (!equalAt(p + i, i)) return false;
        return true;
    };
    if (where < 0) return matchesAt(0) ? 0 : -1;
    if (where > 0) return matchesAt(n - m) ? n - m : -1;
    if (wholeWord) return matchesAt(0) ? 0 : -1;
    for (int p = std::max(start, 0); p <= n - m; ++p)
        if (matchesAt(p)) return p;
    return -1;
}
}  // namespace

TextWordRec::TextWordRec(const TextCharRec &c)
    : flags(c.vertical ? kVertical : 0), angle(DirectionAngle(c.dx, c.dy)), xMin(c.x), xMax(c.x), yMin(c.y), yMax(c.y),
      fontInfo(c.fontInfo), fontSize(c.fontSize), r(c.r), g(c.g), b(c.b), wordSpace(c.wordSpace),
      charSpace(c.charSpace), horizScale(c.horizScale), renderMode(c.renderMode), strokeWidth(c.strokeWidth) {
    double x0 = c.x + c.ascentX, y0 = c.y + c.ascentY;
    xMin = xMax = x0;
    yMin = yMax = y0;
    GrowBox(*this, c);
}

void TextWordRec::addChar(const TextCharRec &c, uint32_t v) {
    int n = count;
    if (v == 0x2219) v = 0x00B7;
    if (v == kReplacementChar || v < 0x20) v = 0x20;
    if (n > 0 && text[n - 1] >= 0x0E00 && text[n - 1] <= 0x0E7F && v >= 0xF700 && v <= 0xF71D)
        v = kThaiForms[v - 0xF700];
    text.push_back(v);
    codes.push_back(c.code);
    if (n == 0) charPos.push_back(c.charPos);
    charPos[n] = c.charPos;
    charPos.push_back(c.charPos + c.nBytes);
    if (n > 0 && angle >= 0 && std::abs(DirectionAngle(c.dx, c.dy) - angle) > 1) angle = -1;
    bool zeroAdvance = c.dx == 0 && c.dy == 0;
    if (n == 0) {
        xs.push_back(c.x);
        ys.push_back(c.y);
        xs.push_back(c.x + c.dx);
        ys.push_back(c.y + c.dy);
    } else if (zeroAdvance && NearAxisLength(xs[0], ys[0], c.x, c.y) <= NearAxisLength(xs[0], ys[0], xs[n], ys[n])) {
        // A mark without advance stays inside the word: the end edge moves on.
        xs.push_back(xs[n]);
        ys.push_back(ys[n]);
        xs[n] = c.x;
        ys[n] = c.y;
    } else {
        xs[n] = c.x;
        ys[n] = c.y;
        xs.push_back(c.x + c.dx);
        ys.push_back(c.y + c.dy);
    }
    ascentXs.push_back(c.x + c.ascentX);
    ascentYs.push_back(c.y + c.ascentY);
    descentXs.push_back(c.x + c.descentX);
    descentYs.push_back(c.y + c.descentY);
    GrowBox(*this, c);
    if (n == 0) {
        if (c.spaced) flags |= kSpaceBefore | kSpaceAfter;
    } else {
        flags = static_cast<uint16_t>(c.spaced ? flags | kSpaceAfter : flags & ~kSpaceAfter);
    }
    ++count;
}

int TextWordRec::getText(uint16_t *buffer, int size) const {
    if (!buffer) return count;
    int copied = 0;
    while (copied < size && copied < count) {
        buffer[copied] = static_cast<uint16_t>(text[copied] & 0xFFFF);
        ++copied;
    }
    if (copied < size) buffer[copied] = 0;
    return copied;
}

int TextWordRec::match(const uint16_t *query, int queryLen, bool wholeWord, bool ignoreCase, int where,
                       int start) const {
    return MatchAt(count, queryLen, wholeWord, where, start, [&](int p, int i) {
        uint32_t v = text[p];
        uint32_t q = query[i];
        if (v > 0xFFFF) return false;
        return q == v || (ignoreCase && v >= 'a' && v <= 'z' && q == v - 32);
    });
}

int TextWordRec::matchJoined(const uint16_t *query, int queryLen, bool wholeWord, bool ignoreCase, int where,
                             const TextWordRec *nextWord, int start) const {
    if (!nextWord) return match(query, queryLen, wholeWord, ignoreCase, where, start);
    int n = count;
    int k = n;
    if (n > 1 && text[n - 1] == kSoftHyphen) k = n - 1;
    if (n > 1 && text[n - 1] == '-' && IsJoinLetter(text[n - 2]) && nextWord->count > 0 &&
        IsJoinLetter(nextWord->text[0]))
        k = n - 1;
    int joinedLen = k + nextWord->count;
    auto fold = [&](uint32_t v) {
        v &= 0xFFFF;
        if (ignoreCase && v <= 0xFF && std::islower(static_cast<int>(v)))
            v = static_cast<uint32_t>(std::toupper(static_cast<int>(v)));
        return v;
    };
    return MatchAt(joinedLen, queryLen, wholeWord, where, start, [&](int p, int i) {
        uint32_t v = p < k ? text[p] : nextWord->text[p - k];
        return fold(v) == query[i];
    });
}

void TextWordRec::reverse() {
    int n = count;
    if (n == 0) return;
    for (int i = 0; i < n; ++i) {
        ascentXs[i] -= xs[i];
        ascentYs[i] -= ys[i];
        descentXs[i] -= xs[i];
        descentYs[i] -= ys[i];
    }
    std::reverse(text.begin(), text.begin() + n);
    // The characters one glyph reads as (one content position) are in
    // reading order already: only the glyphs change places.
    for (int first = 0; first < n;) {
        int end = first + 1;
        while (end < n && charPos[size_t(end)] == charPos[size_t(first)]) ++end;
        if (end - first > 1) std::reverse(text.begin() + (n - end), text.begin() + (n - first));
        first = end;
    }
    std::reverse(ascentXs.begin(), ascentXs.begin() + n);
    std::reverse(ascentYs.begin(), ascentYs.begin() + n);
    std::reverse(descentXs.begin(), descentXs.begin() + n);
    std::reverse(descentYs.begin(), descentYs.begin() + n);
    std::reverse(xs.begin(), xs.begin() + n + 1);
    std::reverse(ys.begin(), ys.begin() + n + 1);
    for (int i = 0; i < n; ++i) {
        ascentXs[i] += xs[i];
        ascentYs[i] += ys[i];
        descentXs[i] += xs[i];
        descentYs[i] += ys[i];
    }
    bool before = flags & kSpaceBefore;
    bool after = flags & kSpaceAfter;
    flags = static_cast<uint16_t>((flags & ~(kSpaceBefore | kSpaceAfter)) | kReversed | (before ? kSpaceAfter : 0) |
                                  (after ? kSpaceBefore : 0));
}
