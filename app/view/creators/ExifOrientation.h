#pragma once
// The orientation an image stamp of a JPEG file is turned by: the EXIF
// orientation tag of the APP1 segment that follows the start of image at
// once. Only the file's first segment is read (at most its 65535 bytes).
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavro {

// 1..8 as the file says, 0 when it says nothing readable: another first
// segment, no EXIF header, a damaged or short directory, a value above 8.
int ReadExifOrientation(const std::string &path);
// The same over the file's first bytes (size of them).
int ExifOrientationOf(const uint8_t *data, size_t size);
// Whether the name ends in ".jpg", any letter case (".jpeg" does not).
bool HasJpgEnding(const std::string &path);
// The stamp's turn for an orientation: 3 is 180 degrees, 6 is 90, 8 is
// 270, any other 0.
int OrientationDegrees(int orientation);

}  // namespace tavro
