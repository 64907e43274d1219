// Halftone regions: a grid of patterns chosen by gray values that come as
// Gray-coded bit planes.
#include <cstdlib>
#include <vector>

#include "core/EngineError.h"
#include "core/Memory.h"
#include "core/decode/jbig2/JBIG2PatternDict.h"
#include "core/decode/jbig2/JBIG2Stream.h"

void JBIG2Stream::parseHalftoneRegion(uint32_t segNum, bool imm, const std::vector<uint32_t> &refSegs) {
    uint32_t w, h, x, y, flags, gridW, gridH, stepX, stepY;
    int32_t gridX, gridY;
    uint8_t segInfoFlags;
    if (!readRegionInfo(&w, &h, &x, &y, &segInfoFlags, "Bad bitmap size in JBIG2 halftone segment")) return;
    if (!readUByte(&flags) || !readULong(&gridW) || !readULong(&gridH) || !readLong(&gridX) || !readLong(&gridY) ||
        !readUWord(&stepX) || !readUWord(&stepY)) {
        eofError();
        return;
    }
    if (gridW == 0 || gridH == 0 || gridW >= 0x7fffffffu / gridH || !tavro::JBIG2BitmapSizeOK(gridW, gridH)) {
        EmitEngineError(errSyntaxError, errPos(), "Bad grid size in JBIG2 halftone segment");
        return;
    }
    JBIG2Segment *seg = refSegs.size() == 1 ? lookupSegment(refSegs[0]) : nullptr;
    if (!seg || seg->getKind() != jbig2SegPatternDict) {
        EmitEngineError(errSyntaxError, errPos(), "Bad symbol dictionary reference in JBIG2 halftone segment");
        return;
    }
    const auto *patterns = static_cast<JBIG2PatternDict *>(seg);
    const bool mmr = flags & 1;
    const int templ = static_cast<int>((flags >> 1) & 3);
    const bool enableSkip = (flags >> 3) & 1;
    const int combOp = static_cast<int>((flags >> 4) & 7);
    const int defPixel = static_cast<int>((flags >> 7) & 1);

    int bpp = 0;
    while (bpp < 32 && (uint64_t(1) << bpp) < patterns->getSize()) ++bpp;
    const JBIG2Bitmap *first = patterns->getSize() ? patterns->getBitmap(0) : nullptr;
    const int64_t patW = first ? first->getWidth() : 0, patH = first ? first->getHeight() : 0;
    if (!mmr && !resetGenericStats(templ)) {
        EmitEngineError(errSyntaxError, errPos(), "Bad grid size in JBIG2 halftone segment");
        return;
    }
    if (!mmr) startArith();

    const int gw = static_cast<int>(gridW), gh = static_cast<int>(gridH);
    auto *gray = static_cast<uint32_t *>(tavro::TryAllocArray(int64_t(gw) * gh, sizeof(uint32_t)));
    auto bm = std::make_unique<JBIG2Bitmap>(segNum, static_cast<int>(w), static_cast<int>(h));
    if (!gray || !bm->isOk()) {
        free(gray);
        EmitEngineError(errSyntaxError, errPos(), "Bad grid size in JBIG2 halftone segment");
        return;
    }
    if (defPixel)
        bm->fillOne();
    else
        bm->fillZero();
    for (int64_t i = 0; i < int64_t(gw) * gh; ++i) gray[i] = 0;

    // The top-left corner of the pattern of cell (n, m), column n of row m.
    auto cellX = [&](int64_t n, int64_t m) { return (gridX + m * stepY + n * stepX) >> 8; };
    auto cellY = [&](int64_t n, int64_t m) { return (gridY + m * stepX - n * stepY) >> 8; };

    std::unique_ptr<JBIG2Bitmap> skip;
    if (enableSkip) {
        skip = std::make_unique<JBIG2Bitmap>(0, gw, gh);
        if (!skip->isOk()) {
            free(gray);
            EmitEngineError(errSyntaxError, errPos(), "Bad grid size in JBIG2 halftone segment");
            return;
        }
        skip->fillZero();
        for (int m = 0; m < gh; ++m)
            for (int n = 0; n < gw; ++n) {
                const int64_t px = cellX(n, m), py = cellY(n, m);
                if (px + patW <= 0 || px >= w || py + patH <= 0 || py >= h) skip->setPixel(n, m);
            }
    }

    // Gray-coded planes, most significant first.
    int atx[4] = {templ <= 1 ? 3 : 2, -3, 2, -2};
    int aty[4] = {-1, -1, -2, -2};
    for (int j = bpp - 1; j >= 0; --j) {
        std::unique_ptr<JBIG2Bitmap> plane;
        if (spendWork(1 + int64_t(gw) * gh / 8))
            plane = decodeGenericBitmap(mmr, gw, gh, templ, false, enableSkip, skip.get(), atx, aty, -1);
        if (!plane) {
            free(gray);
            eofError();
            return;
        }
        int64_t i = 0;
        for (int m = 0; m < gh; ++m)
            for (int n = 0; n < gw; ++n, ++i)
                gray[i] = (gray[i] << 1) | (static_cast<uint32_t>(plane->pixelAt(n, m)) ^ (gray[i] & 1));
    }

    bool more = true;
    int64_t i = 0;
    for (int m = 0; m < gh && more; ++m)
        for (int n = 0; n < gw; ++n, ++i) {
            if ((skip && skip->pixelAt(n, m)) || gray[i] >= patterns->getSize()) continue;
            const JBIG2Bitmap *pat = patterns->getBitmap(gray[i]);
            if (!spendWork(1 + static_cast<int64_t>(pat->getHeight()) * ((pat->getWidth() >> 3) + 1))) {
                // What was placed so far is kept.
                eofError();
                more = false;
                break;
            }
            bm->merge(pat, cellX(n, m), cellY(n, m), combOp);
        }
    free(gray);
    if (imm)
        placeRegion(bm.get(), static_cast<int32_t>(x), static_cast<int32_t>(y), segInfoFlags & 7);
    else
        addSegment(std::move(bm));
}
