#include "view/creators/ExifOrientation.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace tavro {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr int kMaxOrientation = 8;
// The segment's length counts itself (2) and the "Exif\0\0" header (6).
constexpr int kSegmentHead = 8;
constexpr int kMinTiffBytes = 12;
constexpr int kEntryBytes = 12;
constexpr int kValueField = 8;

// The start of image, the APP1 marker and its length, then "Exif\0\0".
constexpr size_t kHeadBytes = 12;
// The most a file's first segment can hold after its head.
constexpr size_t kMaxSegmentBytes = 65535 - kSegmentHead;

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};

}  // namespace

int ExifOrientationOf(const uint8_t *data, size_t size) {
    if (!data || size < kHeadBytes) return 0;
    if (data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF || data[3] != 0xE1) return 0;
    const int length = data[4] << 8 | data[5];
    if (length < kSegmentHead) return 0;
    if (std::memcmp(data + 6, "Exif\0\0", 6) != 0) return 0;
    const int n = length - kSegmentHead;
    // A segment the file cuts short says nothing.
    if (n < kMinTiffBytes || size - kHeadBytes < size_t(n)) return 0;
    const uint8_t *b = data + kHeadBytes;
    const bool little = b[0] == 'I' && b[1] == 'I';
    const bool big = b[0] == 'M' && b[1] == 'M';
    const auto u16 = [&](int at) {
        return little ? uint16_t(b[at] | b[at + 1] << 8) : uint16_t(b[at] << 8 | b[at + 1]);
    };
    if (little && !(b[2] == 0x2A && b[3] == 0 && b[6] == 0 && b[7] == 0)) return 0;
    if (big && !(b[2] == 0 && b[3] == 0x2A && b[4] == 0 && b[5] == 0)) return 0;
    if (!little && !big) return 0;
    // The low 16 bits of the first directory's 32-bit offset.
    const int directory = little ? u16(4) : u16(6);
    if (directory > n - 2) return 0;
    int entries = u16(directory);
    for (int at = directory + 2; entries > 0 && at <= n - kEntryBytes; --entries, at += kEntryBytes) {
        if (u16(at) != kOrientationTag) continue;
        const uint8_t first = b[at + kValueField], second = b[at + kValueField + 1];
        if ((little && second != 0) || (big && first != 0)) return 0;
        const int value = little ? first : second;
        return value > kMaxOrientation ? 0 : value;
    }
    return 0;
}

int ReadExifOrientation(const std::string &path) {
    std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) return 0;
    std::vector<uint8_t> bytes(kHeadBytes + kMaxSegmentBytes);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
    return ExifOrientationOf(bytes.data(), got);
}

bool HasJpgEnding(const std::string &path) {
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".jpg") == 0;
}

int OrientationDegrees(int orientation) {
    switch (orientation) {
        case 3: return 180;
        case 6: return 90;
        case 8: return 270;
        default: return 0;
    }
}

}  // namespace tavro
