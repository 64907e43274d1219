// The EXIF orientation of a JPEG's first segment, and which file names
// count as JPEG for it.
#include "view/creators/ExifOrientation.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"
#include "support/engine/ExifJpeg.h"

namespace {

using namespace tavro::test;

// The start of image, then the segment, then a little of a picture.
std::string File(const std::string &segment) { return "\xFF\xD8" + segment + "\xFF\xD9"; }

TEST(ExifOrientation, TheFirstSegmentsOrientationInEitherByteOrder) {
    TempDir dir;
    const std::string app0 = std::string("\xFF\xE0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 18);
    const std::string ii6 = ExifSegment(6, false);
    struct Case {
        const char *name;
        std::string bytes;
        int orientation;
    };
    const Case cases[] = {
        {"II 6", File(ExifSegment(6, false)), 6},
        {"II 3", File(ExifSegment(3, false)), 3},
        {"II 8", File(ExifSegment(8, false)), 8},
        {"MM 6", File(ExifSegment(6, true)), 6},
        {"MM 3", File(ExifSegment(3, true)), 3},
        {"MM 8", File(ExifSegment(8, true)), 8},
        // Only an APP1 right after the start of image counts.
        {"APP0 first", File(app0 + ii6), 0},
        {"value 9", File(ExifSegment(9, false)), 0},
        {"cut short", File(ii6).substr(0, 30), 0},
        {"cut in the header", File(ii6).substr(0, 5), 0},
        {"no EXIF header", File("\xFF\xE1" + ii6.substr(2, 2) + "Exif!!" + ii6.substr(10)), 0},
        {"wrong byte order", File(ii6.substr(0, 10) + "IM" + ii6.substr(12)), 0},
        {"not a JPEG", "GIF89a", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tavro::ReadExifOrientation(dir.writeFile("p.jpg", c.bytes)), c.orientation);
    }
    EXPECT_EQ(tavro::ReadExifOrientation(dir.file("missing.jpg")), 0);
    EXPECT_EQ(tavro::OrientationDegrees(6), 90);
    EXPECT_EQ(tavro::OrientationDegrees(3), 180);
    EXPECT_EQ(tavro::OrientationDegrees(8), 270);
    EXPECT_EQ(tavro::OrientationDegrees(2), 0);
}

TEST(ExifOrientation, OnlyAJpgEndingInAnyCaseCounts) {
    EXPECT_TRUE(tavro::HasJpgEnding("/a/photo.JPG"));
    EXPECT_TRUE(tavro::HasJpgEnding("photo.jpg"));
    EXPECT_TRUE(tavro::HasJpgEnding("photo.JpG"));
    EXPECT_FALSE(tavro::HasJpgEnding("photo.jpeg"));
    EXPECT_FALSE(tavro::HasJpgEnding("photo.png"));
    EXPECT_FALSE(tavro::HasJpgEnding("jpg"));
}

}  // namespace
