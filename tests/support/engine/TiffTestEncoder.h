#pragma once
// Test-only: bilevel images as uncompressed TIFF files, encoded by libtiff's
// tiffcp (CCITT fax, G4) and read back from the strip (header only).
#include <cstdint>
#include <string>

#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace tavro::test {

inline void TiffPut16(std::string &s, int v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>((v >> 8) & 0xff));
}

inline void TiffPut32(std::string &s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// An uncompressed one-strip bilevel TIFF, 0 bits white.
inline std::string MakeBilevelTiff(int width, int height, const std::string &rows) {
    std::string t = "II*";
    t.push_back(0);
    TiffPut32(t, 8);
    struct Entry {
        int tag, type;
        uint32_t value;
    };
    const uint32_t dataOffset = 8 + 2 + 9 * 12 + 4;
    const Entry entries[] = {
        {256, 4, uint32_t(width)},
        {257, 4, uint32_t(height)},
        {258, 3, 1},
        {259, 3, 1},
        {262, 3, 0},
        {273, 4, dataOffset},
        {277, 3, 1},
        {278, 4, uint32_t(height)},
        {279, 4, uint32_t(rows.size())},
    };
    TiffPut16(t, 9);
    for (const Entry &e : entries) {
        TiffPut16(t, e.tag);
        TiffPut16(t, e.type);
        TiffPut32(t, 1);
        if (e.type == 3) {
            TiffPut16(t, static_cast<int>(e.value));
            TiffPut16(t, 0);
        } else {
            TiffPut32(t, e.value);
        }
    }
    TiffPut32(t, 0);
    return t + rows;
}

inline uint32_t TiffGet(const std::string &s, size_t pos, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[pos + i]);
    return v;
}

// The bytes of the single strip of a little-endian TIFF, empty on failure.
inline std::string StripBytes(const std::string &tiff) {
    if (tiff.size() < 8 || tiff.compare(0, 2, "II") != 0) return {};
    size_t ifd = TiffGet(tiff, 4, 4);
    int n = static_cast<int>(TiffGet(tiff, ifd, 2));
    uint32_t offset = 0, count = 0;
    int strips = 0;
    for (int i = 0; i < n; ++i) {
        size_t e = ifd + 2 + 12 * i;
        int tag = static_cast<int>(TiffGet(tiff, e, 2));
        int size = TiffGet(tiff, e + 2, 2) == 3 ? 2 : 4;
        uint32_t value = TiffGet(tiff, e + 8, size);
        if (tag == 273) {
            offset = value;
            strips = static_cast<int>(TiffGet(tiff, e + 4, 4));
        } else if (tag == 279) {
            count = value;
        }
    }
    if (strips != 1 || size_t(offset) + count > tiff.size()) return {};
    return tiff.substr(offset, count);
}

// The source image encoded by tiffcp with the given compression option.
inline std::string EncodeFax(int width, int height, const std::string &rows, const char *compression) {
    TempDir dir;
    std::string in = dir.writeFile("in.tif", MakeBilevelTiff(width, height, rows));
    std::string out = dir.file("out.tif");
    std::string log;
    int rc = RunTool(CommandLine({"tiffcp", "-c", compression, "-r", std::to_string(height), in, out}) + " 2>&1", &log);
    std::string tiff;
    if (rc != 0 || !ReadFileBytes(out, &tiff)) return {};
    return StripBytes(tiff);
}

}  // namespace tavro::test
