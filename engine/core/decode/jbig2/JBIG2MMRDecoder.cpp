#include "core/decode/jbig2/JBIG2MMRDecoder.h"

#include "core/EngineError.h"
#include "core/Stream.h"

namespace {

struct Code {
    uint16_t bits;
    uint8_t len;
    int16_t value;
};

// Terminating and make-up codes of ITU-T T.4.
const Code kWhiteCodes[] = {
    {0x35, 8, 0},    {0x07, 6, 1},    {0x07, 4, 2},    {0x08, 4, 3},    {0x0b, 4, 4},    {0x0c, 4, 5},
    {0x0e, 4, 6},    {0x0f, 4, 7},    {0x13, 5, 8},    {0x14, 5, 9},    {0x07, 5, 10},   {0x08, 5, 11},
    {0x08, 6, 12},   {0x03, 6, 13},   {0x34, 6, 14},   {0x35, 6, 15},   {0x2a, 6, 16},   {0x2b, 6, 17},
    {0x27, 7, 18},   {0x0c, 7, 19},   {0x08, 7, 20},   {0x17, 7, 21},   {0x03, 7, 22},   {0x04, 7, 23},
    {0x28, 7, 24},   {0x2b, 7, 25},   {0x13, 7, 26},   {0x24, 7, 27},   {0x18, 7, 28},   {0x02, 8, 29},
    {0x03, 8, 30},   {0x1a, 8, 31},   {0x1b, 8, 32},   {0x12, 8, 33},   {0x13, 8, 34},   {0x14, 8, 35},
    {0x15, 8, 36},   {0x16, 8, 37},   {0x17, 8, 38},   {0x28, 8, 39},   {0x29, 8, 40},   {0x2a, 8, 41},
    {0x2b, 8, 42},   {0x2c, 8, 43},   {0x2d, 8, 44},   {0x04, 8, 45},   {0x05, 8, 46},   {0x0a, 8, 47},
    {0x0b, 8, 48},   {0x52, 8, 49},   {0x53, 8, 50},   {0x54, 8, 51},   {0x55, 8, 52},   {0x24, 8, 53},
    {0x25, 8, 54},   {0x58, 8, 55},   {0x59, 8, 56},   {0x5a, 8, 57},   {0x5b, 8, 58},   {0x4a, 8, 59},
    {0x4b, 8, 60},   {0x32, 8, 61},   {0x33, 8, 62},   {0x34, 8, 63},   {0x1b, 5, 64},   {0x12, 5, 128},
    {0x17, 6, 192},  {0x37, 7, 256},  {0x36, 8, 320},  {0x37, 8, 384},  {0x64, 8, 448},  {0x65, 8, 512},
    {0x68, 8, 576},  {0x67, 8, 640},  {0xcc, 9, 704},  {0xcd, 9, 768},  {0xd2, 9, 832},  {0xd3, 9, 896},
    {0xd4, 9, 960},  {0xd5, 9, 1024}, {0xd6, 9, 1088}, {0xd7, 9, 1152}, {0xd8, 9, 1216}, {0xd9, 9, 1280},
    {0xda, 9, 1344}, {0xdb, 9, 1408}, {0x98, 9, 1472}, {0x99, 9, 1536}, {0x9a, 9, 1600}, {0x18, 6, 1664},
    {0x9b, 9, 1728},
};

const Code kBlackCodes[] = {
    {0x37, 10, 0},    {0x02, 3, 1},     {0x03, 2, 2},     {0x02, 2, 3},     {0x03, 3, 4},     {0x03, 4, 5},
    {0x02, 4, 6},     {0x03, 5, 7},     {0x05, 6, 8},     {0x04, 6, 9},     {0x04, 7, 10},    {0x05, 7, 11},
    {0x07, 7, 12},    {0x04, 8, 13},    {0x07, 8, 14},    {0x18, 9, 15},    {0x17, 10, 16},   {0x18, 10, 17},
    {0x08, 10, 18},   {0x67, 11, 19},   {0x68, 11, 20},   {0x6c, 11, 21},   {0x37, 11, 22},   {0x28, 11, 23},
    {0x17, 11, 24},   {0x18, 11, 25},   {0xca, 12, 26},   {0xcb, 12, 27},   {0xcc, 12, 28},   {0xcd, 12, 29},
    {0x68, 12, 30},   {0x69, 12, 31},   {0x6a, 12, 32},   {0x6b, 12, 33},   {0xd2, 12, 34},   {0xd3, 12, 35},
    {0xd4, 12, 36},   {0xd5, 12, 37},   {0xd6, 12, 38},   {0xd7, 12, 39},   {0x6c, 12, 40},   {0x6d, 12, 41},
    {0xda, 12, 42},   {0xdb, 12, 43},   {0x54, 12, 44},   {0x55, 12, 45},   {0x56, 12, 46},   {0x57, 12, 47},
    {0x64, 12, 48},   {0x65, 12, 49},   {0x52, 12, 50},   {0x53, 12, 51},   {0x24, 12, 52},   {0x37, 12, 53},
    {0x38, 12, 54},   {0x27, 12, 55},   {0x28, 12, 56},   {0x58, 12, 57},   {0x59, 12, 58},   {0x2b, 12, 59},
    {0x2c, 12, 60},   {0x5a, 12, 61},   {0x66, 12, 62},   {0x67, 12, 63},   {0x0f, 10, 64},   {0xc8, 12, 128},
    {0xc9, 12, 192},  {0x5b, 12, 256},  {0x33, 12, 320},  {0x34, 12, 384},  {0x35, 12, 448},  {0x6c, 13, 512},
    {0x6d, 13, 576},  {0x4a, 13, 640},  {0x4b, 13, 704},  {0x4c, 13, 768},  {0x4d, 13, 832},  {0x72, 13, 896},
    {0x73, 13, 960},  {0x74, 13, 1024}, {0x75, 13, 1088}, {0x76, 13, 1152}, {0x77, 13, 1216}, {0x52, 13, 1280},
    {0x53, 13, 1344}, {0x54, 13, 1408}, {0x55, 13, 1472}, {0x5a, 13, 1536}, {0x5b, 13, 1600}, {0x64, 13, 1664},
    {0x65, 13, 1728},
};

// Make-up codes shared by both colours.
const Code kExtendedCodes[] = {
    {0x08, 11, 1792}, {0x0c, 11, 1856}, {0x0d, 11, 1920}, {0x12, 12, 1984}, {0x13, 12, 2048},
    {0x14, 12, 2112}, {0x15, 12, 2176}, {0x16, 12, 2240}, {0x17, 12, 2304}, {0x1c, 12, 2368},
    {0x1d, 12, 2432}, {0x1e, 12, 2496}, {0x1f, 12, 2560},
};

const Code kModeCodes[] = {
    {0x1, 4, jbig2MmrPass},   {0x1, 3, jbig2MmrHoriz},     {0x1, 1, jbig2MmrVert0},  {0x3, 3, jbig2MmrVertR1},
    {0x3, 6, jbig2MmrVertR2}, {0x3, 7, jbig2MmrVertR3},    {0x2, 3, jbig2MmrVertL1}, {0x2, 6, jbig2MmrVertL2},
    {0x2, 7, jbig2MmrVertL3}, {0x1, 7, jbig2MmrExtension},
};

struct Entry {
    uint8_t len = 0;  // 0: no code
    int16_t value = 0;
};

template <int Bits>
struct LookupTable {
    Entry e[1 << Bits];
    void add(const Code *codes, int n) {
        for (int i = 0; i < n; ++i) {
            const int shift = Bits - codes[i].len;
            const int base = codes[i].bits << shift;
            for (int s = 0; s < (1 << shift); ++s) e[base + s] = {codes[i].len, codes[i].value};
        }
    }
};

struct Tables {
    LookupTable<12> white;
    LookupTable<13> black;
    LookupTable<7> mode;
    Tables() {
        white.add(kWhiteCodes, int(std::size(kWhiteCodes)));
        white.add(kExtendedCodes, int(std::size(kExtendedCodes)));
        black.add(kBlackCodes, int(std::size(kBlackCodes)));
        black.add(kExtendedCodes, int(std::size(kExtendedCodes)));
        mode.add(kModeCodes, int(std::size(kModeCodes)));
    }
};

const Tables &GetTables() {
    static const Tables t;
    return t;
}

// Runs are cut here; a row is never wider than the bitmap limits.
constexpr int kMaxRun = 0x7fffffff - 2560;

}  // namespace

