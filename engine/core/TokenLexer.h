#pragma once
// Splits the bytes of one stream, or of a sequence of streams (a page's
// content array), into PDF tokens.
#include <cstdint>
#include <memory>

#include "core/PDFValue.h"

class PDFArray;
class Stream;
class XRefTable;

// Character classes: 0 regular, 1 white space, 2 delimiter.
extern const uint8_t PDFCharClass[256];

inline bool IsPDFWhitespace(int c) { return c >= 0 && c <= 255 && PDFCharClass[c] == 1; }

class TokenLexer {
public:
    enum { TokenBufSize = 128 };

    // Reads streamValue (a stream value, taken over: the caller's value is
    // left none). The stream is rewound.
    TokenLexer(XRefTable *xref, PDFValue *streamValue);
    // The same for a bare stream, taken over.
    TokenLexer(XRefTable *xref, std::unique_ptr<Stream> stream);
    // Reads the streams of an array one after the other (elements are
    // resolved through the array's table; anything that is not a stream is
    // passed over). Holds one more reference to the array.
    TokenLexer(XRefTable *xref, PDFArray *streams);
    ~TokenLexer();
    TokenLexer(const TokenLexer &) = delete;
    TokenLexer &operator=(const TokenLexer &) = delete;

    // The next byte; at the end of a stream the next one is started. -1
    // when every stream is used up.
    int readChar();
    // The next byte of the current stream without consuming it; -1 at its
    // end (it never looks into the next stream).
    int peekChar();
    // Position in the current stream, -1 when none is left.
    int64_t getPos();
    // The stream being read, or null.
    Stream *getStream() { return curStr.isStream() ? curStr.getStream() : nullptr; }

    PDFValue *nextToken(PDFValue *out);

private:
    void startNext();
    PDFValue *readString(PDFValue *out);
    PDFValue *readHexString(PDFValue *out);
    PDFValue *readNumber(int c, PDFValue *out);
    PDFValue *readName(PDFValue *out);
    PDFValue *readKeyword(int c, PDFValue *out);

    PDFArray *streams = nullptr;  // null for a single stream
    int32_t strIndex = 0;
    PDFValue curStr;
    bool ownsArray = false;
    char tokBuf[TokenBufSize];
};
