#include "view/media/ui/MediaFramePainter.h"

#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPen.h"
#include "view/media/IMediaPlayer.h"

QImage PaintPlayerFrame(IMediaPlayer *player, const QSize &size) {
    constexpr plat::ARGB kBlack = 0xFF000000u;
    auto bitmap = plat::Bitmap::Create(size.width(), size.height(), plat::PixelFormat32bppARGB);
    if (!bitmap || !player) return {};
    {
        auto graphics = plat::Graphics::FromImage(bitmap.get());
        if (!graphics) return {};
        plat::SolidBrush black(kBlack);
        graphics->FillRectangle(black, plat::RectF{0, 0, float(size.width()), float(size.height())});
        player->DrawFrame(graphics.get());
    }
    int stride = 0;
    const uint8_t *pixels = bitmap->GetSurfacePixels(&stride);
    if (!pixels) return {};
    // A copy: the bitmap goes at the end of this call.
    return QImage(pixels, size.width(), size.height(), stride, QImage::Format_ARGB32_Premultiplied).copy();
}
