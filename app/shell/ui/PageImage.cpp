#include "shell/ui/PageImage.h"

#include "gdiplus/GpBitmap.h"
#include "shell/RendererBook.h"

namespace tavro {

QImage RenderPageImage(const RendererBook &book, int page, double dpi, const std::atomic<bool> *cancel) {
    std::unique_ptr<plat::Bitmap> bitmap = book.renderPage(page, dpi, cancel);
    if (!bitmap) return {};
    plat::BitmapData data;
    // 32-bit RGB rows are B, G, R, x bytes: QImage's RGB32 on this machine.
    if (bitmap->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppRGB, &data) != plat::Ok) return {};
    QImage image(data.Width, data.Height, QImage::Format_RGB32);
    if (!image.isNull()) {
        const size_t rowBytes = size_t(data.Width) * 4;
        for (int y = 0; y < data.Height; ++y)
            memcpy(image.scanLine(y), data.Scan0 + ptrdiff_t(y) * data.Stride, rowBytes);
    }
    bitmap->UnlockBits(&data);
    return image;
}

}  // namespace tavro