void JBIG2MmrReader::fill(int n) {
    while (bufLen < n) {
        int b = -1;
        if (str && (byteLimit < 0 || byteCounter < byteLimit)) b = str->readByte();
        if (b < 0) {
            b = 0xff;
        } else {
            ++nBytesRead;
            ++byteCounter;
        }
        buf = (buf << 8) | static_cast<uint32_t>(b);
        bufLen += 8;
    }
}

uint32_t JBIG2MmrReader::readBits(int n) {
    uint32_t v = peek(n);
    consume(n);
    return v;
}

int JBIG2MmrReader::read2DMode() {
    const Entry &e = GetTables().mode.e[peek(7)];
    if (!e.len) {
        EmitEngineError(errSyntaxError, str ? str->getPos() : -1, "Bad two dim code in JBIG2 MMR stream");
        return -1;
    }
    consume(e.len);
    return e.value;
}

int JBIG2MmrReader::readRun(bool black) {
    const Tables &t = GetTables();
    int total = 0;
    for (;;) {
        const Entry &e = black ? t.black.e[peek(13)] : t.white.e[peek(12)];
        if (!e.len) {
            EmitEngineError(errSyntaxError, str ? str->getPos() : -1,
                            black ? "Bad black code in JBIG2 MMR stream" : "Bad white code in JBIG2 MMR stream");
            consume(1);
            return 1;
        }
        consume(e.len);
        total = total < kMaxRun ? total + e.value : kMaxRun;
        if (e.value < 64) return total;
    }
}

int JBIG2MmrReader::readWhiteRun() { return readRun(false); }

int JBIG2MmrReader::readBlackRun() { return readRun(true); }

void JBIG2MmrReader::skipTo(int64_t length) {
    bufLen = 0;
    while (byteCounter < length) {
        if (!str || str->readByte() < 0) break;
        ++nBytesRead;
        ++byteCounter;
    }
}
