#include "content/font/PsTokenReader.h"

#include "core/Stream.h"

namespace {

bool IsSpace(int c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool IsDelimiter(int c) {
    return c == '%' || c == '(' || c == ')' || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}';
}

bool IsRegular(int c) { return c >= 0 && !IsSpace(c) && !IsDelimiter(c); }

constexpr int kMaxStored = 255;

}  // namespace

int PsTokenReader::readByte() {
    if (lookAhead >= 0) {
        int c = lookAhead;
        lookAhead = -1;
        return c;
    }
    return source(arg);
}

int PsTokenReader::peekByte() {
    if (lookAhead < 0) lookAhead = source(arg);
    return lookAhead;
}

bool PsTokenReader::nextToken(char *buffer, int *length) {
    int c;
    for (;;) {
        c = readByte();
        if (c < 0) {
            buffer[0] = 0;
            *length = 0;
            return false;
        }
        if (c == '%') {
            while ((c = peekByte()) >= 0 && c != '\n' && c != '\r') readByte();
            continue;
        }
        if (!IsSpace(c)) break;
    }

    int n = 0;
    auto store = [&](int b) {
        if (n < kMaxStored) buffer[n++] = static_cast<char>(b);
    };
    store(c);
    if (c == '(') {
        bool escaped = false;
        while ((c = readByte()) >= 0) {
            store(c);
            // A backslash escapes the next byte even when it was escaped
            // itself.
            if (c == '\\')
                escaped = true;
            else if (escaped)
                escaped = false;
            else if (c == ')')
                break;
        }
    } else if (c == '<') {
        while ((c = readByte()) >= 0) {
            if (IsSpace(c)) continue;
            store(c);
            if (c == '>') break;
        }
    } else if (c != '[' && c != ']') {
        while (IsRegular(peekByte())) store(readByte());
    }
    buffer[n] = 0;
    *length = n;
    return true;
}

namespace tavro {

int ReadStreamSource(void *stream) { return static_cast<Stream *>(stream)->readByte(); }

int ReadFileSource(void *file) {
    int c = std::getc(static_cast<FILE *>(file));
    return c == EOF ? -1 : c;
}

int ReadStringSource(void *cursor) {
    const char **p = static_cast<const char **>(cursor);
    if (!**p) return -1;
    return static_cast<unsigned char>(*(*p)++);
}

}  // namespace tavro
