#include "content/ContentLexer.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/HexDigit.h"
#include "core/Memory.h"
#include "core/TokenLexer.h"
#include "core/XRefTable.h"

namespace {

// Fraction digits beyond this many are read and ignored.
constexpr int kMaxFractionDigits = 9;

bool IsSpace(int c) { return c >= 0 && PDFCharClass[c] == 1; }
bool IsRegular(int c) { return c >= 0 && PDFCharClass[c] == 0; }
bool IsNumberStart(int c) { return c == '.' || (c >= '0' && c <= '9'); }

// Appends the resolved stream's bytes to buf in blocks.
void ReadWholeStream(Stream *str, DynString *buf) {
    char block[ContentLexer::kBlockSize];
    str->rewind();
    int n;
    while ((n = str->readBlock(block, ContentLexer::kBlockSize)) > 0) buf->appendBytes(block, n);
    str->close();
}

// The content's streams, each a copy of its own: looked up under the
// document lock, read after it is let go, so threads drawing pages of one
// document decode their contents at the same time.
class ContentStreams {
public:
    ContentStreams() = default;
    ~ContentStreams() {
        for (PDFValue &v : streams) v.clear();
    }
    ContentStreams(const ContentStreams &) = delete;
    ContentStreams &operator=(const ContentStreams &) = delete;

    // False when the content is no stream or array of streams.
    bool lookUp(XRefTable *xref, const PDFValue *content) {
        // Content parsed on its own has no table and no lock.
        if (!xref) return resolveStreams(xref, content);
        tavro::XRefLockHolder hold(xref);
        return resolveStreams(xref, content);
    }

    // Streams of an array are joined by line feeds.
    void readInto(DynString *bytes) {
        for (PDFValue &v : streams) {
            ReadWholeStream(v.getStream(), bytes);
            if (joined) bytes->appendChar('\n');
        }
    }

private:
    bool resolveStreams(XRefTable *xref, const PDFValue *content) {
        tavro::ScopedValue obj;
        content->resolve(xref, &obj);
        if (obj->isStream()) {
            streams.push_back(obj.release());
            return true;
        }
        if (!obj->isArray()) {
            EmitEngineError(errSyntaxError, -1, "Invalid object type for content stream");
            return false;
        }
        joined = true;
        for (int i = 0; i < obj->arrayGetLength(); ++i) {
            tavro::ScopedValue elem;
            obj->arrayGetResolved(i, &elem);
            if (!elem->isStream()) {
                EmitEngineError(errSyntaxError, -1, "Invalid object type for content stream");
                return false;
            }
            streams.push_back(elem.release());
        }
        return true;
    }

    std::vector<PDFValue> streams;
    bool joined = false;
};

// The whole content's bytes; usable is false when the content is no stream
// or array of streams. The streams of an array before a bad entry are read.
std::unique_ptr<DynString> ReadContent(XRefTable *xref, const PDFValue *content, bool *usable) {
    auto bytes = std::make_unique<DynString>();
    ContentStreams streams;
    *usable = streams.lookUp(xref, content);
    streams.readInto(bytes.get());
    return bytes;
}

}  // namespace

ContentLexer::ContentLexer(XRefTable *xrefA, const PDFValue *content, bool wholeMode) : xref(xrefA) {
    if (wholeMode) {
        whole = ReadContent(xref, content, &usable);
        bufStart = whole->getMutableChars();
        cursor = bufStart;
        end = bufStart + whole->getLength();
        return;
    }
    tavro::ScopedValue obj;
    content->resolve(xref, &obj);
    streams.initArray(xref);
    if (obj->isStream()) {
        streams.arrayAppend(obj.release());
    } else if (obj->isArray()) {
        for (int i = 0; i < obj->arrayGetLength(); ++i) {
            tavro::ScopedValue elem;
            obj->arrayGetResolved(i, &elem);
            if (elem->isStream()) streams.arrayAppend(elem.release());
        }
    }
    if (streams.arrayGetLength() > 0) {
        streams.arrayGetRaw(0, &current);
        current.getStream()->rewind();
    }
    window = static_cast<char *>(AllocMem(kBlockSize + 1));
    bufStart = window;
    cursor = window;
    end = window;
}

ContentLexer::~ContentLexer() {
    if (current.isStream()) current.getStream()->close();
    current.clear();
    streams.clear();
    free(window);
}

