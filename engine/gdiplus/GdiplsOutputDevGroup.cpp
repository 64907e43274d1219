// Transparency groups and soft masks on the GDI+ device: each group is
// drawn onto a transparent bitmap of its box (object by object in a
// knockout group), then composited onto its parent or turned into a
// luminosity mask.
#include <algorithm>
#include <cmath>
#include <memory>

#include "content/Function.h"
#include "content/GfxDrawState.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "gdiplus/GdiplsOutputDevFrames.h"
#include "geometry/BoxBounds.h"
#include "raster/RasterOutputDev.h"

namespace {

constexpr double kMaxMatrixEntry = 1e10;
// Bitmaps that cannot be made are tried at half the resolution this many
// times at most.
constexpr int kMaxReductions = 12;
constexpr int kOpaque = 255;
constexpr double kRedWeight = 0.3, kGreenWeight = 0.59, kBlueWeight = 0.11;

double Limited(double v) { return std::clamp(v, -kMaxMatrixEntry, kMaxMatrixEntry); }

}  // namespace

void GdiplsOutputDev::beginGroup(GfxDrawState *state, const double *box, GfxColorSpace *blendSpace, bool isolated,
                                 bool knockout, bool forSoftMask) {
    if (!canvas) return;
    auto frame = std::make_unique<GdiplsGroupFrame>();
    frame->blendSpace = blendSpace;
    for (int attempt = 0;; ++attempt) {
        const double *m = state->getCTM();
        double xMin, yMin, xMax, yMax;
        tavro::MapBoxCorners(m, box, &xMin, &yMin, &xMax, &yMax);
        const double cw = canvas->getWidth(), ch = canvas->getHeight();
        const double fx = std::isfinite(xMin) ? std::clamp(std::floor(xMin), 0.0, cw) : 0;
        const double fy = std::isfinite(yMin) ? std::clamp(std::floor(yMin), 0.0, ch) : 0;
        const double fw = std::isfinite(xMax) ? std::min(cw, std::ceil(xMax) + 1) - fx : 0;
        const double fh = std::isfinite(yMax) ? std::min(ch, std::ceil(yMax) + 1) - fy : 0;
        const int x = int(fx) - 1, y = int(fy) - 1, w = int(std::max(fw, 0.0)), h = int(std::max(fh, 0.0));
        frame->x = x;
        frame->y = y;
        if (attempt == 0) {
            frame->compositeX = x;
            frame->compositeY = y;
        }
        auto bitmap = std::make_unique<GdiplsBitmap>(w < 1 ? 3 : w + 2, h < 1 ? 3 : h + 2, GdiplsBitmap::kindARGB);
        if (bitmap->getImage() || attempt == kMaxReductions) {
            frame->savedCanvas = std::move(canvas);
            canvas = std::make_unique<GdiplsCanvas>(std::move(bitmap), targetMode);
            break;
        }
        state->setCTM(Limited(m[0] / 2), Limited(m[1] / 2), Limited(m[2] / 2), Limited(m[3] / 2), m[4], m[5]);
        frame->sx *= 2;
        frame->sy *= 2;
    }
    if (RecordsRegions(targetMode)) canvas->setRegionList(regionList);
    canvas->setKnockout(knockout);
    // Blends inside a non-isolated group see what lies under it: the
    // parent's own pixels, over what lies under the parent in turn.
    const GdiplsCanvas *parent = frame->savedCanvas.get();
    if (!isolated && !forSoftMask && frame->sx == 1 && frame->sy == 1 && parent->getBitmap() && parent->isKnockout()) {
        // In a knockout group they see only what lies under that group,
        // not what its earlier objects drew.
        const GdiplsBackdrop &under = parent->getUnderBackdrop();
        if (under.bitmap)
            canvas->setUnderBackdrop(GdiplsBackdrop{under.bitmap, frame->x + under.x, frame->y + under.y});
    } else if (!isolated && !forSoftMask && frame->sx == 1 && frame->sy == 1 && parent->getBitmap()) {
        frame->under =
            parent->composedWithUnder(plat::Rect{frame->x, frame->y, canvas->getWidth(), canvas->getHeight()});
        canvas->setUnderBackdrop(frame->under ? GdiplsBackdrop{frame->under.get(), 0, 0}
                                              : GdiplsBackdrop{parent->getBitmap()->getImage(), frame->x, frame->y});
    }
    const uint8_t white[4] = {255, 255, 255, 0};
    canvas->clear(white, 0);
    frame->next = std::move(groupFrames);
    groupFrames = std::move(frame);
    state->shiftPosition(-groupFrames->x, -groupFrames->y);
    matrixChanged(state, 1, 0, 0, 1, 0, 0);
    // The group starts with the colours and lines of the state it is in.
    fillColorSpaceChanged(state);
    strokeColorSpaceChanged(state);
    allStateChanged(state);
    transferChanged(state);
}

