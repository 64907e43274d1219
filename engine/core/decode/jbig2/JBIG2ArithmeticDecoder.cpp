#include "core/decode/jbig2/JBIG2ArithmeticDecoder.h"

#include <cstdlib>
#include <cstring>

#include "core/Memory.h"
#include "core/Stream.h"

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
