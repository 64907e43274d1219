#pragma once
// Drawing services shared by every book: fast drawing modes, images drawn
// in quarter turns, the centre shadow between the pages of a spread and the
// page-turn handle images.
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
// A handle image (null for another id), and the attributes it is drawn
// with: its green background transparent, alpha halved.
plat::Bitmap *GetPageTurnHandleImage(int id);
const plat::ImageAttributes *GetPageTurnHandleAttributes();
// Frees the handle images and their attributes; they are made again on
// next use.
void ReleaseBookImages();
