#include "support/ImageCompare.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PngFile.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace tavro::test {

namespace {

PngImage ToPng(const RgbImage &image) {
    PngImage png;
    png.width = image.width;
    png.height = image.height;
    png.channels = 3;
    png.pixels = image.pixels;
    return png;
}

// The difference image: each channel's difference scaled up four times,
// so that anti-aliasing noise stays dark and real faults stand out.
RgbImage DifferenceImage(const RgbImage &a, const RgbImage &b) {
    RgbImage d;
    d.width = std::min(a.width, b.width);
    d.height = std::min(a.height, b.height);
    d.pixels.resize(static_cast<size_t>(d.width) * d.height * 3);
    constexpr int kDifferenceGain = 4;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int v = std::abs(a.at(x, y)[c] - b.at(x, y)[c]) * kDifferenceGain;
                d.pixels[(static_cast<size_t>(y) * d.width + x) * 3 + c] = static_cast<uint8_t>(std::min(v, 255));
            }
    return d;
}

// Seconds a reference renderer may take on one page: some damaged files
// send it into a loop.
constexpr int kRendererTimeout = 10;

// Runs a renderer's command line that writes png, and reads the result.
bool RenderWith(const std::string &command, const std::string &png, RgbImage *out, std::string *error) {
    if (RunTool("timeout " + std::to_string(kRendererTimeout) + " " + command + " 2>&1", error) != 0) return false;
    PngImage image;
    std::string readError;
    if (!ReadPngRgb(png, &image, &readError)) {
        *error += "no readable rendering: " + readError;
        return false;
    }
    out->width = image.width;
    out->height = image.height;
    out->pixels = std::move(image.pixels);
    return true;
}

// For a file mutool never finishes: no rendering, without the wait.
bool NoMutoolRendering(std::string *error) {
    *error = "mutool does not finish this file";
    return false;
}

}  // namespace

bool MutoolRenderRgb(const std::string &pdfPath, int page, int dpi, RgbImage *out, std::string *error) {
    if (MutoolLoopsOn(pdfPath)) return NoMutoolRendering(error);
    TempDir dir;
    const std::string png = dir.file("page.png");
    return RenderWith(CommandLine({"mutool", "draw", "-q", "-r", std::to_string(dpi), "-c", "rgb", "-o", png, pdfPath,
                                   std::to_string(page)}),
                      png, out, error);
}

bool MutoolRenderPagesRgb(const std::string &pdfPath, int pageCount, int dpi, std::vector<RgbImage> *pages,
                          std::string *error) {
    pages->clear();
    if (MutoolLoopsOn(pdfPath)) return NoMutoolRendering(error);
    // A document gets the page timeout for each of its pages (a looping
    // one-page file ends as soon as alone), within a bound for long ones.
    constexpr int kMaxDocumentTimeout = 30 * kRendererTimeout;
    const int timeout = std::clamp(pageCount, 1, kMaxDocumentTimeout / kRendererTimeout) * kRendererTimeout;
    TempDir dir;
    const std::string pattern = dir.file("page%d.png");
    RunTool("timeout " + std::to_string(timeout) + " " +
                CommandLine({"mutool", "draw", "-q", "-r", std::to_string(dpi), "-c", "rgb", "-o", pattern, pdfPath}) +
                " 2>&1",
            error);
    size_t drawn = 0;
    for (int n = 1; n <= pageCount; ++n) {
        const std::string png = dir.file("page" + std::to_string(n) + ".png");
        PngImage image;
        std::string readError;
        RgbImage page;
        if (ReadPngRgb(png, &image, &readError)) {
            page.width = image.width;
            page.height = image.height;
            page.pixels = std::move(image.pixels);
            ++drawn;
        }
        pages->push_back(std::move(page));
    }
    return drawn > 0;
}

