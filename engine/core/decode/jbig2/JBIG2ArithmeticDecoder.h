#pragma once
// The adaptive binary arithmetic decoder of JBIG2 (the MQ decoder), its
// context statistics, and the integer and symbol-number procedures built on
// it.
#include <cstdint>
#include <memory>

class Stream;

namespace tavro::jbig2 {

// The probability estimation table: Qe, next index after an MPS, after an
// LPS, and whether an LPS switches the MPS.
struct QeEntry {
    uint32_t qe;
    uint8_t nmps;
    uint8_t nlps;
    uint8_t switchFlag;
};

inline constexpr QeEntry kQeTable[47] = {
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

}  // namespace tavro::jbig2

// One byte per context: the probability state in the upper seven bits, the
// more probable symbol in the lowest bit.
class JBIG2ArithStats {
public:
    // contextCount is a power of two; with no memory for it the statistics
    // have no contexts (isOk false).
    explicit JBIG2ArithStats(int contextCount);
    ~JBIG2ArithStats();
    JBIG2ArithStats(const JBIG2ArithStats &) = delete;
    JBIG2ArithStats &operator=(const JBIG2ArithStats &) = delete;

    // An independent duplicate (null when it cannot be allocated).
    std::unique_ptr<JBIG2ArithStats> copy() const;
    void reset();
    // Sets the context count and clears every context; false when there is
    // no memory for it.
    bool resize(int contextCount);
    bool isOk() const { return cxTab != nullptr; }
    int getContextCount() const { return contextSize; }
    // In copy-from style, for retained statistics of the same size.
    void copyFrom(const JBIG2ArithStats &other);

private:
    friend class JBIG2ArithReader;
    uint8_t *cxTab = nullptr;
    int contextSize = 0;
};

class JBIG2ArithReader {
public:
    JBIG2ArithReader() = default;
    void setStream(Stream *s) { str = s; }
    // At most limit bytes are taken from the stream (negative: no limit);
    // bytes past it read as at the stream's end.
    void setLimit(int64_t limit) { byteLimit = limit; }
    void start();
    // The interval and code registers, which a region decoder keeps in
    // locals over a row (stores into the context table could otherwise
    // alias them and force a reload after every pixel).
    struct Regs {
        uint32_t a, c;
        int ct;
    };
    Regs regs() const { return {a, c, ct}; }
    void setRegs(const Regs &r) {
        a = r.a;
        c = r.c;
        ct = r.ct;
    }
    // The context index must be below the statistics' context count.
    // Inline: the region decoders call it once per pixel.
    int readBit(uint32_t context, JBIG2ArithStats *stats) {
        Regs r = regs();
        const int bit = readBit(r, context, stats);
        setRegs(r);
        return bit;
    }
    // The same on registers taken by regs() (and given back by setRegs
    // before any other call).
    int readBit(Regs &r, uint32_t context, JBIG2ArithStats *stats);
    // False for the out-of-band value.
    bool readInt(JBIG2ArithStats *stats, int32_t *value);
    uint32_t readSymbolId(int codeLength, JBIG2ArithStats *stats);
    void resetByteCount() { nBytesRead = 0; }
    int64_t getByteCount() const { return nBytesRead; }

private:
    int readSourceByte();
    void byteIn();
    int readIntBit(JBIG2ArithStats *stats);

    Stream *str = nullptr;
    uint32_t buf0 = 0;
    uint32_t buf1 = 0;
    uint32_t c = 0;
    uint32_t a = 0;
    int ct = 0;
    uint32_t prev = 1;
    int64_t nBytesRead = 0;
    int64_t byteLimit = -1;
    int64_t takenSinceStart = 0;
};

inline int JBIG2ArithReader::readBit(Regs &r, uint32_t context, JBIG2ArithStats *stats) {
    uint8_t &cx = stats->cxTab[context];
    const int index = cx >> 1;
    const int mps = cx & 1;
    const tavro::jbig2::QeEntry &e = tavro::jbig2::kQeTable[index];
    const uint32_t qe = e.qe << 16;
    int bit;
    r.a -= qe;
    if (r.c < qe) {
        // The lower sub-interval: the LPS unless the intervals exchange.
        if (r.a < qe) {
            bit = mps;
            cx = static_cast<uint8_t>((e.nmps << 1) | mps);
        } else {
            bit = 1 - mps;
            cx = static_cast<uint8_t>((e.nlps << 1) | (e.switchFlag ? 1 - mps : mps));
        }
        r.a = qe;
    } else {
        r.c -= qe;
        if (r.a & 0x80000000u) return mps;
        if (r.a < qe) {
            bit = 1 - mps;
            cx = static_cast<uint8_t>((e.nlps << 1) | (e.switchFlag ? 1 - mps : mps));
        } else {
            bit = mps;
            cx = static_cast<uint8_t>((e.nmps << 1) | mps);
        }
    }
    // Renormalised by whole shifts: as many as the interval has leading
    // zeros (it is never 0), a new byte whenever the code register's bits
    // run out, as one bit at a time would take it.
    int shift = __builtin_clz(r.a);
    for (;;) {
        if (r.ct == 0) {
            c = r.c;
            byteIn();
            r.c = c;
            r.ct = ct;
        }
        const int k = shift < r.ct ? shift : r.ct;
        r.a <<= k;
        r.c <<= k;
        r.ct -= k;
        shift -= k;
        if (shift == 0) return bit;
    }
}
