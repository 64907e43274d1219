#pragma once
// Streams over bytes in memory, and over a bounded part of another stream.
#include "core/Stream.h"

class MemStream : public BaseStream {
public:
    // Reads buffer[start, start + length); frees the buffer (with free())
    // when destroyed if freeBuffer is set. Takes over dictValue.
    MemStream(char *buffer, int start, int length, PDFValue dictValue, bool freeBuffer);
    ~MemStream() override;

    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return StreamKind::Memory; }
    void rewind() override { bufPtr = buf + start; }
    int readByte() override { return bufPtr < bufEnd ? (*bufPtr++ & 0xff) : -1; }
    int peekByte() override { return bufPtr < bufEnd ? (*bufPtr & 0xff) : -1; }
    int readBlock(char *buffer, int count) override;
    int64_t getPos() override { return bufPtr - buf; }
    void setPos(int64_t pos, int direction = 0) override;
    int64_t getLength() override { return length; }

    // A part from start on; bytes before a moved start (those in front of
    // a document's header) stay reachable, bytes before the start this
    // stream was made with do not.
    std::unique_ptr<Stream> makeSubStream(int64_t start, bool limited, int64_t length, PDFValue dictValue) override;
    int64_t getStart() override { return start; }
    void moveStart(int64_t delta) override;

private:
    char *buf;
    // The start the stream was made with, and the current one.
    int origin;
    int start;
    int length;
    char *bufEnd;
    char *bufPtr;
    bool needFree;
};

// Reads another stream in place (not owned), limited to a number of bytes:
// the members of an object stream.
class EmbedStream : public BaseStream {
public:
    EmbedStream(Stream *source, PDFValue dictValue, bool limited, int64_t length);

    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return str->getKind(); }
    bool isInlineData() override { return true; }
    // The source is positioned by its owner: rewind and close leave it.
    void rewind() override {}
    void close() override {}
    int readByte() override;
    int peekByte() override;
    int readBlock(char *buffer, int count) override;
    int64_t getPos() override { return str->getPos(); }
    void setPos(int64_t pos, int direction = 0) override;

    std::unique_ptr<Stream> makeSubStream(int64_t start, bool limited, int64_t length, PDFValue dictValue) override;
    int64_t getStart() override;
    void moveStart(int64_t delta) override;

private:
    Stream *str;
    bool limited;
    int64_t length;
};
