#pragma once
// A big-endian random-access byte source over a file or a memory block,
// and windows (views) on it. Every read stays inside the window, so a
// damaged font can make reads come back short, never run outside it.
#include <cstdint>
#include <cstdio>
#include <string>

// One whole font table held in memory.
struct TableBuffer {
    int32_t length;
    uint8_t *data;
};

class RandomAccessFileOrArray {
public:
    // Opens the file (UTF-8 path); one that does not open reads as empty.
    explicit RandomAccessFileOrArray(const char *path);
    // Over a memory block that stays the caller's.
    explicit RandomAccessFileOrArray(const TableBuffer *block);
    // A window of parent: from offset, length bytes (the rest when 0).
    RandomAccessFileOrArray(const RandomAccessFileOrArray &parent, int64_t offset, int64_t length);
    virtual ~RandomAccessFileOrArray();
    RandomAccessFileOrArray(const RandomAccessFileOrArray &) = delete;
    RandomAccessFileOrArray &operator=(const RandomAccessFileOrArray &) = delete;

    bool isOpen() const { return file || memory; }
    int64_t getLength() const { return length; }
    int64_t getPosition() const { return position; }

    // Bytes read, 0 at the end of the window.
    int read(uint8_t *buffer, int n);
    // The next byte, 0xFF at the end.
    int readByte();
    // 0 when fewer bytes were left.
    uint32_t readU16();
    uint32_t readU32();
    int16_t readS16() { return int16_t(readU16()); }
    // Moves forward by n at most to the end; gives the distance moved.
    int64_t skip(int64_t n);
    // To offset inside the window (clamped to its end).
    void seek(int64_t offset);

private:
    FILE *file = nullptr;
    const TableBuffer *memory = nullptr;
    std::string path;
    int64_t position = 0;  // inside the window
    int64_t length = 0;
    int64_t start = 0;
    bool view = false;
};