bool ContentLexer::refill() {
    if (!window) return false;
    basePos += end - bufStart;
    cursor = end = bufStart;
    int n = 0;
    while (current.isStream()) {
        n = current.getStream()->readBlock(window, kBlockSize);
        if (n > 0) break;
        current.getStream()->close();
        current.clear();
        if (++streamIndex < streams.arrayGetLength()) {
            streams.arrayGetRaw(streamIndex, &current);
            current.getStream()->rewind();
            // Consecutive streams are separated by a line feed.
            window[0] = '\n';
            n = 1;
            break;
        }
    }
    end = bufStart + n;
    return n > 0;
}

void ContentLexer::syntaxError(const char *msg) {
    ++errorCount;
    EmitEngineError(errSyntaxError, getPosition(), msg);
}

void ContentLexer::skipSpaceAndComments() {
    for (;;) {
        int c = peekByte();
        if (c < 0) return;
        if (IsSpace(c)) {
            readByte();
        } else if (c == '%') {
            while ((c = peekByte()) >= 0 && c != '\r' && c != '\n') readByte();
        } else {
            return;
        }
    }
}

int ContentLexer::readObject(PDFValue *out, int depth) {
    out->initNull();
    skipSpaceAndComments();
    int c = readByte();
    if (c < 0) {
        out->initEOF();
        return pdfEOF;
    }
    switch (c) {
        case '(': return readString(out);
        case ')':
        case '{':
        case '}':
            ++errorCount;
            EmitEngineError(errSyntaxError, getPosition(), "Illegal character '{0:c}'", c);
            out->initError();
            return pdfError;
        case '/': return readName(out);
        case '<':
            if (peekByte() == '<') {
                readByte();
                return readDict(out, depth);
            }
            return readHexString(out);
        case '>':
            if (peekByte() == '>') {
                readByte();
                strcpy(token, ">>");
                return pdfCmd;
            }
            ++errorCount;
            EmitEngineError(errSyntaxError, getPosition(), "Illegal character '>'");
            out->initError();
            return pdfError;
        case '[': return readArray(out, depth);
        case ']':
            memset(token, 0, 4);
            token[0] = ']';
            return pdfCmd;
        default:
            if (c == '-' || c == '.' || (c >= '0' && c <= '9') || (c == '+' && IsNumberStart(peekByte())))
                return readNumber(c, out);
            return readKeyword(c, out);
    }
}

int ContentLexer::readString(PDFValue *out) {
    DynString *s = new DynString();
    int nesting = 1;
    for (;;) {
        int c = readByte();
        if (c < 0) {
            syntaxError("Unterminated string");
            break;
        }
        if (c == '(') {
            ++nesting;
        } else if (c == ')') {
            if (--nesting == 0) break;
        } else if (c == '\\') {
            c = readByte();
            switch (c) {
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 't': c = '\t'; break;
                case 'b': c = '\b'; break;
                case 'f': c = '\f'; break;
                case '\n': continue;
                case '\r':
                    if (peekByte() == '\n') readByte();
                    continue;
                case -1: continue;  // reported as unterminated on the next round
                default:
                    if (c >= '0' && c <= '7') {
                        int v = c - '0';
                        for (int i = 0; i < 2 && peekByte() >= '0' && peekByte() <= '7'; ++i)
                            v = (v << 3) + (readByte() - '0');
                        c = v & 0xff;
                    }
                    break;
            }
        }
        s->appendChar(static_cast<char>(c));
    }
    out->initString(s);
    return pdfString;
}

int ContentLexer::readHexString(PDFValue *out) {
    DynString *s = new DynString();
    int high = -1;
    for (;;) {
        int c = readByte();
        if (c < 0) {
            syntaxError("Unterminated hex string");
            break;
        }
        if (c == '>') break;
        if (IsSpace(c)) continue;
        int v = tavro::HexDigitValue(c);
        if (v < 0) {
            ++errorCount;
            EmitEngineError(errSyntaxError, getPosition(), "Illegal character <{0:02x}> in hex string", c);
            continue;
        }
        if (high < 0) {
            high = v;
        } else {
            s->appendChar(static_cast<char>((high << 4) | v));
            high = -1;
        }
    }
    if (high >= 0) s->appendChar(static_cast<char>(high << 4));
    out->initString(s);
    return pdfString;
}

