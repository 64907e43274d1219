#include "core/decode/RowPredictor.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/Memory.h"
#include "core/Stream.h"

RowPredictor::RowPredictor(Stream *filterStream, int pred, int w, int comps, int bpc)
    : filter(filterStream), predictor(pred), width(w), components(comps), bits(bpc) {
    if (width <= 0 || components <= 0 || bits <= 0 || components > 32 || bits > 16 || width >= 0x7fffffff / components)
        return;
    int values = width * components;
    if (values >= 0x7ffffff8 / bits) return;
    pixelBytes = (components * bits + 7) / 8;
    rowSize = static_cast<int>((static_cast<int64_t>(values) * bits + 7) / 8) + pixelBytes;
    // The row size comes from the stream dictionary: a row beyond any real
    // image (16 MiB, millions of pixels) drops the predictor like any other
    // bad parameter, so hostile sizes cost neither memory nor time.
    constexpr int64_t kMaxRow = int64_t(16) << 20;
    row = static_cast<unsigned char *>(tavro::TryAllocArray(rowSize, 1, kMaxRow));
    prev = static_cast<unsigned char *>(tavro::TryAllocArray(rowSize, 1, kMaxRow));
    if (!row || !prev) return;
    valid = true;
    reset();
}

RowPredictor::~RowPredictor() {
    free(row);
    free(prev);
}

void RowPredictor::reset() {
    if (!valid) return;
    memset(row, 0, static_cast<size_t>(rowSize));
    memset(prev, 0, static_cast<size_t>(rowSize));
    readIndex = rowSize;
}

int RowPredictor::readByte() {
    if (readIndex >= rowSize && !readRow()) return -1;
    return row[readIndex++];
}

int RowPredictor::peekByte() {
    if (readIndex >= rowSize && !readRow()) return -1;
    return row[readIndex];
}

int RowPredictor::readBlock(char *buffer, int count) {
    int n = 0;
    while (n < count) {
        if (readIndex >= rowSize && !readRow()) break;
        int chunk = rowSize - readIndex;
        if (chunk > count - n) chunk = count - n;
        memcpy(buffer + n, row + readIndex, static_cast<size_t>(chunk));
        readIndex += chunk;
        n += chunk;
    }
    return n;
}

namespace {

// cur[i] += above[i] for i in [from, end), eight bytes at a time: the low
// seven bits of each byte are added, the top bit is the XOR of both tops
// and the carry, so no carry crosses into the next byte.
void AddRowBytes(unsigned char *cur, const unsigned char *above, int from, int end) {
    constexpr uint64_t kTopBits = 0x8080808080808080ull;
    int i = from;
    for (; i + 8 <= end; i += 8) {
        uint64_t a, b;
        memcpy(&a, cur + i, 8);
        memcpy(&b, above + i, 8);
        const uint64_t sum = ((a & ~kTopBits) + (b & ~kTopBits)) ^ ((a ^ b) & kTopBits);
        memcpy(cur + i, &sum, 8);
    }
    for (; i < end; ++i) cur[i] = static_cast<unsigned char>(cur[i] + above[i]);
}

}  // namespace

bool RowPredictor::readRow() {
    if (!valid) return false;
    int rowPred = predictor;
    if (predictor >= 10) {
        int tag = filter->getRawChar();
        if (tag < 0) return false;
        rowPred = tag + 10;
    }

    // The new row is decoded into the other buffer, so that the previous
    // row stays whole for the byte above and the upper-left byte.
    unsigned char *cur = prev;
    const unsigned char *above = row;
    int end = pixelBytes;
    if (rawReader) {
        int n = rawReader(filter, reinterpret_cast<char *>(cur + pixelBytes), rowSize - pixelBytes);
        end += n > 0 ? n : 0;
    } else {
        for (; end < rowSize; ++end) {
            int c = filter->getRawChar();
            if (c < 0) break;
            cur[end] = static_cast<unsigned char>(c);
        }
    }
    if (end == pixelBytes) return false;
    // A short last row keeps the previous row's bytes.
    memcpy(cur + end, above + end, static_cast<size_t>(rowSize - end));

    const int bpp = pixelBytes;
    switch (rowPred) {
        case 11:  // Sub
            for (int i = bpp; i < end; ++i) cur[i] = static_cast<unsigned char>(cur[i] + cur[i - bpp]);
            break;
        case 12:  // Up
            AddRowBytes(cur, above, bpp, end);
            break;
        case 13:  // Average
            for (int i = bpp; i < end; ++i)
                cur[i] = static_cast<unsigned char>(cur[i] + ((cur[i - bpp] + above[i]) >> 1));
            break;
        case 14:  // Paeth
            for (int i = bpp; i < end; ++i) {
                const int a = cur[i - bpp], b = above[i], c = above[i - bpp];
                const int p = a + b - c;
                const int pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
                const int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                cur[i] = static_cast<unsigned char>(cur[i] + pred);
            }
            break;
        default:  // None, and tags and numbers without a PNG meaning
            break;
    }
    prev = row;
    row = cur;

    if (predictor == 2) undoTiffRow();
    readIndex = pixelBytes;
    return true;
}

void RowPredictor::undoTiffRow() {
    if (bits == 8) {
        for (int i = pixelBytes; i < rowSize; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - components]);
        return;
    }
    if (bits == 16) {
        for (int i = pixelBytes; i + 1 < rowSize; i += 2) {
            const int j = i - 2 * components;
            unsigned sum = ((row[i] << 8) | row[i + 1]) + ((row[j] << 8) | row[j + 1]);
            row[i] = static_cast<unsigned char>(sum >> 8);
            row[i + 1] = static_cast<unsigned char>(sum);
        }
        return;
    }
    if (bits > 8) return;  // depths 9 to 15 have no predictor in PDF: rows stay as they are

    // Packed samples, most significant bit first; each component keeps a
    // running sum that starts at 0 for each row.
    const unsigned mask = (1u << bits) - 1;
    unsigned sums[32] = {0};
    unsigned inBuf = 0, outBuf = 0;
    int inBits = 0, outBits = 0;
    int in = pixelBytes, out = pixelBytes;
    const int values = width * components;
    for (int v = 0, comp = 0; v < values; ++v) {
        if (inBits < bits) {
            inBuf = ((inBuf << 8) | row[in++]) & 0xffff;
            inBits += 8;
        }
        const unsigned sample = (inBuf >> (inBits - bits)) & mask;
        inBits -= bits;
        sums[comp] = (sums[comp] + sample) & mask;
        outBuf = ((outBuf << bits) | sums[comp]) & 0xffff;
        outBits += bits;
        if (outBits >= 8) {
            row[out++] = static_cast<unsigned char>(outBuf >> (outBits - 8));
            outBits -= 8;
        }
        if (++comp == components) comp = 0;
    }
    if (outBits > 0) {
        // Bits after the last sample keep their value.
        const int keep = 8 - outBits;
        const unsigned keepMask = (1u << keep) - 1;
        row[out] = static_cast<unsigned char>(((outBuf << keep) & ~keepMask & 0xff) | (row[out] & keepMask));
    }
}

std::unique_ptr<RowPredictor> RowPredictor::createFor(Stream *filter, int predictor, int columns, int colors, int bits,
                                                      RawReader reader, int params[4]) {
    params[0] = 1;
    params[1] = columns;
    params[2] = colors;
    params[3] = bits;
    if (predictor == 1) return nullptr;
    auto pred = std::make_unique<RowPredictor>(filter, predictor, columns, colors, bits);
    if (!pred->isValid()) return nullptr;
    pred->setRawReader(reader);
    params[0] = predictor;
    return pred;
}
