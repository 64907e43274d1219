#pragma once
// JPEG files with an EXIF orientation: an APP1 segment holding one TIFF
// directory with the orientation tag, put right after the start of image
// of a JPEG (EncodeJpeg writes none of its own).
#include <cstdint>
#include <string>

namespace tavro::test {

// The APP1 segment, marker included; bigEndian writes "MM", else "II".
inline std::string ExifSegment(int orientation, bool bigEndian) {
    const auto u16 = [&](int v) {
        return bigEndian ? std::string{char(v >> 8), char(v & 0xFF)} : std::string{char(v & 0xFF), char(v >> 8)};
    };
    const auto u32 = [&](int v) { return bigEndian ? u16(0) + u16(v) : u16(v) + u16(0); };
    std::string tiff = bigEndian ? "MM" : "II";
    tiff += u16(0x2A) + u32(8);
    // One entry: the orientation, a SHORT, one value (left-aligned).
    tiff += u16(1) + u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0) + u32(0);
    std::string segment = "\xFF\xE1";
    segment += char((tiff.size() + 8) >> 8);
    segment += char((tiff.size() + 8) & 0xFF);
    return segment + std::string("Exif\0\0", 6) + tiff;
}

// The JPEG with the segment after its first two bytes.
inline std::string WithExif(const std::string &jpeg, const std::string &segment) {
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

}  // namespace tavro::test
