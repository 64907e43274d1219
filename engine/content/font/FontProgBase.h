#pragma once
// Common base of the font-program readers: the program's bytes, in memory or
// read whole from a file, with bounds-checked big-endian reads. A read that
// fails clears the caller's ok flag (a successful one leaves it alone) and
// gives 0, so a group of reads is tested once.
#include <cstdint>

class FontProgBase {
public:
    virtual ~FontProgBase();
    FontProgBase(const FontProgBase &) = delete;
    FontProgBase &operator=(const FontProgBase &) = delete;

    // The whole file in a new buffer (free with free()), or null.
    static uint8_t *readWholeFile(const char *path, int *outLength);

    int byteAt(int64_t pos, bool *ok) const;
    int int16BEAt(int64_t pos, bool *ok) const;
    int uint16BEAt(int64_t pos, bool *ok) const;
    uint32_t uint32BEAt(int64_t pos, bool *ok) const;
    // size bytes, big-endian; a size of 0 or less gives 0 without failing.
    uint32_t uintBEAt(int64_t pos, int size, bool *ok) const;
    bool hasRange(int64_t pos, int64_t size) const;

    const uint8_t *getData() const { return data; }
    int getLength() const { return length; }

protected:
    // Takes the bytes over when owns is set (they are freed with free()).
    FontProgBase(const uint8_t *bytes, int length, bool owns);
    // Replaces the bytes the reader works on; the old ones are freed when owned.
    void replaceData(uint8_t *bytes, int length);

    const uint8_t *fileData;
    const uint8_t *data;
    int length;
    bool ownsData;
};