void GdiplsOutputDev::endGroup(GfxDrawState *state) {
    GdiplsGroupFrame *frame = groupFrames.get();
    if (!frame || !frame->savedCanvas) return;
    frame->bitmap = canvas->takeBitmap();
    canvas = std::move(frame->savedCanvas);
    state->shiftPosition(frame->x, frame->y);
    if (frame->sx != 1 || frame->sy != 1) {
        const double *m = state->getCTM();
        state->setCTM(Limited(m[0] * frame->sx), Limited(m[1] * frame->sx), Limited(m[2] * frame->sy),
                      Limited(m[3] * frame->sy), m[4], m[5]);
    }
    matrixChanged(state, 1, 0, 0, 1, 0, 0);
}

std::unique_ptr<GdiplsGroupFrame> GdiplsOutputDev::popGroup() {
    std::unique_ptr<GdiplsGroupFrame> frame = std::move(groupFrames);
    if (frame) groupFrames = std::move(frame->next);
    return frame;
}

void GdiplsOutputDev::deleteGroupFrames() {
    while (popGroup()) {}
}

void GdiplsOutputDev::compositeGroup(GfxDrawState *, const double *) {
    std::unique_ptr<GdiplsGroupFrame> frame = popGroup();
    if (!frame || !frame->bitmap || !canvas || suppressDrawing) return;
    GdiplsBitmap *b = frame->bitmap.get();
    GdiplsKnockoutObject object(canvas.get(), false, true);
    canvas->compositeBitmap(b, frame->compositeX, frame->compositeY, b->width, b->height, frame->sx, frame->sy, false);
}

void GdiplsOutputDev::applySoftMask(GfxDrawState *, const double *, bool alpha, Function *transfer,
                                    const int32_t *backdrop) {
    std::unique_ptr<GdiplsGroupFrame> frame = popGroup();
    if (!frame || !frame->bitmap || !canvas) return;
    // A luminosity mask sees the group over its backdrop colour (black
    // unless the mask names one).
    uint8_t under[3] = {0, 0, 0};
    if (!alpha && backdrop && frame->blendSpace) {
        ColorValue c = {};
        const int n = std::min(frame->blendSpace->getComponentCount(), kMaxColorComps);
        for (int i = 0; i < n; ++i) c.c[i] = backdrop[i];
        RGBValue rgb;
        frame->blendSpace->toRGB(&c, &rgb);
        getRGBBytes(&rgb, under);
    }
    // A mask value (0-1) as a byte, through the transfer function (one
    // evaluation per level, not per pixel).
    uint8_t table[kOpaque + 1];
    if (transfer) tavro::BuildTransferTable(transfer, table);
    auto maskByte = [&](double v) {
        const uint8_t level = uint8_t(std::clamp(v, 0.0, 1.0) * kOpaque + 0.5);
        return transfer ? table[level] : level;
    };
    auto luminosity = [](double r, double g, double b) {
        return (kRedWeight * r + kGreenWeight * g + kBlueWeight * b) / kOpaque;
    };
    // Beyond the group's bitmap the mask is the backdrop's (an alpha mask's
    // there is that of nothing).
    const uint8_t outside = maskByte(alpha ? 0 : luminosity(under[0], under[1], under[2]));
    GdiplsBitmap *group = frame->bitmap.get();
    auto mask = std::make_unique<GdiplsBitmap>(group->width, group->height, GdiplsBitmap::kindGrey);
    plat::Bitmap *maskImage = mask->getImage(), *groupImage = group->getImage();
    if (!maskImage || !groupImage) return;
    plat::BitmapData m, g;
    if (maskImage->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat8bppIndexed, &m) != plat::Ok) return;
    const bool readable =
        groupImage->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &g) == plat::Ok;
    for (int row = 0; row < m.Height; ++row) {
        uint8_t *out = m.Scan0 + size_t(row) * m.Stride;
        std::fill(out, out + m.Width, uint8_t(0));
        if (!readable) continue;
        const uint8_t *in = g.Scan0 + size_t(row) * g.Stride;
        for (int col = 0; col < m.Width; ++col) {
            const uint8_t *p = in + 4 * col;
            const double a = p[3] / double(kOpaque);
            auto over = [&](int i) { return a * p[2 - i] + (1 - a) * under[i]; };
            // An alpha mask is the group's alpha alone, whatever its colours.
            out[col] = maskByte(alpha ? a : luminosity(over(0), over(1), over(2)));
        }
    }
    if (readable) groupImage->UnlockBits(&g);
    maskImage->UnlockBits(&m);
    canvas->setSoftMask(std::move(mask), frame->x, frame->y, outside);
}

void GdiplsOutputDev::removeSoftMask(GfxDrawState *) {
    if (canvas) canvas->setSoftMask(nullptr, 0, 0);
}
