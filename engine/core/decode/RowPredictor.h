#pragma once
// Undoes the PNG and TIFF row predictors for the LZW and Flate decoders,
// reading the filter's output before prediction through getRawChar.
#include <cstdint>
#include <memory>

class Stream;

class RowPredictor {
public:
    RowPredictor(Stream *filter, int predictor, int width, int components, int bits);
    ~RowPredictor();
    RowPredictor(const RowPredictor &) = delete;
    RowPredictor &operator=(const RowPredictor &) = delete;

    // False for parameters out of range: the filter then drops the
    // predictor and delivers the rows as they are.
    bool isValid() const { return valid; }
    // A block reader of the filter's bytes before prediction, used in place
    // of one getRawChar call per byte.
    using RawReader = int (*)(Stream *filter, char *buffer, int count);
    void setRawReader(RawReader reader) { rawReader = reader; }
    // The predictor a filter reads through, or null when it names none or
    // its parameters are invalid. params records what the filter passes on
    // when duplicated: the predictor in use (1 for none), columns, colors
    // and bits.
    static std::unique_ptr<RowPredictor> createFor(Stream *filter, int predictor, int columns, int colors, int bits,
                                                   RawReader reader, int params[4]);
    void reset();
    int readByte();
    int peekByte();
    int readBlock(char *buffer, int count);

private:
    bool readRow();
    void undoTiffRow();

    Stream *filter;
    RawReader rawReader = nullptr;
    int predictor;
    int width;
    int components;
    int bits;
    int pixelBytes = 0;
    int rowSize = 0;
    unsigned char *row = nullptr;   // the current row; the first pixelBytes stay 0
    unsigned char *prev = nullptr;  // the row before, and the next row's space
    int readIndex = 0;
    bool valid = false;
};
