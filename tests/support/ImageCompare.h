#pragma once
// Rendering comparisons against the reference renderer: a page drawn by
// `mutool draw` at a resolution, and the channel differences between two
// RGB images. A failed comparison writes both images and a difference image
// (black where equal, brighter with the difference) into the test output
// folder, so that a developer can look at them.
#include <cstdint>
#include <string>
#include <vector>

namespace tavro::test {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // R, G, B; rows top to bottom
    const uint8_t *at(int x, int y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// Page `page` of the file drawn by mutool at dpi in RGB; false with the
// tool's output in *error when anything fails, at once for a corpus file
// mutool loops on (MutoolLoopsOn).
bool MutoolRenderRgb(const std::string &pdfPath, int page, int dpi, RgbImage *out, std::string *error);

// Pages 1 to pageCount of the file drawn by one mutool process at dpi:
// (*pages)[i] is page i + 1, empty (width 0) where mutool drew nothing;
// false with the tool's output in *error when it drew no page at all (at
// once for a corpus file mutool loops on).
bool MutoolRenderPagesRgb(const std::string &pdfPath, int pageCount, int dpi, std::vector<RgbImage> *pages,
                          std::string *error);

// The same drawn by Ghostscript (anti-aliased), for pages whose features
// mutool leaves out.
bool GhostscriptRenderRgb(const std::string &pdfPath, int page, int dpi, RgbImage *out, std::string *error);

struct ImageTolerance {
    double meanLimit = 1.0;       // mean absolute channel difference
    int channelLimit = 64;        // a channel differing more counts as an outlier
    double outlierShare = 0.002;  // share of pixels allowed to have outliers
};

struct ImageDifference {
    bool sameSize = false;  // within one pixel each way
    double mean = 0;        // mean absolute channel difference
    int max = 0;            // largest channel difference
    double outliers = 0;    // share of pixels with a channel over the limit
};

ImageDifference CompareImages(const RgbImage &a, const RgbImage &b, int channelLimit);

// The image averaged over blocks of block x block pixels (the last row and
// column of blocks may be smaller): what is drawn where, without the shapes
// of the letters, for text in two different faces.
RgbImage BlockAverage(const RgbImage &image, int block);

struct ComparisonResult {
    bool ok = false;
    std::string message;  // what differed and where the images were written
};

// Compares ours with theirs; on failure writes name-ours.png,
// name-theirs.png and name-diff.png into TestOutputFolder().
ComparisonResult CompareWithReference(const RgbImage &ours, const RgbImage &theirs, const ImageTolerance &tolerance,
                                      const std::string &name);

// $TAVRO_TEST_OUTPUT, or "test-output" in the working folder (the build's
// bin folder for ctest runs); made when missing.
std::string TestOutputFolder();

}  // namespace tavro::test
