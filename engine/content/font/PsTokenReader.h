#pragma once
// The small PostScript-style tokenizer of CMap and ToUnicode text.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class Stream;

class PsTokenReader {
public:
    // Next byte 0..255, or -1 at the end.
    typedef int (*SourceFn)(void *arg);

    PsTokenReader(SourceFn sourceA, void *argA) : source(sourceA), arg(argA) {}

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

// A file of CMap, ToUnicode or CID-to-Unicode text read in blocks rather
// than a character at a time through stdio. Does not own the file.
class FileBlockReader {
public:
    explicit FileBlockReader(FILE *file);
    // Next byte 0..255, or -1 at the end.
    int next() {
        const int c = peek();
        if (c >= 0) ++pos;
        return c;
    }
    // One line as ReadFileLine gives it (the line end kept, CR LF as a
    // pair), or null at the end.
    char *readLine(char *buf, int size);
    // The same line as readLine(buf, room + 1) cuts it, without the copy
    // when it lies within one block; valid until the next call.
    bool nextLine(size_t room, std::string_view *line);

private:
    int peek() { return pos < filled ? block[pos] : refill(); }
    // Reads the next block: its first byte, or -1 at the end.
    int refill();

    FILE *file;
    std::vector<unsigned char> block;
    size_t pos = 0, filled = 0;
    // A line that crosses blocks.
    std::string carry;
};

// Character sources for PsTokenReader.
int ReadStreamSource(void *stream);  // Stream *, through Stream::readByte
int ReadFileSource(void *reader);    // FileBlockReader *
// A cursor over a NUL-terminated string (const char **); stays at the NUL.
int ReadStringSource(void *cursor);

}  // namespace tavro
