#pragma once
// Drawing services shared by every book: fast drawing modes, images drawn
// in quarter turns, the centre shadow between the pages of a spread and the
// page-turn handle images.
#include <functional>
#include <memory>
#include <string>

#include "gdiplus/GpGraphics.h"

namespace plat {
class ImageAttributes;
}

// Ids of the page-turn handle images.
enum : int {
    kPageTurnHandleNext = 173,
    kPageTurnHandlePrev = 174,
    kPageTurnHandlePrevV = 30402,
    kPageTurnHandleNextV = 30403,
};

// High-speed smoothing, low-quality interpolation, half pixel offset.
void SetFastGraphicsModes(plat::Graphics *graphics);
// Draws the source rectangle (null: the whole image) of the image into
// (x, y, w, h) turned by angle degrees (quarter turns; negative angles
// wrap). Returns the graphics' status.
plat::Status DrawImageRotated(plat::Graphics *graphics, plat::Bitmap *image, int angle, const plat::RectF *sourceRect,
                              float x, float y, float w, float h);
// The 64 x 64 shadow gradient, made once and kept until released.
plat::Bitmap *CreateShadowGradientImage();
void ReleaseShadowGradientImage();
// The middle of the gradient turned by quarterTurns into the rectangle.
void DrawShadowGradient(plat::Graphics *graphics, int quarterTurns, float x, float y, float w, float h);
// The picture a skin names under (section, entry), or null. The program
// installs its skin's lookup; without one, or when it gives nothing, the
// handles are our own artwork.
using SkinImageSource =
    std::function<std::unique_ptr<plat::Bitmap>(const std::string &section, const std::string &entry)>;
// Installs the lookup (empty: none) and drops the handle images made so far.
void SetSkinImageSource(SkinImageSource source);
// A handle image (null for another id): the skin's entry of section
// "PageTurnHandle" ("Next", "Prev", "PrevV", "NextV"), else our own; and the
// attributes it is drawn with: its green background transparent, alpha
// halved.
plat::Bitmap *GetPageTurnHandleImage(int id);
const plat::ImageAttributes *GetPageTurnHandleAttributes();
// Frees the handle images and their attributes; they are made again on
// next use.
void ReleaseBookImages();
