#include "support/MjpegAvi.h"

#include <algorithm>

#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace tavro::test {

namespace {

constexpr uint32_t kAviHasIndex = 0x10;
constexpr uint32_t kIndexKeyFrame = 0x10;
constexpr uint32_t kMicrosecondsPerSecond = 1000000;
constexpr int kBitsPerPixel = 24;
constexpr uint32_t kBitmapInfoSize = 40;

void Put32(std::string &out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}
void Put16(std::string &out, uint16_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
}
std::string Chunk(const char *fourcc, const std::string &data) {
    std::string out(fourcc, 4);
    Put32(out, uint32_t(data.size()));
    out += data;
    if (data.size() % 2) out += '\0';
    return out;
}
std::string List(const char *type, const std::string &data) { return Chunk("LIST", std::string(type, 4) + data); }

}  // namespace

std::string MjpegAvi(const std::vector<std::string> &frames, int width, int height, int fps) {
    uint32_t largest = 0;
    for (const std::string &f : frames) largest = std::max(largest, uint32_t(f.size()));
    const uint32_t count = uint32_t(frames.size());

    std::string avih;
    Put32(avih, kMicrosecondsPerSecond / uint32_t(fps));
    Put32(avih, largest * uint32_t(fps));
    Put32(avih, 0);
    Put32(avih, kAviHasIndex);
    Put32(avih, count);
    Put32(avih, 0);  // initial frames
    Put32(avih, 1);  // streams
    Put32(avih, largest);
    Put32(avih, uint32_t(width));
    Put32(avih, uint32_t(height));
    for (int i = 0; i < 4; ++i) Put32(avih, 0);

    std::string strh = "vidsMJPG";
    Put32(strh, 0);  // flags
    Put16(strh, 0);  // priority
    Put16(strh, 0);  // language
    Put32(strh, 0);  // initial frames
    Put32(strh, 1);  // scale
    Put32(strh, uint32_t(fps));
    Put32(strh, 0);  // start
    Put32(strh, count);
    Put32(strh, largest);
    Put32(strh, 0xFFFFFFFF);  // quality: default
    Put32(strh, 0);           // sample size: varies
    Put16(strh, 0);
    Put16(strh, 0);
    Put16(strh, uint16_t(width));
    Put16(strh, uint16_t(height));

    std::string strf;
    Put32(strf, kBitmapInfoSize);
    Put32(strf, uint32_t(width));
    Put32(strf, uint32_t(height));
    Put16(strf, 1);
    Put16(strf, kBitsPerPixel);
    strf += "MJPG";
    Put32(strf, uint32_t(width * height * 3));
    for (int i = 0; i < 4; ++i) Put32(strf, 0);

    const std::string hdrl =
        List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf)));
    std::string movi, index;
    for (const std::string &f : frames) {
        index += "00dc";
        Put32(index, kIndexKeyFrame);
        Put32(index, uint32_t(4 + movi.size()));  // from the "movi" type
        Put32(index, uint32_t(f.size()));
        movi += Chunk("00dc", f);
    }
    const std::string body = std::string("AVI ") + hdrl + List("movi", movi) + Chunk("idx1", index);
    std::string out = "RIFF";
    Put32(out, uint32_t(body.size()));
    return out + body;
}

std::string SolidJpegByCjpeg(const std::string &folder, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int i = 0; i < width * height; ++i) ppm += {char(r), char(g), char(b)};
    const std::string in = folder + "/frame.ppm", out = folder + "/frame.jpg";
    if (!WriteFileBytes(in, ppm)) return {};
    if (RunTool("cjpeg -quality 95 -outfile '" + out + "' '" + in + "'", nullptr) != 0) return {};
    std::string jpeg;
    return ReadFileBytes(out, &jpeg) ? jpeg : std::string();
}

}  // namespace tavro::test
