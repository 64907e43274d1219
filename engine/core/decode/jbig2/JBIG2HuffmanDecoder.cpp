#include "core/decode/jbig2/JBIG2HuffmanDecoder.h"

#include <algorithm>
#include <vector>

#include "core/Stream.h"

namespace {

struct TableLine {
    int32_t val;
    int prefixLen;
    int rangeLen;
};

constexpr int kOOB = jbig2HuffOOB;
constexpr int kLow = jbig2HuffLower;

// Prefix lengths and ranges of the standard tables; the lower-range line
// holds the highest value it stands for.
const TableLine kB1[] = {{0, 1, 4}, {16, 2, 8}, {272, 3, 16}, {65808, 3, 32}};
const TableLine kB2[] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 3}, {11, 5, 6}, {75, 6, 32}, {0, 6, kOOB}};
const TableLine kB3[] = {{-256, 8, 8}, {0, 1, 0},       {1, 2, 0},   {2, 3, 0},   {3, 4, 3},
                         {11, 5, 6},   {-257, 8, kLow}, {75, 7, 32}, {0, 6, kOOB}};
const TableLine kB4[] = {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 3}, {12, 5, 6}, {76, 5, 32}};
const TableLine kB5[] = {{-255, 7, 8}, {1, 1, 0},  {2, 2, 0},       {3, 3, 0},
                         {4, 4, 3},    {12, 5, 6}, {-256, 7, kLow}, {76, 6, 32}};
const TableLine kB6[] = {{-2048, 5, 10}, {-1024, 4, 9}, {-512, 4, 8},     {-256, 4, 7}, {-128, 5, 6},
                         {-64, 5, 5},    {-32, 4, 5},   {0, 2, 7},        {128, 3, 7},  {256, 3, 8},
                         {512, 4, 9},    {1024, 4, 10}, {-2049, 6, kLow}, {2048, 6, 32}};
const TableLine kB7[] = {{-1024, 4, 9}, {-512, 3, 8}, {-256, 4, 7},  {-128, 5, 6},     {-64, 5, 5},
                         {-32, 4, 5},   {0, 4, 5},    {32, 5, 5},    {64, 5, 6},       {128, 4, 7},
                         {256, 3, 8},   {512, 3, 9},  {1024, 3, 10}, {-1025, 5, kLow}, {2048, 5, 32}};
const TableLine kB8[] = {{-15, 8, 3},    {-7, 9, 1},    {-5, 8, 1},  {-3, 9, 0},  {-2, 7, 0},  {-1, 4, 0},
                         {0, 2, 1},      {2, 5, 0},     {3, 6, 0},   {4, 3, 4},   {20, 6, 1},  {22, 4, 4},
                         {38, 4, 5},     {70, 5, 6},    {134, 5, 7}, {262, 6, 7}, {390, 7, 8}, {646, 6, 10},
                         {-16, 9, kLow}, {1670, 9, 32}, {0, 2, kOOB}};
const TableLine kB9[] = {{-31, 8, 4},   {-15, 9, 2},    {-11, 8, 2},   {-7, 9, 1},  {-5, 7, 1},  {-3, 4, 1},
                         {-1, 3, 1},    {1, 3, 1},      {3, 5, 1},     {5, 6, 1},   {7, 3, 5},   {39, 6, 2},
                         {43, 4, 5},    {75, 4, 6},     {139, 5, 7},   {267, 5, 8}, {523, 6, 8}, {779, 7, 9},
                         {1291, 6, 11}, {-32, 9, kLow}, {3339, 9, 32}, {0, 2, kOOB}};
const TableLine kB10[] = {{-21, 7, 4},    {-5, 8, 0},    {-4, 7, 0},  {-3, 5, 0},  {-2, 2, 2},    {2, 5, 0},
                          {3, 6, 0},      {4, 7, 0},     {5, 8, 0},   {6, 2, 6},   {70, 5, 5},    {102, 6, 5},
                          {134, 6, 6},    {198, 6, 7},   {326, 6, 8}, {582, 6, 9}, {1094, 6, 10}, {2118, 7, 11},
                          {-22, 8, kLow}, {4166, 8, 32}, {0, 2, kOOB}};
const TableLine kB11[] = {{1, 1, 0},  {2, 2, 1},  {4, 4, 0},  {5, 4, 1},  {7, 5, 1},  {9, 5, 2},   {13, 6, 2},
                          {17, 7, 2}, {21, 7, 3}, {29, 7, 4}, {45, 7, 5}, {77, 7, 6}, {141, 7, 32}};
const TableLine kB12[] = {{1, 1, 0},  {2, 2, 0},  {3, 3, 1},  {5, 5, 0},  {6, 5, 1},  {8, 6, 1},  {10, 7, 0},
                          {11, 7, 1}, {13, 7, 2}, {17, 7, 3}, {25, 7, 4}, {41, 8, 5}, {73, 8, 32}};
