#include "writer/RandomAccessFileOrArray.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "core/EngineFiles.h"

RandomAccessFileOrArray::RandomAccessFileOrArray(const char *pathA) : path(pathA ? pathA : "") {
    file = pathA ? OpenFileUtf8(pathA, "rb") : nullptr;
    struct stat st;
    if (file && fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode)) {
        length = st.st_size;
    } else if (file) {
        // Only regular files: a pipe or device would block or never end.
        fclose(file);
        file = nullptr;
    }
}

RandomAccessFileOrArray::RandomAccessFileOrArray(const TableBuffer *block) : memory(block) {
    length = block && block->data ? block->length : 0;
}

RandomAccessFileOrArray::RandomAccessFileOrArray(const RandomAccessFileOrArray &parent, int64_t offset, int64_t lengthA)
    : file(parent.file), memory(parent.memory), path(parent.path), view(true) {
    offset = std::clamp<int64_t>(offset, 0, parent.length);
    start = parent.start + offset;
    length = parent.length - offset;
    if (lengthA > 0 && lengthA < length) length = lengthA;
}

RandomAccessFileOrArray::~RandomAccessFileOrArray() {
    if (file && !view) fclose(file);
}

int RandomAccessFileOrArray::read(uint8_t *buffer, int n) {
    const int64_t left = length - position;
    if (n <= 0 || left <= 0) return 0;
    const int count = int(std::min<int64_t>(n, left));
    int got = 0;
    if (file) {
        if (fseeko(file, off_t(start + position), SEEK_SET) != 0) return 0;
        got = int(fread(buffer, 1, size_t(count), file));
    } else if (memory) {
        std::memcpy(buffer, memory->data + start + position, size_t(count));
        got = count;
    }
    position += got;
    return got;
}

int RandomAccessFileOrArray::readByte() {
    uint8_t b;
    return read(&b, 1) == 1 ? b : 0xFF;
}

uint32_t RandomAccessFileOrArray::readU16() {
    uint8_t b[2];
    return read(b, 2) == 2 ? uint32_t(b[0] << 8 | b[1]) : 0;
}

uint32_t RandomAccessFileOrArray::readU32() {
    uint8_t b[4];
    return read(b, 4) == 4 ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3] : 0;
}

int64_t RandomAccessFileOrArray::skip(int64_t n) {
    const int64_t moved = std::clamp<int64_t>(n, 0, length - position);
    position += moved;
    return moved;
}

void RandomAccessFileOrArray::seek(int64_t offset) { position = std::clamp<int64_t>(offset, 0, length); }
