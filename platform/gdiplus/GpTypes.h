#pragma once
// Basic values of our drawing layer (namespace plat): status codes, colours,
// points and rectangles, and the mode enumerations of graphics, pens, paths
// and bitmaps. The layer draws onto Cairo image surfaces; every operation
// answers a Status and never throws. Colours are 32-bit straight
// (not premultiplied) ARGB values, alpha in the top byte.
#include <cstdint>

namespace plat {

enum Status : int {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
};

typedef uint32_t ARGB;

constexpr ARGB MakeARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b);
}
constexpr uint8_t AlphaOf(ARGB c) { return uint8_t(c >> 24); }
constexpr uint8_t RedOf(ARGB c) { return uint8_t(c >> 16); }
constexpr uint8_t GreenOf(ARGB c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueOf(ARGB c) { return uint8_t(c); }

struct PointF {
    float X = 0, Y = 0;
};
struct Point {
    int X = 0, Y = 0;
};
struct RectF {
    float X = 0, Y = 0, Width = 0, Height = 0;
};
struct Rect {
    int X = 0, Y = 0, Width = 0, Height = 0;
    // c = the overlap of a and b (empty, at 0, when none); false when empty.
    static bool Intersect(Rect &c, const Rect &a, const Rect &b) {
        const int left = a.X > b.X ? a.X : b.X, top = a.Y > b.Y ? a.Y : b.Y;
        const int right = a.X + a.Width < b.X + b.Width ? a.X + a.Width : b.X + b.Width;
        const int bottom = a.Y + a.Height < b.Y + b.Height ? a.Y + a.Height : b.Y + b.Height;
        c = right > left && bottom > top ? Rect{left, top, right - left, bottom - top} : Rect{};
        return c.Width > 0;
    }
    // c = the smallest rectangle holding a and b; false when it is empty.
    static bool Union(Rect &c, const Rect &a, const Rect &b) {
        const int left = a.X < b.X ? a.X : b.X, top = a.Y < b.Y ? a.Y : b.Y;
        const int right = a.X + a.Width > b.X + b.Width ? a.X + a.Width : b.X + b.Width;
        const int bottom = a.Y + a.Height > b.Y + b.Height ? a.Y + a.Height : b.Y + b.Height;
        c = Rect{left, top, right - left, bottom - top};
        return c.Width > 0 && c.Height > 0;
    }
};

enum FillMode : int { FillModeAlternate = 0, FillModeWinding = 1 };

// How a clip operation combines with the clip in place.
enum CombineMode : int { CombineModeReplace = 0, CombineModeIntersect = 1 };

enum Unit : int { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2 };

// Edges are anti-aliased in HighQuality and AntiAlias; Default, HighSpeed
// and None draw aliased edges.
enum SmoothingMode : int {
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};

enum InterpolationMode : int {
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};

// Half puts pixel centres at half coordinates (pixel (0, 0) covers the
// square from 0 to 1); the other modes centre pixels on whole coordinates.
enum PixelOffsetMode : int {
    PixelOffsetModeDefault = 0,
    PixelOffsetModeHighSpeed = 1,
    PixelOffsetModeHighQuality = 2,
    PixelOffsetModeNone = 3,
    PixelOffsetModeHalf = 4,
};

// Kept for callers that draw text through the layer; the layer itself
// draws glyphs as bitmaps and paths.
enum TextRenderingHint : int {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAlias = 4,
};

enum LineJoin : int { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };
enum LineCap : int { LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2, LineCapTriangle = 3 };
enum DashCap : int { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };
enum DashStyle : int { DashStyleSolid = 0, DashStyleCustom = 5 };

// Tile repeats a linear gradient beyond its two points, TileFlipX mirrors
// every other repetition, Clamp continues the end colours.
enum WrapMode : int { WrapModeTile = 0, WrapModeTileFlipX = 1, WrapModeClamp = 4 };

// Path point types: the low bits give the kind, the flag marks the last
// point of a closed figure.
enum PathPointType : uint8_t {
    PathPointTypeStart = 0,
    PathPointTypeLine = 1,
    PathPointTypeBezier = 3,
    PathPointTypePathTypeMask = 0x07,
    PathPointTypeCloseSubpath = 0x80,
};

}  // namespace plat
