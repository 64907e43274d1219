#pragma once
// Writes an AVI file of one Motion-JPEG video stream whose frames are
// JPEG files made by cjpeg from solid-colour pictures.
#include <cstdint>
#include <string>
#include <vector>

namespace tavro::test {

// The AVI bytes of the JPEG frames, played at fps.
std::string MjpegAvi(const std::vector<std::string> &jpegFrames, int width, int height, int fps);

// A JPEG of one colour made by cjpeg in folder; "" when cjpeg fails.
std::string SolidJpegByCjpeg(const std::string &folder, int width, int height, uint8_t r, uint8_t g, uint8_t b);

}  // namespace tavro::test
