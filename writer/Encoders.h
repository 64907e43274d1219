#pragma once
// Encoder chains: each encoder transforms what it is given and passes the
// result to the next; a chain ends in a sink that stores the bytes in a
// cached block stream or an output buffer. Deleting the head deletes the
// whole chain, and the stream at its end only when the sink was given it
// to own.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <zlib.h>

class CachedBlockStream;
class XBuffer;

class CEncoder {
public:
    explicit CEncoder(std::unique_ptr<CEncoder> nextA) : next(std::move(nextA)) {}
    virtual ~CEncoder() = default;
    CEncoder(const CEncoder &) = delete;
    CEncoder &operator=(const CEncoder &) = delete;

    // 1 on success.
    virtual int Begin();
    // The count accepted (0 on error).
    virtual int Put(const uint8_t *bytes, int count);
    // Nonzero on success.
    virtual int End();

    CEncoder *getNext() const { return next.get(); }
    int getError() const { return error; }
    int getTotal() const { return total; }

protected:
    std::unique_ptr<CEncoder> next;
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

    CFlateEncoder(std::unique_ptr<CEncoder> next, int level);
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
    CDCTEncoder(std::unique_ptr<CEncoder> next, int width, int height, int quality, int components);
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
    CCITT4Encoder(std::unique_ptr<CEncoder> next, int width, int height);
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
    // Into the caller's stream.
    explicit CBlockCacheWriter(CachedBlockStream *streamA);
    // Into a stream the sink owns until takeStream.
    explicit CBlockCacheWriter(std::unique_ptr<CachedBlockStream> ownedA);
    ~CBlockCacheWriter() override;
    int Put(const uint8_t *bytes, int count) override;
    CachedBlockStream *getStream() const { return stream; }
    // The owned stream, handed to the caller (null when the caller's).
    std::unique_ptr<CachedBlockStream> takeStream();

private:
    CachedBlockStream *stream;
    std::unique_ptr<CachedBlockStream> owned;
};

class CXBufferWriter : public CEncoder {
public:
    explicit CXBufferWriter(XBuffer *bufferA) : CEncoder(nullptr), buffer(bufferA) {}
    int Put(const uint8_t *bytes, int count) override;

private:
    XBuffer *buffer;
};

// A chain into stream, which it owns, begun: the stream's writer alone or,
// with flate, a Flate encoder in front of it (the stream's dictionary then
// gets /Filter /FlateDecode).
std::unique_ptr<CEncoder> OpenStreamEncoder(std::unique_ptr<CachedBlockStream> stream, bool flate);

namespace tavro {
// The last encoder of a chain.
CEncoder *ChainEnd(CEncoder *head);
// The stream at the end of a chain made by OpenStreamEncoder.
CachedBlockStream *ChainStream(CEncoder *chain);
// Ends the chain and deletes it; its stream, or null when the chain failed
// or owned none.
std::unique_ptr<CachedBlockStream> EndChainStream(std::unique_ptr<CEncoder> chain);
}  // namespace tavro
