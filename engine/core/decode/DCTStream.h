#pragma once
// The DCTDecode filter over libjpeg's decompressor.
#include "core/Stream.h"

class DCTStream : public FilterStream {
public:
    // colorTransform: the "ColorTransform" parameter, -1 to decide from the
    // image.
    DCTStream(std::unique_ptr<Stream> source, int colorTransform);
    ~DCTStream() override;
    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return StreamKind::DCT; }
    void rewind() override;
    void close() override;
    int readByte() override;
    int peekByte() override;
    int readBlock(char *buffer, int count) override;
    DynString *makePSFilterText(int level, const char *indent) override;
    // kErrorNoDecoder after the decoder could not be set up; it stays set.
    static constexpr int kErrorNoDecoder = 3;
    int getErrorCode() override { return errorCode; }

    struct Decoder;

private:
    bool haveDecoder() const;
    bool nextRow();
    void freeDecoder();

    int colorTransform;
    int errorCode = 0;
    Decoder *dec = nullptr;
};
