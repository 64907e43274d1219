// Developer tool: the channel differences of two PNG images, as the
// rendering tests measure them: "mean MEAN max MAX outliers SHARE" (a
// channel over 64 is an outlier), or an error line and exit 1.
#include <cstdio>
#include <string>

#include "PngFile.h"
#include "support/ImageCompare.h"

namespace {

constexpr int kOutlierChannel = 64;

bool Load(const char *path, tavro::test::RgbImage *out) {
    tavro::PngImage png;
    std::string error;
    if (!tavro::ReadPngRgb(path, &png, &error)) {
        printf("error: %s: %s\n", path, error.c_str());
        return false;
    }
    out->width = png.width;
    out->height = png.height;
    out->pixels = std::move(png.pixels);
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: png-diff A.png B.png\n");
        return 2;
    }
    tavro::test::RgbImage a, b;
    if (!Load(argv[1], &a) || !Load(argv[2], &b)) return 1;
    const tavro::test::ImageDifference d = tavro::test::CompareImages(a, b, kOutlierChannel);
    if (!d.sameSize) {
        printf("error: sizes %dx%d and %dx%d\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    printf("mean %.4f max %d outliers %.6f\n", d.mean, d.max, d.outliers);
    return 0;
}
