#include "content/font/FontProgBase.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "content/font/FontFileOpen.h"
#include "core/EngineFiles.h"
#include "core/Memory.h"

FontProgBase::FontProgBase(const uint8_t *bytes, int lengthA, bool owns)
    : fileData(bytes), data(bytes), length(bytes && lengthA > 0 ? lengthA : 0), ownsData(owns) {}

FontProgBase::~FontProgBase() {
    if (ownsData) free(const_cast<uint8_t *>(fileData));
}

void FontProgBase::replaceData(uint8_t *bytes, int lengthA) {
    if (ownsData) free(const_cast<uint8_t *>(fileData));
    fileData = data = bytes;
    length = lengthA;
    ownsData = true;
}

uint8_t *FontProgBase::readWholeFile(const char *path, int *outLength) {
    *outLength = 0;
    FILE *f = tavro::OpenFontFile(path);
    if (!f) return nullptr;
    uint8_t *buf = nullptr;
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
    // The readers address the program with 32-bit offsets.
    if (size >= 0 && size <= INT_MAX && fseek(f, 0, SEEK_SET) == 0) {
        buf = static_cast<uint8_t *>(tavro::TryAllocArray(size, 1));
        if (buf && fread(buf, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) {
            free(buf);
            buf = nullptr;
        }
    }
    fclose(f);
    if (buf) *outLength = static_cast<int>(size);
    return buf;
}

int FontProgBase::byteAt(int64_t pos, bool *ok) const {
    if (pos < 0 || pos >= length) {
        *ok = false;
        return 0;
    }
    return data[pos];
}

int FontProgBase::uint16BEAt(int64_t pos, bool *ok) const {
    if (pos < 0 || pos + 1 >= length) {
        *ok = false;
        return 0;
    }
    return (data[pos] << 8) | data[pos + 1];
}

int FontProgBase::int16BEAt(int64_t pos, bool *ok) const {
    int v = uint16BEAt(pos, ok);
    return v >= 0x8000 ? v - 0x10000 : v;
}

uint32_t FontProgBase::uint32BEAt(int64_t pos, bool *ok) const {
    if (pos < 0 || pos + 3 >= length) {
        *ok = false;
        return 0;
    }
    const uint8_t *p = data + pos;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint32_t FontProgBase::uintBEAt(int64_t pos, int size, bool *ok) const {
    if (size <= 0) return 0;
    if (size > 4 || pos < 0 || pos + size > length) {
        *ok = false;
        return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | data[pos + i];
    return v;
}

bool FontProgBase::hasRange(int64_t pos, int64_t size) const {
    return pos >= 0 && size >= 0 && pos <= INT64_MAX - size && pos + size <= length;
}
