#include "core/decode/jbig2/JBIG2ArithmeticDecoder.h"

#include <cstdlib>
#include <cstring>

#include "core/Memory.h"
#include "core/Stream.h"

namespace {

// The probability estimation table: Qe, next index after an MPS, after an
// LPS, and whether an LPS switches the MPS.
struct QeEntry {
    uint32_t qe;
    uint8_t nmps;
    uint8_t nlps;
    uint8_t switchFlag;
};

const QeEntry kQeTable[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

}  // namespace

// ------------------------------------------------------------ statistics

JBIG2ArithStats::JBIG2ArithStats(int contextCount) { resize(contextCount); }

JBIG2ArithStats::~JBIG2ArithStats() { free(cxTab); }

bool JBIG2ArithStats::resize(int contextCount) {
    if (contextCount != contextSize || !cxTab) {
        free(cxTab);
        cxTab = nullptr;
        contextSize = 0;
        if (contextCount <= 0) return false;
        cxTab = static_cast<uint8_t *>(tavro::TryAllocArray(contextCount, 1));
        if (!cxTab) return false;
        contextSize = contextCount;
    }
    reset();
    return true;
}

void JBIG2ArithStats::reset() {
    if (cxTab) memset(cxTab, 0, static_cast<size_t>(contextSize));
}

std::unique_ptr<JBIG2ArithStats> JBIG2ArithStats::copy() const {
    auto s = std::make_unique<JBIG2ArithStats>(contextSize);
    if (!s->isOk()) return nullptr;
    memcpy(s->cxTab, cxTab, static_cast<size_t>(contextSize));
    return s;
}

void JBIG2ArithStats::copyFrom(const JBIG2ArithStats &other) {
    if (cxTab && other.cxTab && other.contextSize == contextSize)
        memcpy(cxTab, other.cxTab, static_cast<size_t>(contextSize));
}

// ---------------------------------------------------------------- decoder

int JBIG2ArithReader::readSourceByte() {
    if (!str || (byteLimit >= 0 && takenSinceStart >= byteLimit)) return 0xff;
    int b = str->readByte();
    if (b < 0) return 0xff;
    ++nBytesRead;
    ++takenSinceStart;
    return b;
}

void JBIG2ArithReader::byteIn() {
    if (buf0 == 0xff) {
        if (buf1 > 0x8f) {
            // A marker: nothing more is taken, 1 bits are fed.
            c += 0xff00;
            ct = 8;
        } else {
            buf0 = buf1;
            buf1 = static_cast<uint32_t>(readSourceByte());
            c += buf0 << 9;
            ct = 7;
        }
    } else {
        buf0 = buf1;
        buf1 = static_cast<uint32_t>(readSourceByte());
        c += buf0 << 8;
        ct = 8;
    }
}

void JBIG2ArithReader::start() {
    takenSinceStart = 0;
    buf0 = static_cast<uint32_t>(readSourceByte());
    buf1 = static_cast<uint32_t>(readSourceByte());
    c = buf0 << 16;
    byteIn();
    c <<= 7;
    ct -= 7;
    a = 0x80000000u;
}

int JBIG2ArithReader::readBit(uint32_t context, JBIG2ArithStats *stats) {
    uint8_t &cx = stats->cxTab[context];
    const int index = cx >> 1;
    const int mps = cx & 1;
    const QeEntry &e = kQeTable[index];
    const uint32_t qe = e.qe << 16;
    int bit;
    a -= qe;
    if (c < qe) {
        // The lower sub-interval: the LPS unless the intervals exchange.
        if (a < qe) {
            bit = mps;
            cx = static_cast<uint8_t>((e.nmps << 1) | mps);
        } else {
            bit = 1 - mps;
            cx = static_cast<uint8_t>((e.nlps << 1) | (e.switchFlag ? 1 - mps : mps));
        }
        a = qe;
    } else {
        c -= qe;
        if (a & 0x80000000u) return mps;
        if (a < qe) {
            bit = 1 - mps;
            cx = static_cast<uint8_t>((e.nlps << 1) | (e.switchFlag ? 1 - mps : mps));
        } else {
            bit = mps;
            cx = static_cast<uint8_t>((e.nmps << 1) | mps);
        }
    }
    do {
        if (ct == 0) byteIn();
        a <<= 1;
        c <<= 1;
        --ct;
    } while (!(a & 0x80000000u));
    return bit;
}

int JBIG2ArithReader::readIntBit(JBIG2ArithStats *stats) {
    const int bit = readBit(prev, stats);
    prev = prev < 256 ? (prev << 1) | bit : (((prev << 1) | bit) & 511) | 256;
    return bit;
}

bool JBIG2ArithReader::readInt(JBIG2ArithStats *stats, int32_t *value) {
    prev = 1;
    const int sign = readIntBit(stats);
    int bits;
    uint32_t offset;
    if (!readIntBit(stats)) {
        bits = 2;
        offset = 0;
    } else if (!readIntBit(stats)) {
        bits = 4;
        offset = 4;
    } else if (!readIntBit(stats)) {
        bits = 6;
        offset = 20;
    } else if (!readIntBit(stats)) {
        bits = 8;
        offset = 84;
    } else if (!readIntBit(stats)) {
        bits = 12;
        offset = 340;
    } else {
        bits = 32;
        offset = 4436;
    }
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i) v = (v << 1) | static_cast<uint32_t>(readIntBit(stats));
    v += offset;  // wraps for magnitudes that no valid stream uses
    if (sign && v == 0) return false;
    *value = static_cast<int32_t>(sign ? 0u - v : v);
    return true;
}

uint32_t JBIG2ArithReader::readSymbolId(int codeLength, JBIG2ArithStats *stats) {
    uint32_t p = 1;
    for (int i = 0; i < codeLength; ++i) p = (p << 1) | static_cast<uint32_t>(readBit(p, stats));
    return codeLength >= 32 ? p : p - (1u << codeLength);
}
