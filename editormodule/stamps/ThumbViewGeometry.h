#pragma once
// Where the page preview of the header/footer and watermark dialogs puts
// its image: one page image enlarged 1 to 4 times and viewed in tiles of
// the control's size, the control cut into nine zones of which the middles
// of the four edges move between tiles, and the arrow band of a zone.
namespace tavro::stamps {

// The image's distance from the control's edge.
constexpr int kThumbMargin = 20;
// The arrow band's depth along an edge.
constexpr int kThumbBand = 20;
constexpr int kMaxThumbEnlargement = 4;

// The zones that act; the others (0, 2, 11, 20, 22) do nothing.
enum ThumbZone { kZoneNone = -1, kZoneTop = 1, kZoneLeft = 10, kZoneRight = 12, kZoneBottom = 21 };

struct ThumbRect {
    int x = 0, y = 0, w = 0, h = 0;
};
struct ThumbPoint {
    double x = 0, y = 0;
};
// A triangle whose tip is the middle of an edge, and the gradient's line
// from the edge (tip side) to the band's inner side.
struct ThumbBand {
    ThumbPoint corners[3];
    ThumbPoint gradientFrom, gradientTo;
};

class ThumbViewGeometry {
public:
    void SetClientSize(int width, int height);
    // A new image: the tiles become image size / client size + 1 each way;
    // the tile indices stay.
    void SetImageSize(int width, int height);
    // The dialog's track bar: the enlargement, both indices back to 0.
    void SetEnlargement(int enlargement);

    ThumbRect ImageRect() const;
    // column (0, 1, 2 by thirds across) + 0, 10 or 20 by thirds down; -1
    // outside the control.
    int HitZone(int x, int y) const;
    // Whether the zone's move is possible from the current tile.
    bool CanMove(int zone) const;
    // A click: moves one tile where the zone says (within the tiles);
    // false for a zone that does not act.
    bool Click(int zone);
    // The band of an acting zone.
    ThumbBand BandOf(int zone) const;

    int clientWidth = 0, clientHeight = 0;
    int imageWidth = 0, imageHeight = 0;
    int hIndex = 0, vIndex = 0;
    int tilesAcross = 1, tilesDown = 1;
    int enlargement = 1;
};

}  // namespace tavro::stamps
