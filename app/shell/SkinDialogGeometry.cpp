#include "shell/SkinDialogGeometry.h"

#include <algorithm>

namespace tavro {
namespace {

// The stretched strip of a slice is this many pixels of the picture.
constexpr int kSliceStrip = 2;
// A tiny picture tiled over a large window stops after this many copies.
constexpr size_t kMaxTiles = 65536;
constexpr int kAlphaOpaque = 255;
constexpr int kFullPercent = 100;
// Below this many percent the bar shows empty.
constexpr int kFirstVisiblePercent = 2;

// One stretch of one axis: picture pixels [from, from + length) onto
// client pixels [to, to + toLength).
struct Span {
    int from, length, to, toLength;
};

int ResolveSlice(int slice, int side) { return slice < 0 ? side - 1 + slice : slice; }

// The three spans of an axis whose picture is shorter than the client.
std::vector<Span> SliceSpans(int picture, int client, int slice) {
    const int s = std::clamp(ResolveSlice(slice, picture), 0, std::max(0, picture - kSliceStrip));
    const int strip = std::min(kSliceStrip, picture - s);
    return {{0, s, 0, s}, {s, strip, s, client - picture}, {s, picture - s, client + s - picture, picture - s}};
}

std::vector<Span> PlainSpan(int picture) { return {{0, picture, 0, picture}}; }

}  // namespace

std::vector<SkinBlit> SkinBackgroundBlits(const SkinBackground &mode, int pw, int ph, int cw, int ch) {
    std::vector<SkinBlit> blits;
    if (pw <= 0 || ph <= 0 || cw <= 0 || ch <= 0) return blits;
    const SkinRect whole{0, 0, pw, ph};
    switch (mode.drawMode) {
        case kDrawTile:
            for (int y = 0; y < ch; y += ph)
                for (int x = 0; x < cw && blits.size() < kMaxTiles; x += pw)
                    blits.push_back({whole, whole.offset(x, y)});
            return blits;
        case kDrawCenter: return {{whole, whole.offset((cw - pw) / 2, (ch - ph) / 2)}};
        case kDrawStretch: return {{whole, {0, 0, cw, ch}}};
        default: break;
    }
    std::vector<Span> columns = pw < cw ? SliceSpans(pw, cw, mode.sliceX) : PlainSpan(pw);
    const std::vector<Span> rows = ph < ch ? SliceSpans(ph, ch, mode.sliceY) : PlainSpan(ph);
    if (pw >= cw && ph >= ch && mode.fitMode == kFitCutMiddle && mode.sliceX >= 0) {
        const int s = std::min(mode.sliceX, cw);
        columns = {{0, s, 0, s}, {pw - (cw - s), cw - s, s, cw - s}};
    }
    for (const Span &r : rows)
        for (const Span &c : columns) {
            if (c.length <= 0 || r.length <= 0 || c.toLength <= 0 || r.toLength <= 0) continue;
            blits.push_back({{c.from, r.from, c.from + c.length, r.from + r.length},
                             {c.to, r.to, c.to + c.toLength, r.to + r.toLength}});
        }
    return blits;
}

SkinPress SkinPressAt(const SkinDragRules &rules, int cw, int ch, int x, int y) {
    const SkinRect inner{kSizingBorder, kSizingBorder, cw - kSizingBorder, ch - kSizingBorder};
    if (!rules.sizable || inner.contains(x, y)) {
        if (rules.movable) return {SkinPress::Target::Self, kHitCaption};
        if (rules.moveParent && rules.hasParent) return {SkinPress::Target::Parent, kHitCaption};
        return {};
    }
    SkinHitCode hit;
    if (x < inner.left)
        hit = y < inner.top ? kHitTopLeft : y >= inner.bottom ? kHitBottomLeft : kHitLeft;
    else if (x >= inner.right)
        hit = y < inner.top ? kHitTopRight : y >= inner.bottom ? kHitBottomRight : kHitRight;
    else
        hit = y < inner.top ? kHitTop : kHitBottom;
    return {SkinPress::Target::Self, hit};
}

SkinTransparency SkinTransparencyFor(uint8_t alpha, SkinColor colorKey, bool useColorKey) {
    SkinTransparency t;
    if (useColorKey) {
        t.layered = true;
        t.alpha = alpha;
        t.colorKey = colorKey;
    } else if (alpha != kAlphaOpaque) {
        t.layered = true;
        t.alpha = alpha;
    }
    return t;
}

SkinPoint PlaceBesides(const SkinRect &p, const SkinRect &b, int hAlign, int vAlign, int offsetX, int offsetY) {
    const int w = b.width(), h = b.height();
    SkinPoint at{b.left, b.top};
    if (hAlign == 1) at.x = p.left + offsetX;
    if (hAlign == 2) at.x = (p.left + p.right) / 2 + offsetX - w / 2;
    if (hAlign == 3) at.x = p.right - offsetX - w;
    if (vAlign == 1) at.y = p.top + offsetY;
    if (vAlign == 2) at.y = (p.top + p.bottom) / 2 + offsetY - h / 2;
    if (vAlign == 3) at.y = p.bottom - offsetY - h;
    return at;
}

int ProgressPercent(int position, int range) {
    if (range <= 0) return 0;
    return static_cast<int>(static_cast<float>(position) / static_cast<float>(range) * float(kFullPercent));
}

int ProgressFillWidth(const SkinRect &bar, int percent) {
    if (percent < kFirstVisiblePercent) return 0;
    return bar.width() * std::min(percent, kFullPercent) / kFullPercent;
}

}  // namespace tavro
