#pragma once
// The small PostScript-style tokenizer of CMap and ToUnicode text.
#include <cstdio>

class Stream;

class PsTokenReader {
public:
    // Next byte 0..255, or -1 at the end.
    typedef int (*SourceFn)(void *arg);

    PsTokenReader(SourceFn source, void *arg) : source(source), arg(arg) {}

    // Reads the next token into buffer (256 bytes, NUL-terminated, cut at
    // 255 bytes). False with an empty token at the end of the text.
    bool nextToken(char *buffer, int *length);

private:
    int readByte();
    int peekByte();

    SourceFn source;
    void *arg;
    int lookAhead = -1;
};

namespace tavro {

// Character sources for PsTokenReader.
int ReadStreamSource(void *stream);  // Stream *, through Stream::readByte
int ReadFileSource(void *file);      // FILE *
// A cursor over a NUL-terminated string (const char **); stays at the NUL.
int ReadStringSource(void *cursor);

}  // namespace tavro