int ContentLexer::readNumber(int c, PDFValue *out) {
    bool negative = false;
    // A '+' before a number is its sign (files written with it are common).
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = peekByte();
        if (c == '.' || (c >= '0' && c <= '9'))
            readByte();
        else
            c = -1;
    }
    // The integer part wraps through unsigned arithmetic on overflow.
    uint32_t intPart = 0;
    while (c >= '0' && c <= '9') {
        intPart = intPart * 10u + static_cast<uint32_t>(c - '0');
        int n = peekByte();
        if (n == '.' || (n >= '0' && n <= '9')) {
            readByte();
            c = n;
            if (n == '.') break;
        } else {
            c = -1;
        }
    }
    if (c != '.') {
        int32_t v = static_cast<int32_t>(intPart);
        out->initInt(negative ? static_cast<int32_t>(0u - intPart) : v);
        return pdfInt;
    }
    double fraction = 0;
    double scale = 1;
    int digits = 0;
    for (;;) {
        int n = peekByte();
        if (n == '-') {
            EmitEngineError(errSyntaxWarning, getPosition(), "Badly formatted number");
            readByte();
            continue;
        }
        if (n < '0' || n > '9') break;
        readByte();
        if (digits < kMaxFractionDigits) {
            fraction = fraction * 10 + (n - '0');
            scale *= 10;
            ++digits;
        }
    }
    double v = static_cast<double>(static_cast<int32_t>(intPart)) + fraction / scale;
    out->initReal(negative ? -v : v);
    return pdfReal;
}

int ContentLexer::readName(PDFValue *out) {
    int len = 0;
    tavro::DynStringPtr longName;
    auto put = [&](int b) {
        if (longName) {
            longName->appendChar(static_cast<char>(b));
        } else if (len < kTokenBufSize - 1) {
            token[len++] = static_cast<char>(b);
        } else {
            longName = tavro::MakeDynString(std::string_view(token, size_t(len)));
            longName->appendChar(static_cast<char>(b));
        }
    };
    for (int c = peekByte(); IsRegular(c); c = peekByte()) {
        readByte();
        if (c == '#') {
            int h1 = tavro::HexDigitValue(peekByte());
            if (h1 < 0) {
                put('#');
                continue;
            }
            readByte();
            int c2 = readByte();
            int h2 = tavro::HexDigitValue(c2);
            if (h2 < 0) {
                ++errorCount;
                EmitEngineError(errSyntaxError, getPosition(), "Illegal digit in hex char in name");
                put(h1 << 4);
                if (c2 < 0) break;
                continue;
            }
            put((h1 << 4) | h2);
            continue;
        }
        put(c);
    }
    if (longName) {
        out->initName(longName->getCString());
    } else {
        token[len] = '\0';
        out->initName(token);
    }
    return pdfName;
}

int ContentLexer::readDict(PDFValue *out, int depth) {
    if (depth >= kMaxNesting) return pdfNull;
    out->initDict(xref);
    for (;;) {
        PDFValue key;
        int tag = readObject(&key, depth + 1);
        if (tag == pdfCmd) {
            if (strcmp(token, ">>") == 0) break;
            syntaxError("Dictionary key must be a name object");
            continue;
        }
        if (tag == pdfEOF || tag == pdfError) {
            syntaxError("End of file inside dictionary");
            break;
        }
        if (tag != pdfName) {
            syntaxError("Dictionary key must be a name object");
            key.clear();
            continue;
        }
        PDFValue value;
        tag = readObject(&value, depth + 1);
        if (tag == pdfEOF || tag == pdfError) {
            key.clear();
            syntaxError("End of file inside dictionary");
            break;
        }
        if (tag == pdfCmd) {
            // A key followed by an operator: the key is dropped and the
            // dictionary ends.
            key.clear();
            break;
        }
        out->getDict()->setOwnedKey(DupCString(key.getName()), value);
        key.clear();
    }
    return pdfDict;
}

int ContentLexer::readArray(PDFValue *out, int depth) {
    if (depth >= kMaxNesting) return pdfNull;
    out->initArray(xref);
    for (;;) {
        PDFValue elem;
        int tag = readObject(&elem, depth + 1);
        if (tag == pdfEOF || tag == pdfError) break;
        if (tag == pdfCmd) {
            if (token[0] == ']' && token[1] == '\0') break;
            elem.initNull();
        }
        out->arrayAppend(elem);
    }
    return pdfArray;
}

