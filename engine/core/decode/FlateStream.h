#pragma once
// The FlateDecode filter over zlib's inflate, with optional row prediction.
#include "core/Stream.h"

class RowPredictor;

class FlateStream : public FilterStream {
public:
    FlateStream(std::unique_ptr<Stream> source, int predictor, int columns, int colors, int bits);
    ~FlateStream() override;
    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return StreamKind::Flate; }
    void rewind() override;
    void close() override;
    int readByte() override;
    int peekByte() override;
    int getRawChar() override;
    int readBlock(char *buffer, int count) override;
    DynString *makePSFilterText(int level, const char *indent) override;

private:
    struct Inflater;
    static constexpr int kWindowSize = 32768;

    bool fillWindow();
    int readRaw(char *buffer, int count);
    void freeInflater();

    std::unique_ptr<RowPredictor> pred;
    int predParams[4];  // predictor (1 when none), columns, colors, bits
    unsigned char *window = nullptr;
    int readIndex = 0;
    int remain = 0;
    bool eof = true;  // nothing to read before the first rewind
    bool endOfBlock = true;
    std::unique_ptr<Inflater> inflater;
};
