#include "core/MemStream.h"

#include <cstdlib>
#include <cstring>

#include "core/EngineError.h"
#include "core/Memory.h"

// ------------------------------------------------------------- MemStream

MemStream::MemStream(char *buffer, int startA, int lengthA, PDFValue dictValue, bool freeBuffer)
    : BaseStream(dictValue), buf(buffer), origin(startA), start(startA), length(lengthA > 0 ? lengthA : 0),
      needFree(freeBuffer) {
    bufEnd = buf + start + length;
    bufPtr = buf + start;
}

MemStream::~MemStream() {
    if (needFree) free(buf);
}

std::unique_ptr<Stream> MemStream::duplicate() {
    PDFValue d;
    dict.copyTo(&d);
    if (!needFree) return std::make_unique<MemStream>(buf, start, length, d, false);
    // The copy outlives this stream's buffer only with bytes of its own.
    char *copy = static_cast<char *>(AllocMem(length));
    if (length > 0) memcpy(copy, buf + start, static_cast<size_t>(length));
    return std::make_unique<MemStream>(copy, 0, length, d, true);
}

int MemStream::readBlock(char *buffer, int count) {
    if (count <= 0) return 0;
    int64_t left = bufEnd - bufPtr;
    int n = count < left ? count : static_cast<int>(left);
    if (n > 0) {
        memcpy(buffer, bufPtr, static_cast<size_t>(n));
        bufPtr += n;
    }
    return n;
}

void MemStream::setPos(int64_t pos, int direction) {
    int64_t p = direction >= 0 ? pos : int64_t(start) + length - pos;
    if (p < start)
        p = start;
    else if (p > int64_t(start) + length)
        p = int64_t(start) + length;
    bufPtr = buf + p;
}

void MemStream::moveStart(int64_t delta) {
    // Kept inside the part of the buffer this stream was given.
    if (delta < origin - start) delta = origin - start;
    if (delta > length) delta = length;
    start += int(delta);
    length -= int(delta);
    bufPtr = buf + start;
}

std::unique_ptr<Stream> MemStream::makeSubStream(int64_t startA, bool limited, int64_t lengthA, PDFValue dictValue) {
    const int64_t end = int64_t(start) + length;
    int64_t newStart = startA < origin ? origin : (startA > end ? end : startA);
    int64_t newLength = end - newStart;
    if (limited && lengthA < newLength) newLength = lengthA > 0 ? lengthA : 0;
    return std::make_unique<MemStream>(buf, static_cast<int>(newStart), static_cast<int>(newLength), dictValue, false);
}

// ----------------------------------------------------------- EmbedStream

EmbedStream::EmbedStream(Stream *source, PDFValue dictValue, bool limitedA, int64_t lengthA)
    : BaseStream(dictValue), str(source), limited(limitedA), length(lengthA) {}

std::unique_ptr<Stream> EmbedStream::duplicate() {
    PDFValue d;
    dict.copyTo(&d);
    return std::make_unique<EmbedStream>(str, d, limited, length);
}

int EmbedStream::readByte() {
    if (limited && length <= 0) return -1;
    int c = str->readByte();
    if (c >= 0 && limited) --length;
    return c;
}

int EmbedStream::peekByte() {
    if (limited && length <= 0) return -1;
    return str->peekByte();
}

int EmbedStream::readBlock(char *buffer, int count) {
    if (count <= 0) return 0;
    if (limited) {
        if (count > length) count = int(length);
        if (count <= 0) return 0;
    }
    int n = str->readBlock(buffer, count);
    if (limited && n > 0) length -= n;
    return n;
}

void EmbedStream::setPos(int64_t pos, int direction) {
    (void)pos;
    (void)direction;
    EmitEngineError(errInternal, -1, "Called setPos() on EmbedStream");
}

std::unique_ptr<Stream> EmbedStream::makeSubStream(int64_t startA, bool limitedA, int64_t lengthA, PDFValue dictValue) {
    (void)startA;
    (void)limitedA;
    (void)lengthA;
    dictValue.clear();
    EmitEngineError(errInternal, -1, "Called makeSubStream() on EmbedStream");
    return nullptr;
}

int64_t EmbedStream::getStart() {
    EmitEngineError(errInternal, -1, "Called getStart() on EmbedStream");
    return 0;
}

void EmbedStream::moveStart(int64_t delta) {
    (void)delta;
    EmitEngineError(errInternal, -1, "Called moveStart() on EmbedStream");
}
