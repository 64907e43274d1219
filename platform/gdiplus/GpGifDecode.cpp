// GIF files through giflib: the first frame, placed on the logical screen,
// as 8-bit indices with the frame's or the global colour table.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gdiplus/GpGifFile.h"
#include "gdiplus/GpImageCodec.h"

namespace plat {

std::unique_ptr<Bitmap> DecodeGif(const uint8_t *data, size_t size, Status *status) {
    GifFile gif(data, size);
    if (!gif) {
        *status = GenericError;
        return nullptr;
    }
    std::unique_ptr<Bitmap> bitmap = NewDecodedBitmap(gif->SWidth, gif->SHeight, PixelFormat8bppIndexed, status);
    if (!bitmap) return nullptr;
    int transparent = -1;
    GifRecordType record;
    do {
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) break;
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
            }
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) {
                    *status = GenericError;
                    return nullptr;
                }
            }
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) break;
            const GifImageDesc &desc = gif->Image;
            const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > Bitmap::kMaxSide ||
                desc.Height > Bitmap::kMaxSide || !map)
                break;
            ColorPalette palette;
            for (int i = 0; i < map->ColorCount && i < 256; ++i) {
                const GifColorType &c = map->Colors[i];
                palette.Entries.push_back(MakeARGB(i == transparent ? 0 : 255, c.Red, c.Green, c.Blue));
            }
            if (transparent >= 0 && transparent < int(palette.Entries.size())) palette.Flags |= PaletteFlagsHasAlpha;
            bitmap->SetPalette(palette);
            BitmapData locked;
            bitmap->LockBits(nullptr, ImageLockModeWrite, PixelFormat8bppIndexed, &locked);
            // Outside the frame: the transparent index, else the background.
            memset(locked.Scan0, transparent >= 0 ? transparent : gif->SBackGroundColor, locked.buffer.size());
            std::vector<GifPixelType> line(size_t(desc.Width));
            for (int y : GifRowOrder(desc.Height, desc.Interlace)) {
                // A frame cut short keeps the rows that arrived.
                if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) break;
                const int dy = desc.Top + y;
                if (dy < 0 || dy >= locked.Height) continue;
                for (int x = 0; x < desc.Width; ++x) {
                    const int dx = desc.Left + x;
                    if (dx >= 0 && dx < locked.Width) locked.Scan0[size_t(dy) * locked.Stride + dx] = line[x];
                }
            }
            bitmap->UnlockBits(&locked);
            *status = Ok;
            return bitmap;
        }
    } while (record != TERMINATE_RECORD_TYPE);
    *status = GenericError;
    return nullptr;
}

}  // namespace plat
