#pragma once
// The engine's byte streams. A stream either holds raw data (BaseStream and
// its subclasses) or decodes another stream that it owns (FilterStream and
// the decoding filters). Readers call rewind, then readByte / peekByte /
// readBlock (bytes 0..255, -1 at the end), then close; a stream may be
// rewound again after close.
#include <cstdint>
#include <memory>

#include "core/PDFValue.h"

class BaseStream;
class DynString;
class PDFDict;

// Codes answered by Stream::getKind.
struct StreamKind {
    enum : int {
        File = 0,
        ASCIIHex = 1,
        ASCII85 = 2,
        LZW = 3,
        RunLength = 4,
        CCITTFax = 5,
        DCT = 6,
        Flate = 7,
        JBIG2 = 8,
        JPX = 9,
        Memory = 10,
        CachedBlock = 11,
        Network = 12,
    };
};

class Stream {
public:
    Stream() = default;
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;
    virtual ~Stream() {}

    // A new stream of the same class over the same data, at the start.
    virtual std::unique_ptr<Stream> duplicate() = 0;
    virtual int getKind() = 0;
    // True for data embedded in a content stream (inline images): decoders
    // then read one byte at a time so they never pass the image's end.
    virtual bool isInlineData() { return false; }
    virtual void rewind() = 0;
    virtual void close() {}
    virtual int readByte() = 0;
    virtual int peekByte() = 0;
    // The next decoded byte before row prediction (LZW and Flate only).
    virtual int getRawChar();
    // Stores up to count bytes; gives the number stored (0 at the end).
    virtual int readBlock(char *buffer, int count);
    // One line without its end (LF, CR or CR LF), NUL-terminated; null at
    // the end of the data or for a negative size.
    virtual char *readLine(char *buffer, int size);
    virtual int skipBytes(int count);
    // Positions are 64-bit: files of 2 GiB and more are read whole.
    virtual int64_t getPos() = 0;
    // A negative direction counts pos from the end of the data.
    virtual void setPos(int64_t pos, int direction = 0) = 0;
    // PostScript code that decodes this stream (a new string), or null when
    // the level is too low or the filter has no PostScript counterpart.
    virtual DynString *makePSFilterText(int level, const char *indent);
    virtual bool isBinaryData(bool last = true) = 0;
    virtual BaseStream *getBaseStream() = 0;
    virtual Stream *getUndecodedStream() = 0;
    virtual PDFDict *getDict() = 0;
    virtual bool isEncodingStream() { return false; }
    virtual void queryImageParams(int *bitsPerComponent, int *colorSpaceMode) {
        (void)bitsPerComponent;
        (void)colorSpaceMode;
    }
    virtual Stream *getSource() { return nullptr; }
    // The integer "Length" of the dictionary, else 0.
    virtual int64_t getLength();
    virtual int getErrorCode() { return 0; }
    virtual const char *getErrorText() { return ""; }
    virtual void setError(int code, const char *text) {
        (void)code;
        (void)text;
    }

    // Wraps str in the decoding filters that dict's "Filter" (or "F") names,
    // with "DecodeParms" (or "DP"); gives the outermost stream, which owns
    // str. recursion goes to every reference resolution.
    static std::unique_ptr<Stream> buildFilterChain(std::unique_ptr<Stream> str, PDFDict *dict, int recursion = 0);
    // One filter over source; params is this filter's decode parameters
    // (anything but a dictionary counts as absent). Unknown names give an
    // EOFStream over the source.
    static std::unique_ptr<Stream> makeFilter(const char *name, std::unique_ptr<Stream> source, const PDFValue *params,
                                              int recursion = 0);
};

// A stream over raw data; holds the stream dictionary value, which it takes
// over from its creator and clears when destroyed.
class BaseStream : public Stream {
public:
    explicit BaseStream(PDFValue dictValue) : dict(dictValue) {}
    ~BaseStream() override;

    bool isBinaryData(bool last = true) override { return last; }
    BaseStream *getBaseStream() override { return this; }
    Stream *getUndecodedStream() override { return this; }
    PDFDict *getDict() override;

    // A new stream over part of the same data; takes over dictValue.
    virtual std::unique_ptr<Stream> makeSubStream(int64_t start, bool limited, int64_t length, PDFValue dictValue) = 0;
    virtual DynString *getFileName() { return nullptr; }
    virtual int64_t getStart() = 0;
    virtual void moveStart(int64_t delta) = 0;
    virtual bool canRewrite() { return false; }
    // Replaces the data from pos on with the bytes of source.
    virtual bool rewriteFrom(int64_t pos, Stream *source) {
        (void)pos;
        (void)source;
        return false;
    }
    // Writes this stream's bytes (at most maxCount when above 0), then all
    // of append when given, to the file at path (UTF-8), which is replaced
    // atomically: a failed save leaves it as it was.
    virtual bool saveToFile(const DynString *path, int64_t maxCount, Stream *append);

    // The stored dictionary value (not a copy).
    PDFValue *getDictValue() { return &dict; }

protected:
    PDFValue dict;
};

// A stream that decodes another; owns its source, so destroying the
// outermost stream of a chain destroys the whole chain.
class FilterStream : public Stream {
public:
    explicit FilterStream(std::unique_ptr<Stream> source) : str(std::move(source)) {}
    ~FilterStream() override;

    void close() override;
    int64_t getPos() override;
    void setPos(int64_t pos, int direction = 0) override;
    bool isBinaryData(bool last = true) override;
    BaseStream *getBaseStream() override;
    Stream *getUndecodedStream() override;
    PDFDict *getDict() override;
    Stream *getSource() override { return str.get(); }

protected:
    std::unique_ptr<Stream> str;
};

// Always at its end: stands in for a filter that cannot be made.
class EOFStream : public FilterStream {
public:
    explicit EOFStream(std::unique_ptr<Stream> source) : FilterStream(std::move(source)) {}
    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return StreamKind::Memory; }
    void rewind() override {}
    int readByte() override { return -1; }
    int peekByte() override { return -1; }
    int readBlock(char *buffer, int count) override;
    DynString *makePSFilterText(int level, const char *indent) override;
    bool isBinaryData(bool last = true) override;
};

// A look-ahead of a fixed number of source bytes (-1 past the end).
class BufStream : public FilterStream {
public:
    BufStream(std::unique_ptr<Stream> source, int lookAhead);
    ~BufStream() override;
    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return StreamKind::Memory; }
    void rewind() override;
    int readByte() override;
    int peekByte() override;
    DynString *makePSFilterText(int level, const char *indent) override;
    // The look-ahead entry i (0 is the next byte), -1 past the end or out
    // of range.
    int lookByte(int i) const;

private:
    int *buf;
    int bufSize;
};

namespace tavro {
// The PostScript text of a filter: the source's text, then indent and code;
// null when the source has none.
DynString *AppendPSFilterCode(Stream *source, int level, const char *indent, const char *code);
}  // namespace tavro

namespace tavro {

// Offsets and lengths beyond the 32-bit range of integer objects come from
// the lexer as reals: a value is an offset when it is an integer, or a real
// without a fraction, from 0 up to kMaxFileOffset.
constexpr int64_t kMaxFileOffset = int64_t(1) << 50;  // 1 PiB, exact in a double
bool FileOffsetOf(const PDFValue &value, int64_t *out);

}  // namespace tavro
