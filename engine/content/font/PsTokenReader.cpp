#include "content/font/PsTokenReader.h"

#include <algorithm>
#include <cstring>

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

namespace {
constexpr size_t kFileBlockBytes = 16384;
}  // namespace

FileBlockReader::FileBlockReader(FILE *fileA) : file(fileA), block(kFileBlockBytes) {}

int FileBlockReader::refill() {
    pos = 0;
    filled = file ? std::fread(block.data(), 1, block.size(), file) : 0;
    return filled == 0 ? -1 : block[0];
}

bool FileBlockReader::nextLine(size_t room, std::string_view *line) {
    carry.clear();
    while (carry.size() < room && peek() >= 0) {
        // The rest of the line within this block, as far as there is room.
        const char *p = reinterpret_cast<const char *>(block.data()) + pos;
        const size_t avail = filled - pos;
        const size_t n = std::min(avail, room - carry.size());
        size_t k = 0;
        while (k < n && p[k] != '\n' && p[k] != '\r') ++k;
        if (k == n) {
            pos += k;
            if (carry.empty() && k == room) {
                *line = std::string_view(p, k);
                return true;
            }
            carry.append(p, k);
            continue;
        }
        size_t length = k + 1;
        // LF of a CR LF pair joins the line when it fits; otherwise it
        // starts the next one.
        bool pairPending = false;
        if (p[k] == '\r' && carry.size() + length < room) {
            if (length < avail)
                length += p[length] == '\n' ? 1 : 0;
            else
                pairPending = true;
        }
        pos += length;
        if (carry.empty() && !pairPending) {
            *line = std::string_view(p, length);
            return true;
        }
        carry.append(p, length);
        if (pairPending && peek() == '\n') carry.push_back(char(next()));
        break;
    }
    if (carry.empty()) return false;
    *line = carry;
    return true;
}

char *FileBlockReader::readLine(char *buf, int size) {
    std::string_view line;
    if (!buf || size <= 1 || !nextLine(size_t(size - 1), &line)) return nullptr;
    std::memcpy(buf, line.data(), line.size());
    buf[line.size()] = 0;
    return buf;
}

int ReadFileSource(void *reader) { return static_cast<FileBlockReader *>(reader)->next(); }

int ReadStringSource(void *cursor) {
    const char **p = static_cast<const char **>(cursor);
    if (!**p) return -1;
    return static_cast<unsigned char>(*(*p)++);
}

}  // namespace tavro
