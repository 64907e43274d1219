#pragma once
// The adaptive binary arithmetic decoder of JBIG2 (the MQ decoder), its
// context statistics, and the integer and symbol-number procedures built on
// it.
#include <cstdint>
#include <memory>

class Stream;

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
    // The context index must be below the statistics' context count.
    int readBit(uint32_t context, JBIG2ArithStats *stats);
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
