#pragma once

// Reference renderings: a one-page PDF made from a content stream, drawn by
// `mutool draw` as 8-bit gray, for tests that REQUIRE_TOOL("mutool").

#include <cstdint>
#include <string>
#include <vector>

namespace tavro::test {

struct GrayImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // rows top to bottom
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Draws `content` on a page with MediaBox [0 0 pageWidth pageHeight] at dpi;
// false with the tool's output in *error when anything fails.
bool MutoolGrayPage(const std::string &content, int pageWidth, int pageHeight, int dpi, GrayImage *out,
                    std::string *error);
// Draws page (from 1) of a PDF file at dpi the same way.
bool MutoolGrayFile(const std::string &pdf, int page, int dpi, GrayImage *out, std::string *error);

}  // namespace tavro::test
