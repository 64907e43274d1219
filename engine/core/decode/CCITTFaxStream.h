#pragma once
// The CCITTFaxDecode filter: ITU-T T.4 (one- and two-dimensional) and T.6
// bi-level data to packed rows, one bit per pixel, most significant first.
#include <cstdint>

#include "core/Stream.h"

namespace tavro {
struct CCITTCodeEntry;
}

class CCITTFaxStream : public FilterStream {
public:
    // k < 0: pure two-dimensional (Group 4); 0: one-dimensional; > 0: mixed.
    CCITTFaxStream(std::unique_ptr<Stream> source, int k, bool endOfLine, bool byteAlign, int columns, int rows,
                   bool endOfBlock, bool blackIs1);
    ~CCITTFaxStream() override;
    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return StreamKind::CCITTFax; }
    void rewind() override;
    int readByte() override;
    int peekByte() override;
    int readBlock(char *buffer, int count) override;
    DynString *makePSFilterText(int level, const char *indent) override;

    int getColumns() const { return columns; }
    bool getEndOfLine() const { return endOfLine; }

private:
    // Gives true when a row is ready at output position 0.
    bool readRow();
    bool decodeRow();
    void decode2DRow();
    void decode1DRow();
    bool finishRow();

    int lookBits(int n);
    void eatBits(int n);
    // The value of the next code of table (indexed by the next width bits),
    // -1 at the end of the data, -2 when the bits begin no code (*code
    // then holds the bits looked at).
    int readCode(const tavro::CCITTCodeEntry *table, int width, int *code);
    int getWhiteCode();
    int getBlackCode();
    int getTwoDimCode();
    int readRun(bool black);
    void addPixels(int64_t a1, int blackPixels);
    void addPixelsNeg(int64_t a1, int blackPixels);
    void countError() { ++errorCount; }
    int refAt(int i) const { return i >= 0 && i < columns + 3 ? refLine[i] : columns; }
    // The output byte at the current position; idx receives the coding-line
    // index reached.
    int computeByte(int *idx) const;

    int encoding;
    bool endOfLine;
    bool byteAlign;
    int columns;
    int rows;
    bool endOfBlock;
    bool blackIs1;
    int outputMask;
    bool eof = true;
    bool nextLine2D = false;
    int row = 0;
    uint32_t inputBuf = 0;
    int inputBits = 0;
    int *codingLine = nullptr;
    int *refLine = nullptr;
    int outputBits = 0;  // column of the next output pixel
    int outIndex = 0;    // coding-line element at or after that column
    int a0i = 0;
    bool rowError = false;
    int errorCount = 0;
};
