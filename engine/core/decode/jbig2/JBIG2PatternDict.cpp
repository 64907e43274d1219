#include "core/decode/jbig2/JBIG2PatternDict.h"

#include <cstdlib>

#include "core/EngineError.h"
#include "core/Memory.h"
#include "core/decode/jbig2/JBIG2Stream.h"

void JBIG2Stream::readPatternDictSeg(uint32_t segNum, uint32_t length) {
    uint32_t flags, patW, patH, grayMax;
    if (!readUByte(&flags) || !readUByte(&patW) || !readUByte(&patH) || !readULong(&grayMax)) {
        eofError();
        return;
    }
    const auto badSize = [this] {
        EmitEngineError(errSyntaxError, errPos(), "Bad size in JBIG2 pattern dictionary segment");
    };
    if (patW == 0 || patH == 0) {
        badSize();
        return;
    }
    const bool mmr = flags & 1;
    const int templ = static_cast<int>((flags >> 1) & 3);
    const int64_t numPatterns = static_cast<int64_t>(grayMax) + 1;
    const int64_t collectiveW = numPatterns * patW;
    // Each pattern becomes a bitmap of its own: their total must fit too.
    const int64_t perPattern = static_cast<int64_t>(sizeof(JBIG2Bitmap)) + ((patW + 7) / 8) * patH + 16;
    if (!tavro::JBIG2BitmapSizeOK(collectiveW, patH) || !tavro::SizeFits(numPatterns, perPattern)) {
        badSize();
        return;
    }
    int atx[4] = {-static_cast<int>(patW), -3, 2, -2};
    int aty[4] = {0, -1, -2, -2};
    if (!mmr) {
        if (!resetGenericStats(templ)) {
            badSize();
            return;
        }
        startArith();
    }
    std::unique_ptr<JBIG2Bitmap> collective =
        decodeGenericBitmap(mmr, static_cast<int>(collectiveW), static_cast<int>(patH), templ, false, false, nullptr,
                            atx, aty, length >= 7 ? static_cast<int64_t>(length) - 7 : 0);
    if (!collective) {
        badSize();
        return;
    }
    auto dict = std::make_unique<JBIG2PatternDict>(segNum, static_cast<uint32_t>(numPatterns));
    if (!dict->isOk()) {
        badSize();
        return;
    }
    for (uint32_t i = 0; i < dict->getSize(); ++i) {
        std::unique_ptr<JBIG2Bitmap> p;
        if (spendWork(64 + perPattern))
            p = collective->copyRect(static_cast<int64_t>(i) * patW, 0, static_cast<int>(patW), static_cast<int>(patH));
        if (!p) {
            badSize();
            return;
        }
        dict->setBitmap(i, std::move(p));
    }
    addSegment(std::move(dict));
}
