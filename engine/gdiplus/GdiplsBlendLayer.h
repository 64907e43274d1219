#pragma once
// Drawing under a blend mode: the layer receives the drawing (or pairs an
// area of a source image with the backdrop), its pixels are blended with
// the backdrop's where both have alpha, and the result is drawn source-over
// onto the target.
#include <memory>

#include "gdiplus/GdiplsCanvas.h"

class GdiplsBlendLayer {
public:
    // A layer with its own transparent image over dest (the target's world
    // coordinates), into whose graphics the caller draws with the target's
    // world coordinates. Without a backdrop image (printing) the backdrop is
    // copied from the target when the layer is applied; blend may be null
    // (the layer then only gathers drawing). No target: inactive.
    GdiplsBlendLayer(GdiplsBlendFunc blend, plat::Graphics *target, plat::Bitmap *backdrop, const plat::Rect &dest);
    // No image of its own: sourceRect of source is blended with the area
    // dest of backdrop, both cut to their images.
    GdiplsBlendLayer(GdiplsBlendFunc blend, plat::Bitmap *source, plat::Bitmap *backdrop, const plat::Rect &sourceRect,
                     const plat::Rect &dest);
    ~GdiplsBlendLayer();
    GdiplsBlendLayer(const GdiplsBlendLayer &) = delete;
    GdiplsBlendLayer &operator=(const GdiplsBlendLayer &) = delete;

    // What lies under a backdrop that is not opaque (a non-isolated
    // group's parent), at the same device position.
    void setUnder(const GdiplsBackdrop &below) { under = below; }
    plat::Graphics *getGraphics() const { return graphics.get(); }
    bool isValid() const { return valid; }
    // Blends (into the backdrop when intoBackdrop is set and the layer has
    // neither its own image nor a copied backdrop, else into the source)
    // and draws an own image onto the target; answers 1.
    int apply(bool intoBackdrop);

private:
    void blendPixels(bool intoBackdrop);

    GdiplsBlendFunc blend;
    plat::Graphics *target = nullptr;
    std::unique_ptr<plat::Bitmap> image;
    std::unique_ptr<plat::Graphics> graphics;
    plat::Bitmap *source = nullptr;
    plat::Bitmap *backdrop = nullptr;
    std::unique_ptr<plat::Bitmap> captured;
    plat::Rect dest, sourceRect, backdropRect;
    GdiplsBackdrop under;
    bool valid = false;
};
