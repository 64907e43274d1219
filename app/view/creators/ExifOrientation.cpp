#include "view/creators/ExifOrientation.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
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

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};

// Reads exactly n bytes; false at the end of the file.
bool ReadBytes(FILE *f, uint8_t *out, size_t n) { return std::fread(out, 1, n, f) == n; }

}  // namespace

int ReadExifOrientation(const std::string &path) {
    std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) return 0;
    uint8_t head[6];
    if (!ReadBytes(f.get(), head, sizeof head)) return 0;
    if (head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF || head[3] != 0xE1) return 0;
    const int length = head[4] << 8 | head[5];
    uint8_t exif[6];
    if (length < kSegmentHead || !ReadBytes(f.get(), exif, sizeof exif)) return 0;
    if (exif[0] != 'E' || exif[1] != 'x' || exif[2] != 'i' || exif[3] != 'f' || exif[4] != 0 || exif[5] != 0) return 0;
    // At most 65527 bytes: the length is a 16-bit number.
    const int n = length - kSegmentHead;
    if (n < kMinTiffBytes) return 0;
    std::vector<uint8_t> b(static_cast<size_t>(n));
    if (!ReadBytes(f.get(), b.data(), b.size())) return 0;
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
        const uint8_t first = b[size_t(at + kValueField)], second = b[size_t(at + kValueField + 1)];
        if ((little && second != 0) || (big && first != 0)) return 0;
        const int value = little ? first : second;
        return value > kMaxOrientation ? 0 : value;
    }
    return 0;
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
