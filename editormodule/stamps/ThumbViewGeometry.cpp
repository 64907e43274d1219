#include "editormodule/stamps/ThumbViewGeometry.h"

#include <algorithm>

namespace tavro::stamps {

void ThumbViewGeometry::SetClientSize(int width, int height) {
    clientWidth = std::max(width, 0);
    clientHeight = std::max(height, 0);
}

void ThumbViewGeometry::SetImageSize(int width, int height) {
    imageWidth = std::max(width, 0);
    imageHeight = std::max(height, 0);
    // A control of no size yet has one tile each way.
    tilesAcross = clientWidth > 0 ? imageWidth / clientWidth + 1 : 1;
    tilesDown = clientHeight > 0 ? imageHeight / clientHeight + 1 : 1;
}

void ThumbViewGeometry::SetEnlargement(int value) {
    enlargement = std::max(1, std::min(value, kMaxThumbEnlargement));
    hIndex = vIndex = 0;
}

ThumbRect ThumbViewGeometry::ImageRect() const {
    ThumbRect r{0, 0, imageWidth, imageHeight};
    const int W = clientWidth * enlargement, H = clientHeight * enlargement;
    if (enlargement == 1) {
        const double across = W > 0 ? double(imageWidth) / W : 0, down = H > 0 ? double(imageHeight) / H : 0;
        if (across > down) {
            r.x = kThumbMargin;
            r.y = (H - imageHeight) / 2;
        } else {
            r.y = kThumbMargin;
            r.x = (W - imageWidth) / 2;
        }
    } else {
        r.x = kThumbMargin - (imageWidth / tilesAcross + kThumbMargin) * hIndex;
        r.y = kThumbMargin - (imageHeight / tilesDown + kThumbMargin) * vIndex;
    }
    return r;
}

int ThumbViewGeometry::HitZone(int x, int y) const {
    if (x < 0 || y < 0 || x >= clientWidth || y >= clientHeight) return kZoneNone;
    const int third = clientWidth / 3, thirdDown = clientHeight / 3;
    const int column = x < third ? 0 : x >= clientWidth - third ? 2 : 1;
    const int row = y < thirdDown ? 0 : y >= clientHeight - thirdDown ? 2 : 1;
    return column + row * 10;
}

bool ThumbViewGeometry::CanMove(int zone) const {
    switch (zone) {
        case kZoneTop: return vIndex > 0;
        case kZoneLeft: return hIndex > 0;
        case kZoneRight: return hIndex < tilesAcross - 1;
        case kZoneBottom: return vIndex < tilesDown - 1;
        default: return false;
    }
}

bool ThumbViewGeometry::Click(int zone) {
    switch (zone) {
        case kZoneTop: vIndex = std::max(vIndex - 1, 0); return true;
        case kZoneBottom: vIndex = std::min(vIndex + 1, tilesDown - 1); return true;
        case kZoneLeft: hIndex = std::max(hIndex - 1, 0); return true;
        case kZoneRight: hIndex = std::min(hIndex + 1, tilesAcross - 1); return true;
        default: return false;
    }
}

ThumbBand ThumbViewGeometry::BandOf(int zone) const {
    const double W = clientWidth, H = clientHeight, b = kThumbBand;
    ThumbBand band;
    switch (zone) {
        case kZoneTop: band = {{{W / 2, 0}, {0, b}, {W, b}}, {W / 2, 0}, {W / 2, b}}; break;
        case kZoneBottom: band = {{{W / 2, H}, {0, H - b}, {W, H - b}}, {W / 2, H}, {W / 2, H - b}}; break;
        case kZoneLeft: band = {{{0, H / 2}, {b, 0}, {b, H}}, {0, H / 2}, {b, H / 2}}; break;
        case kZoneRight: band = {{{W, H / 2}, {W - b, 0}, {W - b, H}}, {W, H / 2}, {W - b, H / 2}}; break;
        default: break;
    }
    return band;
}

}  // namespace tavro::stamps