const TableLine kB13[] = {{1, 1, 0},  {2, 3, 0},  {3, 4, 0},  {4, 5, 0},  {5, 4, 1},  {7, 3, 3},   {15, 6, 1},
                          {17, 6, 2}, {21, 6, 3}, {29, 6, 4}, {45, 6, 5}, {77, 7, 6}, {141, 7, 32}};
const TableLine kB14[] = {{-2, 3, 0}, {-1, 3, 0}, {0, 1, 0}, {1, 3, 0}, {2, 3, 0}};
const TableLine kB15[] = {{-24, 7, 4}, {-8, 6, 2}, {-4, 5, 1}, {-2, 4, 0}, {-1, 3, 0},     {0, 1, 0},  {1, 3, 0},
                          {2, 4, 0},   {3, 5, 1},  {5, 6, 2},  {9, 7, 4},  {-25, 7, kLow}, {25, 7, 32}};

struct StandardTables {
    std::vector<JBIG2HuffLine> tables[16];
    StandardTables() {
        const struct {
            const TableLine *lines;
            int count;
        } src[16] = {
            {nullptr, 0},
            {kB1, int(std::size(kB1))},
            {kB2, int(std::size(kB2))},
            {kB3, int(std::size(kB3))},
            {kB4, int(std::size(kB4))},
            {kB5, int(std::size(kB5))},
            {kB6, int(std::size(kB6))},
            {kB7, int(std::size(kB7))},
            {kB8, int(std::size(kB8))},
            {kB9, int(std::size(kB9))},
            {kB10, int(std::size(kB10))},
            {kB11, int(std::size(kB11))},
            {kB12, int(std::size(kB12))},
            {kB13, int(std::size(kB13))},
            {kB14, int(std::size(kB14))},
            {kB15, int(std::size(kB15))},
        };
        for (int n = 1; n < 16; ++n) {
            std::vector<JBIG2HuffLine> &t = tables[n];
            t.resize(static_cast<size_t>(src[n].count) + 1);
            for (int i = 0; i < src[n].count; ++i)
                t[i] = {src[n].lines[i].val, src[n].lines[i].prefixLen, src[n].lines[i].rangeLen, 0};
            AssignHuffmanCodes(t.data(), src[n].count);
        }
    }
};

}  // namespace

int AssignHuffmanCodes(JBIG2HuffLine *lines, int count) {
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (lines[i].prefixLen > 0) lines[kept++] = lines[i];
    std::stable_sort(lines, lines + kept,
                     [](const JBIG2HuffLine &x, const JBIG2HuffLine &y) { return x.prefixLen < y.prefixLen; });
    uint32_t code = 0;
    int len = 0;
    for (int i = 0; i < kept; ++i) {
        if (i > 0) ++code;
        const int grow = lines[i].prefixLen - len;
        // Codes longer than 32 bits keep their low bits.
        code = grow >= 32 ? 0 : code << grow;
        len = lines[i].prefixLen;
        lines[i].code = code;
    }
    lines[kept] = {0, 0, jbig2HuffEnd, 0};
    return kept;
}

const JBIG2HuffLine *JBIG2StandardTable(int n) {
    static const StandardTables tables;
    if (n < 1 || n > 15) return nullptr;
    return tables.tables[n].data();
}

int JBIG2HuffReader::readBit() {
    if (bufLen == 0) {
        int b = -1;
        if (str && (byteLimit < 0 || nBytesRead < byteLimit)) b = str->readByte();
        if (b < 0) {
            b = 0xff;
        } else {
            ++nBytesRead;
        }
        buf = static_cast<uint32_t>(b);
        bufLen = 8;
    }
    --bufLen;
    return static_cast<int>((buf >> bufLen) & 1);
}

uint32_t JBIG2HuffReader::readBits(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 1) | static_cast<uint32_t>(readBit());
    return v;
}

bool JBIG2HuffReader::readInt(const JBIG2HuffLine *table, int32_t *value) {
    uint32_t code = 0;
    int len = 0;
    for (const JBIG2HuffLine *line = table; line->rangeLen != jbig2HuffEnd; ++line) {
        while (len < line->prefixLen) {
            code = (code << 1) | static_cast<uint32_t>(readBit());
            ++len;
        }
        if (code != line->code) continue;
        if (line->rangeLen == jbig2HuffOOB) return false;
        if (line->rangeLen == jbig2HuffLower) {
            *value = static_cast<int32_t>(static_cast<uint32_t>(line->val) - readBits(32));
            return true;
        }
        uint32_t offset = 0;
        if (line->rangeLen > 0) {
            // Range bits beyond 32 only keep the stream in step.
            for (int extra = line->rangeLen - 32; extra > 0; --extra) readBit();
            offset = readBits(line->rangeLen < 32 ? line->rangeLen : 32);
        }
        *value = static_cast<int32_t>(static_cast<uint32_t>(line->val) + offset);
        return true;
    }
    return false;
}
