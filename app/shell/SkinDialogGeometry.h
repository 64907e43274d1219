#pragma once
// The geometry of skinned windows, apart from any toolkit: how the
// background picture covers the client area, what a press does, what a
// transparency request makes of the window, where a progress box goes.
#include <cstdint>
#include <optional>
#include <vector>

#include "shell/CImageCommandMap.h"
#include "shell/SkinGeometry.h"

namespace tavro {

// Background modes.
constexpr int kDrawSlice = 0;
constexpr int kDrawTile = 1;
constexpr int kDrawCenter = 2;
constexpr int kDrawStretch = 3;
constexpr int kDrawSliceToo = 4;
// fitMode 2: a picture larger than the client area shows its middle cut out.
constexpr int kFitCutMiddle = 2;
// The sizing border of a sizable window.
constexpr int kSizingBorder = 4;

// One copy of a part of the picture (source) onto the client (dest); the
// part is stretched when the sizes differ.
struct SkinBlit {
    SkinRect source;
    SkinRect dest;
    friend bool operator==(const SkinBlit &, const SkinBlit &) = default;
};

struct SkinBackground {
    int drawMode = kDrawSlice;
    int sliceX = -1, sliceY = -1;  // negative v: picture side - 1 + v
    int fitMode = 0;
};

// The copies that paint a client area of clientWidth x clientHeight from a
// picture of pictureWidth x pictureHeight.
std::vector<SkinBlit> SkinBackgroundBlits(const SkinBackground &mode, int pictureWidth, int pictureHeight,
                                          int clientWidth, int clientHeight);

// The system's hit codes of a press.
enum SkinHitCode : int {
    kHitNowhere = 0,
    kHitCaption = 2,
    kHitLeft = 10,
    kHitRight = 11,
    kHitTop = 12,
    kHitTopLeft = 13,
    kHitTopRight = 14,
    kHitBottom = 15,
    kHitBottomLeft = 16,
    kHitBottomRight = 17,
};

struct SkinDragRules {
    bool movable = true;
    bool moveParent = false;
    bool hasParent = false;
    bool sizable = false;
};

// What a left press at (x, y) does: which window it drags or sizes, and how.
struct SkinPress {
    enum class Target { None, Self, Parent };
    Target target = Target::None;
    SkinHitCode hit = kHitNowhere;
    friend bool operator==(const SkinPress &, const SkinPress &) = default;
};
SkinPress SkinPressAt(const SkinDragRules &rules, int clientWidth, int clientHeight, int x, int y);

// What a transparency request makes of the window.
struct SkinTransparency {
    bool layered = false;
    uint8_t alpha = 255;                // the window's opacity
    std::optional<SkinColor> colorKey;  // pixels of this colour are cut out
    friend bool operator==(const SkinTransparency &, const SkinTransparency &) = default;
};
SkinTransparency SkinTransparencyFor(uint8_t alpha, SkinColor colorKey, bool useColorKey);

// Where a box of the given size goes relative to the reference rectangle
// (screen coordinates): alignments 1 near edge, 2 centre, 3 far edge, other
// values keep the box's coordinate.
SkinPoint PlaceBesides(const SkinRect &reference, const SkinRect &box, int hAlign, int vAlign, int offsetX,
                       int offsetY);

// A progress in whole percent (0 for a range of 0 or less), in single
// precision and truncated.
int ProgressPercent(int position, int range);

// The columns of the bar's rectangle the fill covers at percent (none at 0
// or 1 %, which show the empty bar).
int ProgressFillWidth(const SkinRect &bar, int percent);

}  // namespace tavro
