#include "core/TokenLexer.h"

#include <cstdlib>
#include <cstring>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/HexDigit.h"
#include "core/Memory.h"
#include "core/Stream.h"

// clang-format off
const uint8_t PDFCharClass[256] = {
    1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0,  // 0x00
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x10
    1, 0, 0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 0, 0, 0, 2,  // 0x20  ' ' % ( ) /
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0,  // 0x30  < >
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x40
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 0,  // 0x50  [ ]
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x60
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 0,  // 0x70  { }
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on

namespace {

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Ends a token: white space, a delimiter or the end of the stream.
bool EndsToken(int c) { return c < 0 || PDFCharClass[c] != 0; }

}  // namespace

TokenLexer::TokenLexer(XRefTable *, PDFValue *streamValue) {
    // The value is taken over as it stands; a single stream needs no array.
    curStr = *streamValue;
    streamValue->initNone();
    if (curStr.isStream())
        curStr.getStream()->rewind();
    else
        curStr.clear();
}

TokenLexer::TokenLexer(XRefTable *, std::unique_ptr<Stream> stream) {
    if (stream) {
        stream->rewind();
        curStr.initStream(std::move(stream));
    }
}

TokenLexer::TokenLexer(XRefTable *, PDFArray *array) : streams(array), strIndex(-1), ownsArray(true) {
    streams->addRef();
    startNext();
}

TokenLexer::~TokenLexer() {
    if (curStr.isStream()) curStr.getStream()->close();
    curStr.clear();
    if (streams && ownsArray) streams->release();
}

void TokenLexer::startNext() {
    // Called with no current stream: takes the next stream element.
    while (streams && ++strIndex < streams->getLength()) {
        streams->getResolved(strIndex, &curStr);
        if (curStr.isStream()) {
            curStr.getStream()->rewind();
            return;
        }
        curStr.clear();
    }
    curStr.initNone();
}

int TokenLexer::readChar() {
    while (curStr.isStream()) {
        int c = curStr.getStream()->readByte();
        if (c >= 0) return c;
        curStr.getStream()->close();
        curStr.clear();
        startNext();
    }
    return -1;
}

int TokenLexer::peekChar() { return curStr.isStream() ? curStr.getStream()->peekByte() : -1; }

int64_t TokenLexer::getPos() { return curStr.isStream() ? curStr.getStream()->getPos() : -1; }

PDFValue *TokenLexer::nextToken(PDFValue *out) {
    int c;
    // White space and comments.
    for (;;) {
        c = readChar();
        if (c < 0) return out->initEOF();
        if (c == '%') {
            do {
                c = readChar();
            } while (c >= 0 && c != '\r' && c != '\n');
            if (c < 0) return out->initEOF();
            continue;
        }
        if (!IsPDFWhitespace(c)) break;
    }

    // A '+' before a number is its sign (files written with it are common);
    // elsewhere it stays part of a keyword.
    if (IsDigit(c) || c == '-' || c == '.' || (c == '+' && (IsDigit(peekChar()) || peekChar() == '.')))
        return readNumber(c, out);

    switch (c) {
        case '(': return readString(out);
        case ')':
        case '{':
        case '}': EmitEngineError(errSyntaxError, getPos(), "Illegal character '{0:c}'", c); return out->initError();
        case '/': return readName(out);
        case '<':
            if (peekChar() == '<') {
                readChar();
                return out->initCmd("<<");
            }
            return readHexString(out);
        case '>':
            if (peekChar() == '>') {
                readChar();
                return out->initCmd(">>");
            }
            EmitEngineError(errSyntaxError, getPos(), "Illegal character '>'");
            return out->initError();
        case '[': return out->initCmd("[");
        case ']': return out->initCmd("]");
        default: return readKeyword(c, out);
    }
}

PDFValue *TokenLexer::readString(PDFValue *out) {
    auto s = std::make_unique<DynString>();
    int n = 0;
    int level = 1;
    auto put = [&](int b) {
        if (n == TokenBufSize) {
            s->appendBytes(tokBuf, n);
            n = 0;
        }
        tokBuf[n++] = static_cast<char>(b);
    };
    for (;;) {
        int c = readChar();
        if (c < 0) {
            EmitEngineError(errSyntaxError, getPos(), "Unterminated string");
            break;
        }
        if (c == '(') {
            ++level;
        } else if (c == ')') {
            if (--level == 0) break;
        } else if (c == '\\') {
            c = readChar();
            switch (c) {
                case -1:
                    EmitEngineError(errSyntaxError, getPos(), "Unterminated string");
                    s->appendBytes(tokBuf, n);
                    return out->initString(std::move(s));
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 't': c = '\t'; break;
                case 'b': c = '\b'; break;
                case 'f': c = '\f'; break;
                case '\r':
                    if (peekChar() == '\n') readChar();
                    continue;
                case '\n': continue;
                default:
                    if (c >= '0' && c <= '7') {
                        int v = c - '0';
                        for (int i = 0; i < 2; ++i) {
                            int d = peekChar();
                            if (d < '0' || d > '7') break;
                            readChar();
                            v = (v << 3) + (d - '0');
                        }
                        c = v & 0xff;
                    }
                    break;
            }
        }
        put(c);
    }
    s->appendBytes(tokBuf, n);
    return out->initString(std::move(s));
}

PDFValue *TokenLexer::readHexString(PDFValue *out) {
    auto s = std::make_unique<DynString>();
    int n = 0;
    int high = -1;  // pending first nibble
    for (;;) {
        int c = readChar();
        if (c == '>') break;
        if (c < 0) {
            EmitEngineError(errSyntaxError, getPos(), "Unterminated hex string");
            break;
        }
        if (IsPDFWhitespace(c)) continue;
        int v = tavro::HexDigitValue(c);
        if (v < 0) {
            EmitEngineError(errSyntaxError, getPos(), "Illegal character <{0:02x}> in hex string", c);
            v = 0;
        }
        if (high < 0) {
            high = v;
            continue;
        }
        if (n == TokenBufSize) {
            s->appendBytes(tokBuf, n);
            n = 0;
        }
        tokBuf[n++] = static_cast<char>((high << 4) | v);
        high = -1;
    }
    if (high >= 0) {
        if (n == TokenBufSize) {
            s->appendBytes(tokBuf, n);
            n = 0;
        }
        tokBuf[n++] = static_cast<char>(high << 4);
    }
    s->appendBytes(tokBuf, n);
    return out->initString(std::move(s));
}

PDFValue *TokenLexer::readNumber(int c, PDFValue *out) {
    bool neg = false;
    if (c == '-' || c == '+') {
        neg = c == '-';
        int d = peekChar();
        if (!IsDigit(d) && d != '.') return out->initInt(0);
        c = readChar();
    }
    // The integer part is kept wide: one that leaves the 32-bit range
    // becomes a real rather than wrapping.
    int64_t intPart = 0;
    double wideIntPart = 0;  // used once intPart passes the 32-bit range
    bool wide = false;
    bool real = false;
    if (c != '.') {
        intPart = c - '0';
        for (int d = peekChar(); IsDigit(d); d = peekChar()) {
            readChar();
            if (wide) {
                // Kept finite, however many digits follow.
                if (wideIntPart < 1e300) wideIntPart = wideIntPart * 10 + (d - '0');
            } else {
                intPart = intPart * 10 + (d - '0');
                if (intPart > INT32_MAX + int64_t(1)) {
                    wide = true;
                    wideIntPart = double(intPart);
                }
            }
        }
        if (peekChar() == '.') {
            readChar();
            real = true;
        }
    } else {
        real = true;
    }
    if (!wide && intPart > INT32_MAX + int64_t(neg ? 1 : 0)) {
        wide = true;
        wideIntPart = double(intPart);
    }
    if (wide) real = true;

    double frac = 0;
    if (real) {
        int64_t fracDigits = 0;
        int count = 0;
        for (;;) {
            int d = peekChar();
            if (d == '-') {
                EmitEngineError(errSyntaxWarning, getPos(), "Badly formatted number");
                readChar();
                continue;
            }
            if (!IsDigit(d)) break;
            readChar();
            if (count < 9) {
                fracDigits = fracDigits * 10 + (d - '0');
                ++count;
            }
        }
        double scale = 1;
        for (int i = 0; i < count; ++i) scale *= 10;
        frac = double(fracDigits) / scale;
        double v = (wide ? wideIntPart : double(intPart)) + frac;
        return out->initReal(neg ? -v : v);
    }
    return out->initInt(static_cast<int32_t>(neg ? -intPart : intPart));
}

PDFValue *TokenLexer::readName(PDFValue *out) {
    tavro::DynStringPtr longName;
    int n = 0;
    auto put = [&](int b) {
        if (n < TokenBufSize - 1) {
            tokBuf[n++] = static_cast<char>(b);
            return;
        }
        if (!longName) longName = tavro::MakeDynString(std::string_view(tokBuf, size_t(n)));
        longName->appendChar(static_cast<char>(b));
    };
    for (int c = peekChar(); !EndsToken(c); c = peekChar()) {
        readChar();
        if (c == '#') {
            // "#" and two hexadecimal digits make one byte; a "#" not
            // followed by two digits stands for itself, and a delimiter
            // after one digit still ends the name.
            const int first = peekChar();
            const int h1 = tavro::HexDigitValue(first);
            if (h1 >= 0) {
                readChar();
                const int h2 = tavro::HexDigitValue(peekChar());
                if (h2 >= 0) {
                    readChar();
                    put((h1 << 4) | h2);
                    continue;
                }
                EmitEngineError(errSyntaxError, getPos(), "Illegal digit in hex char in name");
                put('#');
                put(first);
                continue;
            }
        }
        put(c);
    }
    if (longName) {
        out->initName(longName->getCString());
        return out;
    }
    tokBuf[n] = '\0';
    return out->initName(tokBuf);
}

PDFValue *TokenLexer::readKeyword(int c, PDFValue *out) {
    int n = 0;
    tokBuf[n++] = static_cast<char>(c);
    for (int d = peekChar(); !EndsToken(d); d = peekChar()) {
        readChar();
        if (n == TokenBufSize - 1) {
            // The byte that does not fit is dropped and ends the token.
            EmitEngineError(errSyntaxError, getPos(), "Command token too long");
            break;
        }
        tokBuf[n++] = static_cast<char>(d);
    }
    tokBuf[n] = '\0';
    if (!strcmp(tokBuf, "true")) return out->initBool(true);
    if (!strcmp(tokBuf, "false")) return out->initBool(false);
    if (!strcmp(tokBuf, "null")) return out->initNull();
    return out->initCmd(tokBuf);
}
