#include "core/decode/FilterDecoders.h"

#include <cstring>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/HexDigit.h"
#include "core/decode/RowPredictor.h"

namespace {

bool IsHexSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsPDFSpace(int c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

}  // namespace

// -------------------------------------------------------- ASCIIHexStream

std::unique_ptr<Stream> ASCIIHexStream::duplicate() { return std::make_unique<ASCIIHexStream>(str->duplicate()); }

void ASCIIHexStream::rewind() {
    str->rewind();
    held = -1;
    eof = false;
}

int ASCIIHexStream::readByte() {
    int c = peekByte();
    held = -1;
    return c;
}

int ASCIIHexStream::peekByte() {
    if (held >= 0) return held;
    if (eof) return -1;
    int c1, c2;
    do {
        c1 = str->readByte();
    } while (IsHexSpace(c1));
    if (c1 == '>') {
        eof = true;
        return -1;
    }
    do {
        c2 = str->readByte();
    } while (IsHexSpace(c2));
    if (c2 == '>') {
        eof = true;
        c2 = '0';
    }

    int x;
    int d1 = tavro::HexDigitValue(c1);
    if (d1 >= 0) {
        x = d1 << 4;
    } else if (c1 < 0) {
        eof = true;
        x = 0;
    } else {
        EmitEngineError(errSyntaxError, getPos(), "Illegal character <{0:02x}> in ASCIIHex stream", c1);
        x = 0;
    }
    int d2 = tavro::HexDigitValue(c2);
    if (d2 >= 0) {
        x += d2;
    } else if (c2 < 0) {
        eof = true;
        x = 0;
    } else {
        EmitEngineError(errSyntaxError, getPos(), "Illegal character <{0:02x}> in ASCIIHex stream", c2);
    }
    held = x & 0xff;
    return held;
}

DynString *ASCIIHexStream::makePSFilterText(int level, const char *indent) {
    if (level < 2) return nullptr;
    return tavro::AppendPSFilterCode(str.get(), level, indent, "/ASCIIHexDecode filter\n");
}

bool ASCIIHexStream::isBinaryData(bool last) {
    (void)last;
    return str->isBinaryData(false);
}

// --------------------------------------------------------- ASCII85Stream

std::unique_ptr<Stream> ASCII85Stream::duplicate() { return std::make_unique<ASCII85Stream>(str->duplicate()); }

void ASCII85Stream::rewind() {
    str->rewind();
    index = count = 0;
    eof = false;
}

bool ASCII85Stream::decodeGroup() {
    index = count = 0;
    if (eof) return false;
    int c;
    do {
        c = str->readByte();
    } while (IsPDFSpace(c));
    if (c == '~' || c < 0) {
        eof = true;
        return false;
    }
    if (c == 'z') {
        memset(bytes, 0, 4);
        count = 4;
        return true;
    }
    chars[0] = c;
    int k = 1;
    for (; k < 5; ++k) {
        do {
            c = str->readByte();
        } while (IsPDFSpace(c));
        if (c == '~' || c < 0) break;
        chars[k] = c;
    }
    count = k - 1;
    if (k < 5) {
        // A short last group counts its missing places as 'u'.
        for (; k < 5; ++k) chars[k] = 'u';
        eof = true;
    }
    uint32_t t = 0;
    for (int i = 0; i < 5; ++i) t = t * 85 + static_cast<uint32_t>(chars[i] - 33);
    for (int i = 3; i >= 0; --i) {
        bytes[i] = static_cast<unsigned char>(t);
        t >>= 8;
    }
    return count > 0;
}

int ASCII85Stream::peekByte() {
    if (index >= count && !decodeGroup()) return -1;
    return bytes[index];
}

int ASCII85Stream::readByte() {
    int c = peekByte();
    if (c >= 0) ++index;
    return c;
}

DynString *ASCII85Stream::makePSFilterText(int level, const char *indent) {
    if (level < 2) return nullptr;
    return tavro::AppendPSFilterCode(str.get(), level, indent, "/ASCII85Decode filter\n");
}

bool ASCII85Stream::isBinaryData(bool last) {
    (void)last;
    return str->isBinaryData(false);
}

// ------------------------------------------------------------- LZWStream

LZWStream::LZWStream(std::unique_ptr<Stream> source, int predictor, int columns, int colors, int bits, int earlyChange)
    : FilterStream(std::move(source)), early(earlyChange) {
    pred = RowPredictor::createFor(
        this, predictor, columns, colors, bits,
        [](Stream *self, char *buffer, int count) { return static_cast<LZWStream *>(self)->readRaw(buffer, count); },
        predParams);
    memset(table, 0, sizeof table);
    memset(seqBuf, 0, sizeof seqBuf);
    clearTable();
}

LZWStream::~LZWStream() = default;

std::unique_ptr<Stream> LZWStream::duplicate() {
    return std::make_unique<LZWStream>(str->duplicate(), predParams[0], predParams[1], predParams[2], predParams[3],
                                       early);
}

void LZWStream::rewind() {
    str->rewind();
    if (pred) pred->reset();
    eof = false;
    inputBuf = 0;
    inputBits = 0;
    clearTable();
}

void LZWStream::clearTable() {
    nextCode = 258;
    nextBits = 9;
    seqIndex = seqLength = 0;
    first = true;
}

int LZWStream::getCode() {
    while (inputBits < nextBits) {
        int c = str->readByte();
        if (c < 0) return -1;
        inputBuf = (inputBuf << 8) | static_cast<unsigned>(c);
        inputBits += 8;
    }
    int code = static_cast<int>((inputBuf >> (inputBits - nextBits)) & ((1u << nextBits) - 1));
    inputBits -= nextBits;
    return code;
}

bool LZWStream::processNextCode() {
    if (eof) return false;
    int code;
    for (;;) {
        code = getCode();
        if (code < 0 || code == 257) {
            eof = true;
            return false;
        }
        if (code != 256) break;
        clearTable();
    }
    if (nextCode >= kTableSize) {
        EmitEngineError(errSyntaxError, getPos(), "Bad LZW stream - expected clear-table code");
        clearTable();
    }
    const int nextLength = seqLength + 1;
    if (code < 256) {
        seqBuf[0] = static_cast<unsigned char>(code);
        seqLength = 1;
    } else if (code < nextCode) {
        seqLength = table[code].length;
        int j = code;
        for (int i = seqLength - 1; i > 0; --i) {
            seqBuf[i] = table[j].tail;
            j = table[j].head;
        }
        seqBuf[0] = static_cast<unsigned char>(j);
    } else if (code == nextCode) {
        // The sequence just sent plus its own first byte.
        if (seqLength >= kTableSize) seqLength = kTableSize - 1;
        seqBuf[seqLength] = static_cast<unsigned char>(newChar);
        ++seqLength;
    } else {
        EmitEngineError(errSyntaxError, getPos(), "Bad LZW stream - unexpected code");
        eof = true;
        return false;
    }
    newChar = seqBuf[0];
    if (first) {
        first = false;
    } else {
        table[nextCode].length = nextLength;
        table[nextCode].head = prevCode;
        table[nextCode].tail = static_cast<unsigned char>(newChar);
        ++nextCode;
        if (nextCode + early == 512)
            nextBits = 10;
        else if (nextCode + early == 1024)
            nextBits = 11;
        else if (nextCode + early == 2048)
            nextBits = 12;
    }
    prevCode = code;
    seqIndex = 0;
    return true;
}

int LZWStream::getRawChar() {
    if (seqIndex >= seqLength && !processNextCode()) return -1;
    return seqBuf[seqIndex++];
}

int LZWStream::readByte() {
    if (pred) return pred->readByte();
    return getRawChar();
}

int LZWStream::peekByte() {
    if (pred) return pred->peekByte();
    if (seqIndex >= seqLength && !processNextCode()) return -1;
    return seqBuf[seqIndex];
}

int LZWStream::readRaw(char *buffer, int count) {
    int n = 0;
    while (n < count) {
        if (seqIndex >= seqLength && !processNextCode()) break;
        int chunk = seqLength - seqIndex;
        if (chunk > count - n) chunk = count - n;
        memcpy(buffer + n, seqBuf + seqIndex, static_cast<size_t>(chunk));
        seqIndex += chunk;
        n += chunk;
    }
    return n;
}

int LZWStream::readBlock(char *buffer, int count) {
    if (pred) return pred->readBlock(buffer, count);
    return readRaw(buffer, count);
}

DynString *LZWStream::makePSFilterText(int level, const char *indent) {
    if (level < 2 || pred) return nullptr;
    return tavro::AppendPSFilterCode(str.get(), level, indent,
                                     early == 0 ? "<< /EarlyChange 0 >> /LZWDecode filter\n"
                                                : "<< >> /LZWDecode filter\n");
}

// ------------------------------------------------------- RunLengthStream

std::unique_ptr<Stream> RunLengthStream::duplicate() { return std::make_unique<RunLengthStream>(str->duplicate()); }

void RunLengthStream::rewind() {
    str->rewind();
    bufPos = bufEnd = 0;
    eof = false;
}

bool RunLengthStream::fillBuf() {
    bufPos = bufEnd = 0;
    if (eof) return false;
    int c = str->readByte();
    if (c == 0x80 || c < 0) {
        eof = true;
        return false;
    }
    int n;
    if (c < 0x80) {
        n = c + 1;
        int got = str->readBlock(reinterpret_cast<char *>(buf), n);
        if (got < 0) got = 0;
        // A source that ends inside a run fills the run with 255s.
        if (got < n) memset(buf + got, 0xff, static_cast<size_t>(n - got));
    } else {
        n = 257 - c;
        int b = str->readByte();
        memset(buf, b < 0 ? 0xff : b, static_cast<size_t>(n));
    }
    bufEnd = n;
    return true;
}

int RunLengthStream::readByte() {
    if (bufPos >= bufEnd && !fillBuf()) return -1;
    return buf[bufPos++];
}

int RunLengthStream::peekByte() {
    if (bufPos >= bufEnd && !fillBuf()) return -1;
    return buf[bufPos];
}

int RunLengthStream::readBlock(char *buffer, int count) {
    int n = 0;
    while (n < count) {
        if (bufPos >= bufEnd && !fillBuf()) break;
        int chunk = bufEnd - bufPos;
        if (chunk > count - n) chunk = count - n;
        memcpy(buffer + n, buf + bufPos, static_cast<size_t>(chunk));
        bufPos += chunk;
        n += chunk;
    }
    return n;
}

DynString *RunLengthStream::makePSFilterText(int level, const char *indent) {
    if (level < 2) return nullptr;
    return tavro::AppendPSFilterCode(str.get(), level, indent, "/RunLengthDecode filter\n");
}
