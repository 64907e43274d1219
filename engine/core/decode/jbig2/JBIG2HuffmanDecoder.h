#pragma once
// The Huffman bit reader of JBIG2 with its code tables: the standard tables
// built in, user tables assembled from code-table segments.
#include <cstdint>

class Stream;

// Range lengths with a meaning of their own.
constexpr int jbig2HuffEnd = -1;    // ends a table
constexpr int jbig2HuffOOB = -2;    // the out-of-band line
constexpr int jbig2HuffLower = -3;  // values below the line's value

struct JBIG2HuffLine {
    int32_t val;
    int prefixLen;
    int rangeLen;
    uint32_t code;
};

// Drops the lines with prefix length 0, sorts the others by prefix length
// (stable) and assigns the canonical codes; lines has room for count + 1
// entries and receives the end line after the kept ones. Gives the number
// of lines kept.
int AssignHuffmanCodes(JBIG2HuffLine *lines, int count);

// The standard tables B.1 to B.15 (n = 1..15), codes assigned, each ended
// by an end line; null for any other n.
const JBIG2HuffLine *JBIG2StandardTable(int n);

class JBIG2HuffReader {
public:
    JBIG2HuffReader() = default;
    void setStream(Stream *s) { str = s; }
    // At most limit bytes are taken (negative: no limit); bits past it read
    // as 1, as at the stream's end.
    void setLimit(int64_t limit) { byteLimit = limit; }
    // Drops the buffered bits.
    void reset() { bufLen = 0; }
    // False for the out-of-band value (also when no line matches).
    bool readInt(const JBIG2HuffLine *table, int32_t *value);
    // n <= 32, most significant first.
    uint32_t readBits(int n);
    int readBit();
    void resetByteCount() { nBytesRead = 0; }
    int64_t getByteCount() const { return nBytesRead; }

private:
    Stream *str = nullptr;
    uint32_t buf = 0;
    int bufLen = 0;
    int64_t nBytesRead = 0;
    int64_t byteLimit = -1;
};
