#include "gdiplus/GpGifFrames.h"

#include <algorithm>
#include <cstring>

#include "gdiplus/GpGifFile.h"

namespace plat {

namespace {

constexpr int kDelayUnitMs = 10;
constexpr char kNetscape[] = "NETSCAPE2.0";
constexpr int kAppIdLength = 11;
constexpr int kLoopSubBlock = 1;

}  // namespace

bool DecodeGifFrames(const uint8_t *data, size_t size, GifAnimation *out) {
    GifFile gif(data, size);
    if (!gif) return false;
    const int w = gif->SWidth, h = gif->SHeight;
    if (w <= 0 || h <= 0 || w > Bitmap::kMaxSide || h > Bitmap::kMaxSide) return false;
    const int64_t screen = int64_t(w) * h;
    // The screen is held once more than the frames: it must fit the bound.
    if (screen > kMaxGifFramePixels) return false;
    std::vector<ARGB> canvas(size_t(screen), 0), saved;
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    bool pendingApp = false;
    GifRecordType record;
    do {
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) break;
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) DGifExtensionToGCB(ext[0], ext + 1, &gcb);
            pendingApp = code == APPLICATION_EXT_FUNC_CODE && ext && ext[0] == kAppIdLength &&
                         memcmp(ext + 1, kNetscape, kAppIdLength) == 0;
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return !out->frames.empty();
                if (pendingApp && ext && ext[0] >= 3 && ext[1] == kLoopSubBlock) {
                    out->loopCount = ext[2] | ext[3] << 8;
                    out->hasLoopCount = true;
                }
            }
            pendingApp = false;
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) break;
            const GifImageDesc &d = gif->Image;
            const ColorMapObject *map = d.ColorMap ? d.ColorMap : gif->SColorMap;
            if (d.Width <= 0 || d.Height <= 0 || d.Width > Bitmap::kMaxSide || d.Height > Bitmap::kMaxSide || !map)
                break;
            const bool keep = int(out->frames.size()) < kMaxGifFrames &&
                              screen * int64_t(out->frames.size() + 1) <= kMaxGifFramePixels;
            if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
            std::vector<GifPixelType> line(size_t(d.Width));
            for (int y : GifRowOrder(d.Height, d.Interlace)) {
                if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR) break;
                const int dy = d.Top + y;
                if (dy < 0 || dy >= h) continue;
                for (int x = 0; x < d.Width; ++x) {
                    const int dx = d.Left + x, index = line[size_t(x)];
                    if (dx < 0 || dx >= w || index == gcb.TransparentColor || index >= map->ColorCount) continue;
                    const GifColorType &c = map->Colors[index];
                    canvas[size_t(dy) * size_t(w) + size_t(dx)] = MakeARGB(255, c.Red, c.Green, c.Blue);
                }
            }
            if (!keep) break;
            auto frame = Bitmap::CreateFromScan0(w, h, w * 4, PixelFormat32bppARGB,
                                                 reinterpret_cast<const uint8_t *>(canvas.data()));
            if (!frame) break;
            out->frames.push_back(std::move(frame));
            out->delaysMs.push_back(gcb.DelayTime * kDelayUnitMs);
            // What the next frame starts from.
            if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
                for (int y = std::max(0, d.Top); y < std::min(h, d.Top + d.Height); ++y)
                    for (int x = std::max(0, d.Left); x < std::min(w, d.Left + d.Width); ++x)
                        canvas[size_t(y) * size_t(w) + size_t(x)] = 0;
            } else if (gcb.DisposalMode == DISPOSE_PREVIOUS && !saved.empty()) {
                canvas = saved;
            }
            gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        }
    } while (record != TERMINATE_RECORD_TYPE);
    return !out->frames.empty();
}

}  // namespace plat
