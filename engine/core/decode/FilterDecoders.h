#pragma once
// The ASCIIHex, ASCII85, LZW and RunLength decoding filters.
#include "core/Stream.h"

class RowPredictor;

class ASCIIHexStream : public FilterStream {
public:
    explicit ASCIIHexStream(std::unique_ptr<Stream> source) : FilterStream(std::move(source)) {}
    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return StreamKind::ASCIIHex; }
    void rewind() override;
    int readByte() override;
    int peekByte() override;
    DynString *makePSFilterText(int level, const char *indent) override;
    bool isBinaryData(bool last = true) override;

private:
    int held = -1;  // the decoded byte kept for peekByte
    bool eof = false;
};

class ASCII85Stream : public FilterStream {
public:
    explicit ASCII85Stream(std::unique_ptr<Stream> source) : FilterStream(std::move(source)) {}
    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return StreamKind::ASCII85; }
    void rewind() override;
    int readByte() override;
    int peekByte() override;
    DynString *makePSFilterText(int level, const char *indent) override;
    bool isBinaryData(bool last = true) override;

private:
    bool decodeGroup();

    int chars[5] = {0, 0, 0, 0, 0};
    unsigned char bytes[4] = {0, 0, 0, 0};
    int index = 0;
    int count = 0;
    bool eof = false;
};

class LZWStream : public FilterStream {
public:
    LZWStream(std::unique_ptr<Stream> source, int predictor, int columns, int colors, int bits, int earlyChange);
    ~LZWStream() override;
    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return StreamKind::LZW; }
    void rewind() override;
    int readByte() override;
    int peekByte() override;
    int getRawChar() override;
    int readBlock(char *buffer, int count) override;
    DynString *makePSFilterText(int level, const char *indent) override;

private:
    static constexpr int kTableSize = 4097;
    struct Entry {
        int length;
        int head;
        unsigned char tail;
    };

    int readRaw(char *buffer, int count);
    bool processNextCode();
    void clearTable();
    int getCode();

    std::unique_ptr<RowPredictor> pred;
    int predParams[4];  // predictor, columns, colors, bits
    int early;
    bool eof = false;
    unsigned inputBuf = 0;
    int inputBits = 0;
    Entry table[kTableSize];
    int nextCode = 258;
    int nextBits = 9;
    int prevCode = 0;
    int newChar = 0;
    unsigned char seqBuf[kTableSize];
    int seqLength = 0;
    int seqIndex = 0;
    bool first = true;
};

class RunLengthStream : public FilterStream {
public:
    explicit RunLengthStream(std::unique_ptr<Stream> source) : FilterStream(std::move(source)) {}
    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return StreamKind::RunLength; }
    void rewind() override;
    int readByte() override;
    int peekByte() override;
    int readBlock(char *buffer, int count) override;
    DynString *makePSFilterText(int level, const char *indent) override;

private:
    bool fillBuf();

    unsigned char buf[128];
    int bufPos = 0;
    int bufEnd = 0;
    bool eof = false;
};
