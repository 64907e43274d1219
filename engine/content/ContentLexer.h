#pragma once
// Splits the bytes of a content object (one stream, or an array of streams
// read one after the other) into objects and operator tokens for the
// interpreter. Two modes: the whole content read into one buffer first (the
// document lock is then held only while its streams are looked up, not
// while they are decoded), or a fixed window over the streams refilled as
// tokens are consumed. Also hands out the data of inline images.
#include <cstdint>
#include <memory>

#include "core/PDFValue.h"
#include "core/Stream.h"

class DynString;
class XRefTable;

class ContentLexer {
public:
    static constexpr int kTokenBufSize = 128;
    // Bytes read from a stream at a time (and the window of the streaming
    // mode, which keeps one more byte for the separator).
    static constexpr int kBlockSize = 10240;
    // Deeper dictionaries and arrays are not built; their tokens reach the
    // caller one by one.
    static constexpr int kMaxNesting = 500;
    // At most this many operands precede an operator.
    static constexpr int kMaxOperands = 32;
    // Lexer errors after which the content is given up.
    static constexpr int kMaxErrors = 100;

    // whole: read everything into one buffer (else stream through a window).
    ContentLexer(XRefTable *xref, const PDFValue *content, bool whole);
    ~ContentLexer();
    ContentLexer(const ContentLexer &) = delete;
    ContentLexer &operator=(const ContentLexer &) = delete;

    bool isUsable() const { return usable; }
    int readByte() {
        if (cursor >= end && !refill()) return -1;
        return static_cast<unsigned char>(*cursor++);
    }
    int peekByte() {
        if (cursor >= end && !refill()) return -1;
        return static_cast<unsigned char>(*cursor);
    }
    // Bytes of content consumed before the cursor.
    int64_t getPosition() const { return basePos + (cursor - bufStart); }
    int getErrorCount() const { return errorCount; }

    // One object into out (which starts null); gives its tag, pdfCmd for an
    // operator token (then in getToken()), pdfEOF at the end.
    int readObject(PDFValue *out, int depth);
    // Operands (at most kMaxOperands, into args) up to the next operator:
    // gives the operator token, or null at the end of the content, after a
    // run of too many operands, or after too many errors.
    const char *readOperation(PDFValue *args, int *count);
    // The dictionary of an inline image up to ID, and the decoded stream
    // over its data, or null. *hasLength: the dictionary gave a length.
    Stream *readInlineImage(bool *hasLength);
    const char *getToken() const { return token; }

private:
    bool refill();
    void skipSpaceAndComments();
    void syntaxError(const char *msg);
    int readString(PDFValue *out);
    int readHexString(PDFValue *out);
    int readNumber(int c, PDFValue *out);
    int readName(PDFValue *out);
    int readDict(PDFValue *out, int depth);
    int readArray(PDFValue *out, int depth);
    int readKeyword(int c, PDFValue *out);

    XRefTable *xref;
    char token[kTokenBufSize] = {};
    char *bufStart = nullptr;
    char *cursor = nullptr;
    char *end = nullptr;
    std::unique_ptr<DynString> whole;
    char *window = nullptr;
    int64_t basePos = 0;
    PDFValue streams;  // streaming mode: an array of the content's streams
    int streamIndex = 0;
    PDFValue current;  // the stream being read, or none
    int errorCount = 0;
    bool usable = true;
};

// The data of an inline image, read straight from the content after ID.
class InlineImageStream : public BaseStream {
public:
    // limit 0: no limit. Takes over dictValue.
    InlineImageStream(ContentLexer *lexerA, int limitA, PDFValue dictValue)
        : BaseStream(dictValue), lexer(lexerA), limit(limitA) {}

    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return StreamKind::Memory; }
    bool isInlineData() override { return true; }
    void rewind() override {}
    void close() override {}
    int readByte() override {
        if (limit > 0 && count >= limit) return -1;
        ++count;
        return lexer->readByte();
    }
    int peekByte() override {
        if (limit > 0 && count >= limit) return -1;
        return lexer->peekByte();
    }
    int64_t getPos() override { return limit > 0 ? count : int64_t(lexer->getPosition()); }
    void setPos(int64_t pos, int direction = 0) override;
    std::unique_ptr<Stream> makeSubStream(int64_t start, bool limited, int64_t length, PDFValue dictValue) override;
    int64_t getStart() override;
    void moveStart(int64_t delta) override;

private:
    ContentLexer *lexer;
    int limit;
    int count = 0;
};
