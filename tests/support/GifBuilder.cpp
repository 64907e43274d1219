#include "support/GifBuilder.h"

#include <gif_lib.h>

#include <cstring>

namespace tavro::test {

namespace {
int Write(GifFileType *gif, const GifByteType *data, int n) {
    static_cast<std::string *>(gif->UserData)->append(reinterpret_cast<const char *>(data), size_t(n));
    return n;
}
}  // namespace

std::string BuildGif(int width, int height, const std::vector<uint32_t> &palette,
                     const std::vector<GifFrameSpec> &frames, int loopCount) {
    std::string out;
    int err = 0;
    GifFileType *gif = EGifOpen(&out, Write, &err);
    if (!gif) return {};
    int colors = 2;
    while (colors < int(palette.size())) colors *= 2;
    std::vector<GifColorType> entries(size_t(colors), GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        entries[i] = {GifByteType(palette[i] >> 16), GifByteType(palette[i] >> 8), GifByteType(palette[i])};
    ColorMapObject *map = GifMakeMapObject(colors, entries.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    if (loopCount >= 0) {
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        const unsigned char loop[3] = {1, GifByteType(loopCount & 0xFF), GifByteType(loopCount >> 8)};
        EGifPutExtensionBlock(gif, 3, loop);
        EGifPutExtensionTrailer(gif);
    }
    for (const GifFrameSpec &f : frames) {
        GraphicsControlBlock gcb{f.disposal, false, f.delayCs, NO_TRANSPARENT_COLOR};
        GifByteType ext[4];
        const size_t n = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext);
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
        std::vector<GifPixelType> line(size_t(f.width), GifPixelType(f.colorIndex));
        for (int y = 0; y < f.height; ++y) EGifPutLine(gif, line.data(), f.width);
    }
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

}  // namespace tavro::test