bool GhostscriptRenderRgb(const std::string &pdfPath, int page, int dpi, RgbImage *out, std::string *error) {
    TempDir dir;
    const std::string png = dir.file("page.png");
    const std::string p = std::to_string(page);
    return RenderWith(CommandLine({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m",
                                   "-dGraphicsAlphaBits=4", "-dTextAlphaBits=4", "-r" + std::to_string(dpi),
                                   "-dFirstPage=" + p, "-dLastPage=" + p, "-sOutputFile=" + png, pdfPath}),
                      png, out, error);
}

ImageDifference CompareImages(const RgbImage &a, const RgbImage &b, int channelLimit) {
    ImageDifference d;
    // Renderers round a page's size differently: one pixel more or less is
    // the same page, compared where both have pixels.
    d.sameSize = std::abs(a.width - b.width) <= 1 && std::abs(a.height - b.height) <= 1;
    const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
    if (!d.sameSize || w == 0 || h == 0) return d;
    int64_t sum = 0, outlierPixels = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool outlier = false;
            for (int c = 0; c < 3; ++c) {
                const int v = std::abs(a.at(x, y)[c] - b.at(x, y)[c]);
                sum += v;
                d.max = std::max(d.max, v);
                outlier = outlier || v > channelLimit;
            }
            outlierPixels += outlier;
        }
    const size_t pixels = static_cast<size_t>(w) * h;
    d.mean = double(sum) / (3.0 * double(pixels));
    d.outliers = double(outlierPixels) / double(pixels);
    return d;
}

RgbImage BlockAverage(const RgbImage &image, int block) {
    RgbImage out;
    if (block < 1) block = 1;
    out.width = (image.width + block - 1) / block;
    out.height = (image.height + block - 1) / block;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * 3);
    for (int by = 0; by < out.height; ++by)
        for (int bx = 0; bx < out.width; ++bx) {
            int sum[3] = {0, 0, 0}, n = 0;
            for (int y = by * block; y < std::min(image.height, (by + 1) * block); ++y)
                for (int x = bx * block; x < std::min(image.width, (bx + 1) * block); ++x, ++n)
                    for (int c = 0; c < 3; ++c) sum[c] += image.at(x, y)[c];
            uint8_t *o = out.pixels.data() + (static_cast<size_t>(by) * out.width + bx) * 3;
            for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((sum[c] + n / 2) / std::max(n, 1));
        }
    return out;
}

std::string TestOutputFolder() {
    const char *env = getenv("TAVRO_TEST_OUTPUT");
    std::string folder = env && *env ? env : "test-output";
    mkdir(folder.c_str(), 0755);
    return folder;
}

ComparisonResult CompareWithReference(const RgbImage &ours, const RgbImage &theirs, const ImageTolerance &tolerance,
                                      const std::string &name) {
    const ImageDifference d = CompareImages(ours, theirs, tolerance.channelLimit);
    ComparisonResult r;
    char text[256];
    if (!d.sameSize) {
        snprintf(text, sizeof text, "%s: size %dx%d, reference %dx%d", name.c_str(), ours.width, ours.height,
                 theirs.width, theirs.height);
    } else {
        snprintf(text, sizeof text,
                 "%s: mean difference %.3f (limit %.3f), max %d, outlier pixels %.4f%% (limit %.4f%%)", name.c_str(),
                 d.mean, tolerance.meanLimit, d.max, 100 * d.outliers, 100 * tolerance.outlierShare);
    }
    r.message = text;
    r.ok = d.sameSize && d.mean <= tolerance.meanLimit && d.outliers <= tolerance.outlierShare;
    if (r.ok) return r;
    const std::string base = TestOutputFolder() + "/" + name;
    WritePng(base + "-ours.png", ToPng(ours));
    WritePng(base + "-theirs.png", ToPng(theirs));
    if (ours.width && theirs.width) WritePng(base + "-diff.png", ToPng(DifferenceImage(ours, theirs)));
    r.message += "; images in " + base + "-{ours,theirs,diff}.png";
    return r;
}

}  // namespace tavro::test
