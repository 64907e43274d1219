#pragma once
// Encoder chains: each encoder transforms what it is given and passes the
// result to the next; a chain ends in a sink that stores the bytes in a
// cached block stream or an output buffer. Deleting the head deletes the
// whole chain, never the stream or buffer at its end.
#include <cstdint>
#include <memory>
#include <vector>

#include <zlib.h>

class CachedBlockStream;
class XBuffer;

class CEncoder {
public:
    explicit CEncoder(CEncoder *nextA) : next(nextA) {}
    virtual ~CEncoder() { delete next; }
    CEncoder(const CEncoder &) = delete;
    CEncoder &operator=(const CEncoder &) = delete;

    // 1 on success.
    virtual int Begin();
    // The count accepted (0 on error).
    virtual int Put(const uint8_t *bytes, int count);
    // Nonzero on success.
    virtual int End();

    CEncoder *getNext() const { return next; }
    int getError() const { return error; }
    int getTotal() const { return total; }

protected:
    CEncoder *next;
    bool started = false;
    int32_t total = 0;
    int32_t error = 0;
};

// Deflate through zlib. Levels 0, 1 and 9 are kept; others mean the
// library's default.
class CFlateEncoder : public CEncoder {
public:
    enum { ErrShortPut = 1, ErrDeflate = 2, ErrShortEnd = 3, ErrFinish = 4 };
    static constexpr int kOutputBlock = 10240;

    CFlateEncoder(CEncoder *next, int level);
    ~CFlateEncoder() override;
    int Begin() override;
    int Put(const uint8_t *bytes, int count) override;
    int End() override;

private:
    bool passOn(int count, int errorCode);

    std::unique_ptr<z_stream> zs;
    std::vector<uint8_t> out;
    int level;
};

// Gathers bytes into whole rows of rowLength bytes for the image encoders.
class RowGatherer {
public:
    void reset(int rowLength);
    // Calls row(ptr) for every whole row in the input (without copying
    // where the input holds whole rows).
    template <class F>
    void put(const uint8_t *bytes, int count, F row);
    // The partial row, zero-filled, when one is pending.
    const uint8_t *pendingRow();

private:
    std::vector<uint8_t> line;
    int length = 0;
    int fill = 0;
};

// Baseline JPEG through libjpeg: 1 component gray, 4 CMYK, anything else
// RGB with 3 components.
class CDCTEncoder : public CEncoder {
public:
    CDCTEncoder(CEncoder *next, int width, int height, int quality, int components);
    ~CDCTEncoder() override;
    int Begin() override;
    int Put(const uint8_t *bytes, int count) override;
    int End() override;

    struct Impl;

private:
    int width, height, quality, components, lineLength;
    RowGatherer rows;
    std::unique_ptr<Impl> impl;
};

// CCITT Group 4 of 1-bit rows (white is 0) through an in-memory TIFF; the
// strip data is passed on at End.
class CCITT4Encoder : public CEncoder {
public:
    CCITT4Encoder(CEncoder *next, int width, int height);
    ~CCITT4Encoder() override;
    int Begin() override;
    int Put(const uint8_t *bytes, int count) override;
    int End() override;

private:
    void closeTiff();

    void *tiff = nullptr;  // TIFF *
    std::unique_ptr<XBuffer> memory;
    int width, height;
    int photometric = 0;
    int scanLineSize = 0;
    int row = 0;
    RowGatherer rows;
};

// Sinks.
class CBlockCacheWriter : public CEncoder {
public:
    explicit CBlockCacheWriter(CachedBlockStream *streamA) : CEncoder(nullptr), stream(streamA) {}
    int Put(const uint8_t *bytes, int count) override;
    CachedBlockStream *getStream() const { return stream; }

private:
    CachedBlockStream *stream;
};

class CXBufferWriter : public CEncoder {
public:
    explicit CXBufferWriter(XBuffer *bufferA) : CEncoder(nullptr), buffer(bufferA) {}
    int Put(const uint8_t *bytes, int count) override;

private:
    XBuffer *buffer;
};

namespace tavro {
// The last encoder of a chain.
CEncoder *ChainEnd(CEncoder *head);
}  // namespace tavro