int ContentLexer::readKeyword(int c, PDFValue *out) {
    memset(token, 0, 4);
    int len = 0;
    bool tooLong = false;
    token[len++] = static_cast<char>(c);
    for (c = peekByte(); IsRegular(c); c = peekByte()) {
        readByte();
        if (len < kTokenBufSize - 1)
            token[len++] = static_cast<char>(c);
        else
            tooLong = true;
    }
    token[len] = '\0';
    if (tooLong) syntaxError("Command token too long");
    // Told by length first: nearly every keyword is an operator.
    auto is = [&](std::string_view word) { return size_t(len) == word.size() && memcmp(token, word.data(), len) == 0; };
    if (is("true")) {
        out->initBool(true);
        return pdfBool;
    }
    if (is("false")) {
        out->initBool(false);
        return pdfBool;
    }
    if (is("null")) return pdfNull;
    return pdfCmd;
}

const char *ContentLexer::readOperation(PDFValue *args, int *count) {
    *count = 0;
    bool gotOperator = false;
    for (;;) {
        if (errorCount > kMaxErrors) break;
        if (*count == kMaxOperands) {
            // The 33rd operand would be read next.
            ++errorCount;
            EmitEngineError(errSyntaxError, getPosition(), "Too many args in content stream");
            break;
        }
        PDFValue v;
        int tag = readObject(&v, 0);
        if (tag == pdfCmd) {
            gotOperator = true;
            break;
        }
        if (tag == pdfEOF) break;
        args[(*count)++] = v;
    }
    if (errorCount > kMaxErrors) {
        EmitEngineError(errSyntaxError, -1, "Too many errors - giving up on this content stream");
        gotOperator = false;
    }
    if (gotOperator) return token;
    for (int i = 0; i < *count; ++i) args[i].clear();
    *count = 0;
    return nullptr;
}

Stream *ContentLexer::readInlineImage(bool *hasLength) {
    *hasLength = false;
    PDFValue dict;
    dict.initDict(xref);
    bool atID = false;
    bool atEnd = false;
    for (;;) {
        PDFValue obj;
        int tag = readObject(&obj, 1);
        if (tag == pdfCmd && strcmp(token, "ID") == 0) {
            atID = true;
            break;
        }
        if (tag == pdfEOF) {
            atEnd = true;
            break;
        }
        if (tag == pdfError) break;
        if (tag != pdfName) {
            EmitEngineError(errSyntaxError, getPosition(), "Inline image dictionary key must be a name object");
            obj.clear();
            continue;
        }
        PDFValue value;
        tag = readObject(&value, 1);
        if (tag == pdfCmd || tag == pdfError || tag == pdfEOF) {
            obj.clear();
            if (tag == pdfCmd && strcmp(token, "ID") == 0) {
                atID = true;
            } else if (tag == pdfEOF) {
                atEnd = true;
            }
            break;
        }
        dict.getDict()->setOwnedKey(DupCString(obj.getName()), value);
        obj.clear();
    }
    if (atID) {
        // One separator byte; CR LF counts as one.
        if (readByte() == '\r' && peekByte() == '\n') readByte();
    }
    if (atEnd) {
        EmitEngineError(errSyntaxError, getPosition(), "End of file in inline image");
        dict.clear();
        return nullptr;
    }
    PDFValue inlineFlag;
    dict.getDict()->set("Inline", *inlineFlag.initBool(true));
    int length = 0;
    tavro::ScopedValue len;
    dict.dictGetResolved("Length", &len);
    if (!len->isInt()) {
        len->clear();
        dict.dictGetResolved("L", &len);
    }
    if (len->isInt()) length = len->getInt();
    if (length < 0) length = 0;
    *hasLength = length > 0;
    PDFDict *d = dict.getDict();
    return Stream::buildFilterChain(std::make_unique<InlineImageStream>(this, length, dict), d).release();
}

std::unique_ptr<Stream> InlineImageStream::duplicate() {
    PDFValue copy;
    dict.copyTo(&copy);
    return std::make_unique<InlineImageStream>(lexer, 0, copy);
}

void InlineImageStream::setPos(int64_t, int) {
    EmitEngineError(errInternal, -1, "Called setPos() on InlineImageStream");
}

std::unique_ptr<Stream> InlineImageStream::makeSubStream(int64_t, bool, int64_t, PDFValue dictValue) {
    dictValue.clear();
    EmitEngineError(errInternal, -1, "Called makeSubStream() on InlineImageStream");
    return nullptr;
}

int64_t InlineImageStream::getStart() {
    EmitEngineError(errInternal, -1, "Called getStart() on InlineImageStream");
    return 0;
}

void InlineImageStream::moveStart(int64_t) {
    EmitEngineError(errInternal, -1, "Called moveStart() on InlineImageStream");
}
