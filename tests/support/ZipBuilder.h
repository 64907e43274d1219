#pragma once

// Builds zip archives for tests: stored and deflated (zlib) entries with a
// correct directory, and the fields a test wants to damage.

#include <cstdint>
#include <string>
#include <vector>

namespace tavro::test {

struct ZipBuildEntry {
    std::string name;
    std::string data;
    bool deflate = true;
    uint16_t dosDate = (44 << 9) | (3 << 5) | 14;  // 2024-03-14
    uint16_t dosTime = (10 << 11) | (30 << 5);     // 10:30:00
    uint16_t flags = 0;
    // Overrides of the computed fields (when set).
    bool setCrc = false;
    uint32_t crc = 0;
    bool setUncompressedSize = false;
    uint32_t uncompressedSize = 0;
};

class ZipBuilder {
public:
    ZipBuilder &add(ZipBuildEntry entry);
    ZipBuilder &add(const std::string &name, const std::string &data, bool deflate = true);
    // Bytes of the archive; the comment follows the end record.
    std::string build(const std::string &comment = std::string()) const;

private:
    std::vector<ZipBuildEntry> entries_;
};

// Raw deflate (no zlib header) of the bytes.
std::string RawDeflate(const std::string &data);

}  // namespace tavro::test
