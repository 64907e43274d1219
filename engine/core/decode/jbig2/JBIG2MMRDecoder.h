#pragma once
// The code reader of MMR (ITU-T T.6) coded JBIG2 bitmaps: two-dimensional
// mode codes and white and black run lengths.
#include <cstdint>

class Stream;

// Mode codes given by JBIG2MmrReader::read2DMode.
enum JBIG2MmrMode {
    jbig2MmrPass = 0,
    jbig2MmrHoriz = 1,
    jbig2MmrVert0 = 2,
    jbig2MmrVertR1 = 3,
    jbig2MmrVertR2 = 4,
    jbig2MmrVertR3 = 5,
    jbig2MmrVertL1 = 6,
    jbig2MmrVertL2 = 7,
    jbig2MmrVertL3 = 8,
    jbig2MmrExtension = 9,
};

class JBIG2MmrReader {
public:
    JBIG2MmrReader() = default;
    void setStream(Stream *s) { str = s; }
    // At most limit bytes of this bitmap's data are taken (negative: no
    // limit); bytes past it read as 0xFF, as past the stream's end.
    void setLimit(int64_t limit) { byteLimit = limit; }
    // Starts a new block of MMR data: drops buffered bits, the running
    // count starts at 0.
    void reset() {
        bufLen = 0;
        byteCounter = 0;
    }
    // A JBIG2MmrMode, or -1 when no code matches.
    int read2DMode();
    int readWhiteRun();
    int readBlackRun();
    // n <= 24 bits, most significant first.
    uint32_t readBits(int n);
    // Skips to length bytes into the block.
    void skipTo(int64_t length);
    void resetByteCount() { nBytesRead = 0; }
    int64_t getByteCount() const { return nBytesRead; }

private:
    void fill(int n);
    uint32_t peek(int n) {
        fill(n);
        return (buf >> (bufLen - n)) & ((1u << n) - 1);
    }
    void consume(int n) { bufLen -= n; }
    int readRun(bool black);

    Stream *str = nullptr;
    uint32_t buf = 0;
    int bufLen = 0;
    int64_t nBytesRead = 0;
    int64_t byteCounter = 0;
    int64_t byteLimit = -1;
};
